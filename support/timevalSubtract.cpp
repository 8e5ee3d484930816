#include "support/timevalSubtract.h"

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
