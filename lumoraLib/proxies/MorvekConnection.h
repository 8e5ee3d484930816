/*
 * Declares the proxy through which a caller opens, watches and closes a connection and then walks
 * to its Bolvi objects and cameras. Objects are returned as proxies by value, and whole lists as
 * JArray. A default-constructed connection only holds a place until a real one is assigned to it.
 */
#pragma once
// Proxy of com.dralo.lumora.MorvekConnection: one connection to the hub program.

#include <jni.h>

#include "jace/JArray.h"
#include "jace/proxy/java/lang/Object.h"
#include "jace/proxy/java/lang/String.h"
#include "jace/proxy/types/JBoolean.h"
#include "jace/proxy/types/JInt.h"

namespace jace::proxy::com::dralo::lumora {

// Forward declarations suffice for the signatures below, including JArray of an incomplete class,
// because nothing here instantiates the array. Callers that use the elements need the full
// headers.
class Bolvi;
class Cam;
class Lumora;

class MorvekConnection : public virtual ::jace::proxy::java::lang::Object {
  JACE_PROXY_DECLARE(MorvekConnection);
  // Empty: no Java object.
  MorvekConnection();

  // Const covers the C++ proxy only: the Java connection behind it does change.
  void connect() const;
  void connectAsync() const;
  void disconnect() const;
  ::jace::proxy::types::JBoolean isConnected() const;
  ::jace::proxy::types::JBoolean isConnecting() const;
  ::jace::proxy::types::JInt getConnectionStatus() const;
  ::jace::proxy::types::JInt getLastConnectionError() const;
  ::jace::proxy::types::JBoolean isAutoReconnectEnabled() const;
  void setAutoReconnectEnabled(::jace::proxy::types::JBoolean) const;
  ::jace::proxy::types::JInt getAutoReconnectIntervalSec() const;
  // Setter and getter share one JInt type with the reconnect limit, so swapped arguments would
  // still compile.
  void setAutoReconnectIntervalSec(::jace::proxy::types::JInt) const;
  ::jace::proxy::types::JInt getAutoReconnectLimit() const;
  void setAutoReconnectLimit(::jace::proxy::types::JInt) const;
  ::jace::proxy::java::lang::String getName() const;
  ::jace::proxy::java::lang::String getMorvekVersion() const;
  ::jace::proxy::java::lang::String getRepName() const;
  ::jace::proxy::java::lang::String getRepLocation() const;
  ::jace::proxy::types::JInt getRepResponseTimeMs() const;
  // Leads back up to the root, so a function given just a connection can still reach the lookups
  // by handle.
  Lumora getLumora() const;
  ::jace::proxy::types::JInt getBolviCount() const;
  ::jace::proxy::types::JInt getBolviListMod() const;
  Bolvi getBolviByIndex(::jace::proxy::types::JInt) const;
  Bolvi getBolviByName(::jace::proxy::java::lang::String) const;
  Bolvi getBolviBySerialNum(::jace::proxy::java::lang::String) const;
  ::jace::JArray<Bolvi> getBolvis() const;
  ::jace::proxy::types::JInt getCamCount() const;
  ::jace::proxy::types::JInt getCamListMod() const;
  // Takes a position in the list, not a handle of the kind Lumora uses.
  Cam getCamByIndex(::jace::proxy::types::JInt) const;
  Cam getCamByName(::jace::proxy::java::lang::String) const;
  ::jace::JArray<Cam> getCams() const;
};

}  // namespace jace::proxy::com::dralo::lumora
