#pragma once
// Proxy of com.dralo.lumora.Digout: one digital output of a pod.

#include <jni.h>

#include "jace/proxy/java/lang/Object.h"
#include "jace/proxy/types/JInt.h"

namespace jace::proxy::com::dralo::lumora {

class Pod;

class Digout : public virtual ::jace::proxy::java::lang::Object {
  JACE_PROXY_DECLARE(Digout);
  // Empty: no Java object.
  Digout();

  ::jace::proxy::types::JInt getId() const;
  ::jace::proxy::types::JInt getMod() const;
  Pod getPod() const;
  ::jace::proxy::types::JInt getPort() const;
  ::jace::proxy::types::JInt getValue() const;
};

}  // namespace jace::proxy::com::dralo::lumora
