#ifndef DRL_SUPPORT_MLOCK_H
#define DRL_SUPPORT_MLOCK_H

#include "support/mList.h"

class mThread;

// Java-style monitor owned by thread objects (foreign threads get a stand-in, see
// mThread::getCurrent). Every operation but own and wakeWaiting takes the kit's global lock.
class mLock {
 public:
  mLock() = default;
  ~mLock() = default;
  mLock(const mLock&) = delete;
  mLock& operator=(const mLock&) = delete;

  void lock() { doHold(-1, 1); }
  // 1 when the caller owns the lock afterwards. ms -1 waits without limit.
  int doHold(int ms, int block);
  void unlock();
  // 1 notified, 0 time-out or not the owner, -1 interrupted. Returns owning the lock again with
  // its old hold count (unless the caller was not the owner).
  int wait(int ms);
  void notify(int all);
  void notifyAll() { notify(1); }
  mLock* ref();
  void unref();

  // Kit-internal: called with the global lock held.
  void own(mThread* t);
  void wakeWaiting();

  // For tests and diagnostics (global lock taken).
  int holdCount();
  mThread* owner();

 private:
  int holdCount_ = 0;
  mThread* owner_ = nullptr;
  mList entries_;  // blocked in lock
  mList waitSet_;  // inside wait
  mList reentry_;  // leaving wait, need the lock back
  int refCount_ = 1;
  int inWait_ = 0;  // threads between entering wait and owning the lock again
};

#endif
