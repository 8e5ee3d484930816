// Shared set-up of the layer and proxy tests: the harness's VM made the layer's VM, each test in a
// local frame of its own, the stand-in robot API's probe reset, and nothing left pending.
#pragma once

#include <gtest/gtest.h>
#include <jni.h>
#include <jvmti.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "jace/JNIException.h"
#include "jace/JNIHelper.h"
#include "jace/LocalRef.h"
#include "jace/proxy/java/lang/Object.h"
#include "jace/proxy/types/JInt.h"
#include "jace/Utf16.h"
#include "tests/harness/jvm_env.h"

namespace drl::jacetest {

// A proxy of a class the class path does not have (defined with the exception tests).
class NotThere : public virtual jace::proxy::java::lang::Object {
  JACE_PROXY_DECLARE(NotThere);
  NotThere();
  // A member like every other: its ID would be kept once found.
  jace::proxy::types::JInt count() const;
};

// The text of the JNIException that body throws (another exception's with "other: " before it).
template <typename Body>
std::string failureText(Body&& body) {
  try {
    body();
  } catch (const jace::JNIException& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("other: ") + e.what();
  }
  return "no exception";
}

// Runs body(i) on count new threads that start together; returns when all have ended.
template <typename Body>
void onThreads(int count, Body body) {
  std::mutex mutex;
  std::condition_variable go;
  bool started = false;
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) {
    threads.emplace_back([&, i] {
      {
        std::unique_lock<std::mutex> hold(mutex);
        go.wait(hold, [&] { return started; });
      }
      body(i);
    });
  }
  {
    std::lock_guard<std::mutex> hold(mutex);
    started = true;
  }
  go.notify_all();
  for (auto& t : threads) t.join();
}

// The VM's tool interface, with what the counting below needs.
inline jvmtiEnv* jvmti() {
  static jvmtiEnv* const env = [] {
    jvmtiEnv* made = nullptr;
    if (drl::test::javaVm()->GetEnv(reinterpret_cast<void**>(&made), JVMTI_VERSION_1_2) != JNI_OK) return made;
    jvmtiCapabilities capabilities{};
    capabilities.can_tag_objects = 1;  // FollowReferences
    made->AddCapabilities(&capabilities);
    return made;
  }();
  return env;
}

// The VM's JNI references of one kind (JVMTI_HEAP_REFERENCE_JNI_GLOBAL or _JNI_LOCAL), counted as
// the roots they are: every one, the layer's and the VM's own, of every thread. A leak of one per
// round of a loop shows as the number of rounds.
inline long jniRoots(jvmtiHeapReferenceKind wanted) {
  struct Count {
    jvmtiHeapReferenceKind kind;
    long found;
  } count{wanted, 0};
  jvmtiHeapCallbacks callbacks{};
  callbacks.heap_reference_callback = [](jvmtiHeapReferenceKind kind, const jvmtiHeapReferenceInfo*, jlong, jlong,
                                         jlong, jlong*, jlong*, jint, void* user) -> jint {
    auto* count = static_cast<Count*>(user);
    if (kind == count->kind) ++count->found;
    return 0;  // roots only: follow nothing
  };
  EXPECT_EQ(jvmti()->FollowReferences(0, nullptr, nullptr, &callbacks, &count), JVMTI_ERROR_NONE);
  return count.found;
}

inline long jniGlobalRoots() { return jniRoots(JVMTI_HEAP_REFERENCE_JNI_GLOBAL); }
inline long jniLocalRoots() { return jniRoots(JVMTI_HEAP_REFERENCE_JNI_LOCAL); }

// While it lives, counts the VM's member lookups (GetMethodID, GetStaticMethodID, GetFieldID,
// GetStaticFieldID) on every thread, except those on the probe class `skip` that the fixture's own
// helpers make. Installed through the tool interface's JNI function table.
class CountedLookups {
 public:
  explicit CountedLookups(jclass skip) {
    skip_.store(skip);
    count_.store(0);
    EXPECT_EQ(jvmti()->GetJNIFunctionTable(&original_), JVMTI_ERROR_NONE);
    real_ = *original_;
    jniNativeInterface counting = *original_;
    counting.GetMethodID = counted<&jniNativeInterface::GetMethodID>;
    counting.GetStaticMethodID = counted<&jniNativeInterface::GetStaticMethodID>;
    counting.GetFieldID = counted<&jniNativeInterface::GetFieldID>;
    counting.GetStaticFieldID = counted<&jniNativeInterface::GetStaticFieldID>;
    EXPECT_EQ(jvmti()->SetJNIFunctionTable(&counting), JVMTI_ERROR_NONE);
  }
  ~CountedLookups() {
    EXPECT_EQ(jvmti()->SetJNIFunctionTable(original_), JVMTI_ERROR_NONE);
    jvmti()->Deallocate(reinterpret_cast<unsigned char*>(original_));
  }
  CountedLookups(const CountedLookups&) = delete;
  CountedLookups& operator=(const CountedLookups&) = delete;

  int lookups() const { return count_.load(); }

 private:
  // The VM's own lookup `Lookup`, counted.
  template <auto Lookup>
  static auto JNICALL counted(JNIEnv* env, jclass cls, const char* name, const char* signature)
      -> decltype((std::declval<const jniNativeInterface&>().*Lookup)(env, cls, name, signature)) {
    if (!real_.IsSameObject(env, cls, skip_.load())) ++count_;
    return (real_.*Lookup)(env, cls, name, signature);
  }

  static inline jniNativeInterface real_{};
  static inline std::atomic<jclass> skip_{nullptr};
  static inline std::atomic<int> count_{0};
  jniNativeInterface* original_ = nullptr;
};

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
