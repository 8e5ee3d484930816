/*
 * Checks the harness's VM through plain JNI: a class on the test class path is found and called, a
 * second thread gets an environment of its own, and a disabled test makes a JNI call while an
 * exception is pending.
 */
#include "tests/harness/jvm_env.h"

#include <gtest/gtest.h>

#include <thread>

TEST(JvmHarness, FindsTestClassesAndCallsThem) {
  JNIEnv* env = drl::test::jniEnv();
  ASSERT_NE(env, nullptr);
  jclass cls = env->FindClass("drl/harness/HarnessProbe");
  ASSERT_NE(cls, nullptr);
  jmethodID twice = env->GetStaticMethodID(cls, "twice", "(I)I");
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(env->CallStaticIntMethod(cls, twice, 21), 42);
  env->DeleteLocalRef(cls);
}

TEST(JvmHarness, AttachesOtherThreads) {
  JNIEnv* other = nullptr;
  std::thread([&] {
    other = drl::test::jniEnv();
    drl::test::javaVm()->DetachCurrentThread();
  }).join();
  EXPECT_NE(other, nullptr);
  // A JNIEnv belongs to one thread, so the address noted by the ended thread must differ from this
  // thread's.
  EXPECT_NE(other, drl::test::jniEnv());
}

// Run only by harness_jvm_catches_jni_warnings, which expects -Xcheck:jni to complain.
TEST(JvmHarness, DISABLED_CallWithPendingExceptionIsReported) {
  JNIEnv* env = drl::test::jniEnv();
  jclass cls = env->FindClass("java/lang/IllegalStateException");
  env->ThrowNew(cls, "pending on purpose");
  jclass again = env->FindClass("java/lang/Object");  // a JNI call with an exception pending
  env->ExceptionClear();
  env->DeleteLocalRef(again);
  env->DeleteLocalRef(cls);
}
