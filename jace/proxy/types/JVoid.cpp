#include "jace/JClass.h"
#include "jace/proxy/types/JVoid.h"

namespace jace {
namespace proxy {
namespace types {

const JClass* JVoid::staticGetJavaJniClass() {
  static PermanentClass javaClass("void", "V");
  return &javaClass.get();
}

}  // namespace types
}  // namespace proxy
}  // namespace jace
