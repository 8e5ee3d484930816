/*
 * Gives C++ code typed access to a Java camera object: its description, its image data and a
 * subscription that is started and ended by separate calls. The proxy does not end a subscription
 * by itself in any code declared here, so the caller pairs the two.
 */
#pragma once
// Proxy of com.dralo.lumora.Cam: a camera that the hub program serves through a connection.

#include <jni.h>

#include "jace/JArray.h"
#include "jace/proxy/java/lang/Object.h"
#include "jace/proxy/java/lang/String.h"
#include "jace/proxy/types/JBoolean.h"
#include "jace/proxy/types/JInt.h"

namespace jace::proxy::com::dralo::lumora {

// Only named in the signatures below; callers that use the returned objects include the full proxy
// headers.
class Cognit;
class MorvekConnection;

class Cam : public virtual ::jace::proxy::java::lang::Object {
  JACE_PROXY_DECLARE(Cam);
  // Empty: no Java object.
  Cam();

  ::jace::proxy::types::JInt getAvgResponseTimeMs() const;
  ::jace::JArray<Cognit> getCognits() const;
  ::jace::proxy::java::lang::String getConnectionLocation() const;
  ::jace::proxy::java::lang::String getConnectionType() const;
  ::jace::proxy::types::JInt getImageHeight() const;
  ::jace::proxy::types::JInt getImageWidth() const;
  ::jace::proxy::java::lang::String getName() const;
  MorvekConnection getMorvekConnection() const;
  ::jace::proxy::java::lang::String getRepName() const;
  ::jace::JArray<::jace::proxy::types::JInt> getSegImageData(::jace::JArray<::jace::proxy::types::JInt>) const;
  ::jace::proxy::types::JInt getVisionMod() const;
  ::jace::proxy::types::JBoolean isGhost() const;
  // const covers only the C++ proxy, which keeps its reference; the Java object may still change
  // its state.
  void subscribe(::jace::proxy::types::JInt) const;
  void unsubscribe() const;
};

}  // namespace jace::proxy::com::dralo::lumora
