/*
 * Pairs a recursive mutex with one condition variable. A thread locks, tests its condition and
 * calls wait, which gives up the mutex while asleep and holds it again on return, after a time-out
 * too.
 */
#include "support/Sync.h"

#include <cerrno>

#include "support/DrlFatalException.h"
#include "support/RecursiveMutexInit.h"
#include "support/drl_helpers.h"

Sync::Sync() { drl::initRecursiveMutexAndCond(&mutex_, &cond_, "Sync Constructor"); }

Sync::~Sync() {
  (void)pthread_cond_destroy(&cond_);
  (void)pthread_mutex_destroy(&mutex_);
}

int Sync::lock() {
  int rc = pthread_mutex_lock(&mutex_);
  if (rc != 0) throw DrlFatalException("Sync::lock", "Failed to lock mutex.", rc);
  return 0;
}

int Sync::unlock() {
  int rc = pthread_mutex_unlock(&mutex_);
  if (rc != 0) throw DrlFatalException("Sync::unlock", "Failed to unlock mutex.", rc);
  return 0;
}

void Sync::notify() {
  int rc = pthread_cond_signal(&cond_);
  if (rc != 0) throw DrlFatalException("Sync::notify", "Failed to signal condition var.", rc);
}

void Sync::notifyAll() {
  int rc = pthread_cond_broadcast(&cond_);
  if (rc != 0)
    throw DrlFatalException("Sync::notifyAll", "Failed to broadcast condition var.", rc);
}

// Waiting releases one lock level; a thread holding two would keep notifiers that need the lock
// out. Wake-ups may be spurious, so 1 does not prove a notify: retest the condition in a loop.
int Sync::wait() {
  int rc = pthread_cond_wait(&cond_, &mutex_);
  if (rc != 0) throw DrlFatalException("Sync::wait", "Failed to wait for condition var.", rc);
  return 1;
}

int Sync::wait(int ms) {
  struct timespec deadline;
  // Each call computes a fresh deadline: a wait(100) woken after 60 ms and repeated with 100 can
  // take 160 ms in total.
  calcExpirationMsTs(ms, &deadline);
  int rc = pthread_cond_timedwait(&cond_, &mutex_, &deadline);
  if (rc == 0) return 1;
  if (rc == ETIMEDOUT) return 0;
  throw DrlFatalException("Sync::wait", "Failed to wait for condition var.", rc);
}

int Sync::beginWait(int*) {
  throw DrlFatalException("Sync::beginWait", "Not supported on this platform.");
}

int Sync::endWait(void*, int) {
  throw DrlFatalException("Sync::endWait", "Not supported on this platform.");
}
