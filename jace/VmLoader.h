#pragma once
// Loads a Java VM library and reaches its two invocation entry points. One subclass per platform's
// dynamic loader; helper::createVm works on a clone of the loader it is given.

#include <jni.h>

#include <memory>

namespace jace {

class VmLoader {
 public:
  virtual ~VmLoader();
  // Loads the library and resolves both entry points; throws JNIException on failure.
  virtual void loadVm() = 0;
  // Forgets the loaded library. The library itself stays in the process: a VM, once created, can
  // never leave it, and its threads run code of the library.
  virtual void unloadVm() = 0;
  // The JNI version the VM is asked for.
  virtual jint version() const = 0;
  virtual std::unique_ptr<VmLoader> clone() const = 0;
  // The library's JNI_CreateJavaVM; throws JNIException unless loadVm succeeded.
  virtual jint createJavaVM(JavaVM** vm, void** env, void* args) const = 0;
  // The library's JNI_GetCreatedJavaVMs; throws JNIException unless loadVm succeeded.
  virtual jint getCreatedJavaVMs(JavaVM** vms, jsize count, jsize* found) const = 0;

 protected:
  VmLoader() = default;
  VmLoader(const VmLoader&) = default;
  VmLoader& operator=(const VmLoader&) = default;
};

}  // namespace jace
