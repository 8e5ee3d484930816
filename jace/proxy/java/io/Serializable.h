#pragma once
// Proxy of java.io.Serializable, a virtual base of the exception proxies.

#include "jace/proxy/java/lang/Object.h"

namespace jace {
namespace proxy {
namespace java {
namespace io {

class Serializable : public virtual lang::Object {
  JACE_PROXY_DECLARE(Serializable);
};

}  // namespace io
}  // namespace java
}  // namespace proxy
}  // namespace jace
