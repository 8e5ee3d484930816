// The load hook and shutdownLib without a VM (neither uses it): JNI 1.4, one registry however
// often the hook runs, a second shutdownLib does nothing, and a failure inside the hook is its
// JNI_ERR rather than an exception into the VM.
#include <dlfcn.h>
#include <jni.h>
#include <pthread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

#include "camera/CamMgr.h"

extern "C" jint JNI_OnLoad(JavaVM*, void*);
void shutdownLib();

namespace {
std::atomic<bool> gFailMutexInits{false};
}  // namespace

// Stands in front of the C library's mutex set-up in this test program only: the registry's
// locks cannot be made while the flag is set.
extern "C" int pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t* attr) noexcept {
  if (gFailMutexInits.load()) return ENOMEM;
  using Init = int (*)(pthread_mutex_t*, const pthread_mutexattr_t*);
  static const Init real = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "pthread_mutex_init"));
  return real(mutex, attr);
}

TEST(CamLoadHookTest, OneRegistryAndVersionOneFour) {
  ASSERT_EQ(gMgr.load(), nullptr);
  EXPECT_EQ(JNI_OnLoad(nullptr, nullptr), 0x00010004);
  CamMgr* first = gMgr.load();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->refreshList(), 0);  // started
  EXPECT_EQ(JNI_OnLoad(nullptr, nullptr), JNI_VERSION_1_4);
  EXPECT_EQ(gMgr.load(), first);
  shutdownLib();
  EXPECT_EQ(gMgr.load(), nullptr);
  shutdownLib();
  EXPECT_EQ(gMgr.load(), nullptr);
}

TEST(CamLoadHookTest, FailureIsJniErrAndLeavesNoRegistry) {
  ASSERT_EQ(gMgr.load(), nullptr);
  gFailMutexInits = true;
  const jint result = JNI_OnLoad(nullptr, nullptr);
  gFailMutexInits = false;
  EXPECT_EQ(result, JNI_ERR);
  EXPECT_EQ(gMgr.load(), nullptr);
  EXPECT_EQ(JNI_OnLoad(nullptr, nullptr), JNI_VERSION_1_4);  // a later load still works
  EXPECT_NE(gMgr.load(), nullptr);
  shutdownLib();
}
