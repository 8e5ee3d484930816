/*
 * Controls one connection and gives access to what is reached through it: Bolvi objects, cameras
 * and the parent Lumora. Calls go straight to the Java object by method name, and the C++ side
 * remembers neither the connection state nor the lists. A caller first obtains a connection from
 * Lumora, then opens it with one of the connect calls and asks for its state with separate
 * queries. Lists can be read by count and index, by key, or as a whole array.
 */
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
  // Gives no result, so the outcome is asked for separately, for example with isConnected() or
  // getLastConnectionError().
  return ::jace::callMethod<void>(*this, "connect");
}
void MorvekConnection::connectAsync() const {
  // Differs from connect() in the Java method name alone; this layer starts no thread of its own.
  return ::jace::callMethod<void>(*this, "connectAsync");
}
void MorvekConnection::disconnect() const {
  return ::jace::callMethod<void>(*this, "disconnect");
}
::jace::proxy::types::JBoolean MorvekConnection::isConnected() const {
  return ::jace::callMethod<::jace::proxy::types::JBoolean>(*this, "isConnected");
}
::jace::proxy::types::JBoolean MorvekConnection::isConnecting() const {
  return ::jace::callMethod<::jace::proxy::types::JBoolean>(*this, "isConnecting");
}
::jace::proxy::types::JInt MorvekConnection::getConnectionStatus() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getConnectionStatus");
}
::jace::proxy::types::JInt MorvekConnection::getLastConnectionError() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getLastConnectionError");
}
::jace::proxy::types::JBoolean MorvekConnection::isAutoReconnectEnabled() const {
  return ::jace::callMethod<::jace::proxy::types::JBoolean>(*this, "isAutoReconnectEnabled");
}
void MorvekConnection::setAutoReconnectEnabled(::jace::proxy::types::JBoolean a0) const {
  // The JBoolean becomes Z in the JNI signature, (Z)V, so passing a JInt proxy instead would ask
  // for a different Java method.
  return ::jace::callMethod<void>(*this, "setAutoReconnectEnabled", a0);
}
::jace::proxy::types::JInt MorvekConnection::getAutoReconnectIntervalSec() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getAutoReconnectIntervalSec");
}
void MorvekConnection::setAutoReconnectIntervalSec(::jace::proxy::types::JInt a0) const {
  // No unit is converted here. The Java names speak of seconds for this value but of milliseconds
  // for getRepResponseTimeMs(), so the two cannot be compared directly.
  return ::jace::callMethod<void>(*this, "setAutoReconnectIntervalSec", a0);
}
::jace::proxy::types::JInt MorvekConnection::getAutoReconnectLimit() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getAutoReconnectLimit");
}
void MorvekConnection::setAutoReconnectLimit(::jace::proxy::types::JInt a0) const {
  // The limit is handed over unchanged; this layer gives no number, zero or negative ones
  // included, a special meaning.
  return ::jace::callMethod<void>(*this, "setAutoReconnectLimit", a0);
}
::jace::proxy::java::lang::String MorvekConnection::getName() const {
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getName");
}
::jace::proxy::java::lang::String MorvekConnection::getMorvekVersion() const {
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getMorvekVersion");
}
::jace::proxy::java::lang::String MorvekConnection::getRepName() const {
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getRepName");
}
::jace::proxy::java::lang::String MorvekConnection::getRepLocation() const {
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getRepLocation");
}
::jace::proxy::types::JInt MorvekConnection::getRepResponseTimeMs() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getRepResponseTimeMs");
}
Lumora MorvekConnection::getLumora() const {
  // Needs the full Lumora type, while Lumora.cpp needs the full MorvekConnection; including both
  // headers in the source files rather than in each other makes that possible.
  return ::jace::callMethod<Lumora>(*this, "getLumora");
}
::jace::proxy::types::JInt MorvekConnection::getBolviCount() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getBolviCount");
}
::jace::proxy::types::JInt MorvekConnection::getBolviListMod() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getBolviListMod");
}
Bolvi MorvekConnection::getBolviByIndex(::jace::proxy::types::JInt a0) const {
  // No lock is held between getBolviCount() and this call, so an index that was valid at the count
  // may no longer be when it is used.
  return ::jace::callMethod<Bolvi>(*this, "getBolviByIndex", a0);
}
Bolvi MorvekConnection::getBolviByName(::jace::proxy::java::lang::String a0) const {
  // Lumora has a method of the same name. Here the Java object searched is this connection, there
  // it is the root.
  return ::jace::callMethod<Bolvi>(*this, "getBolviByName", a0);
}
Bolvi MorvekConnection::getBolviBySerialNum(::jace::proxy::java::lang::String a0) const {
  return ::jace::callMethod<Bolvi>(*this, "getBolviBySerialNum", a0);
}
::jace::JArray<Bolvi> MorvekConnection::getBolvis() const {
  // Prefer this to a loop over indexes when the elements must come from a single Java call.
  return ::jace::callMethod<::jace::JArray<Bolvi>>(*this, "getBolvis");
}
::jace::proxy::types::JInt MorvekConnection::getCamCount() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getCamCount");
}
::jace::proxy::types::JInt MorvekConnection::getCamListMod() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getCamListMod");
}
Cam MorvekConnection::getCamByIndex(::jace::proxy::types::JInt a0) const {
  // Cameras follow the same pattern as Bolvi objects, with the count and the element fetched by
  // two independent calls.
  return ::jace::callMethod<Cam>(*this, "getCamByIndex", a0);
}
Cam MorvekConnection::getCamByName(::jace::proxy::java::lang::String a0) const {
  // Unlike Bolvi objects, cameras have no lookup by serial number here, so the name is the one
  // string key.
  return ::jace::callMethod<Cam>(*this, "getCamByName", a0);
}
::jace::JArray<Cam> MorvekConnection::getCams() const {
  return ::jace::callMethod<::jace::JArray<Cam>>(*this, "getCams");
}

}  // namespace jace::proxy::com::dralo::lumora
