#include "lumoraLib/proxies/MorvekConnection.h"

#include "jace/JMethod.h"
#include "lumoraLib/proxies/Bolvi.h"
#include "lumoraLib/proxies/Cam.h"
#include "lumoraLib/proxies/Lumora.h"

namespace jace::proxy::com::dralo::lumora {

JACE_PROXY_DEFINE(MorvekConnection, "com/dralo/lumora/MorvekConnection", JACE_OBJECT_BASES);

// No Java constructor runs here; a connection that can be used comes from a Java result such as
// that of Lumora::createMorvekConnection().
MorvekConnection::MorvekConnection() : JACE_OBJECT_BASES {}

void MorvekConnection::connect() const {
  static ::jace::JMethod<void> method("connect");
  return method.invoke(*this);
}
void MorvekConnection::connectAsync() const {
  static ::jace::JMethod<void> method("connectAsync");
  return method.invoke(*this);
}
void MorvekConnection::disconnect() const {
  static ::jace::JMethod<void> method("disconnect");
  return method.invoke(*this);
}
::jace::proxy::types::JBoolean MorvekConnection::isConnected() const {
  static ::jace::JMethod<::jace::proxy::types::JBoolean> method("isConnected");
  return method.invoke(*this);
}
::jace::proxy::types::JBoolean MorvekConnection::isConnecting() const {
  static ::jace::JMethod<::jace::proxy::types::JBoolean> method("isConnecting");
  return method.invoke(*this);
}
::jace::proxy::types::JInt MorvekConnection::getConnectionStatus() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getConnectionStatus");
  return method.invoke(*this);
}
::jace::proxy::types::JInt MorvekConnection::getLastConnectionError() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getLastConnectionError");
  return method.invoke(*this);
}
::jace::proxy::types::JBoolean MorvekConnection::isAutoReconnectEnabled() const {
  static ::jace::JMethod<::jace::proxy::types::JBoolean> method("isAutoReconnectEnabled");
  return method.invoke(*this);
}
void MorvekConnection::setAutoReconnectEnabled(::jace::proxy::types::JBoolean a0) const {
  static ::jace::JMethod<void> method("setAutoReconnectEnabled");
  return method.invoke(*this, a0);
}
::jace::proxy::types::JInt MorvekConnection::getAutoReconnectIntervalSec() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getAutoReconnectIntervalSec");
  return method.invoke(*this);
}
void MorvekConnection::setAutoReconnectIntervalSec(::jace::proxy::types::JInt a0) const {
  static ::jace::JMethod<void> method("setAutoReconnectIntervalSec");
  return method.invoke(*this, a0);
}
::jace::proxy::types::JInt MorvekConnection::getAutoReconnectLimit() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getAutoReconnectLimit");
  return method.invoke(*this);
}
void MorvekConnection::setAutoReconnectLimit(::jace::proxy::types::JInt a0) const {
  static ::jace::JMethod<void> method("setAutoReconnectLimit");
  return method.invoke(*this, a0);
}
::jace::proxy::java::lang::String MorvekConnection::getName() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getName");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String MorvekConnection::getMorvekVersion() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getMorvekVersion");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String MorvekConnection::getRepName() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getRepName");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String MorvekConnection::getRepLocation() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getRepLocation");
  return method.invoke(*this);
}
::jace::proxy::types::JInt MorvekConnection::getRepResponseTimeMs() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getRepResponseTimeMs");
  return method.invoke(*this);
}
Lumora MorvekConnection::getLumora() const {
  static ::jace::JMethod<Lumora> method("getLumora");
  return method.invoke(*this);
}
::jace::proxy::types::JInt MorvekConnection::getBolviCount() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getBolviCount");
  return method.invoke(*this);
}
::jace::proxy::types::JInt MorvekConnection::getBolviListMod() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getBolviListMod");
  return method.invoke(*this);
}
Bolvi MorvekConnection::getBolviByIndex(::jace::proxy::types::JInt a0) const {
  static ::jace::JMethod<Bolvi> method("getBolviByIndex");
  return method.invoke(*this, a0);
}
Bolvi MorvekConnection::getBolviByName(::jace::proxy::java::lang::String a0) const {
  static ::jace::JMethod<Bolvi> method("getBolviByName");
  return method.invoke(*this, a0);
}
Bolvi MorvekConnection::getBolviBySerialNum(::jace::proxy::java::lang::String a0) const {
  static ::jace::JMethod<Bolvi> method("getBolviBySerialNum");
  return method.invoke(*this, a0);
}
::jace::JArray<Bolvi> MorvekConnection::getBolvis() const {
  static ::jace::JMethod<::jace::JArray<Bolvi>> method("getBolvis");
  return method.invoke(*this);
}
::jace::proxy::types::JInt MorvekConnection::getCamCount() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getCamCount");
  return method.invoke(*this);
}
::jace::proxy::types::JInt MorvekConnection::getCamListMod() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getCamListMod");
  return method.invoke(*this);
}
Cam MorvekConnection::getCamByIndex(::jace::proxy::types::JInt a0) const {
  static ::jace::JMethod<Cam> method("getCamByIndex");
  return method.invoke(*this, a0);
}
Cam MorvekConnection::getCamByName(::jace::proxy::java::lang::String a0) const {
  static ::jace::JMethod<Cam> method("getCamByName");
  return method.invoke(*this, a0);
}
::jace::JArray<Cam> MorvekConnection::getCams() const {
  static ::jace::JMethod<::jace::JArray<Cam>> method("getCams");
  return method.invoke(*this);
}

}  // namespace jace::proxy::com::dralo::lumora
