/*
 * Wraps the root Java object, which creates, finds and removes connections and looks up Bolvi and
 * Pod objects. Instance methods pass the proxy itself to callMethod, while static methods and
 * fields go through the Java class from staticGetJavaJniClass() and so need no Lumora object. Many
 * results are proxies of other classes, whose headers are therefore included here. The methods
 * store nothing in C++; connections and handles are kept by Java.
 */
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
  return ::jace::callMethod<MorvekConnection>(*this, "createMorvekConnection", a0);
}
MorvekConnection Lumora::createMorvekConnection(::jace::proxy::java::lang::String a0, ::jace::proxy::types::JInt a1) const {
  return ::jace::callMethod<MorvekConnection>(*this, "createMorvekConnection", a0, a1);
}
void Lumora::removeMorvekConnection(MorvekConnection a0) const {
  // Returning a void expression is legal C++, so void calls can keep the same form as the others.
  return ::jace::callMethod<void>(*this, "removeMorvekConnection", a0);
}
::jace::proxy::types::JInt Lumora::getMorvekConnectionCount() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getMorvekConnectionCount");
}
MorvekConnection Lumora::getMorvekConnection(::jace::proxy::types::JInt a0) const {
  // The index goes to Java as given. A count from getMorvekConnectionCount() is a separate call
  // and can be out of date by now if connections came or went in between.
  return ::jace::callMethod<MorvekConnection>(*this, "getMorvekConnection", a0);
}
::jace::JArray<MorvekConnection> Lumora::getMorvekConnections() const {
  // One call fetches the whole array, so there is no gap between reading a count and reading the
  // elements.
  return ::jace::callMethod<::jace::JArray<MorvekConnection>>(*this, "getMorvekConnections");
}
::jace::proxy::types::JInt Lumora::getMorvekConnectionListMod() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getMorvekConnectionListMod");
}
MorvekConnection Lumora::getMorvekConnectionByHandle(::jace::proxy::types::JInt a0) const {
  // A handle has the same JInt type as the index of getMorvekConnection(), so the compiler will
  // not notice if one is passed for the other.
  return ::jace::callMethod<MorvekConnection>(*this, "getMorvekConnectionByHandle", a0);
}
::jace::proxy::types::JInt Lumora::getMorvekConnectionHandle(MorvekConnection a0) const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getMorvekConnectionHandle", a0);
}
Bolvi Lumora::getBolviByHandle(::jace::proxy::types::JInt a0) const {
  return ::jace::callMethod<Bolvi>(*this, "getBolviByHandle", a0);
}
Bolvi Lumora::getBolviByName(::jace::proxy::java::lang::String a0) const {
  return ::jace::callMethod<Bolvi>(*this, "getBolviByName", a0);
}
Bolvi Lumora::getBolviBySerialNum(::jace::proxy::java::lang::String a0) const {
  // The signature equals that of getBolviByName(); just the method name tells Java which kind of
  // key the string is.
  return ::jace::callMethod<Bolvi>(*this, "getBolviBySerialNum", a0);
}
::jace::proxy::types::JInt Lumora::getBolviHandle(Bolvi a0) const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getBolviHandle", a0);
}
Pod Lumora::getPodByHandle(::jace::proxy::types::JInt a0) const {
  return ::jace::callMethod<Pod>(*this, "getPodByHandle", a0);
}
::jace::proxy::types::JInt Lumora::getPodHandle(Pod a0) const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getPodHandle", a0);
}
::jace::proxy::types::JInt Lumora::generateHandle() {
  // With no object in a static method, the Java class takes the place of *this.
  return ::jace::callStaticMethod<::jace::proxy::types::JInt>(staticGetJavaJniClass(), "generateHandle");
}
::jace::proxy::java::lang::String Lumora::getName() const {
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getName");
}
::jace::proxy::java::lang::String Lumora::getLumoraVersion() {
  return ::jace::callStaticMethod<::jace::proxy::java::lang::String>(staticGetJavaJniClass(), "getLumoraVersion");
}
::jace::proxy::java::lang::String Lumora::toString() const {
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "toString");
}
::jace::JFieldProxy<::jace::proxy::java::lang::String> Lumora::LUMORA_VER_STR() {
  // The result is a proxy of the Java field, not a String copied into a C++ constant.
  return ::jace::readStaticField<::jace::proxy::java::lang::String>(staticGetJavaJniClass(), "LUMORA_VER_STR");
}
::jace::JFieldProxy<::jace::proxy::java::lang::String> Lumora::DRL_XML_VER_STR() {
  return ::jace::readStaticField<::jace::proxy::java::lang::String>(staticGetJavaJniClass(), "DRL_XML_VER_STR");
}
::jace::JFieldProxy<::jace::proxy::types::JInt> Lumora::nextHandle() {
  // Goes to the field directly, without calling a Java method such as generateHandle().
  return ::jace::readStaticField<::jace::proxy::types::JInt>(staticGetJavaJniClass(), "nextHandle");
}

}  // namespace jace::proxy::com::dralo::lumora
