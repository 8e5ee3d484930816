/*
 * Lets the tests configure the library through its exported calls and then look at the resulting
 * VM from outside, through plain JNI and the process's memory map. The VM is found by looking up
 * its enumerate entry at run time, which both the VM count and the harness's javaVm rely on. The
 * Java-side queries need a started VM, because they take their JNIEnv from the harness.
 */
#include "tests/lumoraLib/vm_probe.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "jace/LocalRef.h"
#include "jace/Utf16.h"
#include "lumoraLib/include/drlLumoraLib.h"
#include "tests/harness/jvm_env.h"

namespace drl::lumora::test {
namespace {

// The test binary does not link the VM library: the library under test loads it (globally), so
// the VM's own enumerate entry is found only once the start has loaded it.
int enumerateVms(JavaVM** vms, jsize count, jsize* found) {
  using Enumerate = jint (*)(JavaVM**, jsize, jsize*);
  auto enumerate = reinterpret_cast<Enumerate>(dlsym(RTLD_DEFAULT, "JNI_GetCreatedJavaVMs"));
  *found = 0;
  // A missing entry means that no VM library is loaded yet, which counts as success with zero VMs.
  return enumerate == nullptr ? JNI_OK : enumerate(vms, count, found);
}

std::string text(JNIEnv* env, jobject value) {
  if (value == nullptr) return "<null>";
  std::string result = jace::javaStringToUtf8(env, static_cast<jstring>(value));
  // Releases the caller's local reference, so value must not be used after this call.
  env->DeleteLocalRef(value);
  return result;
}

}  // namespace

void configureFromTestEnvironment(bool setJvm) {
  const char* opts = std::getenv("DRL_TEST_JVM_OPTIONS");
  std::string all = opts != nullptr ? opts : "-Xcheck:jni";
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    // Skips empty lines: "a\n\nb" adds just "a" and "b".
    if (end > start) {
      // A failed ASSERT returns from this helper only; the calling test runs on with the failure
      // recorded.
      ASSERT_EQ(0, drlLib_addJvmOption(all.substr(start, end - start).c_str()));
    }
    start = end + 1;
  }
  if (setJvm) {
    ASSERT_EQ(0, drlLib_setJvm(testLibjvm().c_str()));
  }
}

std::string testLibjvm() {
  const char* path = std::getenv("DRL_TEST_LIBJVM");
  return path != nullptr ? path : "";
}

int createdVmCount() {
  JavaVM* vms[4];
  jsize found = 0;
  // Gives -1 when the enumeration itself fails, so that an error cannot pass for "no VM".
  if (enumerateVms(vms, 4, &found) != JNI_OK) return -1;
  return found;
}

bool mapsFileContaining(const std::string& part) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

std::string systemProperty(const char* name) {
  JNIEnv* env = drl::test::jniEnv();
  jace::LocalRef system(env, env->FindClass("java/lang/System"));
  jmethodID get = env->GetStaticMethodID(static_cast<jclass>(system.get()), "getProperty",
                                         "(Ljava/lang/String;)Ljava/lang/String;");
  jace::LocalRef key(env, env->NewStringUTF(name));
  jobject value = env->CallStaticObjectMethod(static_cast<jclass>(system.get()), get, key.get());
  // Comes before text(), because JNI does not allow most calls while an exception is pending.
  EXPECT_FALSE(drl::test::takeJavaException(env));
  return text(env, value);
}

std::string probeCalls() {
  JNIEnv* env = drl::test::jniEnv();
  jace::LocalRef probe(env, env->FindClass("drl/lumoratest/Probe"));
  auto cls = static_cast<jclass>(probe.get());
  jace::LocalRef calls(env, env->CallStaticObjectMethod(cls, env->GetStaticMethodID(cls, "calls", "()[Ljava/lang/String;")));
  EXPECT_FALSE(drl::test::takeJavaException(env));
  auto array = static_cast<jobjectArray>(calls.get());
  std::string all;
  for (jsize i = 0; array != nullptr && i < env->GetArrayLength(array); ++i) {
    // text() frees each element's local reference, so a long list does not pile up references.
    all += text(env, env->GetObjectArrayElement(array, i)) + "\n";
  }
  return all;
}

}  // namespace drl::lumora::test

namespace drl::test {

JavaVM* javaVm() {
  JavaVM* vm = nullptr;
  jsize found = 0;
  // Asks for one VM only; null means that none has been started or that the enumeration failed.
  if (drl::lumora::test::enumerateVms(&vm, 1, &found) != JNI_OK || found < 1) return nullptr;
  return vm;
}

}  // namespace drl::test
