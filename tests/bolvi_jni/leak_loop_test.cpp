// Leaks of the NativeBolvi natives inside a VM, where the leak checker cannot run: many calls of
// every allocating native leave the VM's JNI global references as they were and, unsanitized,
// the process's resident memory flat.

#include <gtest/gtest.h>
#include <jni.h>
#include <jvmti.h>
#include <unistd.h>

#include <cstdio>

#include "tests/harness/jvm_env.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DRL_RSS_MEANINGFUL 0
#endif
#endif
#if !defined(DRL_RSS_MEANINGFUL) && defined(__SANITIZE_ADDRESS__)
#define DRL_RSS_MEANINGFUL 0
#endif
#ifndef DRL_RSS_MEANINGFUL
#define DRL_RSS_MEANINGFUL 1  // the sanitizer's quarantine holds freed memory back
#endif

namespace {

using drl::test::jniEnv;
using drl::test::javaVm;
using drl::test::takeJavaException;

jint JNICALL countJniGlobal(jvmtiHeapReferenceKind kind, const jvmtiHeapReferenceInfo*, jlong, jlong,
                            jlong, jlong*, jlong*, jint, void* user) {
  if (kind == JVMTI_HEAP_REFERENCE_JNI_GLOBAL) ++*static_cast<long*>(user);
  return 0;  // roots only: follow nothing
}

class LeakLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    env_ = jniEnv();
    ASSERT_NE(env_, nullptr);
    ASSERT_EQ(javaVm()->GetEnv(reinterpret_cast<void**>(&jvmti_), JVMTI_VERSION_1_2), JNI_OK);
    jvmtiCapabilities caps{};
    caps.can_tag_objects = 1;
    ASSERT_EQ(jvmti_->AddCapabilities(&caps), JVMTI_ERROR_NONE);
    cls_ = env_->FindClass("drl/bolvi/LeakLoop");
    ASSERT_FALSE(takeJavaException(env_));
    ASSERT_NE(cls_, nullptr);
    jmethodID setUp = env_->GetStaticMethodID(cls_, "setUp", "()V");
    run_ = env_->GetStaticMethodID(cls_, "run", "(I)J");
    ASSERT_NE(setUp, nullptr);
    ASSERT_NE(run_, nullptr);
    env_->CallStaticVoidMethod(cls_, setUp);
    ASSERT_FALSE(takeJavaException(env_));
  }
  void TearDown() override {
    if (cls_ != nullptr) env_->DeleteLocalRef(cls_);
  }

  void loop(int rounds) {
    env_->CallStaticLongMethod(cls_, run_, rounds);
    ASSERT_FALSE(takeJavaException(env_));
  }
  long jniGlobals() {
    jvmtiHeapCallbacks callbacks{};
    callbacks.heap_reference_callback = countJniGlobal;
    long count = 0;
    EXPECT_EQ(jvmti_->FollowReferences(0, nullptr, nullptr, &callbacks, &count), JVMTI_ERROR_NONE);
    return count;
  }
  static long residentBytes() {
    long pages = 0;
    long resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return -1;
    const int got = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return got == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
  }

  JNIEnv* env_ = nullptr;
  jvmtiEnv* jvmti_ = nullptr;
  jclass cls_ = nullptr;
  jmethodID run_ = nullptr;
};

TEST_F(LeakLoop, AllocatingNativesKeepReferencesAndMemoryFlat) {
  loop(20000);  // warm-up: compiled code, lazily cached classes
  const long globals = jniGlobals();
  const long rss0 = residentBytes();
  loop(50000);
  const long rss1 = residentBytes();
  loop(50000);
  const long rss2 = residentBytes();
  EXPECT_EQ(jniGlobals(), globals) << "JNI global references after 10^5 rounds";
  if (DRL_RSS_MEANINGFUL) {
    // Seven calls a round: a leak of even 16 bytes a call would add 5.6 MB per window.
    EXPECT_LT(rss1 - rss0, 4L << 20) << "first window";
    EXPECT_LT(rss2 - rss1, 2L << 20) << "second window";
    std::printf("resident growth: %ld KiB, then %ld KiB\n", (rss1 - rss0) >> 10, (rss2 - rss1) >> 10);
  }
}

}  // namespace
