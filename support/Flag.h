#ifndef DRL_SUPPORT_FLAG_H
#define DRL_SUPPORT_FLAG_H

#include "support/mLock.h"

// A flag guarded by its own monitor.
class Flag {
 public:
  Flag() = default;

  // Test and set: 1 when the flag was clear (and is set now), 0 when it was already set.
  int flag();
  int set() { return flag(); }
  void clear();
  int isFlagged();
  // When the flag is clear: returns 1 and keeps the monitor (call unlock later). When set:
  // returns 0 and does not keep it.
  int lock();
  void unlock();

 private:
  int flag_ = 0;
  mLock lock_;
};

#endif
