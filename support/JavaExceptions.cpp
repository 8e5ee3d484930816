#include "support/JavaExceptions.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "support/LocalRef.h"
#include "support/drl_helpers.h"
#include "support/mutf8.h"

namespace drl {

std::string fatalExceptionText(const DrlFatalException& e) {
  std::string text;
  const char* who = e.who();
  const char* what = e.what();
  if (who != nullptr && *who != '\0') {
    text.append(" ").append(who).append("()\n");
  }
  if (what != nullptr && *what != '\0') {
    text.append(" ").append(what).append("\n");
  }
  if (e.why() != 0) {
    text.append(" Error Code: ")
        .append(std::to_string(static_cast<int32_t>(e.why())))
        .append("\n");
  }
  return text;
}

jstring newJavaString(JNIEnv* env, const char* text) {
  if (text == nullptr) return nullptr;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const std::size_t size = std::strlen(text);
  // Longer texts are cut to what a Java string can hold.
  const int len = size > static_cast<std::size_t>(INT32_MAX / 2) ? INT32_MAX / 2 : static_cast<int>(size);
  std::vector<jchar> units;
  try {
    units.resize(static_cast<std::size_t>(sizeofJavaUtf8String(bytes, len)) + 1);
  } catch (const std::bad_alloc&) {
    LocalRef oom(env, env->FindClass("java/lang/OutOfMemoryError"));
    if (oom.get() != nullptr) env->ThrowNew(oom.get(), "native text conversion");
    return nullptr;
  }
  const int count = javaUtf8ToStringData(bytes, len, units.data());
  return env->NewString(units.data(), count);
}

void throwJavaException(JNIEnv* env, const char* classPath, const char* prefix, const char* msg,
                        const char* fatalText) {
  env->ExceptionClear();
  LocalRef cls(env, env->FindClass(classPath));
  if (cls.get() == nullptr) {
    env->ExceptionClear();
    drlFatal(fatalText);
  }
  std::string text;
  try {
    text = prefix != nullptr ? prefix : "";
    if (msg != nullptr) text += msg;
  } catch (const std::bad_alloc&) {
    // No memory for the whole text: the prefix alone still says what happened.
  }
  LocalRef jtext(env, newJavaString(env, text.empty() && prefix != nullptr ? prefix : text.c_str()));
  jmethodID ctor = env->GetMethodID(cls.get(), "<init>", "(Ljava/lang/String;)V");
  if (jtext.get() == nullptr || ctor == nullptr) {
    // Out of memory or an odd class: an OutOfMemoryError or NoSuchMethodError is pending; keep it
    // rather than throwing a text we could not build.
    if (!env->ExceptionCheck()) env->ThrowNew(cls.get(), "");
    return;
  }
  LocalRef ex(env, env->NewObject(cls.get(), ctor, jtext.get()));
  if (ex.get() != nullptr) {
    env->Throw(static_cast<jthrowable>(ex.get()));
  }
}

void throwRuntimeEx(JNIEnv* env, const char* prefix, const char* msg) {
  throwJavaException(env, "java/lang/RuntimeException", prefix, msg,
                     "Failed to locate Java class java.lang.RuntimeException");
}

void throwRuntimeExFromStdEx(JNIEnv* env, const char* prefix, const std::exception& e) {
  throwRuntimeEx(env, prefix, e.what());
}

void throwRuntimeExFromDrlEx(JNIEnv* env, const char* prefix, const DrlFatalException& e) {
  std::string text;
  try {
    text = fatalExceptionText(e);
  } catch (...) {
    // No memory for the text: the bare prefix still tells Java what happened.
  }
  throwRuntimeEx(env, prefix, text.c_str());
}

}  // namespace drl
