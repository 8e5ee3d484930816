/*
 * Reads the measurements and name of one recognised image object by forwarding each getter to the
 * Java object behind the proxy. A call hands callMethod the proxy, the Java method name and, as
 * template argument, the result type. No value is kept in C++, so two getters are two separate
 * trips into Java.
 */
#include "lumoraLib/proxies/Cognit.h"

#include "jace/JMethod.h"

namespace jace::proxy::com::dralo::lumora {

// JNI class paths use slashes, not dots. The string is resolved at run time, so the C++ compiler
// cannot catch a wrong one.
JACE_PROXY_DEFINE(Cognit, "com/dralo/lumora/Cognit", JACE_OBJECT_BASES);

// A default Cognit has a Java object to query at once, unlike a default Digout or Pod, whose
// constructors skip construct().
Cognit::Cognit() : JACE_OBJECT_BASES { construct(); }

::jace::proxy::types::JFloat Cognit::getAlpha() const {
  // The Java method must take nothing and return float, ()F in JNI terms, so the string and JFloat
  // have to change together with it.
  return ::jace::callMethod<::jace::proxy::types::JFloat>(*this, "getAlpha");
}
::jace::proxy::types::JFloat Cognit::getAngle() const {
  return ::jace::callMethod<::jace::proxy::types::JFloat>(*this, "getAngle");
}
::jace::proxy::types::JFloat Cognit::getArea() const {
  return ::jace::callMethod<::jace::proxy::types::JFloat>(*this, "getArea");
}
::jace::proxy::types::JFloat Cognit::getBeta() const {
  return ::jace::callMethod<::jace::proxy::types::JFloat>(*this, "getBeta");
}
::jace::proxy::types::JFloat Cognit::getCenX() const {
  return ::jace::callMethod<::jace::proxy::types::JFloat>(*this, "getCenX");
}
::jace::proxy::types::JFloat Cognit::getCenY() const {
  return ::jace::callMethod<::jace::proxy::types::JFloat>(*this, "getCenY");
}
::jace::proxy::types::JFloat Cognit::getMaxX() const {
  return ::jace::callMethod<::jace::proxy::types::JFloat>(*this, "getMaxX");
}
::jace::proxy::types::JFloat Cognit::getMaxY() const {
  return ::jace::callMethod<::jace::proxy::types::JFloat>(*this, "getMaxY");
}
::jace::proxy::types::JFloat Cognit::getMinX() const {
  return ::jace::callMethod<::jace::proxy::types::JFloat>(*this, "getMinX");
}
::jace::proxy::types::JFloat Cognit::getMinY() const {
  return ::jace::callMethod<::jace::proxy::types::JFloat>(*this, "getMinY");
}
::jace::proxy::types::JFloat Cognit::getRecogError() const {
  return ::jace::callMethod<::jace::proxy::types::JFloat>(*this, "getRecogError");
}
::jace::proxy::java::lang::String Cognit::getRecogName() const {
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getRecogName");
}

}  // namespace jace::proxy::com::dralo::lumora
