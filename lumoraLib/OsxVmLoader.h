// The VM loader of the macOS build, over the dynamic loader's module calls: the VM library is
// either a loadable bundle (linked as a module) or a dynamic library (added as an image).
#pragma once

#include <string>

#include "jace/VmLoader.h"

namespace jace {

class OsxVmLoader : public VmLoader {
 public:
  OsxVmLoader(std::string path, jint jniVersion);
  ~OsxVmLoader() override;

  // Throws JNIException "Unable to load JVM library: <path>" when the file is neither, and
  // "Unable to resolve the function, <name> from library: <path>" for a missing entry point.
  void loadVm() override;
  // Forgets the handle; nothing is unlinked or removed from the process.
  void unloadVm() override;
  jint version() const override;
  std::unique_ptr<VmLoader> clone() const override;
  jint createJavaVM(JavaVM** vm, void** env, void* args) const override;
  jint getCreatedJavaVMs(JavaVM** vms, jsize count, jsize* found) const override;

  const std::string& path() const { return path_; }

 private:
  using CreateJavaVM = jint (*)(JavaVM**, void**, void*);
  using GetCreatedJavaVMs = jint (*)(JavaVM**, jsize, jsize*);

  void* resolve(const char* symbolName) const;

  jint jniVersion_;
  CreateJavaVM create_ = nullptr;
  GetCreatedJavaVMs getCreated_ = nullptr;
  std::string path_;
  const void* handle_ = nullptr;  // a linked module or an added image
  int isImage_ = 0;
};

}  // namespace jace
