/*
 * Gives native code the property numbers of a servo and the Java helpers that list, count and name
 * them. All members are static: each passes the Java class from staticGetJavaJniClass() instead of
 * an object, then names the Java method or field by string. The numbers are read from Java at run
 * time, so no C++ copy of them has to be kept in step.
 */
#include "lumoraLib/proxies/ServoProperty.h"

#include "jace/JFieldHelper.h"
#include "jace/JMethod.h"

namespace jace::proxy::com::dralo::lumora {

// This name decides which Java class the static calls and field reads below are aimed at; it must
// match the Java package and class exactly.
JACE_PROXY_DEFINE(ServoProperty, "com/dralo/lumora/ServoProperty", JACE_OBJECT_BASES);

::jace::JArray<::jace::proxy::types::JInt> ServoProperty::getAll() {
  // The result is a Jace array proxy over a Java int array, not a C++ container.
  return ::jace::callStaticMethod<::jace::JArray<::jace::proxy::types::JInt>>(staticGetJavaJniClass(), "getAll");
}
::jace::proxy::types::JInt ServoProperty::getCount() {
  return ::jace::callStaticMethod<::jace::proxy::types::JInt>(staticGetJavaJniClass(), "getCount");
}
::jace::proxy::java::lang::String ServoProperty::getName(::jace::proxy::types::JInt a0) {
  // The number goes to Java as given, so what happens for an unknown property is decided there.
  return ::jace::callStaticMethod<::jace::proxy::java::lang::String>(staticGetJavaJniClass(), "getName", a0);
}
::jace::JFieldProxy<::jace::proxy::types::JInt> ServoProperty::ABSI() {
  // The field name must match the Java constant letter for letter, as the compiler checks the C++
  // name but not the string. The accessors below follow the same pattern.
  return ::jace::readStaticField<::jace::proxy::types::JInt>(staticGetJavaJniClass(), "ABSI");
}
::jace::JFieldProxy<::jace::proxy::types::JInt> ServoProperty::ACCEL() {
  return ::jace::readStaticField<::jace::proxy::types::JInt>(staticGetJavaJniClass(), "ACCEL");
}
::jace::JFieldProxy<::jace::proxy::types::JInt> ServoProperty::DECEL() {
  return ::jace::readStaticField<::jace::proxy::types::JInt>(staticGetJavaJniClass(), "DECEL");
}
::jace::JFieldProxy<::jace::proxy::types::JInt> ServoProperty::INITPOS() {
  return ::jace::readStaticField<::jace::proxy::types::JInt>(staticGetJavaJniClass(), "INITPOS");
}
::jace::JFieldProxy<::jace::proxy::types::JInt> ServoProperty::INVERT() {
  return ::jace::readStaticField<::jace::proxy::types::JInt>(staticGetJavaJniClass(), "INVERT");
}
::jace::JFieldProxy<::jace::proxy::types::JInt> ServoProperty::MAXPOS() {
  return ::jace::readStaticField<::jace::proxy::types::JInt>(staticGetJavaJniClass(), "MAXPOS");
}
::jace::JFieldProxy<::jace::proxy::types::JInt> ServoProperty::MAXSPD() {
  return ::jace::readStaticField<::jace::proxy::types::JInt>(staticGetJavaJniClass(), "MAXSPD");
}
::jace::JFieldProxy<::jace::proxy::types::JInt> ServoProperty::MINPOS() {
  return ::jace::readStaticField<::jace::proxy::types::JInt>(staticGetJavaJniClass(), "MINPOS");
}
::jace::JFieldProxy<::jace::proxy::types::JInt> ServoProperty::P0POS() {
  return ::jace::readStaticField<::jace::proxy::types::JInt>(staticGetJavaJniClass(), "P0POS");
}
::jace::JFieldProxy<::jace::proxy::types::JInt> ServoProperty::PINNED() {
  return ::jace::readStaticField<::jace::proxy::types::JInt>(staticGetJavaJniClass(), "PINNED");
}
::jace::JFieldProxy<::jace::proxy::types::JInt> ServoProperty::POS() {
  return ::jace::readStaticField<::jace::proxy::types::JInt>(staticGetJavaJniClass(), "POS");
}
::jace::JFieldProxy<::jace::proxy::types::JInt> ServoProperty::POWER() {
  return ::jace::readStaticField<::jace::proxy::types::JInt>(staticGetJavaJniClass(), "POWER");
}

}  // namespace jace::proxy::com::dralo::lumora
