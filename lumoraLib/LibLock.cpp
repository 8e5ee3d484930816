#include "lumoraLib/LibLock.h"

#include "support/Mutex.h"

namespace drl::lumora {
namespace {

// Built on first use, so that a C program's own static constructors may already configure the
// VM whatever the order in which the libraries' constructors run.
Mutex& libMutex() {
  static Mutex mutex;
  return mutex;
}

// ... and at load in any case, so that a failure to create it shows then.
[[maybe_unused]] const bool gLibMutexBuilt = (libMutex(), true);

}  // namespace

void lockLumoraLib() { libMutex().lock(); }

void unlockLumoraLib() { libMutex().unlock(); }

bool tryLockLumoraLib() { return libMutex().tryLock(); }

LibLockHold::~LibLockHold() noexcept {
  if (!held_) return;
  try {
    unlockLumoraLib();
  } catch (...) {
    // Nothing can be reported from here; the function's own result already says what failed.
  }
}

void LibLockHold::release() {
  held_ = false;
  unlockLumoraLib();
}

}  // namespace drl::lumora
