#ifndef DRL_TESTS_CAMERA_LINUX_HELD_MEMORY_H
#define DRL_TESTS_CAMERA_LINUX_HELD_MEMORY_H

// Memory whose first write stops the writing thread until release(): a caller held in the middle
// of copying into it (an image read converting into the caller's buffer), at a point no system
// call marks. The pages start inaccessible; the fault's handler reports the writer held, waits,
// then opens the pages and returns, and the write goes through. One at a time per process.

#include <linux/futex.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace drl::camsim {

class HeldMemory {
 public:
  explicit HeldMemory(size_t size) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_ = (size + page - 1) / page * page;
    void* p = mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
    current().store(this);
    struct sigaction action = {};
    action.sa_sigaction = &onFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &previous_);
  }
  ~HeldMemory() {
    release();
    sigaction(SIGSEGV, &previous_, nullptr);
    current().store(nullptr);
    if (base_ != nullptr) munmap(base_, size_);
  }
  HeldMemory(const HeldMemory&) = delete;
  HeldMemory& operator=(const HeldMemory&) = delete;

  uint8_t* data() const { return base_; }
  // True once a writer is held (false when none came within the limit).
  bool awaitHeld(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (held_.load() == 0) {
      const auto left = end - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) return false;
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      struct timespec ts = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
      futex(&held_, FUTEX_WAIT, 0, &ts);
    }
    return true;
  }
  void release() {
    released_.store(1);
    futex(&released_, FUTEX_WAKE, INT32_MAX, nullptr);
  }

 private:
  static std::atomic<HeldMemory*>& current() {
    static std::atomic<HeldMemory*> memory{nullptr};
    return memory;
  }
  static long futex(std::atomic<int>* word, int op, int value, const struct timespec* limit) {
    return syscall(SYS_futex, reinterpret_cast<int*>(word), op, value, limit, nullptr, 0);
  }
  // Only what async-signal-safe code may do: atomics, futex, mprotect, sigaction.
  static void onFault(int, siginfo_t* info, void*) {
    HeldMemory* m = current().load();
    auto* at = static_cast<uint8_t*>(info->si_addr);
    if (m == nullptr || m->base_ == nullptr || at < m->base_ || at >= m->base_ + m->size_) {
      // Not ours: the fault comes again under the handler that was there before.
      if (m != nullptr) sigaction(SIGSEGV, &m->previous_, nullptr);
      return;
    }
    m->held_.store(1);
    futex(&m->held_, FUTEX_WAKE, INT32_MAX, nullptr);
    while (m->released_.load() == 0) futex(&m->released_, FUTEX_WAIT, 0, nullptr);
    mprotect(m->base_, m->size_, PROT_READ | PROT_WRITE);
  }

  uint8_t* base_ = nullptr;
  size_t size_ = 0;
  std::atomic<int> held_{0};
  std::atomic<int> released_{0};
  struct sigaction previous_ = {};
};

}  // namespace drl::camsim

#endif
