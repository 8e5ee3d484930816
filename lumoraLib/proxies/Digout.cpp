/*
 * Forwards each query about one digital output to its Java object, and leads back to the owning
 * side through getPod(). A Digout must come from a Java result, such as that of Pod::getDigout(),
 * before it is queried.
 */
#include "lumoraLib/proxies/Digout.h"

#include "jace/JMethod.h"
#include "lumoraLib/proxies/Pod.h"

namespace jace::proxy::com::dralo::lumora {

JACE_PROXY_DEFINE(Digout, "com/dralo/lumora/Digout", JACE_OBJECT_BASES);

Digout::Digout() : JACE_OBJECT_BASES {}

::jace::proxy::types::JInt Digout::getId() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getId");
}
::jace::proxy::types::JInt Digout::getMod() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getMod");
}
Pod Digout::getPod() const {
  // The header only forward-declares Pod; returning one by value here needs the full type from
  // Pod.h.
  return ::jace::callMethod<Pod>(*this, "getPod");
}
::jace::proxy::types::JInt Digout::getPort() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getPort");
}
::jace::proxy::types::JInt Digout::getValue() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getValue");
}

}  // namespace jace::proxy::com::dralo::lumora
