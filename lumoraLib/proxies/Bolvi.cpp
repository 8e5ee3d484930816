/*
 * Forwards each C++ call to the Java method of the same name on the object that the proxy refers
 * to. The methods keep no results, so every call goes to Java again and sees the current state.
 * The template argument of callMethod gives the Java return type, and together with the arguments
 * it determines which method signature is looked up. A changed name or type therefore still
 * compiles and fails only when the call runs.
 */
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
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getConfigId");
}
::jace::proxy::java::lang::String Bolvi::getConfigName() const {
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getConfigName");
}
::jace::proxy::java::lang::String Bolvi::getFirmwareVersion() const {
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getFirmwareVersion");
}
::jace::proxy::java::lang::String Bolvi::getName() const {
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getName");
}
// Returning this proxy by value needs its complete type, which is why its header is included
// above; Bolvi.h only declares the class.
MorvekConnection Bolvi::getMorvekConnection() const {
  return ::jace::callMethod<MorvekConnection>(*this, "getMorvekConnection");
}
Pod Bolvi::getPod(::jace::proxy::types::JInt a0) const {
  // The argument is passed on without a range check, so the Java side decides what a bad value
  // gives.
  return ::jace::callMethod<Pod>(*this, "getPod", a0);
}
::jace::proxy::types::JInt Bolvi::getPodCount() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getPodCount");
}
::jace::JArray<Pod> Bolvi::getPods() const {
  // Fetches the whole array in one call, where getPod fetches a single element.
  return ::jace::callMethod<::jace::JArray<Pod>>(*this, "getPods");
}
::jace::proxy::types::JInt Bolvi::getPropertyHeartbeatInterval() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getPropertyHeartbeatInterval");
}
::jace::proxy::java::lang::String Bolvi::getRepLocation() const {
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getRepLocation");
}
::jace::proxy::java::lang::String Bolvi::getRepName() const {
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getRepName");
}
::jace::proxy::types::JInt Bolvi::getRepResponseTimeMs() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getRepResponseTimeMs");
}
::jace::proxy::types::JInt Bolvi::getSensorHeartbeatInterval() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getSensorHeartbeatInterval");
}
::jace::proxy::java::lang::String Bolvi::getSerialNumber() const {
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getSerialNumber");
}
::jace::proxy::types::JBoolean Bolvi::isGhost() const {
  return ::jace::callMethod<::jace::proxy::types::JBoolean>(*this, "isGhost");
}

}  // namespace jace::proxy::com::dralo::lumora
