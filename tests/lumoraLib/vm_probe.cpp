#include "tests/lumoraLib/vm_probe.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>

namespace drl::lumora::test {
namespace {

// The test binary does not link the VM library: the library under test loads it (globally), so
// the VM's own enumerate entry is found only once the start has loaded it.
int enumerateVms(JavaVM** vms, jsize count, jsize* found) {
  using Enumerate = jint (*)(JavaVM**, jsize, jsize*);
  auto enumerate = reinterpret_cast<Enumerate>(dlsym(RTLD_DEFAULT, "JNI_GetCreatedJavaVMs"));
  *found = 0;
  return enumerate == nullptr ? JNI_OK : enumerate(vms, count, found);
}

JavaVM* theVm() {
  JavaVM* vm = nullptr;
  jsize found = 0;
  if (enumerateVms(&vm, 1, &found) != JNI_OK || found < 1) return nullptr;
  return vm;
}

void check(JNIEnv* env) {
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    env->ExceptionClear();
    ADD_FAILURE() << "Java exception in the probe";
  }
}

// Calls a static no-argument method returning an object and gives its toString.
std::string staticToString(JNIEnv* env, const char* cls, const char* method, const char* sig) {
  jclass c = env->FindClass(cls);
  check(env);
  jmethodID m = env->GetStaticMethodID(c, method, sig);
  check(env);
  jobject o = env->CallStaticObjectMethod(c, m);
  check(env);
  jclass objects = env->FindClass("java/util/Objects");
  jmethodID str = env->GetStaticMethodID(objects, "toString", "(Ljava/lang/Object;)Ljava/lang/String;");
  auto text = static_cast<jstring>(env->CallStaticObjectMethod(objects, str, o));
  check(env);
  const char* chars = env->GetStringUTFChars(text, nullptr);
  std::string result(chars);
  env->ReleaseStringUTFChars(text, chars);
  env->DeleteLocalRef(text);
  env->DeleteLocalRef(objects);
  env->DeleteLocalRef(o);
  env->DeleteLocalRef(c);
  return result;
}

}  // namespace

int createdVmCount() {
  JavaVM* vms[4];
  jsize found = 0;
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

JNIEnv* vmEnv() {
  JavaVM* vm = theVm();
  EXPECT_NE(nullptr, vm);
  if (vm == nullptr) return nullptr;
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8) == JNI_OK) return env;
  EXPECT_EQ(JNI_OK, vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr));
  return env;
}

std::string systemProperty(const char* name) {
  JNIEnv* env = vmEnv();
  jclass system = env->FindClass("java/lang/System");
  jmethodID get = env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
  jstring key = env->NewStringUTF(name);
  auto value = static_cast<jstring>(env->CallStaticObjectMethod(system, get, key));
  check(env);
  std::string result = "<null>";
  if (value != nullptr) {
    const char* chars = env->GetStringUTFChars(value, nullptr);
    result = chars;
    env->ReleaseStringUTFChars(value, chars);
    env->DeleteLocalRef(value);
  }
  env->DeleteLocalRef(key);
  env->DeleteLocalRef(system);
  return result;
}

int staticIntField(const char* className, const char* field) {
  JNIEnv* env = vmEnv();
  jclass c = env->FindClass(className);
  check(env);
  if (c == nullptr) return -1;
  jfieldID f = env->GetStaticFieldID(c, field, "I");
  check(env);
  int value = f == nullptr ? -1 : env->GetStaticIntField(c, f);
  env->DeleteLocalRef(c);
  return value;
}

std::string vmInputArguments() {
  JNIEnv* env = vmEnv();
  return staticToString(env, "drl/lumoratest/VmProbe", "inputArguments", "()Ljava/lang/String;");
}

int liveJavaThreads() {
  return std::stoi(staticToString(vmEnv(), "drl/lumoratest/VmProbe", "liveThreads", "()Ljava/lang/String;"));
}

long long usedHeapAfterGc() {
  return std::stoll(staticToString(vmEnv(), "drl/lumoratest/VmProbe", "usedHeapAfterGc", "()Ljava/lang/String;"));
}

}  // namespace drl::lumora::test
