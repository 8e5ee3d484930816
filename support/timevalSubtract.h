#ifndef DRL_SUPPORT_TIMEVALSUBTRACT_H
#define DRL_SUPPORT_TIMEVALSUBTRACT_H

#include <sys/time.h>

// result = x - y, normalising y in place (the moment it denotes stays the same). Returns 1 when
// the difference is not negative, 0 when it is; callers pass deadline, now and remainder.
int timevalSubtract(struct timeval* x, struct timeval* y, struct timeval* result);

#endif
