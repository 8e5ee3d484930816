#pragma once
// Proxy of com.dralo.DrlUnsupportedVersionException: the exception of a hub program of an unsupported version.

#include <jni.h>

#include "jace/proxy/java/lang/String.h"
#include "jace/proxy/java/lang/Throwable.h"
#include "lumoraLib/proxies/DrlException.h"

namespace jace::proxy::com::dralo {

class DrlUnsupportedVersionException : public DrlException {
  JACE_PROXY_DECLARE(DrlUnsupportedVersionException);
  JACE_EXCEPTION_CONSTRUCTORS_DECLARE(DrlUnsupportedVersionException);
};

}  // namespace jace::proxy::com::dralo
