/*
 * Forwards each C++ member of the sensor proxy to the Java member of the same name through Jace.
 * Instance getters go through the wrapped object, while the two type constants are read from the
 * Java class and need no sensor. No result is kept here, so each call asks Java again.
 */
#include "lumoraLib/proxies/Sensor.h"

#include "jace/JFieldHelper.h"
#include "jace/JMethod.h"
#include "lumoraLib/proxies/Pod.h"

namespace jace::proxy::com::dralo::lumora {

// The class name uses slashes, the form JNI expects, not the dots of Java source.
JACE_PROXY_DEFINE(Sensor, "com/dralo/lumora/Sensor", JACE_OBJECT_BASES);

Sensor::Sensor() : JACE_OBJECT_BASES {}

::jace::proxy::types::JInt Sensor::getId() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getId");
}
::jace::proxy::types::JInt Sensor::getMod() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getMod");
}
Pod Sensor::getPod() const {
  // Pod is returned by value, so its full definition from Pod.h is needed here.
  return ::jace::callMethod<Pod>(*this, "getPod");
}
::jace::proxy::types::JInt Sensor::getPort() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getPort");
}
::jace::proxy::types::JInt Sensor::getType() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getType");
}
::jace::proxy::types::JInt Sensor::getValue() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getValue");
}
::jace::JFieldProxy<::jace::proxy::types::JInt> Sensor::TYPE_ADC() {
  return ::jace::readStaticField<::jace::proxy::types::JInt>(staticGetJavaJniClass(), "TYPE_ADC");
}
::jace::JFieldProxy<::jace::proxy::types::JInt> Sensor::TYPE_QUADRATURE() {
  return ::jace::readStaticField<::jace::proxy::types::JInt>(staticGetJavaJniClass(), "TYPE_QUADRATURE");
}

}  // namespace jace::proxy::com::dralo::lumora
