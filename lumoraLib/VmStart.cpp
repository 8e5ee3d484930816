// drlLib_initJvm: loads the VM library, creates the VM and the root object.
#include <atomic>
#include <memory>

#include "jace/JNIException.h"
#include "jace/JNIHelper.h"
#include "jace/proxy/java/io/IOException.h"
#include "jace/proxy/java/lang/String.h"
#include "lumoraLib/CallGuard.h"
#include "lumoraLib/LibLock.h"
#include "lumoraLib/RootObject.h"
#include "lumoraLib/StatusCodes.h"
#include "lumoraLib/VmConfig.h"
#include "lumoraLib/VmPlatform.h"
#include "lumoraLib/include/drlLumoraLib.h"
#include "lumoraLib/proxies/Lumora.h"

namespace drl::lumora {
namespace {

constexpr const char* kDefaultAppName = "Anonymous C App";

// Written once each, under the library lock; read without it by every object function.
std::atomic<bool> gVmLoaded{false};
std::atomic<LumoraProxy*> gLumora{nullptr};

// Creates the VM through the loader, then the root object. The started flag is set as soon as the
// VM exists: a VM cannot be created twice in a process, whatever happens to the root object.
int createVmAndRoot(const jace::VmLoader& loader, const jace::OptionList& options, const char* appName) {
  try {
    jace::helper::createVm(loader, options, true);
    gVmLoaded.store(true, std::memory_order_release);
    auto root = std::make_unique<LumoraProxy>(
        jace::proxy::java::lang::String(appName != nullptr ? appName : kDefaultAppName));
    // Never released: the root object lives as long as the process.
    gLumora.store(root.release(), std::memory_order_release);
    return status::kOk;
  } catch (const jace::proxy::java::io::IOException&) {
    return status::kJvmInit;
  } catch (const jace::JNIException&) {
    return status::kJvmInit;
  }
  // Anything else reaches the caller's guard: 1000.
}

int startVm(const char* appName) {
  LibLockHold lock;
  // Another thread may have started the VM while this one waited for the lock.
  if (gVmLoaded.load(std::memory_order_acquire)) {
    lock.release();
    return status::kOk;
  }
  VmConfig& config = vmConfig();
  std::unique_ptr<jace::VmLoader> loader =
      config.jvmPath.empty() ? createDefaultVmLoader() : createVmLoader(config.jvmPath);
  if (!loader) {
    lock.release();
    return status::kNoJvm;
  }
  int result = createVmAndRoot(*loader, config.options, appName);
  lock.release();
  return result;
}

}  // namespace

bool vmStarted() noexcept { return gVmLoaded.load(std::memory_order_acquire); }

LumoraProxy* rootObject() noexcept { return gLumora.load(std::memory_order_acquire); }

}  // namespace drl::lumora

extern "C" {

DRL_LUMORA_API int drlLib_initJvm(const char* appName) {
  // Fully started: nothing to do. A start in progress on another thread, or one whose root object
  // failed, is waited for under the lock and then reported as done.
  if (drl::lumora::rootObject() != nullptr) return drl::lumora::status::kOk;
  return drl::lumora::guardedCall([&] { return drl::lumora::startVm(appName); });
}

}  // extern "C"
