#include "support/mThread.h"

#include <sys/time.h>

#include <cerrno>
#include <new>

#include "support/ConstInit.h"
#include "support/NoDestroy.h"
#include "support/drl_helpers.h"

// The kit's globals are constant-initialised and never destroyed: the controller registry of
// another translation unit starts and stops threads from its static constructor and destructor.
namespace {

DRL_CONSTINIT pthread_mutex_t gKitLock = PTHREAD_MUTEX_INITIALIZER;
// Every running kit thread and the stand-ins of foreign threads.
DRL_CONSTINIT NoDestroy<mList> gActiveThreads;
// Nobody signals the napper; nap sleeps on it.
DRL_CONSTINIT pthread_mutex_t gNapMutex = PTHREAD_MUTEX_INITIALIZER;
DRL_CONSTINIT pthread_cond_t gNapCond = PTHREAD_COND_INITIALIZER;
DRL_CONSTINIT pthread_mutex_t gTickMutex = PTHREAD_MUTEX_INITIALIZER;
DRL_CONSTINIT drl::TickState gTicks;

// The calling thread's object. A thread-local pointer rather than a search by thread id: ids of
// ended threads are reused, and a stale stand-in would be taken for a new thread's own object.
thread_local mThread* tCurrent = nullptr;
thread_local pthread_t tHandle;
// Set once this thread's stand-in has been released (at its exit); later kit calls of the same
// thread, from other thread-exit or static destructors, get a stand-in that is never released.
thread_local bool tReaped = false;

}  // namespace

// Releases a foreign thread's stand-in when that thread ends.
struct ForeignThreadReaper {
  mThread* thread = nullptr;
  ForeignThreadReaper() = default;
  ForeignThreadReaper(const ForeignThreadReaper&) = delete;
  ForeignThreadReaper& operator=(const ForeignThreadReaper&) = delete;
  ~ForeignThreadReaper() {
    tReaped = true;
    if (thread == nullptr) return;
    lockall();
    gActiveThreads->remove(thread);
    if (tCurrent == thread) tCurrent = nullptr;
    thread->ended = 1;
    thread->finished.set();
    // The kit's own reference goes; somebody who took another keeps the object until unref.
    bool last = thread->refCount <= 1;
    if (thread->refCount > 0) --thread->refCount;
    if (last) delete thread;
    unlockall();
  }
};

namespace {

// The first use of a thread_local registers its destructor with the C library, which takes the
// dynamic loader's lock; the loader holds that lock while it runs static constructors and
// destructors, which take the kit lock. So the slot is made before the kit lock is taken.
ForeignThreadReaper* reaperSlot() {
  if (tReaped) return nullptr;
  thread_local ForeignThreadReaper reaper;
  return &reaper;
}

void watchForeignThread(mThread* stand_in) {
  if (ForeignThreadReaper* reaper = reaperSlot()) reaper->thread = stand_in;
}

}  // namespace

void lockall() {
  if (tCurrent == nullptr) (void)reaperSlot();
  (void)pthread_mutex_lock(&gKitLock);
}

void unlockall() { (void)pthread_mutex_unlock(&gKitLock); }

namespace {

int readLocked(const int& field) {
  lockall();
  int value = field;
  unlockall();
  return value;
}

}  // namespace

int waitForSignal(int ms, pthread_mutex_t* m, pthread_cond_t* c, int lockIt) {
  if (ms != -1 && ms <= 0) return 0;
  if (lockIt) (void)pthread_mutex_lock(m);
  int result;
  if (ms == -1) {
    result = pthread_cond_wait(c, m) == 0 ? 1 : 0;
  } else {
    struct timeval now;
    gettimeofday(&now, nullptr);
    struct timespec deadline = drl::addMsToTimespec(now, ms);
    result = pthread_cond_timedwait(c, m, &deadline) == 0 ? 1 : 0;
  }
  if (lockIt) (void)pthread_mutex_unlock(m);
  return result;
}

void* getCurrentThreadHandle() {
  tHandle = pthread_self();
  return &tHandle;
}

void discardCurrentThreadHandle(void*) {}

mThread::mThread(void* arg, int prio) {
  init(arg, prio);
  nativeInit();
}

mThread::~mThread() { nativeDestroy(); }

void mThread::threadStart() { run(runArg); }

void mThread::threadEnd() {}

void mThread::stop(int) {}

void mThread::init(void* arg, int prio) {
  refCount = 1;
  ended = 0;
  waitLock = nullptr;
  interrupted = 0;
  priority = prio;
  started = 0;
  runArg = arg;
}

int mThread::startRunning(int dropRef) {
  lockall();
  if (started) {
    int result = createFailed_ ? 0 : 1;
    bool release = false;
    if (result && dropRef && refCount > 0) {
      release = refCount == 1 && ended;
      --refCount;
    }
    unlockall();
    if (release) detachAndDelete();
    return result;
  }
  started = 1;
  int result;
  if (createThread()) {
    hasSystemThread_ = 1;
    // The new thread cannot end before the global lock is released, so the reference can pass
    // to it here.
    if (dropRef && refCount > 0) --refCount;
    result = 1;
  } else {
    // No thread will ever run: the object counts as ended, so that joiners return at once and
    // the last unref releases it. The caller keeps its reference.
    createFailed_ = 1;
    ended = 1;
    finished.set();
    result = 0;
  }
  unlockall();
  return result;
}

