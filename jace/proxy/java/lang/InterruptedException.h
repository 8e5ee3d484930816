#pragma once
// Proxy of java.lang.InterruptedException.

#include "jace/proxy/java/lang/Exception.h"

namespace jace {
namespace proxy {
namespace java {
namespace lang {

class InterruptedException : public Exception {
  JACE_PROXY_DECLARE(InterruptedException);
};

}  // namespace lang
}  // namespace java
}  // namespace proxy
}  // namespace jace
