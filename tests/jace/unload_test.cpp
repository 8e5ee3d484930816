// A library with the layer inside is unloaded while a thread it attached lives on: that thread
// must be able to end afterwards.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/harness/jvm_env.h"

namespace {

TEST(Unload, AThreadTheLayerAttachedEndsAfterTheLibraryIsGone) {
  JavaVM* vm = drl::test::javaVm();
  void* lib = dlopen(UNLOAD_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto attach = reinterpret_cast<int (*)(JavaVM*)>(dlsym(lib, "jaceUnloadProbeAttach"));
  ASSERT_NE(attach, nullptr);

  std::mutex mutex;
  std::condition_variable changed;
  int stage = 0;  // 1: attached, 2: library unloaded
  int attached = -1;
  std::thread worker([&] {
    attached = attach(vm);
    std::unique_lock<std::mutex> hold(mutex);
    stage = 1;
    changed.notify_all();
    changed.wait(hold, [&] { return stage == 2; });
    // Its own way out of the VM; nothing of the unloaded library may run when the thread ends.
    vm->DetachCurrentThread();
  });
  {
    std::unique_lock<std::mutex> hold(mutex);
    changed.wait(hold, [&] { return stage == 1; });
  }
  EXPECT_EQ(attached, 0);
  EXPECT_EQ(dlclose(lib), 0);
  EXPECT_EQ(dlopen(UNLOAD_PROBE_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library stayed loaded";
  {
    std::lock_guard<std::mutex> hold(mutex);
    stage = 2;
  }
  changed.notify_all();
  worker.join();
}

}  // namespace
