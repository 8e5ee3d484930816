#pragma once
// Proxy of java.lang.RuntimeException.

#include "jace/proxy/java/lang/Exception.h"

namespace jace {
namespace proxy {
namespace java {
namespace lang {

class RuntimeException : public Exception {
  JACE_PROXY_DECLARE(RuntimeException);
};

}  // namespace lang
}  // namespace java
}  // namespace proxy
}  // namespace jace
