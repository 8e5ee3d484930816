// Stand-in for a VM library, for the loader and VM start tests that need no real VM: its
// JNI_CreateJavaVM records the arguments it was given and fails with a chosen code.
#include <jni.h>

#include <string>
#include <vector>

namespace {
std::vector<std::string> gOptions;
jint gVersion = 0;
jboolean gIgnoreUnrecognized = JNI_FALSE;
int gCreateCalls = 0;
}  // namespace

extern "C" {

__attribute__((visibility("default"))) jint JNI_CreateJavaVM(JavaVM** vm, void** env, void* args) {
  ++gCreateCalls;
  auto* initArgs = static_cast<JavaVMInitArgs*>(args);
  gVersion = initArgs->version;
  gIgnoreUnrecognized = initArgs->ignoreUnrecognized;
  gOptions.clear();
  for (jint i = 0; i < initArgs->nOptions; ++i) gOptions.emplace_back(initArgs->options[i].optionString);
  *vm = nullptr;
  *env = nullptr;
  return JNI_ENOMEM;
}

#ifndef FAKE_VM_CREATE_ONLY
__attribute__((visibility("default"))) jint JNI_GetCreatedJavaVMs(JavaVM** vms, jsize count, jsize* found) {
  (void)vms;
  (void)count;
  *found = 0;
  return JNI_OK;
}
#endif

// What the last JNI_CreateJavaVM call received.
__attribute__((visibility("default"))) int fakeVmCreateCalls() { return gCreateCalls; }
__attribute__((visibility("default"))) jint fakeVmVersion() { return gVersion; }
__attribute__((visibility("default"))) jboolean fakeVmIgnoreUnrecognized() { return gIgnoreUnrecognized; }
__attribute__((visibility("default"))) int fakeVmOptionCount() { return static_cast<int>(gOptions.size()); }
__attribute__((visibility("default"))) const char* fakeVmOption(int i) { return gOptions.at(static_cast<size_t>(i)).c_str(); }
}
