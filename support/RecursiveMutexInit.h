#ifndef DRL_SUPPORT_RECURSIVEMUTEXINIT_H
#define DRL_SUPPORT_RECURSIVEMUTEXINIT_H

#include <pthread.h>

namespace drl {

// The system calls that build a recursive mutex (and a condition variable), passed in so that
// the failure paths can be exercised with calls that fail.
struct LockInitCalls {
  int (*attrInit)(pthread_mutexattr_t*);
  int (*attrSetType)(pthread_mutexattr_t*, int);
  int (*mutexInit)(pthread_mutex_t*, const pthread_mutexattr_t*);
  int (*condInit)(pthread_cond_t*, const pthread_condattr_t*);
};

extern const LockInitCalls kSystemLockInitCalls;

// Creates a recursive mutex; a failing step throws DrlFatalException(who, <step text>, code)
// after destroying the attribute object.
void initRecursiveMutex(pthread_mutex_t* mutex, const char* who,
                        const LockInitCalls& calls = kSystemLockInitCalls);

// The mutex as above, then the condition variable with default attributes; when that fails the
// mutex is destroyed before the throw.
void initRecursiveMutexAndCond(pthread_mutex_t* mutex, pthread_cond_t* cond, const char* who,
                               const LockInitCalls& calls = kSystemLockInitCalls);

// The mutex steps with every result ignored.
void initRecursiveMutexQuiet(pthread_mutex_t* mutex) noexcept;

}  // namespace drl

#endif
