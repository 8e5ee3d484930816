#include "lumoraLib/proxies/Lumora.h"

#include "jace/JFieldHelper.h"
#include "jace/JMethod.h"
#include "lumoraLib/proxies/Bolvi.h"
#include "lumoraLib/proxies/MorvekConnection.h"
#include "lumoraLib/proxies/Pod.h"

namespace jace::proxy::com::dralo::lumora {

JACE_PROXY_DEFINE(Lumora, "com/dralo/lumora/Lumora", JACE_OBJECT_BASES);

Lumora::Lumora() : JACE_OBJECT_BASES { construct(); }
// The argument type selects the Java constructor: a String proxy calls for (Ljava/lang/String;)V,
// where the default constructor calls for ()V.
Lumora::Lumora(::jace::proxy::java::lang::String a0) : JACE_OBJECT_BASES { construct(a0); }

MorvekConnection Lumora::createMorvekConnection(::jace::proxy::java::lang::String a0) const {
  static ::jace::JMethod<MorvekConnection> method("createMorvekConnection");
  return method.invoke(*this, a0);
}
MorvekConnection Lumora::createMorvekConnection(::jace::proxy::java::lang::String a0, ::jace::proxy::types::JInt a1) const {
  static ::jace::JMethod<MorvekConnection> method("createMorvekConnection");
  return method.invoke(*this, a0, a1);
}
void Lumora::removeMorvekConnection(MorvekConnection a0) const {
  static ::jace::JMethod<void> method("removeMorvekConnection");
  return method.invoke(*this, a0);
}
::jace::proxy::types::JInt Lumora::getMorvekConnectionCount() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getMorvekConnectionCount");
  return method.invoke(*this);
}
MorvekConnection Lumora::getMorvekConnection(::jace::proxy::types::JInt a0) const {
  static ::jace::JMethod<MorvekConnection> method("getMorvekConnection");
  return method.invoke(*this, a0);
}
::jace::JArray<MorvekConnection> Lumora::getMorvekConnections() const {
  static ::jace::JMethod<::jace::JArray<MorvekConnection>> method("getMorvekConnections");
  return method.invoke(*this);
}
::jace::proxy::types::JInt Lumora::getMorvekConnectionListMod() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getMorvekConnectionListMod");
  return method.invoke(*this);
}
MorvekConnection Lumora::getMorvekConnectionByHandle(::jace::proxy::types::JInt a0) const {
  static ::jace::JMethod<MorvekConnection> method("getMorvekConnectionByHandle");
  return method.invoke(*this, a0);
}
::jace::proxy::types::JInt Lumora::getMorvekConnectionHandle(MorvekConnection a0) const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getMorvekConnectionHandle");
  return method.invoke(*this, a0);
}
Bolvi Lumora::getBolviByHandle(::jace::proxy::types::JInt a0) const {
  static ::jace::JMethod<Bolvi> method("getBolviByHandle");
  return method.invoke(*this, a0);
}
Bolvi Lumora::getBolviByName(::jace::proxy::java::lang::String a0) const {
  static ::jace::JMethod<Bolvi> method("getBolviByName");
  return method.invoke(*this, a0);
}
Bolvi Lumora::getBolviBySerialNum(::jace::proxy::java::lang::String a0) const {
  static ::jace::JMethod<Bolvi> method("getBolviBySerialNum");
  return method.invoke(*this, a0);
}
::jace::proxy::types::JInt Lumora::getBolviHandle(Bolvi a0) const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getBolviHandle");
  return method.invoke(*this, a0);
}
Pod Lumora::getPodByHandle(::jace::proxy::types::JInt a0) const {
  static ::jace::JMethod<Pod> method("getPodByHandle");
  return method.invoke(*this, a0);
}
::jace::proxy::types::JInt Lumora::getPodHandle(Pod a0) const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getPodHandle");
  return method.invoke(*this, a0);
}
::jace::proxy::types::JInt Lumora::generateHandle() {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("generateHandle");
  return method.invokeStatic(staticGetJavaJniClass());
}
::jace::proxy::java::lang::String Lumora::getName() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getName");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String Lumora::getLumoraVersion() {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getLumoraVersion");
  return method.invokeStatic(staticGetJavaJniClass());
}
::jace::proxy::java::lang::String Lumora::toString() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("toString");
  return method.invoke(*this);
}
::jace::JFieldProxy<::jace::proxy::java::lang::String> Lumora::LUMORA_VER_STR() {
  static ::jace::JStaticField<::jace::proxy::java::lang::String> field("LUMORA_VER_STR");
  return field.read(staticGetJavaJniClass());
}
::jace::JFieldProxy<::jace::proxy::java::lang::String> Lumora::DRL_XML_VER_STR() {
  static ::jace::JStaticField<::jace::proxy::java::lang::String> field("DRL_XML_VER_STR");
  return field.read(staticGetJavaJniClass());
}
::jace::JFieldProxy<::jace::proxy::types::JInt> Lumora::nextHandle() {
  static ::jace::JStaticField<::jace::proxy::types::JInt> field("nextHandle");
  return field.read(staticGetJavaJniClass());
}

}  // namespace jace::proxy::com::dralo::lumora
