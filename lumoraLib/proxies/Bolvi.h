/*
 * Lets C++ code hold a reference to a Java controller object and query it through typed methods.
 * Results are proxies or Java primitive wrappers, not plain C++ values, so text and object results
 * can be null and need a test before use.
 */
#pragma once
// Proxy of com.dralo.lumora.Bolvi: a controller as the Java robot API reports it (not the device class of drlBolviJni).

#include <jni.h>

#include "jace/JArray.h"
#include "jace/proxy/java/lang/Object.h"
#include "jace/proxy/java/lang/String.h"
#include "jace/proxy/types/JBoolean.h"
#include "jace/proxy/types/JInt.h"

namespace jace::proxy::com::dralo::lumora {

// Declarations are enough here because the methods only name these types. Code that calls a method
// returning one must include that proxy's own header.
class MorvekConnection;
class Pod;

// The base is virtual, so a class derived from this one has to initialise Object itself.
class Bolvi : public virtual ::jace::proxy::java::lang::Object {
  JACE_PROXY_DECLARE(Bolvi);
  // Empty: no Java object.
  Bolvi();

  ::jace::proxy::types::JInt getConfigId() const;
  ::jace::proxy::java::lang::String getConfigName() const;
  ::jace::proxy::java::lang::String getFirmwareVersion() const;
  ::jace::proxy::java::lang::String getName() const;
  MorvekConnection getMorvekConnection() const;
  Pod getPod(::jace::proxy::types::JInt) const;
  ::jace::proxy::types::JInt getPodCount() const;
  ::jace::JArray<Pod> getPods() const;
  ::jace::proxy::types::JInt getPropertyHeartbeatInterval() const;
  ::jace::proxy::java::lang::String getRepLocation() const;
  ::jace::proxy::java::lang::String getRepName() const;
  ::jace::proxy::types::JInt getRepResponseTimeMs() const;
  ::jace::proxy::types::JInt getSensorHeartbeatInterval() const;
  ::jace::proxy::java::lang::String getSerialNumber() const;
  ::jace::proxy::types::JBoolean isGhost() const;
};

}  // namespace jace::proxy::com::dralo::lumora
