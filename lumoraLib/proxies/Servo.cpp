#include "lumoraLib/proxies/Servo.h"

#include "jace/JMethod.h"
#include "lumoraLib/proxies/Pod.h"

namespace jace::proxy::com::dralo::lumora {

JACE_PROXY_DEFINE(Servo, "com/dralo/lumora/Servo", JACE_OBJECT_BASES);

Servo::Servo() : JACE_OBJECT_BASES {}

::jace::proxy::types::JBoolean Servo::getDecelTracksAccel() const {
  static ::jace::JMethod<::jace::proxy::types::JBoolean> method("getDecelTracksAccel");
  return method.invoke(*this);
}
::jace::proxy::types::JInt Servo::getId() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getId");
  return method.invoke(*this);
}
::jace::proxy::types::JInt Servo::getMod() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getMod");
  return method.invoke(*this);
}
Pod Servo::getPod() const {
  static ::jace::JMethod<Pod> method("getPod");
  return method.invoke(*this);
}
::jace::proxy::types::JInt Servo::getPort() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getPort");
  return method.invoke(*this);
}
::jace::proxy::types::JInt Servo::getPropertyMod(::jace::proxy::types::JInt a0) const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getPropertyMod");
  return method.invoke(*this, a0);
}
::jace::proxy::types::JInt Servo::getPropertyValue(::jace::proxy::types::JInt a0) const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getPropertyValue");
  return method.invoke(*this, a0);
}
::jace::proxy::types::JBoolean Servo::isAbsiEnabled() const {
  static ::jace::JMethod<::jace::proxy::types::JBoolean> method("isAbsiEnabled");
  return method.invoke(*this);
}
::jace::proxy::types::JBoolean Servo::isConstProperty(::jace::proxy::types::JInt a0) const {
  static ::jace::JMethod<::jace::proxy::types::JBoolean> method("isConstProperty");
  return method.invoke(*this, a0);
}

}  // namespace jace::proxy::com::dralo::lumora
