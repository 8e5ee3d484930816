#pragma once
// Proxy of java.lang.IndexOutOfBoundsException.

#include "jace/proxy/java/lang/RuntimeException.h"

namespace jace {
namespace proxy {
namespace java {
namespace lang {

class IndexOutOfBoundsException : public RuntimeException {
  JACE_PROXY_DECLARE(IndexOutOfBoundsException);
};

}  // namespace lang
}  // namespace java
}  // namespace proxy
}  // namespace jace
