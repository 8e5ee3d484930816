#pragma once
// Proxy of java.io.FileNotFoundException.

#include "jace/proxy/java/io/IOException.h"

namespace jace {
namespace proxy {
namespace java {
namespace io {

class FileNotFoundException : public IOException {
  JACE_PROXY_DECLARE(FileNotFoundException);
};

}  // namespace io
}  // namespace java
}  // namespace proxy
}  // namespace jace
