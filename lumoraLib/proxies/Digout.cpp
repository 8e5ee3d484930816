#include "lumoraLib/proxies/Digout.h"

#include "jace/JMethod.h"
#include "lumoraLib/proxies/Pod.h"

namespace jace::proxy::com::dralo::lumora {

JACE_PROXY_DEFINE(Digout, "com/dralo/lumora/Digout", JACE_OBJECT_BASES);

Digout::Digout() : JACE_OBJECT_BASES {}

::jace::proxy::types::JInt Digout::getId() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getId");
  return method.invoke(*this);
}
::jace::proxy::types::JInt Digout::getMod() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getMod");
  return method.invoke(*this);
}
Pod Digout::getPod() const {
  static ::jace::JMethod<Pod> method("getPod");
  return method.invoke(*this);
}
::jace::proxy::types::JInt Digout::getPort() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getPort");
  return method.invoke(*this);
}
::jace::proxy::types::JInt Digout::getValue() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getValue");
  return method.invoke(*this);
}

}  // namespace jace::proxy::com::dralo::lumora
