#ifndef DRL_SUPPORT_DRL_HELPERS_H
#define DRL_SUPPORT_DRL_HELPERS_H

#include <sys/time.h>
#include <time.h>

// Writes "Fatal program error : " and the text (as text, never as a format; null is empty) to
// standard error without adding a line break, flushes it and exits with status 1.
[[noreturn]] void drlFatal(const char* text);

// Offset of the first zero byte within the first n bytes of buf, or n.
unsigned truncLen(const char* buf, unsigned n);

// Copies at most size - 1 characters of src and a terminator into dst (a negative size means
// no bound); returns the bytes written including the terminator, 0 when size is 0. A null src
// copies as the empty text.
int truncCpy(char* dst, const char* src, int size);

// Absolute wall-clock deadline ms milliseconds from now; microseconds (nanoseconds) always
// normalised, also for negative ms (a deadline in the past). Return the clock call's result.
int calcExpirationMsTv(int ms, struct timeval* out);
int calcExpirationMsTs(int ms, struct timespec* out);

// 1 when stat(path) succeeds, else 0 (null path: 0).
int testFileExists(const char* path);

namespace drl {

// The deadline arithmetic without the clock: now + ms, normalised so that 0 <= tv_usec < 1000000
// (0 <= tv_nsec < 1000000000).
struct timeval addMsToTimeval(const struct timeval& now, int ms);
struct timespec addMsToTimespec(const struct timeval& now, int ms);

}  // namespace drl

#endif
