#ifndef DRL_SUPPORT_EVENT_H
#define DRL_SUPPORT_EVENT_H

#include <pthread.h>

// Manual-reset event. `set` releases every thread waiting at that moment (also when the event is
// reset again before they run); the event stays set until `reset`.
class Event {
 public:
  Event() = default;
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void set();
  void reset();
  // ms -1 waits without limit; 0 or another negative value does not block. Returns 1 when the
  // event is set (or was set while waiting), 0 on time-out. Spurious wake-ups are absorbed up
  // to the same deadline. Never clears the event.
  int wait(int ms);

  // Threads blocked in wait right now (for tests and diagnostics).
  int waiterCount();

 private:
  pthread_mutex_t mutex_ = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t cond_ = PTHREAD_COND_INITIALIZER;
  int waiting_ = 0;
  int set_ = 0;
  unsigned generation_ = 0;  // bumped by every set that finds waiters
};

#endif
