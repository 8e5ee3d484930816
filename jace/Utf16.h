#pragma once
// Text crosses to and from Java as UTF-16; on the native side it is UTF-8. Malformed UTF-8 and
// unpaired surrogates become U+FFFD, so no input can make the VM read invalid text.

#include <jni.h>

#include <string>

namespace jace {

std::u16string utf8ToUtf16(const std::string& text);
std::string utf16ToUtf8(const std::u16string& text);

// The text of a Java string as UTF-8; "" for null. Throws JNIException when the VM fails.
std::string javaStringToUtf8(JNIEnv* env, jstring text);
// A new local reference to a Java string holding text; throws JNIException when the VM fails.
jstring newJavaString(JNIEnv* env, const std::string& text);

}  // namespace jace
