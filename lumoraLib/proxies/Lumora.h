/*
 * Declares the C++ entry point to the Java robot API, from which connections, Bolvi objects and
 * pods are reached. The state lives in the Java object, so even methods that change it, such as
 * removeMorvekConnection(), can be const here. Code that uses a returned proxy must include that
 * proxy's own header, because this one only forward-declares the classes.
 */
#pragma once
// Proxy of com.dralo.lumora.Lumora: the root object of the Java robot API.

#include <jni.h>

#include "jace/JArray.h"
#include "jace/JFieldProxy.h"
#include "jace/proxy/java/lang/Object.h"
#include "jace/proxy/java/lang/String.h"
#include "jace/proxy/types/JInt.h"

namespace jace::proxy::com::dralo::lumora {

// A class may stay incomplete in a declaration, even as a by-value result or parameter. That
// avoids an include cycle, since MorvekConnection in turn declares a method returning Lumora.
class Bolvi;
class MorvekConnection;
class Pod;

class Lumora : public virtual ::jace::proxy::java::lang::Object {
  JACE_PROXY_DECLARE(Lumora);
  // Creates a Java Lumora with its constructor ().
  Lumora();
  // Creates a Java Lumora with its constructor (String).
  explicit Lumora(::jace::proxy::java::lang::String);

  MorvekConnection createMorvekConnection(::jace::proxy::java::lang::String) const;
  MorvekConnection createMorvekConnection(::jace::proxy::java::lang::String, ::jace::proxy::types::JInt) const;
  void removeMorvekConnection(MorvekConnection) const;
  ::jace::proxy::types::JInt getMorvekConnectionCount() const;
  MorvekConnection getMorvekConnection(::jace::proxy::types::JInt) const;
  ::jace::JArray<MorvekConnection> getMorvekConnections() const;
  ::jace::proxy::types::JInt getMorvekConnectionListMod() const;
  MorvekConnection getMorvekConnectionByHandle(::jace::proxy::types::JInt) const;
  ::jace::proxy::types::JInt getMorvekConnectionHandle(MorvekConnection) const;
  Bolvi getBolviByHandle(::jace::proxy::types::JInt) const;
  Bolvi getBolviByName(::jace::proxy::java::lang::String) const;
  Bolvi getBolviBySerialNum(::jace::proxy::java::lang::String) const;
  ::jace::proxy::types::JInt getBolviHandle(Bolvi) const;
  Pod getPodByHandle(::jace::proxy::types::JInt) const;
  ::jace::proxy::types::JInt getPodHandle(Pod) const;
  // Static, so it can be called before any Lumora has been created.
  static ::jace::proxy::types::JInt generateHandle();
  ::jace::proxy::java::lang::String getName() const;
  static ::jace::proxy::java::lang::String getLumoraVersion();
  ::jace::proxy::java::lang::String toString() const;
  // These fields are functions because their values belong to the Java class and are not known
  // when the C++ is compiled.
  static ::jace::JFieldProxy<::jace::proxy::java::lang::String> LUMORA_VER_STR();
  static ::jace::JFieldProxy<::jace::proxy::java::lang::String> DRL_XML_VER_STR();
  static ::jace::JFieldProxy<::jace::proxy::types::JInt> nextHandle();
};

}  // namespace jace::proxy::com::dralo::lumora
