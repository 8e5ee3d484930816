/*
 * Builds a manual-reset event from a flag, a waiter count and a generation counter, all guarded by
 * one mutex. A set raises the flag and, if threads wait, starts a new generation; wait sleeps
 * until it sees either change.
 */
#include "support/Event.h"

#include <sys/time.h>

#include <cerrno>

#include "support/drl_helpers.h"

Event::~Event() {
  (void)pthread_cond_destroy(&cond_);
  (void)pthread_mutex_destroy(&mutex_);
}

void Event::set() {
  (void)pthread_mutex_lock(&mutex_);
  set_ = 1;
  if (waiting_ > 0) {
    // Example: a waiter noted generation 4, this makes it 5, and a reset clears set_ before the
    // waiter runs; 5 != 4 still ends its wait with 1.
    ++generation_;
    (void)pthread_cond_broadcast(&cond_);
  }
  (void)pthread_mutex_unlock(&mutex_);
}

void Event::reset() {
  (void)pthread_mutex_lock(&mutex_);
  set_ = 0;
  (void)pthread_mutex_unlock(&mutex_);
}

int Event::wait(int ms) {
  (void)pthread_mutex_lock(&mutex_);
  if (set_ || (ms != -1 && ms <= 0)) {
    int result = set_;
    (void)pthread_mutex_unlock(&mutex_);
    return result;
  }
  struct timespec deadline = {};
  if (ms != -1) {
    struct timeval now;
    gettimeofday(&now, nullptr);
    deadline = drl::addMsToTimespec(now, ms);
  }
  const unsigned generation = generation_;
  ++waiting_;
  while (!set_ && generation_ == generation) {
    int rc = ms == -1 ? pthread_cond_wait(&cond_, &mutex_)
                      : pthread_cond_timedwait(&cond_, &mutex_, &deadline);
    // A time-out only ends the loop; the result comes from the state, so a set arriving right at
    // the deadline still yields 1.
    if (rc == ETIMEDOUT) break;
  }
  --waiting_;
  // A set that found this waiter counts even when a reset followed before it ran.
  int result = (set_ || generation_ != generation) ? 1 : 0;
  (void)pthread_mutex_unlock(&mutex_);
  return result;
}

int Event::waiterCount() {
  (void)pthread_mutex_lock(&mutex_);
  int n = waiting_;
  (void)pthread_mutex_unlock(&mutex_);
  return n;
}
