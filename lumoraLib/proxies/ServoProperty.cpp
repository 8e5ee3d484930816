#include "lumoraLib/proxies/ServoProperty.h"

#include "jace/JFieldHelper.h"
#include "jace/JMethod.h"

namespace jace::proxy::com::dralo::lumora {

// This name decides which Java class the static calls and field reads below are aimed at; it must
// match the Java package and class exactly.
JACE_PROXY_DEFINE(ServoProperty, "com/dralo/lumora/ServoProperty", JACE_OBJECT_BASES);

::jace::JArray<::jace::proxy::types::JInt> ServoProperty::getAll() {
  static ::jace::JMethod<::jace::JArray<::jace::proxy::types::JInt>> method("getAll");
  return method.invokeStatic(staticGetJavaJniClass());
}
::jace::proxy::types::JInt ServoProperty::getCount() {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getCount");
  return method.invokeStatic(staticGetJavaJniClass());
}
::jace::proxy::java::lang::String ServoProperty::getName(::jace::proxy::types::JInt a0) {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getName");
  return method.invokeStatic(staticGetJavaJniClass(), a0);
}
::jace::JFieldProxy<::jace::proxy::types::JInt> ServoProperty::ABSI() {
  static ::jace::JStaticField<::jace::proxy::types::JInt> field("ABSI");
  return field.read(staticGetJavaJniClass());
}
::jace::JFieldProxy<::jace::proxy::types::JInt> ServoProperty::ACCEL() {
  static ::jace::JStaticField<::jace::proxy::types::JInt> field("ACCEL");
  return field.read(staticGetJavaJniClass());
}
::jace::JFieldProxy<::jace::proxy::types::JInt> ServoProperty::DECEL() {
  static ::jace::JStaticField<::jace::proxy::types::JInt> field("DECEL");
  return field.read(staticGetJavaJniClass());
}
::jace::JFieldProxy<::jace::proxy::types::JInt> ServoProperty::INITPOS() {
  static ::jace::JStaticField<::jace::proxy::types::JInt> field("INITPOS");
  return field.read(staticGetJavaJniClass());
}
::jace::JFieldProxy<::jace::proxy::types::JInt> ServoProperty::INVERT() {
  static ::jace::JStaticField<::jace::proxy::types::JInt> field("INVERT");
  return field.read(staticGetJavaJniClass());
}
::jace::JFieldProxy<::jace::proxy::types::JInt> ServoProperty::MAXPOS() {
  static ::jace::JStaticField<::jace::proxy::types::JInt> field("MAXPOS");
  return field.read(staticGetJavaJniClass());
}
::jace::JFieldProxy<::jace::proxy::types::JInt> ServoProperty::MAXSPD() {
  static ::jace::JStaticField<::jace::proxy::types::JInt> field("MAXSPD");
  return field.read(staticGetJavaJniClass());
}
::jace::JFieldProxy<::jace::proxy::types::JInt> ServoProperty::MINPOS() {
  static ::jace::JStaticField<::jace::proxy::types::JInt> field("MINPOS");
  return field.read(staticGetJavaJniClass());
}
::jace::JFieldProxy<::jace::proxy::types::JInt> ServoProperty::P0POS() {
  static ::jace::JStaticField<::jace::proxy::types::JInt> field("P0POS");
  return field.read(staticGetJavaJniClass());
}
::jace::JFieldProxy<::jace::proxy::types::JInt> ServoProperty::PINNED() {
  static ::jace::JStaticField<::jace::proxy::types::JInt> field("PINNED");
  return field.read(staticGetJavaJniClass());
}
::jace::JFieldProxy<::jace::proxy::types::JInt> ServoProperty::POS() {
  static ::jace::JStaticField<::jace::proxy::types::JInt> field("POS");
  return field.read(staticGetJavaJniClass());
}
::jace::JFieldProxy<::jace::proxy::types::JInt> ServoProperty::POWER() {
  static ::jace::JStaticField<::jace::proxy::types::JInt> field("POWER");
  return field.read(staticGetJavaJniClass());
}

}  // namespace jace::proxy::com::dralo::lumora
