#pragma once
// Proxy of java.lang.Throwable: the base of every exception proxy, and a standard exception whose
// what() is the Java exception's toString().

#include <exception>
#include <string>

#include "jace/proxy/java/io/Serializable.h"
#include "jace/proxy/java/lang/Object.h"

namespace jace {
namespace proxy {
namespace java {
namespace lang {

class Throwable : public virtual Object, public std::exception, public virtual io::Serializable {
  JACE_PROXY_DECLARE(Throwable);
  // The text is read from Java on the first call and kept, so the pointer stays valid as long as
  // the proxy lives. Never throws: when the text cannot be read a fixed one is returned.
  const char* what() const noexcept override;

 private:
  mutable std::string what_;
  mutable bool haveWhat_ = false;
};

}  // namespace lang
}  // namespace java
}  // namespace proxy
}  // namespace jace
