#pragma once
// The Java-facing error edge of the natives (camera and vision): native exceptions become
// java.lang.RuntimeException with the library's prefix; failed requests throw the library's own
// exception class. Every function clears a pending Java exception first, so the last throw of a
// call wins. A missing exception class ends the process (drlFatal).

#include <jni.h>

#include <exception>
#include <string>

#include "support/DrlFatalException.h"

namespace drl {

// The text of a DrlFatalException as it follows the prefix: " who()\n", " what\n" and
// " Error Code: <why as signed 32-bit>\n", each only when present.
std::string fatalExceptionText(const DrlFatalException& e);

// A new Java string from native text through our own decoder, so that a driver's bytes can
// never upset the VM (bytes that are not modified UTF-8 become one unit each). Null text gives
// null; so does a failed allocation, with an OutOfMemoryError pending.
jstring newJavaString(JNIEnv* env, const char* text);

// Throws an exception of the class at `classPath` ("java/lang/RuntimeException") with the text
// prefix + msg, converted as by newJavaString. `fatalText` is what drlFatal prints when the class
// cannot be found.
void throwJavaException(JNIEnv* env, const char* classPath, const char* prefix, const char* msg,
                        const char* fatalText);

void throwRuntimeEx(JNIEnv* env, const char* prefix, const char* msg);
void throwRuntimeExFromStdEx(JNIEnv* env, const char* prefix, const std::exception& e);
void throwRuntimeExFromDrlEx(JNIEnv* env, const char* prefix, const DrlFatalException& e);

// Runs body() and converts whatever it throws: DrlFatalException, then any other standard
// exception, then anything else ("Unexpected C exception."). Returns body's result, or
// `fallback` after a conversion.
template <typename R, typename Body>
R runAtJavaEdge(JNIEnv* env, const char* prefix, R fallback, Body&& body) noexcept {
  try {
    return body();
  } catch (const DrlFatalException& e) {
    throwRuntimeExFromDrlEx(env, prefix, e);
  } catch (const std::exception& e) {
    throwRuntimeExFromStdEx(env, prefix, e);
  } catch (...) {
    throwRuntimeEx(env, prefix, "Unexpected C exception.");
  }
  return fallback;
}

// The same for bodies without a result.
template <typename Body>
void runAtJavaEdge(JNIEnv* env, const char* prefix, Body&& body) noexcept {
  runAtJavaEdge(env, prefix, 0, [&] {
    body();
    return 0;
  });
}

}  // namespace drl
