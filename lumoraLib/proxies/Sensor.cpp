#include "lumoraLib/proxies/Sensor.h"

#include "jace/JFieldHelper.h"
#include "jace/JMethod.h"
#include "lumoraLib/proxies/Pod.h"

namespace jace::proxy::com::dralo::lumora {

// The class name uses slashes, the form JNI expects, not the dots of Java source.
JACE_PROXY_DEFINE(Sensor, "com/dralo/lumora/Sensor", JACE_OBJECT_BASES);

Sensor::Sensor() : JACE_OBJECT_BASES {}

::jace::proxy::types::JInt Sensor::getId() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getId");
  return method.invoke(*this);
}
::jace::proxy::types::JInt Sensor::getMod() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getMod");
  return method.invoke(*this);
}
Pod Sensor::getPod() const {
  static ::jace::JMethod<Pod> method("getPod");
  return method.invoke(*this);
}
::jace::proxy::types::JInt Sensor::getPort() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getPort");
  return method.invoke(*this);
}
::jace::proxy::types::JInt Sensor::getType() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getType");
  return method.invoke(*this);
}
::jace::proxy::types::JInt Sensor::getValue() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getValue");
  return method.invoke(*this);
}
::jace::JFieldProxy<::jace::proxy::types::JInt> Sensor::TYPE_ADC() {
  static ::jace::JStaticField<::jace::proxy::types::JInt> field("TYPE_ADC");
  return field.read(staticGetJavaJniClass());
}
::jace::JFieldProxy<::jace::proxy::types::JInt> Sensor::TYPE_QUADRATURE() {
  static ::jace::JStaticField<::jace::proxy::types::JInt> field("TYPE_QUADRATURE");
  return field.read(staticGetJavaJniClass());
}

}  // namespace jace::proxy::com::dralo::lumora
