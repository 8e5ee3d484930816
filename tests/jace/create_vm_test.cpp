// The VM start through our own loader, in a process that has no VM before (one VM per process: the
// first test creates it, the others use it).
#include <gtest/gtest.h>
#include <jni.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "jace/JNIException.h"
#include "jace/JNIHelper.h"
#include "jace/OptionList.h"
#include "jace/UnixVmLoader.h"
#include "jace/Utf16.h"
#include "tests/jace/test_options.h"

namespace {

using jace::JNIException;

// Uses plain JNI instead of the layer's proxies, so what the VM received is checked independently
// of them. The local references are deleted by hand because no local frame surrounds these tests.
std::string systemProperty(JNIEnv* env, const char* name) {
  jclass system = env->FindClass("java/lang/System");
  jmethodID get = env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
  jstring key = env->NewStringUTF(name);
  auto value = static_cast<jstring>(env->CallStaticObjectMethod(system, get, key));
  EXPECT_FALSE(env->ExceptionCheck());
  std::string text = jace::javaStringToUtf8(env, value);
  env->DeleteLocalRef(value);
  env->DeleteLocalRef(key);
  env->DeleteLocalRef(system);
  return text;
}

jace::OptionList testOptions() {
  // The ctest options first (-Xcheck:jni and a class path).
  jace::OptionList options = drl::jacetest::vmOptionsOfTheTest();
  options.push_back(jace::ClassPath("/drl/extra/one"));
  options.push_back(jace::SystemProperty("drl.jace.probe", "gr\xC3\xBC\xC3\x9F"));
  options.push_back(jace::ClassPath("/drl/extra/two.jar"));
  options.push_back(jace::CustomOption("-Xdrl-not-an-option"));
  return options;
}

TEST(CreateVm, StartsWithEveryOptionAndTheCreatorStaysAttached) {
  const char* libjvm = std::getenv("DRL_TEST_LIBJVM");
  ASSERT_NE(libjvm, nullptr);
  jace::UnixVmLoader loader(libjvm, 0x00010004);
  jace::helper::createVm(loader, testOptions(), true);
  ASSERT_NE(jace::helper::getJavaVm(), nullptr);

  JNIEnv* env = nullptr;
  // GetEnv does not attach a thread, so JNI_OK here proves that createVm left its caller attached.
  // It has to run before attach(), which could hide a missing attachment.
  ASSERT_EQ(jace::helper::getJavaVm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4), JNI_OK);
  EXPECT_EQ(jace::helper::attach(), env);
  EXPECT_EQ(systemProperty(env, "drl.jace.probe"), "gr\xC3\xBC\xC3\x9F");
  std::string classPath = systemProperty(env, "java.class.path");
  EXPECT_NE(classPath.find(":/drl/extra/one:/drl/extra/two.jar"), std::string::npos) << classPath;
  // The distance from the last match to the end equals the entry's own 18 characters, so nothing
  // may follow it.
  EXPECT_EQ(classPath.size() - classPath.rfind("/drl/extra/two.jar"), std::string("/drl/extra/two.jar").size());
}

TEST(CreateVm, SecondStartIsRefused) {
  jace::UnixVmLoader loader(std::getenv("DRL_TEST_LIBJVM"), 0x00010004);
  try {
    jace::helper::createVm(loader, jace::OptionList(), true);
    FAIL() << "second VM";
  } catch (const JNIException& e) {
    // The text is the layer's own, which tells this refusal from an error code of
    // JNI_CreateJavaVM.
    EXPECT_STREQ(e.what(), "JNIHelper::createVm\nA Java VM already runs in this process.");
  }
}

TEST(CreateVm, ThreadsAttachThemselvesAndTheCreatorIsNotDetachedByTheirEnd) {
  JavaVM* vm = jace::helper::getJavaVm();
  ASSERT_NE(vm, nullptr);
  bool attachedInThread = false;
  std::thread worker([&] {
    JNIEnv* env = nullptr;
    // Taken before attach(), since a new native thread must start out unattached for the later
    // JNI_OK to mean anything.
    bool before = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) == JNI_OK;
    JNIEnv* attached = jace::helper::attach();
    attachedInThread = !before && attached != nullptr &&
                       vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) == JNI_OK;
  });
  worker.join();
  EXPECT_TRUE(attachedInThread);
  JNIEnv* env = nullptr;
  // Asked after the join, when the worker's end has done its clean-up: that must have detached the
  // worker and not this thread.
  EXPECT_EQ(vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4), JNI_OK);
}

}  // namespace
