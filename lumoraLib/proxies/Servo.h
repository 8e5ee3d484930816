/*
 * Declares the native view of a servo, with direct getters for its identity and port and indexed
 * getters that take a property number.
 */
#pragma once
// Proxy of com.dralo.lumora.Servo: one servo of a pod.

#include <jni.h>

#include "jace/proxy/java/lang/Object.h"
#include "jace/proxy/types/JBoolean.h"
#include "jace/proxy/types/JInt.h"

namespace jace::proxy::com::dralo::lumora {

// A forward declaration is enough for getPod's declaration, but code that calls it must include
// Pod.h, since the result is a complete Pod by value.
class Pod;

class Servo : public virtual ::jace::proxy::java::lang::Object {
  JACE_PROXY_DECLARE(Servo);
  // Empty: no Java object.
  Servo();

  ::jace::proxy::types::JBoolean getDecelTracksAccel() const;
  ::jace::proxy::types::JInt getId() const;
  ::jace::proxy::types::JInt getMod() const;
  Pod getPod() const;
  ::jace::proxy::types::JInt getPort() const;
  ::jace::proxy::types::JInt getPropertyMod(::jace::proxy::types::JInt) const;
  ::jace::proxy::types::JInt getPropertyValue(::jace::proxy::types::JInt) const;
  ::jace::proxy::types::JBoolean isAbsiEnabled() const;
  ::jace::proxy::types::JBoolean isConstProperty(::jace::proxy::types::JInt) const;
};

}  // namespace jace::proxy::com::dralo::lumora
