// The library lock: serialises the VM configuration and the VM start, nothing else.
#pragma once

namespace drl::lumora {

// Take and release the recursive library lock; a failing system call throws
// DrlFatalException.
void lockLumoraLib();
void unlockLumoraLib();

// Holds the library lock for a scope. The normal path ends with release(), whose failure
// reaches the caller as an exception; on an exception path the destructor releases the lock and
// swallows a failure, since a destructor must not throw.
class LibLockHold {
 public:
  LibLockHold() { lockLumoraLib(); }
  ~LibLockHold() noexcept;
  LibLockHold(const LibLockHold&) = delete;
  LibLockHold& operator=(const LibLockHold&) = delete;

  void release();

 private:
  bool held_ = true;
};

}  // namespace drl::lumora
