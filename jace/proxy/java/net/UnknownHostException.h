#pragma once
// Proxy of java.net.UnknownHostException.

#include "jace/proxy/java/io/IOException.h"

namespace jace {
namespace proxy {
namespace java {
namespace net {

class UnknownHostException : public io::IOException {
  JACE_PROXY_DECLARE(UnknownHostException);
};

}  // namespace net
}  // namespace java
}  // namespace proxy
}  // namespace jace
