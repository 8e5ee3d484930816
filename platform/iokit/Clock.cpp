// The clock of the stand-in's time-outs: the steady clock, or a test's own that moves only when
// the test advances it, waking every wait that runs on it.

#include <atomic>
#include <map>

#include "platform/iokit/StandIn.h"

namespace drl_iokit {

namespace {

struct Waiter {
  std::mutex* mutex;
  std::condition_variable* cv;
};

std::atomic<bool> gManual{false};
std::atomic<uint64_t> gManualNowMs{0};

// Taken before a waiter's own mutex, never after it.
std::mutex& waitersMutex() {
  static auto* m = new std::mutex;
  return *m;
}

std::map<uint64_t, Waiter>& waiters() {
  static auto* w = new std::map<uint64_t, Waiter>;
  return *w;
}

uint64_t gNextToken = 1;

uint64_t steadyNowMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

}  // namespace

void setManualClock(bool manual) {
  // Starts where the steady clock stands, so that either reading goes on from the other.
  if (manual) gManualNowMs.store(steadyNowMs());
  gManual.store(manual);
}

void advanceClock(uint64_t ms) {
  std::lock_guard<std::mutex> lock(waitersMutex());
  gManualNowMs.fetch_add(ms);
  for (auto& [token, w] : waiters()) {
    // Under the waiter's mutex: a waiter that has just found the old time is either not yet
    // waiting (and holds the mutex) or waits already, so it sees the new time either way.
    std::lock_guard<std::mutex> own(*w.mutex);
    w.cv->notify_all();
  }
}

uint64_t clockNowMs() { return gManual.load() ? gManualNowMs.load() : steadyNowMs(); }

namespace detail {

bool manualClock() { return gManual.load(); }

uint64_t addClockWaiter(std::mutex* m, std::condition_variable* cv) {
  std::lock_guard<std::mutex> lock(waitersMutex());
  const uint64_t token = gNextToken++;
  waiters()[token] = Waiter{m, cv};
  return token;
}

void removeClockWaiter(uint64_t token) {
  std::lock_guard<std::mutex> lock(waitersMutex());
  waiters().erase(token);
}

}  // namespace detail

}  // namespace drl_iokit
