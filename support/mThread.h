#ifndef DRL_SUPPORT_MTHREAD_H
#define DRL_SUPPORT_MTHREAD_H

#include <pthread.h>

#include <cstdint>

#include "support/Event.h"
#include "support/mList.h"

class mLock;

// The kit's global lock: a plain mutex, never taken twice by one thread. Guards every mThread,
// mLock and Flag field and the list of active threads.
void lockall();
void unlockall();

// One timed condition wait (ms -1: no limit; 0 or another negative value: 0 at once). 1 when
// signalled, 0 when the deadline passed. lockIt nonzero: m is taken and released around it.
int waitForSignal(int ms, pthread_mutex_t* m, pthread_cond_t* c, int lockIt);

// The calling thread's system identity (a per-thread slot holding pthread_self()).
void* getCurrentThreadHandle();
void discardCurrentThreadHandle(void* handle);

// A thread with a Java-like life cycle: reference counted, started once, joined with a time-out.
// The creator holds the first reference. An object whose body has ended is deleted by its last
// unref, or by the thread itself when no reference is left at its end.
class mThread : public mClass {
 public:
  explicit mThread(void* runArg = nullptr, int priority = 5);

  // Virtual operations in this order.
  virtual void threadStart();  // calls run(runArg)
  virtual void threadEnd();    // nothing
  virtual void run(void* arg) = 0;
  virtual ~mThread();
  virtual void stop(int arg);  // nothing; a request hook for subclasses

  void init(void* runArg, int priority);

  // Creates the system thread on the first call. dropRef nonzero: the caller's reference passes
  // to the thread (kept by the caller when the creation fails). 1 when the thread was already
  // started or has just been created; 0 when its creation failed (then also on every later
  // call: such an object counts as ended, so join returns 1 at once and unref releases it).
  int startRunning(int dropRef);
  // Waits up to ms (-1: no limit) for the end of the thread: 1 ended, 0 not yet.
  int join(int ms);
  mThread* ref();
  int unref();
  int stopJoinUnref(int arg);
  void setPriority(int priority);
  int getPriority();

  // Called with the global lock held; releases it while waiting on the wakeup event.
  // 1 woken, 0 time-out.
  int wait(int ms);
  // Sets the wakeup event unless interrupted is set (global lock held).
  void wakeup();
  // Wakes the thread when it waits in a monitor; it then reports -1 from mLock::wait.
  void interrupt();

  void threadBeginning();
  void threadShutdown();

  // Platform hooks (global lock held).
  int isMyID(void* handle);
  void setMyID(void* handle);
  void nativeInit();
  void nativeDestroy();
  int createThread();
  void detachAndDelete();

  static void* threadStartPoint(void* obj);
  // Sleeps ms milliseconds (-1: for ever); the second argument is ignored.
  static void nap(int ms, int ignored = 0);
  // Wall-clock milliseconds, wrapping at 32 bits.
  static uint32_t getTimeStamp();
  // Millisecond counter, 0 at its first call, growing across wraps of getTimeStamp.
  static int64_t getTimeStamp64();
  // The calling thread's object (global lock held by the caller); a foreign thread gets a
  // stand-in on its first call, released when that thread ends. Null only when that stand-in
  // cannot be allocated.
  static mThread* getCurrent();
  // getCurrent() under the global lock.
  static mThread* getCurrentThread();

  // State queries under the global lock (for callers and tests).
  int isEnded();
  int isStarted();
  int getRefCount();

 protected:
  int refCount = 1;
  int ended = 0;
  mLock* waitLock = nullptr;
  int interrupted = 0;
  int priority = 5;
  int started = 0;
  Event wakeupEvent;
  Event finished;
  pthread_t tid{};
  void* runArg = nullptr;

 private:
  friend class mLock;
  friend class dummy_thread;
  friend struct ForeignThreadReaper;
  int hasSystemThread_ = 0;  // tid names a thread the kit created (detach it when deleting)
  int createFailed_ = 0;
};

// Stands for a thread that the kit did not start.
class dummy_thread : public mThread {
 public:
  dummy_thread() : mThread(nullptr, 5) {}
  void run(void*) override {}
};

namespace drl {

// The tick arithmetic of mThread::getTimeStamp64 over a given 32-bit stamp.
struct TickState {
  bool first = true;
  int64_t counter = 0;
  uint32_t last = 0;
};
int64_t advanceTicks(TickState& state, uint32_t now);

}  // namespace drl

#endif
