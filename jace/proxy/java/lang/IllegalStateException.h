#pragma once
// Proxy of java.lang.IllegalStateException.

#include "jace/proxy/java/lang/RuntimeException.h"

namespace jace {
namespace proxy {
namespace java {
namespace lang {

class IllegalStateException : public RuntimeException {
  JACE_PROXY_DECLARE(IllegalStateException);
};

}  // namespace lang
}  // namespace java
}  // namespace proxy
}  // namespace jace
