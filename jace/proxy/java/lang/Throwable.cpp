/*
 * Defines the Serializable and Throwable proxies and serves the Java exception's text through
 * what().
 */
#include "jace/proxy/java/lang/Throwable.h"

#include "jace/JNIHelper.h"

namespace jace {
namespace proxy {
namespace java {

namespace io {
JACE_PROXY_DEFINE(Serializable, "java/io/Serializable", JACE_OBJECT_BASES);
}  // namespace io

namespace lang {
JACE_PROXY_DEFINE(Throwable, "java/lang/Throwable", JACE_OBJECT_BASES,
                  ::jace::proxy::java::io::Serializable(::jace::proxy::JObject::NO_OP));

const char* Throwable::what() const noexcept {
  if (haveWhat_) return what_.c_str();
  try {
    what_ = isNull() ? std::string("java.lang.Throwable (no Java object)")
                     : helper::javaToString(helper::attach(), getJavaJniObject());
    // Set only after the text is stored, so a failed read is tried again on the next call.
    haveWhat_ = true;
    return what_.c_str();
  } catch (...) {
    // A literal needs no allocation, so this path cannot throw again.
    return "The text of the Java exception cannot be read.";
  }
}

}  // namespace lang
}  // namespace java
}  // namespace proxy
}  // namespace jace
