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
  static ::jace::JMethod<::jace::proxy::types::JFloat> method("getAlpha");
  return method.invoke(*this);
}
::jace::proxy::types::JFloat Cognit::getAngle() const {
  static ::jace::JMethod<::jace::proxy::types::JFloat> method("getAngle");
  return method.invoke(*this);
}
::jace::proxy::types::JFloat Cognit::getArea() const {
  static ::jace::JMethod<::jace::proxy::types::JFloat> method("getArea");
  return method.invoke(*this);
}
::jace::proxy::types::JFloat Cognit::getBeta() const {
  static ::jace::JMethod<::jace::proxy::types::JFloat> method("getBeta");
  return method.invoke(*this);
}
::jace::proxy::types::JFloat Cognit::getCenX() const {
  static ::jace::JMethod<::jace::proxy::types::JFloat> method("getCenX");
  return method.invoke(*this);
}
::jace::proxy::types::JFloat Cognit::getCenY() const {
  static ::jace::JMethod<::jace::proxy::types::JFloat> method("getCenY");
  return method.invoke(*this);
}
::jace::proxy::types::JFloat Cognit::getMaxX() const {
  static ::jace::JMethod<::jace::proxy::types::JFloat> method("getMaxX");
  return method.invoke(*this);
}
::jace::proxy::types::JFloat Cognit::getMaxY() const {
  static ::jace::JMethod<::jace::proxy::types::JFloat> method("getMaxY");
  return method.invoke(*this);
}
::jace::proxy::types::JFloat Cognit::getMinX() const {
  static ::jace::JMethod<::jace::proxy::types::JFloat> method("getMinX");
  return method.invoke(*this);
}
::jace::proxy::types::JFloat Cognit::getMinY() const {
  static ::jace::JMethod<::jace::proxy::types::JFloat> method("getMinY");
  return method.invoke(*this);
}
::jace::proxy::types::JFloat Cognit::getRecogError() const {
  static ::jace::JMethod<::jace::proxy::types::JFloat> method("getRecogError");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String Cognit::getRecogName() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getRecogName");
  return method.invoke(*this);
}

}  // namespace jace::proxy::com::dralo::lumora
