#pragma once
// Proxy of com.dralo.DrlException: the robot API's base exception.

#include <jni.h>

#include "jace/proxy/java/lang/Exception.h"
#include "jace/proxy/java/lang/String.h"
#include "jace/proxy/java/lang/Throwable.h"

namespace jace::proxy::com::dralo {

class DrlException : public ::jace::proxy::java::lang::Exception {
  JACE_PROXY_DECLARE(DrlException);
  JACE_EXCEPTION_CONSTRUCTORS_DECLARE(DrlException);
};

}  // namespace jace::proxy::com::dralo
