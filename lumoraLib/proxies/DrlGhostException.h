#pragma once
// Proxy of com.dralo.DrlGhostException: the exception of an object that has vanished.

#include <jni.h>

#include "jace/proxy/java/lang/String.h"
#include "jace/proxy/java/lang/Throwable.h"
#include "lumoraLib/proxies/DrlException.h"

namespace jace::proxy::com::dralo {

class DrlGhostException : public DrlException {
  JACE_PROXY_DECLARE(DrlGhostException);
  JACE_EXCEPTION_CONSTRUCTORS_DECLARE(DrlGhostException);
};

}  // namespace jace::proxy::com::dralo
