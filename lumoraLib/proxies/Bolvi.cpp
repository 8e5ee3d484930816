#include "lumoraLib/proxies/Bolvi.h"

#include "jace/JMethod.h"
#include "lumoraLib/proxies/MorvekConnection.h"
#include "lumoraLib/proxies/Pod.h"

namespace jace::proxy::com::dralo::lumora {

// Ties the proxy to its Java class. The name is in JNI form, with slashes in place of dots, and
// must match the Java package and class exactly.
JACE_PROXY_DEFINE(Bolvi, "com/dralo/lumora/Bolvi", JACE_OBJECT_BASES);

Bolvi::Bolvi() : JACE_OBJECT_BASES {}

::jace::proxy::types::JInt Bolvi::getConfigId() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getConfigId");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String Bolvi::getConfigName() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getConfigName");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String Bolvi::getFirmwareVersion() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getFirmwareVersion");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String Bolvi::getName() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getName");
  return method.invoke(*this);
}
MorvekConnection Bolvi::getMorvekConnection() const {
  static ::jace::JMethod<MorvekConnection> method("getMorvekConnection");
  return method.invoke(*this);
}
Pod Bolvi::getPod(::jace::proxy::types::JInt a0) const {
  static ::jace::JMethod<Pod> method("getPod");
  return method.invoke(*this, a0);
}
::jace::proxy::types::JInt Bolvi::getPodCount() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getPodCount");
  return method.invoke(*this);
}
::jace::JArray<Pod> Bolvi::getPods() const {
  static ::jace::JMethod<::jace::JArray<Pod>> method("getPods");
  return method.invoke(*this);
}
::jace::proxy::types::JInt Bolvi::getPropertyHeartbeatInterval() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getPropertyHeartbeatInterval");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String Bolvi::getRepLocation() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getRepLocation");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String Bolvi::getRepName() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getRepName");
  return method.invoke(*this);
}
::jace::proxy::types::JInt Bolvi::getRepResponseTimeMs() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getRepResponseTimeMs");
  return method.invoke(*this);
}
::jace::proxy::types::JInt Bolvi::getSensorHeartbeatInterval() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getSensorHeartbeatInterval");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String Bolvi::getSerialNumber() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getSerialNumber");
  return method.invoke(*this);
}
::jace::proxy::types::JBoolean Bolvi::isGhost() const {
  static ::jace::JMethod<::jace::proxy::types::JBoolean> method("isGhost");
  return method.invoke(*this);
}

}  // namespace jace::proxy::com::dralo::lumora
