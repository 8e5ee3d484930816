/*
 * Turns calls on the servo proxy into Java calls by method name, using the object the proxy wraps.
 * Most of a servo's settings are reached by passing a property number, while a few have their own
 * method. Nothing is cached, so two calls in a row may see different states.
 */
#include "lumoraLib/proxies/Servo.h"

#include "jace/JMethod.h"
#include "lumoraLib/proxies/Pod.h"

namespace jace::proxy::com::dralo::lumora {

JACE_PROXY_DEFINE(Servo, "com/dralo/lumora/Servo", JACE_OBJECT_BASES);

Servo::Servo() : JACE_OBJECT_BASES {}

::jace::proxy::types::JBoolean Servo::getDecelTracksAccel() const {
  // The Java method is found by this string, so a rename on the Java side is not noticed by the
  // C++ compiler.
  return ::jace::callMethod<::jace::proxy::types::JBoolean>(*this, "getDecelTracksAccel");
}
::jace::proxy::types::JInt Servo::getId() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getId");
}
::jace::proxy::types::JInt Servo::getMod() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getMod");
}
Pod Servo::getPod() const {
  return ::jace::callMethod<Pod>(*this, "getPod");
}
::jace::proxy::types::JInt Servo::getPort() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getPort");
}
::jace::proxy::types::JInt Servo::getPropertyMod(::jace::proxy::types::JInt a0) const {
  // The property number is handed on unchanged; no range check happens on the C++ side.
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getPropertyMod", a0);
}
::jace::proxy::types::JInt Servo::getPropertyValue(::jace::proxy::types::JInt a0) const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getPropertyValue", a0);
}
::jace::proxy::types::JBoolean Servo::isAbsiEnabled() const {
  return ::jace::callMethod<::jace::proxy::types::JBoolean>(*this, "isAbsiEnabled");
}
::jace::proxy::types::JBoolean Servo::isConstProperty(::jace::proxy::types::JInt a0) const {
  return ::jace::callMethod<::jace::proxy::types::JBoolean>(*this, "isConstProperty", a0);
}

}  // namespace jace::proxy::com::dralo::lumora
