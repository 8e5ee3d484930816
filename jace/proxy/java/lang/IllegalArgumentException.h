#pragma once
// Proxy of java.lang.IllegalArgumentException.

#include "jace/proxy/java/lang/RuntimeException.h"

namespace jace {
namespace proxy {
namespace java {
namespace lang {

class IllegalArgumentException : public RuntimeException {
  JACE_PROXY_DECLARE(IllegalArgumentException);
};

}  // namespace lang
}  // namespace java
}  // namespace proxy
}  // namespace jace
