#pragma once
// Proxy of com.dralo.lumora.Cognit: one object recognised in a camera image.

#include <jni.h>

#include "jace/proxy/java/lang/Object.h"
#include "jace/proxy/java/lang/String.h"
#include "jace/proxy/types/JFloat.h"

namespace jace::proxy::com::dralo::lumora {

class Cognit : public virtual ::jace::proxy::java::lang::Object {
  JACE_PROXY_DECLARE(Cognit);
  // Creates a Java Cognit with its constructor ().
  Cognit();

  ::jace::proxy::types::JFloat getAlpha() const;
  ::jace::proxy::types::JFloat getAngle() const;
  ::jace::proxy::types::JFloat getArea() const;
  ::jace::proxy::types::JFloat getBeta() const;
  ::jace::proxy::types::JFloat getCenX() const;
  ::jace::proxy::types::JFloat getCenY() const;
  ::jace::proxy::types::JFloat getMaxX() const;
  ::jace::proxy::types::JFloat getMaxY() const;
  ::jace::proxy::types::JFloat getMinX() const;
  ::jace::proxy::types::JFloat getMinY() const;
  ::jace::proxy::types::JFloat getRecogError() const;
  ::jace::proxy::java::lang::String getRecogName() const;
};

}  // namespace jace::proxy::com::dralo::lumora
