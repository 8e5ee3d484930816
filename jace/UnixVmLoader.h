/*
 * Holds the library path, the JNI version to request and the entry points found by loadVm; the
 * path and version are fixed at construction.
 */
#pragma once
// The VM loader over dlopen: immediate and global symbol binding.

#include <string>

#include "jace/VmLoader.h"

namespace jace {

class UnixVmLoader : public VmLoader {
 public:
  UnixVmLoader(std::string path, jint jniVersion);
  ~UnixVmLoader() override;

  void loadVm() override;
  void unloadVm() override;
  jint version() const override;
  std::unique_ptr<VmLoader> clone() const override;
  jint createJavaVM(JavaVM** vm, void** env, void* args) const override;
  jint getCreatedJavaVMs(JavaVM** vms, jsize count, jsize* found) const override;

  const std::string& path() const;

 private:
  using CreateJavaVM = jint (*)(JavaVM**, void**, void*);
  using GetCreatedJavaVMs = jint (*)(JavaVM**, jsize, jsize*);

  std::string path_;
  jint jniVersion_;
  // Null means not loaded, and loadVm does nothing while it is set. The two function pointers
  // below are valid only after loadVm has returned normally.
  void* handle_ = nullptr;
  CreateJavaVM create_ = nullptr;
  GetCreatedJavaVMs getCreated_ = nullptr;
};

}  // namespace jace
