#include "support/mLock.h"

#include <sys/time.h>

#include "support/mThread.h"

namespace {

int64_t wallClockMs() {
  struct timeval now;
  gettimeofday(&now, nullptr);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

// Time left to a deadline for mThread::wait: -1 without limit, else at least 0.
int remainingMs(int ms, int64_t deadline) {
  if (ms == -1) return -1;
  int64_t left = deadline - wallClockMs();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

int mLock::doHold(int ms, int block) {
  lockall();
  mThread* cur = mThread::getCurrent();
  if (cur == nullptr) {
    unlockall();
    return 0;
  }
  if (holdCount_ == 0 || owner_ == cur) {
    own(cur);
    unlockall();
    return 1;
  }
  if (!block) {
    unlockall();
    return 0;
  }
  // Out of memory for the entry list: this thread could never be handed the lock, so it does
  // not wait for it (a time-out, as the caller sees it).
  if (!entries_.add(cur)) {
    unlockall();
    return 0;
  }
  const int64_t deadline = ms > 0 ? wallClockMs() + ms : 0;
  // Only wakeWaiting wakes a thread of the entry list, and it hands the lock over first; any
  // other return is spurious or the time-out.
  while (owner_ != cur) {
    int left = remainingMs(ms, deadline);
    if (left == 0) break;
    cur->wait(left);
  }
  if (owner_ == cur) {
    unlockall();
    return 1;
  }
  entries_.remove(cur);
  unlockall();
  return 0;
}

void mLock::unlock() {
  lockall();
  mThread* cur = mThread::getCurrent();
  if (cur != nullptr && owner_ == cur && holdCount_ > 0) {
    if (--holdCount_ == 0) {
      owner_ = nullptr;
      wakeWaiting();
    }
  }
  unlockall();
}

int mLock::wait(int ms) {
  lockall();
  mThread* cur = mThread::getCurrent();
  if (cur == nullptr || owner_ != cur || holdCount_ == 0) {
    unlockall();
    return 0;
  }
  // Out of memory for the wait set: no notify could find this thread; report a time-out and
  // keep the lock, rather than claim a notify that never came.
  if (!waitSet_.add(cur)) {
    unlockall();
    return 0;
  }
  // Room on the re-entry list for every thread inside wait, taken now while the lock is still
  // held: leaving wait must never find the list full, or no unlock could hand the lock back.
  if (!reentry_.reserve(inWait_ + 1)) {
    waitSet_.remove(cur);
    unlockall();
    return 0;
  }
  ++inWait_;
  const int saved = holdCount_;
  holdCount_ = 0;
  owner_ = nullptr;
  wakeWaiting();

  cur->waitLock = this;
  cur->interrupted = 0;
  const int64_t deadline = ms > 0 ? wallClockMs() + ms : 0;
  // Woken by notify (which takes the caller out of the wait set) or interrupt; anything else is
  // spurious, so wait on to the same deadline.
  while (waitSet_.contains(cur) && !cur->interrupted) {
    int left = remainingMs(ms, deadline);
    if (left == 0) break;
    cur->wait(left);
  }
  cur->waitLock = nullptr;
  const bool notified = !waitSet_.contains(cur);
  const bool interrupted = cur->interrupted != 0;
  cur->interrupted = 0;
  if (!notified) waitSet_.remove(cur);

  if (holdCount_ != 0) {
    reentry_.add(cur);  // cannot fail: reserved on entry
    while (owner_ != cur) cur->wait(-1);
  }
  --inWait_;
  holdCount_ = saved;
  owner_ = cur;
  unlockall();
  if (interrupted) return -1;
  return notified ? 1 : 0;
}

void mLock::notify(int all) {
  lockall();
  mThread* cur = mThread::getCurrent();
  if (cur != nullptr && owner_ == cur && holdCount_ > 0) {
    do {
      mThread* t = static_cast<mThread*>(waitSet_.pop());
      if (t == nullptr) break;
      t->wakeup();
      t->waitLock = nullptr;
    } while (all);
  }
  unlockall();
}

mLock* mLock::ref() {
  lockall();
  ++refCount_;
  unlockall();
  return this;
}

void mLock::unref() {
  lockall();
  bool release = false;
  if (refCount_ > 0) release = --refCount_ == 0;
  unlockall();
  if (release) delete this;
}

void mLock::own(mThread* t) {
  owner_ = t;
  ++holdCount_;
}

void mLock::wakeWaiting() {
  mThread* next = static_cast<mThread*>(reentry_.pop());
  if (next == nullptr) next = static_cast<mThread*>(entries_.pop());
  if (next != nullptr) {
    own(next);
    next->wakeup();
  }
}

int mLock::holdCount() {
  lockall();
  int n = holdCount_;
  unlockall();
  return n;
}

mThread* mLock::owner() {
  lockall();
  mThread* t = owner_;
  unlockall();
  return t;
}
