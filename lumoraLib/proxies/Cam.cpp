/*
 * Forwards camera queries and the subscribe and unsubscribe calls to the Java object behind the
 * proxy. Nothing is cached, so two calls in a row, such as those for image width and height, are
 * separate requests and may see different states. Method names are plain strings matched at run
 * time, so they must stay equal to the Java names.
 */
#include "lumoraLib/proxies/Cam.h"

#include "jace/JMethod.h"
#include "lumoraLib/proxies/Cognit.h"
#include "lumoraLib/proxies/MorvekConnection.h"

namespace jace::proxy::com::dralo::lumora {

// The slashed name is the JNI form of the Java class name and has to follow any move or renaming
// of that class.
JACE_PROXY_DEFINE(Cam, "com/dralo/lumora/Cam", JACE_OBJECT_BASES);

// Gives the null proxy; there is no Java object to call until one is assigned.
Cam::Cam() : JACE_OBJECT_BASES {}

::jace::proxy::types::JInt Cam::getAvgResponseTimeMs() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getAvgResponseTimeMs");
}
::jace::JArray<Cognit> Cam::getCognits() const {
  return ::jace::callMethod<::jace::JArray<Cognit>>(*this, "getCognits");
}
::jace::proxy::java::lang::String Cam::getConnectionLocation() const {
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getConnectionLocation");
}
::jace::proxy::java::lang::String Cam::getConnectionType() const {
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getConnectionType");
}
::jace::proxy::types::JInt Cam::getImageHeight() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getImageHeight");
}
::jace::proxy::types::JInt Cam::getImageWidth() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getImageWidth");
}
::jace::proxy::java::lang::String Cam::getName() const {
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getName");
}
MorvekConnection Cam::getMorvekConnection() const {
  return ::jace::callMethod<MorvekConnection>(*this, "getMorvekConnection");
}
::jace::proxy::java::lang::String Cam::getRepName() const {
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getRepName");
}
::jace::JArray<::jace::proxy::types::JInt> Cam::getSegImageData(::jace::JArray<::jace::proxy::types::JInt> a0) const {
  // Both the argument and the result are Java int arrays. The parameter type is part of the
  // signature looked up, so another element type would not find this method.
  return ::jace::callMethod<::jace::JArray<::jace::proxy::types::JInt>>(*this, "getSegImageData", a0);
}
::jace::proxy::types::JInt Cam::getVisionMod() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getVisionMod");
}
::jace::proxy::types::JBoolean Cam::isGhost() const {
  return ::jace::callMethod<::jace::proxy::types::JBoolean>(*this, "isGhost");
}
void Cam::subscribe(::jace::proxy::types::JInt a0) const {
  // The argument goes through unchecked. Returning a void expression is valid here and keeps the
  // same form as the other forwarders.
  return ::jace::callMethod<void>(*this, "subscribe", a0);
}
void Cam::unsubscribe() const {
  return ::jace::callMethod<void>(*this, "unsubscribe");
}

}  // namespace jace::proxy::com::dralo::lumora
