#pragma once
// The arguments of one Java call, in order: their JNI values and their types.

#include <jni.h>

#include <string>
#include <vector>

namespace jace {
class JClass;
namespace proxy {
class JValue;
}

class JArguments {
 public:
  JArguments();
  // Appends one argument. The value is read now; an object argument's reference must outlive the
  // call (the proxies pass their by-value parameters).
  JArguments& operator<<(const proxy::JValue& argument);
  JArguments& push_back(const proxy::JValue& argument);

  std::size_t size() const;
  // The type signatures of the arguments, concatenated: "ILjava/lang/String;".
  std::string signatureTypes() const;
  std::vector<jvalue> asJniValues() const;

 private:
  std::vector<jvalue> values_;
  std::vector<const JClass*> classes_;
};

}  // namespace jace
