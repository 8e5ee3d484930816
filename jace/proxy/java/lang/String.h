#pragma once
// Proxy of java.lang.String. Native text is UTF-8; it is converted to and from Java's UTF-16 here.

#include <string>

#include "jace/proxy/java/lang/Object.h"

namespace jace {
namespace proxy {
namespace java {
namespace lang {

class String : public virtual Object {
  JACE_PROXY_DECLARE(String);
  // Empty.
  String();
  // A new Java string of the UTF-8 text; a null text throws JNIException.
  explicit String(const char* text);
  explicit String(const std::string& text);

  // The text as UTF-8; throws JNIException for an empty proxy.
  std::string getCString() const;
};

}  // namespace lang
}  // namespace java
}  // namespace proxy
}  // namespace jace
