#ifndef DRL_SUPPORT_TIMEVALSUBTRACT_H
#define DRL_SUPPORT_TIMEVALSUBTRACT_H

#include <sys/time.h>

// result = x - y, normalising y in place (the moment it denotes stays the same). Returns 1 when
// the difference is not negative, 0 when it is; callers pass deadline, now and remainder.
int timevalSubtract(struct timeval* x, struct timeval* y, struct timeval* result);

// Whole milliseconds from now to the deadline, rounded up so that a wait of that length never
// ends before the deadline, and at most INT_MAX; 0 at the deadline itself, -1 once it has passed.
int timevalMsLeft(const struct timeval& deadline, const struct timeval& now);

// timevalMsLeft from the wall clock's now, the clock that deadlines are formed from.
int timevalMsUntil(const struct timeval& deadline);

#endif
