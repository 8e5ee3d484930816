#include "lumoraLib/proxies/PodAction.h"

#include "jace/JFieldHelper.h"
#include "jace/JMethod.h"

namespace jace::proxy::com::dralo::lumora {

JACE_PROXY_DEFINE(PodAction, "com/dralo/lumora/PodAction", JACE_OBJECT_BASES);

::jace::JArray<::jace::proxy::types::JInt> PodAction::getAll() {
  static ::jace::JMethod<::jace::JArray<::jace::proxy::types::JInt>> method("getAll");
  return method.invokeStatic(staticGetJavaJniClass());
}
::jace::proxy::types::JInt PodAction::getCount() {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getCount");
  return method.invokeStatic(staticGetJavaJniClass());
}
::jace::proxy::java::lang::String PodAction::getName(::jace::proxy::types::JInt a0) {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getName");
  return method.invokeStatic(staticGetJavaJniClass(), a0);
}
::jace::JFieldProxy<::jace::proxy::types::JInt> PodAction::IDLE() {
  static ::jace::JStaticField<::jace::proxy::types::JInt> field("IDLE");
  return field.read(staticGetJavaJniClass());
}
::jace::JFieldProxy<::jace::proxy::types::JInt> PodAction::STOPPING() {
  static ::jace::JStaticField<::jace::proxy::types::JInt> field("STOPPING");
  return field.read(staticGetJavaJniClass());
}
::jace::JFieldProxy<::jace::proxy::types::JInt> PodAction::WORKING() {
  static ::jace::JStaticField<::jace::proxy::types::JInt> field("WORKING");
  return field.read(staticGetJavaJniClass());
}

}  // namespace jace::proxy::com::dralo::lumora
