#ifndef DRL_PLATFORM_IOKIT_STANDIN_H
#define DRL_PLATFORM_IOKIT_STANDIN_H

// The other side of the IOKit stand-in: what the system's kernel and USB stack would do. A bus
// (the tests' simulation) publishes devices into the service registry with a model that answers
// their USB requests, terminates them, and may watch and steer the stand-in's calls. None of
// this exists on a real system; the driver never includes it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/iokit/IOUSBLib.h"

namespace drl_iokit {

// ---- the clock of the stand-in's time-outs ----
// The steady clock, unless a test takes it over: the clock then stands still until the test
// moves it, so that a time-out of seconds costs no wall time and passes exactly when the test
// says. Switch only while no transfer waits.
void setManualClock(bool manual);
void advanceClock(uint64_t ms);  // the manual clock only
uint64_t clockNowMs();
constexpr uint64_t kNoDeadline = UINT64_MAX;

namespace detail {
bool manualClock();
// Lets advanceClock wake cv; called without holding m.
uint64_t addClockWaiter(std::mutex* m, std::condition_variable* cv);
void removeClockWaiter(uint64_t token);
}  // namespace detail

// Waits on cv (its lock held) until pred holds, the stand-in's clock reaches deadlineMs or the
// wall clock reaches wallLimit (for what a model does on its own time, not a time-out); returns
// pred(). The lock may be let go and taken again before the wait, as in any wait.
template <typename Pred>
bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint64_t deadlineMs,
               Pred pred,
               std::chrono::steady_clock::time_point wallLimit =
                   std::chrono::steady_clock::time_point::max()) {
  using std::chrono::steady_clock;
  if (pred()) return true;
  const bool manual = detail::manualClock();
  if (!manual && deadlineMs != kNoDeadline) {
    const steady_clock::time_point due{std::chrono::milliseconds(deadlineMs)};
    if (due < wallLimit) wallLimit = due;
  }
  const bool noWallLimit = wallLimit == steady_clock::time_point::max();
  if (!manual || deadlineMs == kNoDeadline) {
    if (noWallLimit) {
      cv.wait(lock, pred);
      return true;
    }
    return cv.wait_until(lock, wallLimit, pred);
  }
  // The manual clock wakes the waiters it knows when it moves.
  lock.unlock();
  const uint64_t token = detail::addClockWaiter(lock.mutex(), &cv);
  lock.lock();
  auto woken = [&] { return pred() || clockNowMs() >= deadlineMs; };
  if (noWallLimit) {
    cv.wait(lock, woken);
  } else {
    cv.wait_until(lock, wallLimit, woken);
  }
  lock.unlock();
  detail::removeClockWaiter(token);
  lock.lock();
  return pred();
}

// The two time-outs of one transfer, as the USB stack keeps them (milliseconds, 0: none): the
// no-data time-out limits the wait for the next bytes and starts again whenever bytes move, the
// completion time-out limits the whole transfer. A model waits through it, and once it has
// expired ends the transfer with kIOUSBTransactionTimeout and the bytes moved so far.
class TransferTimer {
 public:
  TransferTimer(UInt32 noDataTimeoutMs, UInt32 completionTimeoutMs)
      : noData_(noDataTimeoutMs), completion_(completionTimeoutMs), start_(clockNowMs()),
        lastMoved_(start_) {}
  void moved() { lastMoved_ = clockNowMs(); }
  uint64_t deadline() const {
    const uint64_t a = noData_ != 0 ? lastMoved_ + noData_ : kNoDeadline;
    const uint64_t b = completion_ != 0 ? start_ + completion_ : kNoDeadline;
    return a < b ? a : b;
  }
  bool expired() const { return clockNowMs() >= deadline(); }
  // waitUntil up to the deadline.
  template <typename Pred>
  bool wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Pred pred,
            std::chrono::steady_clock::time_point wallLimit =
                std::chrono::steady_clock::time_point::max()) {
    return waitUntil(lock, cv, deadline(), pred, wallLimit);
  }

 private:
  uint64_t noData_;
  uint64_t completion_;
  uint64_t start_;
  uint64_t lastMoved_;
};

