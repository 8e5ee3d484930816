/*
 * Opens the VM library with dlopen and forwards to two JNI entry points resolved from it. loadVm
 * must succeed before createJavaVM or getCreatedJavaVMs is called; otherwise they throw
 * JNIException.
 */
#include "jace/UnixVmLoader.h"

#include <dlfcn.h>

#include <utility>

#include "jace/JNIException.h"

namespace jace {

UnixVmLoader::UnixVmLoader(std::string path, jint jniVersion)
    : path_(std::move(path)), jniVersion_(jniVersion) {}

// No dlclose, here or anywhere: see VmLoader::unloadVm.
UnixVmLoader::~UnixVmLoader() = default;

void UnixVmLoader::loadVm() {
  if (handle_ != nullptr) return;
  void* handle = dlopen(path_.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (handle == nullptr) {
    // dlerror clears its message when read, so it is called once and the result kept.
    const char* why = dlerror();
    throw JNIException("Unable to load JVM library: " + path_ + (why != nullptr ? "\n" + std::string(why) : ""));
  }
  auto resolve = [&](const char* name) {
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
      // Resets all three pointers, so a later loadVm starts over instead of returning early on a
      // half-resolved library.
      unloadVm();
      throw JNIException("Unable to resolve the function, " + std::string(name) + " from library: " + path_);
    }
    return symbol;
  };
  handle_ = handle;
  create_ = reinterpret_cast<CreateJavaVM>(resolve("JNI_CreateJavaVM"));
  getCreated_ = reinterpret_cast<GetCreatedJavaVMs>(resolve("JNI_GetCreatedJavaVMs"));
}

// Only forgets the pointers; the library itself stays mapped.
void UnixVmLoader::unloadVm() {
  handle_ = nullptr;
  create_ = nullptr;
  getCreated_ = nullptr;
}

jint UnixVmLoader::version() const { return jniVersion_; }

// Copies the handle and function pointers as well, so a clone of a loaded loader is ready to use.
// Sharing them is sound because no loader closes the library.
std::unique_ptr<VmLoader> UnixVmLoader::clone() const { return std::make_unique<UnixVmLoader>(*this); }

jint UnixVmLoader::createJavaVM(JavaVM** vm, void** env, void* args) const {
  if (create_ == nullptr) throw JNIException("UnixVmLoader::createJavaVM\nThe JVM library has not been loaded: " + path_);
  return create_(vm, env, args);
}

jint UnixVmLoader::getCreatedJavaVMs(JavaVM** vms, jsize count, jsize* found) const {
  if (getCreated_ == nullptr) {
    throw JNIException("UnixVmLoader::getCreatedJavaVMs\nThe JVM library has not been loaded: " + path_);
  }
  return getCreated_(vms, count, found);
}

const std::string& UnixVmLoader::path() const { return path_; }

}  // namespace jace
