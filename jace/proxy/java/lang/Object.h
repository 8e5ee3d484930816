#pragma once
// Proxy of java.lang.Object, the virtual base of every proxy class.

#include "jace/proxy/JObject.h"
#include "jace/proxy/ProxyMacros.h"

namespace jace {
namespace proxy {
namespace java {
namespace lang {

class Object : public virtual JObject {
  JACE_PROXY_DECLARE(Object);
  // Empty.
  Object();
};

}  // namespace lang
}  // namespace java
}  // namespace proxy
}  // namespace jace
