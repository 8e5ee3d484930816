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
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getAvgResponseTimeMs");
  return method.invoke(*this);
}
::jace::JArray<Cognit> Cam::getCognits() const {
  static ::jace::JMethod<::jace::JArray<Cognit>> method("getCognits");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String Cam::getConnectionLocation() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getConnectionLocation");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String Cam::getConnectionType() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getConnectionType");
  return method.invoke(*this);
}
::jace::proxy::types::JInt Cam::getImageHeight() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getImageHeight");
  return method.invoke(*this);
}
::jace::proxy::types::JInt Cam::getImageWidth() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getImageWidth");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String Cam::getName() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getName");
  return method.invoke(*this);
}
MorvekConnection Cam::getMorvekConnection() const {
  static ::jace::JMethod<MorvekConnection> method("getMorvekConnection");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String Cam::getRepName() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getRepName");
  return method.invoke(*this);
}
::jace::JArray<::jace::proxy::types::JInt> Cam::getSegImageData(::jace::JArray<::jace::proxy::types::JInt> a0) const {
  static ::jace::JMethod<::jace::JArray<::jace::proxy::types::JInt>> method("getSegImageData");
  return method.invoke(*this, a0);
}
::jace::proxy::types::JInt Cam::getVisionMod() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getVisionMod");
  return method.invoke(*this);
}
::jace::proxy::types::JBoolean Cam::isGhost() const {
  static ::jace::JMethod<::jace::proxy::types::JBoolean> method("isGhost");
  return method.invoke(*this);
}
void Cam::subscribe(::jace::proxy::types::JInt a0) const {
  static ::jace::JMethod<void> method("subscribe");
  return method.invoke(*this, a0);
}
void Cam::unsubscribe() const {
  static ::jace::JMethod<void> method("unsubscribe");
  return method.invoke(*this);
}

}  // namespace jace::proxy::com::dralo::lumora
