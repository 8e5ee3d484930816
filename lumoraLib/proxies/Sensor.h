/*
 * Declares the native view of a sensor: instance getters for its identity, port, type and value,
 * plus static accessors for the type constants.
 */
#pragma once
// Proxy of com.dralo.lumora.Sensor: one sensor of a pod.

#include <jni.h>

#include "jace/JFieldProxy.h"
#include "jace/proxy/java/lang/Object.h"
#include "jace/proxy/types/JInt.h"

namespace jace::proxy::com::dralo::lumora {

class Pod;

class Sensor : public virtual ::jace::proxy::java::lang::Object {
  JACE_PROXY_DECLARE(Sensor);
  // Empty: no Java object.
  Sensor();

  ::jace::proxy::types::JInt getId() const;
  ::jace::proxy::types::JInt getMod() const;
  Pod getPod() const;
  ::jace::proxy::types::JInt getPort() const;
  ::jace::proxy::types::JInt getType() const;
  ::jace::proxy::types::JInt getValue() const;
  // Returns a proxy for the field rather than a JInt, and being static can be called without a
  // sensor.
  static ::jace::JFieldProxy<::jace::proxy::types::JInt> TYPE_ADC();
  static ::jace::JFieldProxy<::jace::proxy::types::JInt> TYPE_QUADRATURE();
};

}  // namespace jace::proxy::com::dralo::lumora
