#pragma once
// Proxy of java.io.IOException.

#include "jace/proxy/java/lang/Exception.h"

namespace jace {
namespace proxy {
namespace java {
namespace io {

class IOException : public lang::Exception {
  JACE_PROXY_DECLARE(IOException);
};

}  // namespace io
}  // namespace java
}  // namespace proxy
}  // namespace jace
