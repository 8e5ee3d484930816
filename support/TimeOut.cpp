/*
 * Turns a millisecond count into an absolute deadline at construction or reset, and latches
 * expiry: once a query sees the deadline reached, expired_ stays 1 until reset.
 */
#include "support/TimeOut.h"

#include "support/ConstInit.h"
#include "support/mThread.h"

DRL_CONSTINIT TimeOut TimeOut::Forever(TimeOut::ConstantTag{}, -1, 0);
DRL_CONSTINIT TimeOut TimeOut::Immediate;

TimeOut::TimeOut(int ms) : ms_(ms), deadline_(0), expired_(ms == 0 ? 1 : 0) { reset(); }

TimeOut& TimeOut::reset() {
  if (ms_ == 0) return *this;
  expired_ = 0;
  if (ms_ > 0) deadline_ = mThread::getTimeStamp64() + ms_;
  return *this;
}

int TimeOut::hasLeft() {
  if (expired_) return 0;
  if (ms_ == -1) return -1;
  int64_t remaining = deadline_ - mThread::getTimeStamp64();
  if (remaining <= 0) {
    expired_ = 1;
    return 0;
  }
  return static_cast<int>(remaining);
}

int TimeOut::hasExpired() {
  hasLeft();
  return expired_;
}

void TimeOut::expire() {
  // A wait of -1 ignores the request, so the shared Forever cannot be ended for its other users.
  if (ms_ != -1) expired_ = 1;
}