int mThread::join(int ms) {
  lockall();
  if (ended) {
    unlockall();
    return 1;
  }
  unlockall();
  finished.wait(ms);
  lockall();
  if (!ended) {
    unlockall();
    return 0;
  }
  finished.set();
  unlockall();
  return 1;
}

mThread* mThread::ref() {
  lockall();
  ++refCount;
  unlockall();
  return this;
}

int mThread::unref() {
  lockall();
  bool release = refCount == 1 && ended;
  if (refCount > 0) --refCount;
  unlockall();
  if (release) detachAndDelete();
  return 0;
}

int mThread::stopJoinUnref(int arg) {
  stop(arg);
  join(-1);
  unref();
  return 0;
}

void mThread::setPriority(int prio) {
  lockall();
  priority = prio;
  unlockall();
}

int mThread::getPriority() { return readLocked(priority); }

int mThread::wait(int ms) {
  interrupted = 0;
  wakeupEvent.reset();
  unlockall();
  int result = wakeupEvent.wait(ms);
  lockall();
  return result;
}

void mThread::wakeup() {
  if (!interrupted) wakeupEvent.set();
}

void mThread::interrupt() {
  lockall();
  if (!interrupted && waitLock != nullptr) {
    wakeup();
    interrupted = 1;
  }
  unlockall();
}

void mThread::threadBeginning() {
  lockall();
  tCurrent = this;
  gActiveThreads->add(this);
  unlockall();
  threadStart();
  threadEnd();
  threadShutdown();
}

void mThread::threadShutdown() {
  lockall();
  finished.set();
  gActiveThreads->remove(this);
  ended = 1;
  tCurrent = nullptr;
  if (refCount == 0) detachAndDelete();
  unlockall();
}

int mThread::isMyID(void* handle) {
  return handle != nullptr && pthread_equal(*static_cast<pthread_t*>(handle), tid) ? 1 : 0;
}

void mThread::setMyID(void* handle) {
  if (handle != nullptr) tid = *static_cast<pthread_t*>(handle);
}

void mThread::nativeInit() {}

void mThread::nativeDestroy() {}

int mThread::createThread() { return pthread_create(&tid, nullptr, threadStartPoint, this) == 0; }

void mThread::detachAndDelete() {
  if (hasSystemThread_) (void)pthread_detach(tid);
  delete this;
}

void* mThread::threadStartPoint(void* obj) {
  static_cast<mThread*>(obj)->threadBeginning();
  return nullptr;
}

void mThread::nap(int ms, int) {
  if (ms == -1) {
    (void)pthread_mutex_lock(&gNapMutex);
    for (;;) (void)pthread_cond_wait(&gNapCond, &gNapMutex);
  }
  if (ms <= 0) return;
  struct timeval now;
  gettimeofday(&now, nullptr);
  struct timespec deadline = drl::addMsToTimespec(now, ms);
  (void)pthread_mutex_lock(&gNapMutex);
  // Any wake-up is spurious here: sleep on to the same deadline.
  while (pthread_cond_timedwait(&gNapCond, &gNapMutex, &deadline) != ETIMEDOUT) {
  }
  (void)pthread_mutex_unlock(&gNapMutex);
}

uint32_t mThread::getTimeStamp() {
  struct timeval now;
  gettimeofday(&now, nullptr);
  uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_usec) / 1000u;
  return static_cast<uint32_t>(ms);
}

int64_t mThread::getTimeStamp64() {
  uint32_t now = getTimeStamp();
  (void)pthread_mutex_lock(&gTickMutex);
  int64_t ticks = drl::advanceTicks(gTicks, now);
  (void)pthread_mutex_unlock(&gTickMutex);
  return ticks;
}

mThread* mThread::getCurrent() {
  if (tCurrent != nullptr) return tCurrent;
  dummy_thread* stand_in = new (std::nothrow) dummy_thread();
  if (stand_in == nullptr) return nullptr;
  void* handle = getCurrentThreadHandle();
  stand_in->setMyID(handle);
  discardCurrentThreadHandle(handle);
  stand_in->started = 1;
  gActiveThreads->add(stand_in);
  tCurrent = stand_in;
  watchForeignThread(stand_in);
  return stand_in;
}

mThread* mThread::getCurrentThread() {
  lockall();
  mThread* current = getCurrent();
  unlockall();
  return current;
}

int mThread::isEnded() { return readLocked(ended); }

int mThread::isStarted() { return readLocked(started); }

int mThread::getRefCount() { return readLocked(refCount); }

namespace drl {

int64_t advanceTicks(TickState& state, uint32_t now) {
  if (state.first) {
    state.first = false;
    state.counter = 0;
    state.last = now;
    return 0;
  }
  // Unsigned difference: a wrap of the 32-bit stamp counts forwards.
  state.counter += static_cast<uint32_t>(now - state.last);
  state.last = now;
  return state.counter;
}

}  // namespace drl
