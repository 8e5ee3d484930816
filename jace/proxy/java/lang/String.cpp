/*
 * Converts native text to a Java string held by the proxy, and back on request.
 */
#include "jace/proxy/java/lang/String.h"

#include "jace/JNIException.h"
#include "jace/JNIHelper.h"
#include "jace/LocalRef.h"
#include "jace/Utf16.h"

namespace jace {
namespace proxy {
namespace java {
namespace lang {

JACE_PROXY_DEFINE(String, "java/lang/String", JACE_OBJECT_BASES);

String::String() : JACE_OBJECT_BASES {}

namespace {
// Runs before the std::string is built, because building one from a null pointer is undefined.
const char* checkedText(const char* text) {
  if (text == nullptr) throw JNIException("String::String\nThe text is a null pointer.");
  return text;
}
}  // namespace

String::String(const char* text) : String(std::string(checkedText(text))) {}

String::String(const std::string& text) : JACE_OBJECT_BASES {
  JNIEnv* env = helper::attach();
  LocalRef made(env, newJavaString(env, text));
  setJavaJniObject(made.get());
}

// The check keeps an empty proxy distinct from an empty Java string, since javaStringToUtf8
// returns "" for null.
std::string String::getCString() const {
  if (isNull()) throw JNIException("String::getCString\nThe string proxy holds no Java string.");
  return javaStringToUtf8(helper::attach(), static_cast<jstring>(getJavaJniObject()));
}

}  // namespace lang
}  // namespace java
}  // namespace proxy
}  // namespace jace
