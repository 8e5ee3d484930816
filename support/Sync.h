#ifndef DRL_SUPPORT_SYNC_H
#define DRL_SUPPORT_SYNC_H

#include <pthread.h>

// Recursive lock with a condition variable. A waiting thread must hold the lock exactly once.
class Sync {
 public:
  Sync();
  ~Sync();
  Sync(const Sync&) = delete;
  Sync& operator=(const Sync&) = delete;

  int lock();
  int unlock();
  void notify();
  void notifyAll();
  // 1 when woken.
  int wait();
  // 1 when woken before the deadline calcExpirationMsTs(ms), 0 when it passed (a negative ms
  // gives a deadline in the past, so 0 at once).
  int wait(int ms);
  // Not supported on this platform: both always throw.
  [[noreturn]] int beginWait(int* token);
  [[noreturn]] int endWait(void* token, int arg);

 private:
  pthread_mutex_t mutex_;
  pthread_cond_t cond_;
};

#endif
