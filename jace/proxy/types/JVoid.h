#pragma once
// The result type of a Java void method, for signatures only.

namespace jace {
class JClass;
namespace proxy {
namespace types {

class JVoid {
 public:
  static const JClass* staticGetJavaJniClass();
};

}  // namespace types
}  // namespace proxy
}  // namespace jace
