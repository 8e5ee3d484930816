// Access to the one Java VM that a jvm_gtest binary creates before its tests run.
#pragma once

#include <jni.h>

namespace drl::test {

// The VM, created in main() with -Xcheck:jni and the test's class path.
JavaVM* javaVm();

// The calling thread's environment; attaches the thread (as a daemon) when it is not attached yet.
JNIEnv* jniEnv();

// The same for a given VM (null for a null VM).
JNIEnv* attachedEnv(JavaVM* vm);

// Describes and clears a pending Java exception; returns whether there was one.
bool takeJavaException(JNIEnv* env);

}  // namespace drl::test
