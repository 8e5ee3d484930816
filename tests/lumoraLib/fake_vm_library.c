/* A stand-in VM library for the loader tests: the two entry points under the names of the macOS
 * VM framework, answering with marks that the tests recognise. Built without the enumerate entry
 * (FAKE_VM_CREATE_ONLY) to show a library that lacks it. */
#include <jni.h>

JNIEXPORT jint JNICALL JNI_CreateJavaVM_Impl(JavaVM **vm, void **env, void *args) {
  (void)args;
  *vm = (JavaVM *)0;
  *env = (void *)0;
  return -42;
}

#ifndef FAKE_VM_CREATE_ONLY
JNIEXPORT jint JNICALL JNI_GetCreatedJavaVMs_Impl(JavaVM **vms, jsize count, jsize *found) {
  (void)vms;
  *found = count + 1000;
  return -43;
}
#endif
