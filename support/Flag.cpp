/*
 * Guards each access to the flag with its monitor; after lock returns 1, other threads cannot set
 * the flag until unlock.
 */
#include "support/Flag.h"

int Flag::flag() {
  lock_.lock();
  int result = flag_ ? 0 : 1;
  flag_ = 1;
  lock_.unlock();
  return result;
}

void Flag::clear() {
  lock_.lock();
  flag_ = 0;
  lock_.unlock();
}

int Flag::isFlagged() {
  lock_.lock();
  int value = flag_;
  lock_.unlock();
  return value;
}

int Flag::lock() {
  lock_.lock();
  if (flag_ == 0) return 1;
  lock_.unlock();
  return 0;
}

void Flag::unlock() { lock_.unlock(); }
