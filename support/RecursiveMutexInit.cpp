/*
 * Builds recursive mutexes through a table of pthread calls and undoes the finished steps when a
 * later one fails, so a throw leaves the caller nothing to destroy. The quiet variant bypasses the
 * table and reports nothing.
 */
#include "support/RecursiveMutexInit.h"

#include "support/DrlFatalException.h"

namespace drl {

const LockInitCalls kSystemLockInitCalls = {pthread_mutexattr_init, pthread_mutexattr_settype,
                                            pthread_mutex_init, pthread_cond_init};

void initRecursiveMutex(pthread_mutex_t* mutex, const char* who, const LockInitCalls& calls) {
  pthread_mutexattr_t attr;
  int rc = calls.attrInit(&attr);
  if (rc != 0) throw DrlFatalException(who, "Failed to initialize mutex attribute.", rc);
  rc = calls.attrSetType(&attr, PTHREAD_MUTEX_RECURSIVE);
  if (rc != 0) {
    (void)pthread_mutexattr_destroy(&attr);
    throw DrlFatalException(who, "Failed to set mutex attribute type.", rc);
  }
  // The attribute object only matters during mutex creation, so it is destroyed before rc is
  // checked, which covers success and failure alike.
  rc = calls.mutexInit(mutex, &attr);
  (void)pthread_mutexattr_destroy(&attr);
  if (rc != 0) throw DrlFatalException(who, "Failed to initialize mutex.", rc);
}

void initRecursiveMutexAndCond(pthread_mutex_t* mutex, pthread_cond_t* cond, const char* who,
                               const LockInitCalls& calls) {
  // A throw from here leaves cond untouched; only a failure of the next step has a finished mutex
  // to take down.
  initRecursiveMutex(mutex, who, calls);
  int rc = calls.condInit(cond, nullptr);
  if (rc != 0) {
    (void)pthread_mutex_destroy(mutex);
    throw DrlFatalException(who, "Failed to initialize condition var.", rc);
  }
}

void initRecursiveMutexQuiet(pthread_mutex_t* mutex) noexcept {
  pthread_mutexattr_t attr;
  (void)pthread_mutexattr_init(&attr);
  (void)pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  (void)pthread_mutex_init(mutex, &attr);
  (void)pthread_mutexattr_destroy(&attr);
}

}  // namespace drl
