#include "support/timevalSubtract.h"

#include <climits>

int timevalSubtract(struct timeval* x, struct timeval* y, struct timeval* result) {
  if (x->tv_usec < y->tv_usec) {
    long n = (y->tv_usec - x->tv_usec) / 1000000 + 1;
    y->tv_usec -= 1000000 * n;
    y->tv_sec += n;
  }
  if (x->tv_usec - y->tv_usec > 1000000) {
    long n = (x->tv_usec - y->tv_usec) / 1000000;
    y->tv_usec += 1000000 * n;
    y->tv_sec -= n;
  }
  result->tv_sec = x->tv_sec - y->tv_sec;
  result->tv_usec = x->tv_usec - y->tv_usec;
  return x->tv_sec >= y->tv_sec ? 1 : 0;
}

int timevalMsLeft(const struct timeval& deadline, const struct timeval& now) {
  struct timeval end = deadline;
  struct timeval from = now;
  struct timeval left;
  if (!timevalSubtract(&end, &from, &left)) return -1;
  const long long ms = static_cast<long long>(left.tv_sec) * 1000 + (left.tv_usec + 999) / 1000;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

int timevalMsUntil(const struct timeval& deadline) {
  struct timeval now;
  gettimeofday(&now, nullptr);
  return timevalMsLeft(deadline, now);
}
