// drlLib_setJvm, drlLib_setJvmClassPath, drlLib_addJvmOption, drlLib_addJvmProperty.
#include "lumoraLib/VmConfig.h"

#include "lumoraLib/CallGuard.h"
#include "lumoraLib/LibLock.h"
#include "lumoraLib/StatusCodes.h"
#include "lumoraLib/include/drlLumoraLib.h"
#include "support/drl_helpers.h"

namespace drl::lumora {

VmConfig& vmConfig() {
  // A local static is built by the first call, so code that runs during the load of another source
  // file can already use it, whatever the order of initialisation.
  static VmConfig config;
  return config;
}

namespace {

// Appends one option under the lock; the list keeps its own copy.
int addOption(const jace::Option& option) {
  LibLockHold lock;
  // Options add up in call order. Nothing is replaced or checked for duplicates, so setting the
  // class path twice leaves two entries in the list.
  vmConfig().options.push_back(option);
  lock.release();
  return status::kOk;
}

// ... and at load in any case, like the lock.
[[maybe_unused]] const bool gVmConfigBuilt = (vmConfig(), true);

}  // namespace
}  // namespace drl::lumora

using namespace drl::lumora;

extern "C" {

DRL_LUMORA_API int drlLib_setJvm(const char* path) {
  if (path == nullptr) return status::kNullPointer;
  return guardedCall([&] {
    // The file is tested before the lock is taken and before anything is stored, so a path that
    // fails with 2015 leaves an earlier choice in place.
    if (!testFileExists(path)) return status::kNoJvm;
    LibLockHold lock;
    // The last accepted path wins. It is read by the start, so a change after the VM exists has no
    // effect.
    vmConfig().jvmPath = path;
    lock.release();
    return status::kOk;
  });
}

DRL_LUMORA_API int drlLib_setJvmClassPath(const char* classPath) {
  if (classPath == nullptr) return status::kNullPointer;
  return guardedCall([&] { return addOption(jace::ClassPath(classPath)); });
}

DRL_LUMORA_API int drlLib_addJvmOption(const char* option) {
  if (option == nullptr) return status::kNullPointer;
  return guardedCall([&] { return addOption(jace::CustomOption(option)); });
}

DRL_LUMORA_API int drlLib_addJvmProperty(const char* name, const char* value) {
  if (name == nullptr || value == nullptr) return status::kNullPointer;
  return guardedCall([&] { return addOption(jace::SystemProperty(name, value)); });
}

}  // extern "C"
