#pragma once
// Proxy of java.lang.Exception.

#include "jace/proxy/java/lang/Throwable.h"

namespace jace {
namespace proxy {
namespace java {
namespace lang {

class Exception : public Throwable {
  JACE_PROXY_DECLARE(Exception);
};

}  // namespace lang
}  // namespace java
}  // namespace proxy
}  // namespace jace
