/*
 * Declares static access to the numbers that identify servo properties, and to Java helpers over
 * them. A number obtained here has the type JInt that Servo's getPropertyValue, getPropertyMod and
 * isConstProperty take as their argument.
 */
#pragma once
// Proxy of com.dralo.lumora.ServoProperty: the properties of a servo, as static int constants.

#include <jni.h>

#include "jace/JArray.h"
#include "jace/JFieldProxy.h"
#include "jace/proxy/java/lang/Object.h"
#include "jace/proxy/java/lang/String.h"
#include "jace/proxy/types/JInt.h"

namespace jace::proxy::com::dralo::lumora {

// There are no instance members declared by hand here, so callers use the class name and need no
// Java object.
class ServoProperty : public virtual ::jace::proxy::java::lang::Object {
  JACE_PROXY_DECLARE(ServoProperty);

  static ::jace::JArray<::jace::proxy::types::JInt> getAll();
  static ::jace::proxy::types::JInt getCount();
  static ::jace::proxy::java::lang::String getName(::jace::proxy::types::JInt);
  // Each accessor is a function, not a compile-time constant, so its result cannot serve as a case
  // label or an array size.
  static ::jace::JFieldProxy<::jace::proxy::types::JInt> ABSI();
  static ::jace::JFieldProxy<::jace::proxy::types::JInt> ACCEL();
  static ::jace::JFieldProxy<::jace::proxy::types::JInt> DECEL();
  static ::jace::JFieldProxy<::jace::proxy::types::JInt> INITPOS();
  static ::jace::JFieldProxy<::jace::proxy::types::JInt> INVERT();
  static ::jace::JFieldProxy<::jace::proxy::types::JInt> MAXPOS();
  static ::jace::JFieldProxy<::jace::proxy::types::JInt> MAXSPD();
  static ::jace::JFieldProxy<::jace::proxy::types::JInt> MINPOS();
  static ::jace::JFieldProxy<::jace::proxy::types::JInt> P0POS();
  static ::jace::JFieldProxy<::jace::proxy::types::JInt> PINNED();
  static ::jace::JFieldProxy<::jace::proxy::types::JInt> POS();
  static ::jace::JFieldProxy<::jace::proxy::types::JInt> POWER();
};

}  // namespace jace::proxy::com::dralo::lumora
