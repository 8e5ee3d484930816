#ifndef DRL_SUPPORT_CPCRITICALSECTION_H
#define DRL_SUPPORT_CPCRITICALSECTION_H

#include <pthread.h>

// Recursive lock of the controller link (registry, controller and queue locks). Results of the
// system calls are ignored. Works with std::lock_guard.
class cpCriticalSection {
 public:
  cpCriticalSection();
  ~cpCriticalSection();
  cpCriticalSection(const cpCriticalSection&) = delete;
  cpCriticalSection& operator=(const cpCriticalSection&) = delete;

  void lock();
  void unlock();

 private:
  pthread_mutex_t mutex_;
};

#endif
