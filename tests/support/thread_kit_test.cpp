/*
 * Exercises the thread kit: events, reference-counted threads, lookup of the current thread, the
 * monitor lock with wait and notify, the flag, time-outs, ticks and naps. Where something must
 * happen, the tests wait on an event, a join or a polled condition; short sleeps serve to show
 * that something has not happened yet. Kit threads are made with new and released through unref or
 * by the thread itself, so their deletion is observed through a counter that lives in the test.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <thread>
#include <vector>

#include "support/Event.h"
#include "support/Flag.h"
#include "support/TimeOut.h"
#include "support/cpCriticalSection.h"
#include "support/mList.h"
#include "support/mLock.h"
#include "support/mThread.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Polls a condition for up to five seconds (the sanitizer builds are slow).
bool eventually(const std::function<bool()>& condition) {
  // The condition is tried before the clock is read, so a condition that already holds costs no
  // sleep. Running out of time returns false and leaves it to the caller to fail the test.
  auto deadline = Clock::now() + std::chrono::seconds(5);
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(1));
  }
  return true;
}

// A kit thread whose body runs a function; counts its deletion.
class Body : public mThread {
 public:
  // The counter may be null; otherwise it must outlive the object, because the destructor adds to
  // it.
  Body(std::function<void()> body, std::atomic<int>* deleted)
      : body_(std::move(body)), deleted_(deleted) {}
  ~Body() override {
    if (deleted_) deleted_->fetch_add(1);
  }
  void run(void*) override {
    // Counted before the body runs, so a body that is still blocked is already included.
    runs_.fetch_add(1);
    body_();
  }
  int runs() const { return runs_.load(); }

 private:
  std::function<void()> body_;
  // Atomic because the deletion can happen on the kit thread while the test reads the count.
  std::atomic<int>* deleted_;
  std::atomic<int> runs_{0};
};

long elapsedMs(Clock::time_point since) {
  // Cuts to whole milliseconds, so 29.9 counts as 29; the lower bounds in the tests are one below
  // the time asked for.
  return static_cast<long>(std::chrono::duration_cast<milliseconds>(Clock::now() - since).count());
}

// ---- Event ----------------------------------------------------------------------------------

TEST(Event, StaysSetUntilReset) {
  Event e;
  EXPECT_EQ(e.wait(0), 0);
  e.set();
  // A successful wait does not use up the signal, so all three pass.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(e.wait(-1), 1);
  e.reset();
  EXPECT_EQ(e.wait(0), 0);
  // Of the negative values, -1 waits without limit, while -7 here counts as no time at all.
  EXPECT_EQ(e.wait(-7), 0);
  auto start = Clock::now();
  EXPECT_EQ(e.wait(40), 0);
  EXPECT_GE(elapsedMs(start), 39);
}

TEST(Event, OneSetReleasesEveryWaiterEvenIfResetAtOnce) {
  for (bool resetAfter : {false, true}) {
    Event e;
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    // One waiter has no limit and two have a time-out, to cover both kinds of wait. A released
    // wait returns 1, so the sum must be 3.
    for (int i = 0; i < 3; ++i)
      waiters.emplace_back([&, i] { released += e.wait(i == 0 ? -1 : 10000); });
    // Needed for the round with a reset: a waiter that arrived after the reset would find the
    // event clear and keep waiting.
    ASSERT_TRUE(eventually([&] { return e.waiterCount() == 3; }));
    e.set();
    // A waiter that only looked at the flag after waking could find it cleared and sleep again;
    // having been in the wait when set() came must be enough.
    if (resetAfter) e.reset();
    for (auto& w : waiters) w.join();
    EXPECT_EQ(released.load(), 3) << "reset after set: " << resetAfter;
    EXPECT_EQ(e.waiterCount(), 0);
  }
}

// ---- mThread life cycle ---------------------------------------------------------------------

TEST(mThread, JoinReportsTheEndAndLastUnrefDeletes) {
  std::atomic<int> deleted{0};
  Event gate;
  auto* t = new Body([&] { gate.wait(-1); }, &deleted);
  EXPECT_EQ(t->join(0), 0) << "not started";
  ASSERT_EQ(t->startRunning(0), 1);
  // A second start reports success but does not run the body again, as the run count below
  // confirms.
  EXPECT_EQ(t->startRunning(0), 1);
  EXPECT_EQ(t->join(0), 0);
  auto start = Clock::now();
  EXPECT_EQ(t->join(30), 0);
  EXPECT_GE(elapsedMs(start), 29);
  gate.set();
  EXPECT_EQ(t->join(-1), 1);
  EXPECT_EQ(t->join(0), 1);
  EXPECT_EQ(t->join(-1), 1);
  EXPECT_EQ(t->runs(), 1) << "two startRunning, one system thread";
  // The thread has ended, but the creator's reference keeps the object alive.
  EXPECT_EQ(deleted.load(), 0);
  t->unref();
  EXPECT_EQ(deleted.load(), 1) << "unref after the end deletes at once";
}

TEST(mThread, ThreadDeletesItselfWhenNoReferenceIsLeft) {
  std::atomic<int> deleted{0};
  Event gate;
  // startRunning(1): the creator's reference passes to the thread.
  auto* t = new Body([&] { gate.wait(-1); }, &deleted);
  ASSERT_EQ(t->startRunning(1), 1);
  // From here the thread may delete the object at its end, so t must not be used again.
  gate.set();
  EXPECT_TRUE(eventually([&] { return deleted.load() == 1; }));

  // The last reference dropped while it runs: deleted at its end, not before.
  Event gate2;
  auto* u = new Body([&] { gate2.wait(-1); }, &deleted);
  ASSERT_EQ(u->startRunning(0), 1);
  // One reference from creation and one added here, then both dropped: nobody outside holds the
  // object while its thread still runs.
  u->ref();
  u->unref();
  u->unref();
  std::this_thread::sleep_for(milliseconds(10));
  // Still 1 from the first part, although the last outside reference is gone.
  EXPECT_EQ(deleted.load(), 1);
  gate2.set();
  EXPECT_TRUE(eventually([&] { return deleted.load() == 2; }));
}

TEST(mThread, StopJoinUnrefStopsWaitsAndReleases) {
  struct Stoppable : Body {
    using Body::Body;
    Event stopRequested;
    void stop(int) override { stopRequested.set(); }
  };
  std::atomic<int> deleted{0};
  Stoppable* s = nullptr;
  // The lambda captures s by reference and reads it when the body runs, after the assignment.
  // Captured by value it would still be null.
  s = new Stoppable([&] { s->stopRequested.wait(-1); }, &deleted);
  ASSERT_EQ(s->startRunning(0), 1);
  // Reaches the overridden stop, which sets the event and lets the body end, then waits and drops
  // the only reference. The deletion is therefore complete on return and needs no polling.
  EXPECT_EQ(s->stopJoinUnref(0), 0);
  EXPECT_EQ(deleted.load(), 1);
}

TEST(mThread, FailedCreationIsVisibleAndReleasable) {
  pthread_attr_t saved;
  ASSERT_EQ(pthread_getattr_default_np(&saved), 0);
  pthread_attr_t huge;
  pthread_attr_init(&huge);
  // No system can map a stack of 64 TiB: the creation fails.
  ASSERT_EQ(pthread_attr_setstacksize(&huge, size_t{1} << 46), 0);
  // The default applies to the whole process, so other threads created without attributes of their
  // own would be affected as well until it is put back.
  ASSERT_EQ(pthread_setattr_default_np(&huge), 0);

  std::atomic<int> deleted{0};
  auto* t = new Body([] {}, &deleted);
  // The results are only stored here, because a failed ASSERT would leave the test before the
  // defaults are restored.
  int first = t->startRunning(1);
  int second = t->startRunning(0);

  pthread_setattr_default_np(&saved);
  pthread_attr_destroy(&huge);
  pthread_attr_destroy(&saved);
  if (first == 1) {
    t->join(-1);
    GTEST_SKIP() << "this runtime created a thread with a 64 TiB stack";
  }
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0) << "a failed start stays failed";
  auto start = Clock::now();
  EXPECT_EQ(t->join(-1), 1) << "nothing to wait for";
  EXPECT_LT(elapsedMs(start), 1000);
  EXPECT_EQ(t->runs(), 0);
  // An argument of 1 passes the reference to the thread, but with no thread to take it the caller
  // still owes one unref.
  EXPECT_EQ(deleted.load(), 0) << "the caller kept its reference";
  t->unref();
  EXPECT_EQ(deleted.load(), 1);
}

// ---- getCurrentThread -----------------------------------------------------------------------

TEST(mThread, CurrentThreadOfKitAndForeignThreads) {
  std::atomic<mThread*> seen{nullptr};
  std::atomic<int> deleted{0};
  Body* t = nullptr;
  t = new Body([&] { seen = mThread::getCurrentThread(); }, &deleted);
  ASSERT_EQ(t->startRunning(0), 1);
  ASSERT_EQ(t->join(-1), 1);
  EXPECT_EQ(seen.load(), t);
  t->unref();

  // The kit did not create the main thread, yet it gets an object too, and asking again must
  // return the same one.
  mThread* main1 = mThread::getCurrentThread();
  mThread* main2 = mThread::getCurrentThread();
  EXPECT_NE(main1, nullptr);
  EXPECT_EQ(main1, main2);
  EXPECT_EQ(main1->isStarted(), 1);
  EXPECT_EQ(main1->join(0), 0) << "a stand-in runs as long as its thread";
}

TEST(mThread, StaleThreadIdDoesNotFoolGetCurrentThread) {
  // A kit thread that has ended but is still referenced, then a foreign thread that may well
  // get the same system thread id (the library reuses ended threads' stacks and ids).
  std::atomic<int> deleted{0};
  pthread_t kitId{};
  Body* t = nullptr;
  t = new Body([&] { kitId = pthread_self(); }, &deleted);
  ASSERT_EQ(t->startRunning(0), 1);
  ASSERT_EQ(t->join(-1), 1);

  // A foreign thread whose stand-in outlives it (a reference is held).
  mThread* firstStandIn = nullptr;
  std::thread([&] { firstStandIn = mThread::getCurrentThread()->ref(); }).join();
  ASSERT_NE(firstStandIn, nullptr);
  EXPECT_EQ(firstStandIn->isEnded(), 1) << "a foreign thread's stand-in ends with its thread";
  EXPECT_EQ(firstStandIn->join(0), 1);

  // Reuse of a thread id is likely but not certain, hence several tries. Both older objects are
  // kept referenced, so their addresses cannot be handed out again and comparing pointers is
  // meaningful.
  for (int i = 0; i < 5; ++i) {
    mThread* current = nullptr;
    mThread* again = nullptr;
    std::thread([&] {
      current = mThread::getCurrentThread();
      again = mThread::getCurrentThread();
    }).join();
    EXPECT_NE(current, t);
    EXPECT_NE(current, firstStandIn);
    EXPECT_EQ(current, again);
  }
  firstStandIn->unref();
  t->unref();
  EXPECT_EQ(deleted.load(), 1);
}

// ---- mLock ----------------------------------------------------------------------------------

TEST(mLock, RecursiveHoldsNeedAsManyUnlocks) {
  mLock m;
  m.lock();
  m.lock();
  m.lock();
  EXPECT_EQ(m.holdCount(), 3);
  // Tries the lock from a new thread without waiting, and releases it there because only the owner
  // can. The join comes before got is read, so a plain int is enough.
  auto tryFromOther = [&] {
    int got = 0;
    std::thread([&] {
      got = m.doHold(0, 0);
      if (got) m.unlock();
    }).join();
    return got;
  };
  // Not the owner: nothing changes.
  std::thread([&] { m.unlock(); }).join();
  EXPECT_EQ(m.holdCount(), 3);
  m.unlock();
  m.unlock();
  // Two of the three holds are released, so the lock is still taken.
  EXPECT_EQ(tryFromOther(), 0);
  m.unlock();
  EXPECT_EQ(m.owner(), nullptr);
  EXPECT_EQ(tryFromOther(), 1);
}

TEST(mLock, TimedHoldGivesUpAndIsNotHandedTheLockLater) {
  mLock m;
  Event taken, release;
  std::thread holder([&] {
    m.lock();
    taken.set();
    release.wait(-1);
    m.unlock();
  });
  // Makes sure the other thread owns the lock before the first attempt.
  taken.wait(-1);
  EXPECT_EQ(m.doHold(0, 1), 0);
  auto start = Clock::now();
  EXPECT_EQ(m.doHold(30, 1), 0);
  EXPECT_GE(elapsedMs(start), 29);
  release.set();
  holder.join();
  // A request that timed out must have left the queue. Otherwise the release would make this
  // thread the owner without its knowledge, and nothing would unlock it.
  EXPECT_EQ(m.owner(), nullptr);
  EXPECT_EQ(m.holdCount(), 0);
}

TEST(mLock, WaitByNonOwnerAndTimedWait) {
  mLock m;
  // Without owning the lock a wait fails at once, even with no time limit.
  EXPECT_EQ(m.wait(-1), 0);
  m.lock();
  m.lock();
  auto start = Clock::now();
  EXPECT_EQ(m.wait(30), 0);
  EXPECT_GE(elapsedMs(start), 29);
  // Both holds must be back after the wait, or the two unlocks below would not balance.
  EXPECT_EQ(m.holdCount(), 2);
  EXPECT_EQ(m.owner(), mThread::getCurrentThread());
  m.unlock();
  m.unlock();
}

// A wait whose way back into the lock cannot be secured (the re-entry list cannot grow) is a
// time-out at once, with the lock kept, as for the other full lists; never a wait for ever.
TEST(mLock, WaitWithoutRoomToComeBackIsATimeOut) {
  mLock m;
  m.lock();
  // Static, so the lambda can use it without a capture; a lambda with captures does not convert to
  // a plain function pointer.
  static std::atomic<int> growthsLeft{0};
  auto limited = [](void* old, size_t bytes) -> void* {
    // fetch_sub returns the value before the subtraction: starting from 1, the first growth gets
    // memory and the second gets null, just as realloc reports failure.
    if (growthsLeft.fetch_sub(1) <= 0) return nullptr;
    return std::realloc(old, bytes);
  };
  growthsLeft = 1;  // the wait set grows, the re-entry list does not
  // Installed after the lock is taken, so that a growth inside lock() cannot use up the one
  // allowed.
  mList::GrowFn previous = mList::setGrowFunction(limited);
  auto start = Clock::now();
  EXPECT_EQ(m.wait(2000), 0);
  EXPECT_LT(elapsedMs(start), 1000) << "no wait";
  // Restored before the lists are used again, as the setting is not tied to this lock.
  mList::setGrowFunction(previous);
  EXPECT_EQ(m.holdCount(), 1);
  EXPECT_EQ(m.owner(), mThread::getCurrentThread());
  // With room, a wait works again: another thread notifies while holding the lock.
  std::atomic<bool> inside{false};
  std::thread notifier([&] {
    while (!inside.load()) std::this_thread::sleep_for(milliseconds(1));
    m.lock();
    m.notify(0);
    m.unlock();
  });
  // Set while this thread holds m, so the notifier gets the lock only once wait has released it
  // and its notify cannot come too early.
  inside = true;
  EXPECT_EQ(m.wait(5000), 1);
  notifier.join();
  EXPECT_EQ(m.holdCount(), 1);
  m.unlock();
}

// Starts a thread that takes the lock and waits in it; returns once it is in the wait set (it
// holds the lock until inside wait, so our own lock succeeds only then).
template <typename F>
std::thread startWaiter(mLock& m, std::atomic<int>& ready, F waiter) {
  // The waiter must raise ready after taking the lock. Raised earlier, our own lock could succeed
  // before the waiter had it, and a notify would be lost. Comparing with the old value lets one
  // counter serve several waiters started in turn.
  int before = ready.load();
  std::thread th(waiter);
  EXPECT_TRUE(eventually([&] { return ready.load() > before; }));
  m.lock();
  m.unlock();
  return th;
}

TEST(mLock, NotifiedWaiterReturnsOnlyAfterTheNotifierReleases) {
  mLock m;
  std::atomic<int> ready{0};
  std::atomic<bool> released{false};
  int result = 99;
  bool sawRelease = false;
  std::thread waiter = startWaiter(m, ready, [&] {
    m.lock();
    ++ready;
    result = m.wait(-1);
    sawRelease = released.load();
    m.unlock();
  });
  m.lock();
  m.notify(0);
  // The waiter has been notified but needs the lock held here. Had it returned early, it would
  // have read released as false.
  std::this_thread::sleep_for(milliseconds(20));
  released = true;
  m.unlock();
  waiter.join();
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(sawRelease);
}

TEST(mLock, NotifyWakesTheLongestWaiterAndNotifyAllTheRest) {
  mLock m;
  std::atomic<int> ready{0};
  std::vector<int> order;  // written under m
  std::vector<std::thread> waiters;
  // Each waiter is in the wait set before the next is started, so waiter 0 has waited longest.
  for (int i = 0; i < 3; ++i) {
    waiters.push_back(startWaiter(m, ready, [&, i] {
      m.lock();
      ++ready;
      int r = m.wait(-1);
      // An index is recorded only for a wait that ended by notification.
      order.push_back(r == 1 ? i : -1);
      m.unlock();
    }));
  }
  m.lock();
  m.notify(0);
  m.unlock();
  ASSERT_TRUE(eventually([&] {
    // The waiters write order under m, so it must be read under m too.
    m.lock();
    size_t n = order.size();
    m.unlock();
    return n == 1;
  }));
  m.lock();
  EXPECT_EQ(order[0], 0);
  m.notifyAll();
  m.unlock();
  for (auto& w : waiters) w.join();
  ASSERT_EQ(order.size(), 3u);
  // The last two may come back in either order: 1 + 2 = 3.
  EXPECT_EQ(order[1] + order[2], 3);
}

TEST(mLock, InterruptedWaiterReturnsMinusOneWithItsHoldCount) {
  mLock m;
  std::atomic<int> ready{0};
  std::atomic<mThread*> self{nullptr};
  int result = 99, holds = 0;
  std::thread waiter = startWaiter(m, ready, [&] {
    // Two holds, so the count after the interrupted wait shows whether both were restored.
    m.lock();
    m.lock();
    // Stored before ready is raised, so it cannot be null once startWaiter returns.
    self = mThread::getCurrentThread();
    ++ready;
    result = m.wait(-1);
    holds = m.holdCount();
    m.unlock();
    m.unlock();
  });
  m.lock();  // the waiter must take the lock back from us
  self.load()->interrupt();
  std::this_thread::sleep_for(milliseconds(10));
  m.unlock();
  waiter.join();
  // -1 tells an interrupt from a time-out, 0, and from a notification, 1.
  EXPECT_EQ(result, -1);
  EXPECT_EQ(holds, 2);
}

TEST(mLock, InterruptOutsideAMonitorHasNoEffect) {
  mLock m;
  Event interrupted;
  std::atomic<mThread*> self{nullptr};
  int result = 99;
  std::thread th([&] {
    self = mThread::getCurrentThread();
    // Holds the thread back until the interrupt has been sent, so it arrives before the wait on m
    // begins.
    interrupted.wait(-1);
    m.lock();
    result = m.wait(20);
    m.unlock();
  });
  ASSERT_TRUE(eventually([&] { return self.load() != nullptr; }));
  self.load()->interrupt();
  interrupted.set();
  th.join();
  // The earlier interrupt is not remembered: the wait runs into its time-out instead of returning
  // -1.
  EXPECT_EQ(result, 0);
}

// ---- Flag -----------------------------------------------------------------------------------

TEST(Flag, TestAndSetAndLock) {
  Flag f;
  EXPECT_EQ(f.isFlagged(), 0);
  EXPECT_EQ(f.flag(), 1);
  // 1 means that this call changed the flag, 0 that it was already set.
  EXPECT_EQ(f.flag(), 0);
  EXPECT_EQ(f.set(), 0);
  EXPECT_EQ(f.lock(), 0) << "flagged: the monitor is not kept";
  f.clear();
  EXPECT_EQ(f.flag(), 1);
  f.clear();
  ASSERT_EQ(f.lock(), 1);
  // The monitor is kept: another thread's flag() waits until unlock.
  std::atomic<int> fromOther{-1};
  std::thread other([&] { fromOther = f.flag(); });
  std::this_thread::sleep_for(milliseconds(10));
  EXPECT_EQ(fromOther.load(), -1);
  f.unlock();
  other.join();
  // lock() kept the monitor but did not set the flag, so the other thread's call is the one that
  // changes it.
  EXPECT_EQ(fromOther.load(), 1);
}

// ---- TimeOut, time stamps, naps -------------------------------------------------------------

TEST(TimeOut, ImmediateForeverAndTimed) {
  TimeOut none;
  EXPECT_EQ(none.hasLeft(), 0);
  EXPECT_EQ(none.hasExpired(), 1);
  TimeOut forever(-1);
  // Has no effect on a time-out without limit, whose remaining time stays -1.
  forever.expire();
  EXPECT_EQ(forever.hasLeft(), -1);
  EXPECT_EQ(forever.hasExpired(), 0);
  EXPECT_EQ(TimeOut::Forever.hasLeft(), -1);
  EXPECT_EQ(TimeOut::Immediate.hasExpired(), 1);
  TimeOut zero(0);
  EXPECT_EQ(static_cast<int>(zero), 0);

  TimeOut timed(50);
  int left = timed.hasLeft();
  // Allows up to 20 ms for a slow start between construction and this reading.
  EXPECT_GT(left, 30);
  EXPECT_LE(left, 50);
  mThread::nap(60);
  EXPECT_EQ(timed.hasLeft(), 0);
  EXPECT_EQ(timed.hasExpired(), 1);
  // Starts the 50 ms again from now.
  timed.reset();
  EXPECT_GT(timed.hasLeft(), 0);
  timed.expire();
  EXPECT_EQ(timed.hasExpired(), 1);
}

TEST(TimeStamp, TickCounterStartsAtZeroAndCountsAcrossWraps) {
  drl::TickState s;
  EXPECT_EQ(drl::advanceTicks(s, 0xFFFFFFF0u), 0);
  EXPECT_EQ(drl::advanceTicks(s, 0xFFFFFFFFu), 15);
  // The first call only sets the zero point. From 0xFFFFFFFF it takes 1 tick to reach 0 and 16
  // more to reach 0x10, so 15 + 17 = 32. Repeating the same reading adds nothing.
  EXPECT_EQ(drl::advanceTicks(s, 0x00000010u), 32);
  EXPECT_EQ(drl::advanceTicks(s, 0x00000010u), 32);
  EXPECT_EQ(drl::advanceTicks(s, 0x00001000u), 32 + 0x1000 - 0x10);

  int64_t previous = mThread::getTimeStamp64();
  for (int i = 0; i < 5; ++i) {
    mThread::nap(2);
    int64_t now = mThread::getTimeStamp64();
    // A nap of 2 ms may show as a difference of 1, because the stamps are whole milliseconds.
    EXPECT_GE(now, previous + 1);
    previous = now;
  }
}

TEST(Nap, SleepsAtLeastTheTime) {
  auto start = Clock::now();
  mThread::nap(0);
  mThread::nap(-5);
  EXPECT_LT(elapsedMs(start), 20);
  start = Clock::now();
  mThread::nap(25, 1);
  EXPECT_GE(elapsedMs(start), 24);

  pthread_mutex_t m = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t c = PTHREAD_COND_INITIALIZER;
  // Nothing signals c, so the calls can only time out, which is reported as 0; a time of zero or
  // less gives the same result.
  EXPECT_EQ(waitForSignal(0, &m, &c, 1), 0);
  EXPECT_EQ(waitForSignal(-3, &m, &c, 1), 0);
  EXPECT_EQ(waitForSignal(5, &m, &c, 1), 0);
}

TEST(cpCriticalSection, IsRecursive) {
  cpCriticalSection cs;
  cs.lock();
  cs.lock();
  std::atomic<bool> taken{false};
  std::thread other([&] {
    cs.lock();
    taken = true;
    cs.unlock();
  });
  cs.unlock();
  // One of the two holds is left, so the other thread must still be blocked after this pause.
  std::this_thread::sleep_for(milliseconds(10));
  EXPECT_FALSE(taken.load());
  cs.unlock();
  other.join();
  EXPECT_TRUE(taken.load());
}

}  // namespace
