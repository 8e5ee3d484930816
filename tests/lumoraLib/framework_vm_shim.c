/* The VM library of a stand-in JavaVM framework for the macOS-flavour start: the framework's two
 * entry points, forwarding to the real VM library named at build time. */
#include <dlfcn.h>
#include <jni.h>

typedef jint (*CreateFn)(JavaVM **, void **, void *);
typedef jint (*EnumerateFn)(JavaVM **, jsize, jsize *);

static void *realEntry(const char *name) {
  void *vm = dlopen(DRL_LIBJVM, RTLD_NOW | RTLD_GLOBAL);
  return vm != NULL ? dlsym(vm, name) : NULL;
}

JNIEXPORT jint JNICALL JNI_CreateJavaVM_Impl(JavaVM **vm, void **env, void *args) {
  CreateFn create = (CreateFn)realEntry("JNI_CreateJavaVM");
  return create != NULL ? create(vm, env, args) : JNI_ERR;
}

JNIEXPORT jint JNICALL JNI_GetCreatedJavaVMs_Impl(JavaVM **vms, jsize count, jsize *found) {
  EnumerateFn enumerate = (EnumerateFn)realEntry("JNI_GetCreatedJavaVMs");
  return enumerate != NULL ? enumerate(vms, count, found) : JNI_ERR;
}
