// The parts of the VM access of tests/harness/jvm_env.h that do not depend on who made the VM.
#include "tests/harness/jvm_env.h"

namespace drl::test {

JNIEnv* attachedEnv(JavaVM* vm) {
  if (vm == nullptr) return nullptr;
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8) == JNI_OK) return env;
  if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
  return env;
}

JNIEnv* jniEnv() { return attachedEnv(javaVm()); }

bool takeJavaException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionDescribe();
  env->ExceptionClear();
  return true;
}

}  // namespace drl::test