// One interface of a device. Calls come from any thread, concurrently; a model that blocks must
// return when abortPipe is called for the pipe, when its device is terminated, or when the
// transfer's timer expires. A read reports through *size the bytes it moved, also when it fails.
class UsbInterfaceModel {
 public:
  virtual ~UsbInterfaceModel() = default;
  virtual IOReturn open() = 0;
  virtual IOReturn close() = 0;
  virtual IOReturn numEndpoints(UInt8* count) = 0;
  virtual IOReturn pipeProperties(UInt8 pipe, UInt8* direction, UInt8* number, UInt8* transferType,
                                  UInt16* maxPacketSize, UInt8* interval) = 0;
  virtual IOReturn pipeStatus(UInt8 pipe) = 0;
  virtual IOReturn abortPipe(UInt8 pipe) = 0;
  virtual IOReturn readPipe(UInt8 pipe, void* buf, UInt32* size, TransferTimer& timer) = 0;
  virtual IOReturn writePipe(UInt8 pipe, const void* buf, UInt32 size, TransferTimer& timer) = 0;
  virtual IOReturn clearPipeStallBothEnds(UInt8 pipe) = 0;
};

// A device. A control request may block like a transfer: until abortPipeZero, or its timer.
class UsbDeviceModel {
 public:
  virtual ~UsbDeviceModel() = default;
  virtual IOReturn vendor(UInt16* vendor) = 0;
  virtual IOReturn product(UInt16* product) = 0;
  virtual IOReturn open() = 0;
  virtual IOReturn close() = 0;
  virtual IOReturn getConfiguration(UInt8* configNum) = 0;
  virtual IOReturn setConfiguration(UInt8 configNum) = 0;
  virtual std::vector<std::shared_ptr<UsbInterfaceModel>> interfaces() = 0;
  virtual IOReturn reEnumerate(UInt32 options) = 0;
  virtual IOReturn deviceRequest(IOUSBDevRequestTO* request, TransferTimer& timer) = 0;
  virtual IOReturn manufacturerStringIndex(UInt8* index) = 0;
  virtual IOReturn serialNumberStringIndex(UInt8* index) = 0;
  virtual IOReturn abortPipeZero() = 0;
};

// Sees every call of the stand-in by its IOKit name (plug-in methods included) before it runs,
// and may make it fail: a nonzero fault is returned instead (calls that return an object return
// none). Called on the caller's thread without any stand-in lock held.
class Observer {
 public:
  virtual ~Observer() = default;
  virtual void onCall(const char* name) = 0;
  virtual IOReturn fault(const char* name) = 0;
};

// nullptr: no observer. Set it while no driver runs.
void setObserver(Observer* observer);

// true (the default): a CFRunLoopStop that comes before its thread has entered CFRunLoopRun
// still ends that thread's next run. false: such a stop is lost, as on the real system.
void setStopsStick(bool stick);

// Lists a device service of IOKit class "IOUSBDevice" with the idVendor and idProduct
// properties; matching notifications see it. Returns its id, held by the bus until terminated.
io_service_t publishDevice(UInt32 vendor, UInt32 product, std::shared_ptr<UsbDeviceModel> model);
// Ends the service: its interest notifications get kIOMessageServiceIsTerminated, and the bus's
// hold is dropped. The model is told nothing; the bus fails its calls from now on itself.
void terminateService(io_service_t service);
// Sends a message to the interest notifications of the service, terminated or not (a service
// sends messages while it goes away too), as long as somebody still holds it.
void messageService(io_service_t service, natural_t messageType);

struct Counters {
  long ioObjectRefs;         // ids handed out and not released yet
  long cfObjects;            // CoreFoundation objects alive (constants not counted)
  long plugIns;              // plug-in interfaces not destroyed
  long deviceInterfaces;     // device interfaces not released
  long interfaceInterfaces;  // interface interfaces not released
  long notificationPorts;    // ports not destroyed
};
Counters counters();

// Waits until no notification callout is queued on any run loop or running; false when that
// did not happen within timeoutMs.
bool waitIdle(int timeoutMs);

}  // namespace drl_iokit

#endif
