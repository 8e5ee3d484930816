// The library lock: serialises the VM configuration and the VM start, nothing else.
#pragma once

namespace drl::lumora {

// Take and release the recursive library lock; a failing system call throws
// DrlFatalException.
void lockLumoraLib();
void unlockLumoraLib();
// Takes the lock if no other thread holds it, without waiting (for the tests that check that
// every holder let go of it).
bool tryLockLumoraLib();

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
