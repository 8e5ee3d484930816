#ifndef DRL_SUPPORT_TIMEOUT_H
#define DRL_SUPPORT_TIMEOUT_H

#include <cstdint>

// A deadline on the getTimeStamp64 scale. ms -1 never expires, 0 is expired from the start.
// Used on one thread at a time.
class TimeOut {
 public:
  constexpr TimeOut() : ms_(0), deadline_(0), expired_(1) {}
  explicit TimeOut(int ms);

  TimeOut& reset();
  // 0 when expired, -1 when forever, else the milliseconds left.
  int hasLeft();
  operator int() { return hasLeft(); }
  int hasExpired();
  void expire();

  static TimeOut Forever;
  static TimeOut Immediate;

 private:
  struct ConstantTag {};
  constexpr TimeOut(ConstantTag, int ms, int expired) : ms_(ms), deadline_(0), expired_(expired) {}

  int ms_;
  int64_t deadline_;
  int expired_;
};

#endif
