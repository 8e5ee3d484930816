#include "jace/JClass.h"
#include "jace/proxy/types/JVoid.h"

namespace jace {
namespace proxy {
namespace types {

const JClass* JVoid::staticGetJavaJniClass() {
  static JClassImpl javaClass("void", "V");
  return &javaClass;
}

}  // namespace types
}  // namespace proxy
}  // namespace jace
