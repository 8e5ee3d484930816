// Shared set-up of the layer and proxy tests: the harness's VM made the layer's VM, each test in a
// local frame of its own, the stand-in robot API's probe reset, and nothing left pending.
#pragma once

#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <vector>

#include "jace/JNIHelper.h"
#include "jace/LocalRef.h"
#include "jace/Utf16.h"
#include "tests/harness/jvm_env.h"

namespace drl::jacetest {

class LayerTest : public ::testing::Test {
 protected:
  JNIEnv* env = nullptr;

  void SetUp() override {
    jace::helper::setJavaVm(drl::test::javaVm());
    env = drl::test::jniEnv();
    ASSERT_NE(env, nullptr);
    ASSERT_EQ(env->PushLocalFrame(64), 0);
    reset();
  }

  void TearDown() override {
    EXPECT_FALSE(drl::test::takeJavaException(env)) << "a Java exception was left pending";
    env->PopLocalFrame(nullptr);
  }

  // The probe class, found once (a global reference kept to the end).
  jclass probe() {
    static jclass cls = static_cast<jclass>(env->NewGlobalRef(env->FindClass("drl/lumoratest/Probe")));
    EXPECT_NE(cls, nullptr);
    return cls;
  }

  jmethodID probeMethod(const char* name, const char* signature) {
    jmethodID id = env->GetStaticMethodID(probe(), name, signature);
    EXPECT_NE(id, nullptr) << name;
    return id;
  }

  jstring text(const std::string& value) { return jace::newJavaString(env, value); }

  std::string textOf(jobject value) {
    std::string result = jace::javaStringToUtf8(env, static_cast<jstring>(value));
    env->DeleteLocalRef(value);
    return result;
  }

  void checkNoException() { EXPECT_FALSE(drl::test::takeJavaException(env)); }

  void reset() {
    env->CallStaticVoidMethod(probe(), probeMethod("reset", "()V"));
    checkNoException();
  }

  void clearCalls() {
    env->CallStaticVoidMethod(probe(), probeMethod("clearCalls", "()V"));
    checkNoException();
  }

  std::string lastCall() {
    jobject call = env->CallStaticObjectMethod(probe(), probeMethod("lastCall", "()Ljava/lang/String;"));
    checkNoException();
    return textOf(call);
  }

  int callCount() {
    jint count = env->CallStaticIntMethod(probe(), probeMethod("callCount", "()I"));
    checkNoException();
    return count;
  }

  void setResult(const std::string& member, jobject value) {
    jace::LocalRef name(env, text(member));
    env->CallStaticVoidMethod(probe(), probeMethod("setResult", "(Ljava/lang/String;Ljava/lang/Object;)V"),
                              name.get(), value);
    checkNoException();
  }

  // The probe's result for member (a local reference).
  jobject result(const std::string& member) {
    jace::LocalRef name(env, text(member));
    jobject value = env->CallStaticObjectMethod(
        probe(), probeMethod("result", "(Ljava/lang/String;)Ljava/lang/Object;"), name.get());
    checkNoException();
    return value;
  }

  void setIntResult(const std::string& member, jint value) {
    jace::LocalRef integer(env, env->FindClass("java/lang/Integer"));
    auto cls = static_cast<jclass>(integer.get());
    jace::LocalRef boxed(env, env->CallStaticObjectMethod(cls, env->GetStaticMethodID(cls, "valueOf", "(I)Ljava/lang/Integer;"), value));
    checkNoException();
    setResult(member, boxed.get());
  }

  // Makes member return null (texts answer their name otherwise).
  void setNullText(const std::string& member) {
    jace::LocalRef nothing(env, make("drl.lumoratest.Probe$NullResult"));
    setResult(member, nothing.get());
  }

  // From now on member throws a new exceptionClass(message); an empty class clears the fault.
  void failWith(const std::string& member, const std::string& exceptionClass, const std::string& message = "") {
    jace::LocalRef name(env, text(member));
    jace::LocalRef cls(env, exceptionClass.empty() ? nullptr : text(exceptionClass));
    jace::LocalRef why(env, text(message));
    env->CallStaticVoidMethod(probe(),
                              probeMethod("failWith", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
                              name.get(), cls.get(), why.get());
    checkNoException();
  }

  // A new stand-in object of the (dotted) class, as a local reference.
  jobject make(const std::string& className) {
    jace::LocalRef name(env, text(className));
    jobject made = env->CallStaticObjectMethod(
        probe(), probeMethod("make", "(Ljava/lang/String;)Ljava/lang/Object;"), name.get());
    checkNoException();
    return made;
  }

  jobject makeArray(const std::string& elementClass, jint length) {
    jace::LocalRef name(env, text(elementClass));
    jobject made = env->CallStaticObjectMethod(
        probe(), probeMethod("makeArray", "(Ljava/lang/String;I)Ljava/lang/Object;"), name.get(), length);
    checkNoException();
    return made;
  }

  // A proxy of a new stand-in object.
  template <typename T>
  T made(const std::string& className) {
    jobject object = make(className);
    T proxy(object);
    env->DeleteLocalRef(object);
    return proxy;
  }

  // Java's String.hashCode of the member name: the probe's default int for it.
  static jint javaHash(const std::string& member) {
    std::u16string units = jace::utf8ToUtf16(member);
    uint32_t hash = 0;
    for (char16_t unit : units) hash = hash * 31u + unit;
    return static_cast<jint>(hash);
  }

  // Live Java threads, attached native threads included.
  int javaThreadCount() {
    jclass thread = env->FindClass("java/lang/Thread");
    jobject all = env->CallStaticObjectMethod(
        thread, env->GetStaticMethodID(thread, "getAllStackTraces", "()Ljava/util/Map;"));
    checkNoException();
    jclass map = env->FindClass("java/util/Map");
    jint size = env->CallIntMethod(all, env->GetMethodID(map, "size", "()I"));
    checkNoException();
    env->DeleteLocalRef(all);
    env->DeleteLocalRef(map);
    env->DeleteLocalRef(thread);
    return size;
  }
};

}  // namespace drl::jacetest
