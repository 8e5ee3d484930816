/*
 * Small helpers for fatal exit, bounded text copying, wall-clock deadlines and a file test. The
 * deadline functions read the clock and leave the arithmetic to the drl functions, where the
 * timespec form builds on the timeval one.
 */
#include "support/drl_helpers.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void drlFatal(const char* text) {
  std::fputs("Fatal program error : ", stderr);
  std::fputs(text ? text : "", stderr);
  std::fflush(stderr);
  std::exit(1);
}

unsigned truncLen(const char* buf, unsigned n) {
  if (buf == nullptr) return 0;
  return static_cast<unsigned>(strnlen(buf, n));
}

int truncCpy(char* dst, const char* src, int size) {
  if (size == 0) return 0;
  // The negative-size bound is 2147483646 so that len + 1 is at most 2147483647 and still fits the
  // int result.
  unsigned bound = size < 0 ? 2147483646u : static_cast<unsigned>(size - 1);
  unsigned len = truncLen(src, bound);
  if (len > 0) std::memcpy(dst, src, len);
  // len is at most size - 1 for a positive size, so the terminator stays inside dst.
  dst[len] = '\0';
  return static_cast<int>(len + 1);
}

namespace drl {

struct timeval addMsToTimeval(const struct timeval& now, int ms) {
  // Whole microseconds, then a floor division, so that a negative ms (or sum) still leaves the
  // microseconds within 0 to 999999.
  int64_t total = static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_usec +
                  static_cast<int64_t>(ms) * 1000;
  int64_t sec = total / 1000000;
  int64_t usec = total % 1000000;
  // C++ division rounds toward zero. A total of -500000 gives sec 0 and usec -500000, which
  // becomes sec -1 and usec 500000, the same instant.
  if (usec < 0) {
    usec += 1000000;
    sec -= 1;
  }
  struct timeval out;
  out.tv_sec = static_cast<time_t>(sec);
  out.tv_usec = static_cast<suseconds_t>(usec);
  return out;
}

struct timespec addMsToTimespec(const struct timeval& now, int ms) {
  struct timeval tv = addMsToTimeval(now, ms);
  struct timespec out;
  out.tv_sec = tv.tv_sec;
  out.tv_nsec = static_cast<long>(tv.tv_usec) * 1000;
  return out;
}

}  // namespace drl

int calcExpirationMsTv(int ms, struct timeval* out) {
  struct timeval now;
  int rc = gettimeofday(&now, nullptr);
  *out = drl::addMsToTimeval(now, ms);
  return rc;
}

int calcExpirationMsTs(int ms, struct timespec* out) {
  struct timeval now;
  int rc = gettimeofday(&now, nullptr);
  *out = drl::addMsToTimespec(now, ms);
  return rc;
}

int testFileExists(const char* path) {
  if (path == nullptr) return 0;
  struct stat st;
  return stat(path, &st) == 0 ? 1 : 0;
}
