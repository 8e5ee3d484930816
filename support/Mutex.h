#ifndef DRL_SUPPORT_MUTEX_H
#define DRL_SUPPORT_MUTEX_H

#include <pthread.h>

// Recursive lock; every failing system call throws DrlFatalException. Works with
// std::lock_guard / std::unique_lock.
class Mutex {
 public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Both return 0; a failure throws.
  int lock();
  int unlock();
  // Takes the mutex if no other thread holds it, without waiting; a failure throws.
  bool tryLock();

 private:
  pthread_mutex_t mutex_;
};

#endif
