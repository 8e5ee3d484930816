#ifndef DRL_TESTS_BOLVI_OSX_SIM_SIMBUS_H
#define DRL_TESTS_BOLVI_OSX_SIM_SIMBUS_H

// A simulated USB bus behind the IOKit stand-in (test code only): Bolvi controllers that arrive
// and leave, with scripted string descriptors, vendor requests, pipes that stall, time out and
// are aborted, another program holding a device, a log of the stand-in's calls, and faults for
// any call by name.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/iokit/StandIn.h"

namespace osxsim {

struct PipeSpec {
  uint8_t direction;  // 0 out, 1 in
  uint8_t transferType;  // 2 bulk, 3 interrupt
};

struct DeviceConfig {
  std::string serial = "SIM-0001";
  std::u16string owner = u"Owner";
  std::u16string manufacturer = u"Dralo";
  uint16_t vendor = 0xFFFF;
  uint16_t product = 0xC2DC;
  // What GetDeviceVendor and GetDeviceProduct answer when it differs from the registry's.
  std::optional<uint16_t> answeredVendor;
  std::optional<uint16_t> answeredProduct;
  bool hasInterface = true;
  std::vector<PipeSpec> pipes = {{1, 2}, {0, 2}};
  std::vector<uint8_t> unreadablePipes;  // GetPipeProperties fails for these pipe indexes
  uint8_t manufacturerIndex = 1;
  uint8_t serialIndex = 3;
  // Raw descriptor bytes for a string index, replacing the built one (empty: no answer at all).
  std::map<uint8_t, std::vector<uint8_t>> rawStrings;
  int busyDeviceOpens = 0;     // this many device opens fail with kIOReturnExclusiveAccess
  int busyInterfaceOpens = 0;  // the same for the interface
  uint8_t status[4] = {0x83, 0, 0, 0};
  uint32_t statusReplyLength = 4;
  std::optional<uint8_t> restartReply = 0;  // nullopt: the firmware answers nothing
  // Sent on the IN pipe whenever a read finds nothing queued for periodicMs of wall time (0:
  // reads wait), as a firmware on its own does.
  std::string periodic;
  int periodicMs = 0;
};

// What the device does next on its IN pipe. The bytes arrive (as much as the read has room for;
// the rest waits for the next read), then the read ends with code and reports them either way.
struct ReadStep {
  std::string bytes;
  IOReturn code = kIOReturnSuccess;  // nonzero: the read fails with it after the bytes
  bool stall = false;                // the pipe stalls (and stays stalled until cleared)
  // The bytes come as whole packets, so the read goes on waiting: for the next step, an abort,
  // the removal or its time-out, and whatever ends it reports them too.
  bool more = false;
};

class SimDevice : public drl_iokit::UsbDeviceModel,
                  public std::enable_shared_from_this<SimDevice> {
 public:
  explicit SimDevice(DeviceConfig config);

  const DeviceConfig& config() const { return config_; }
  io_service_t service() const { return service_; }

  // ---- scripting ----
  void pushRead(ReadStep step);
  void pushRead(const std::string& bytes) { pushRead(ReadStep{bytes}); }
  void failNextWrite(IOReturn code, bool stall = false);
  void failNextRequest(uint8_t request, IOReturn code);
  // Called on the caller's thread at each firmware block, before it is taken.
  void setOnFirmwareBlock(std::function<void(uint16_t index)> hook);
  // While held, a read that has been woken (data, abort, removal) waits before it returns.
  void holdReadReturns(bool hold);
  // The device takes at most this many more bytes on its OUT pipe and then refuses more (NAK): a
  // write waits there, with what went out so far sent, until the limit grows or goes (nullopt),
  // an abort, the removal or its time-out.
  void limitOut(std::optional<size_t> bytes);
  // The firmware leaves vendor requests of this number unanswered: each waits until pipe zero is
  // aborted or its time-out. Its removal alone does not end one (the driver must abort).
  void silenceRequests(uint8_t request, bool silent);

  // ---- what happened ----
  std::string received();  // every byte written to the OUT pipe
  bool waitReceived(size_t bytes, int ms);
  std::vector<std::pair<uint16_t, uint16_t>> firmwareBlocks();  // (wIndex, wLength)
  int shutdownCount();
  std::vector<uint16_t> shutdownBehaviors();
  int restartCount();
  int stallClears(uint8_t pipe);
  int aborts(uint8_t pipe);  // pipe 0: USBDeviceAbortPipeZero
  bool waitAborts(uint8_t pipe, int n, int ms);
  int readsWaiting();
  bool waitReadsWaiting(int n, int ms);
  size_t bytesRead();  // moved to the host by IN reads, completed or not
  bool waitBytesRead(size_t n, int ms);
  int writesRefused();  // writes waiting at the OUT limit now
  bool waitWritesRefused(int n, int ms);
  int requestsUnanswered();  // silenced requests waiting now
  bool waitRequestsUnanswered(int n, int ms);
  int lastReadPipe();
  int readsCompleted();
  // The stand-in's clock when each read returned, in order.
  std::vector<uint64_t> readReturns();
  // Until the read in progress (one at a time) has taken the stand-in's clock in at clockMs or
  // later: gone on waiting at that time, or returned. A test that moves the clock waits for this
  // before it moves it again, so that a read ends at the time it was due, not at a later one it
  // woke up late to. True at once while no read is in progress.
  bool waitReadTook(uint64_t clockMs, int ms);
  bool deviceOpen();
  bool interfaceOpen();
  bool terminated();
  bool waitClosed(int ms);  // until neither the device nor its interface is open

  // ---- UsbDeviceModel ----
  IOReturn vendor(UInt16* v) override;
  IOReturn product(UInt16* p) override;
  IOReturn open() override;
  IOReturn close() override;
  IOReturn getConfiguration(UInt8* c) override;
  IOReturn setConfiguration(UInt8 c) override;
  std::vector<std::shared_ptr<drl_iokit::UsbInterfaceModel>> interfaces() override;
  IOReturn reEnumerate(UInt32 options) override;
  IOReturn deviceRequest(IOUSBDevRequestTO* r, drl_iokit::TransferTimer& timer) override;
  IOReturn manufacturerStringIndex(UInt8* i) override;
  IOReturn serialNumberStringIndex(UInt8* i) override;
  IOReturn abortPipeZero() override;

 private:
  friend class SimInterface;
  friend class SimBus;
  std::vector<uint8_t> descriptor(uint8_t index);
  IOReturn readPipe(UInt8 pipe, void* buf, UInt32* size, drl_iokit::TransferTimer& timer);
  IOReturn writePipe(UInt8 pipe, const void* buf, UInt32 size, drl_iokit::TransferTimer& timer);
  IOReturn answer(IOUSBDevRequestTO* r);
  void readTookClock(uint64_t nowMs);
  // A counter read under the mutex, and a wait until it reaches n (false after ms).
  template <typename T>
  T current(const T& counter) {
    std::lock_guard<std::mutex> lock(mutex_);
    return counter;
  }
  template <typename T>
  bool waitAtLeast(const T& counter, T n, int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return counter >= n; });
  }
  void terminate();

  DeviceConfig config_;
  io_service_t service_ = 0;
  std::shared_ptr<drl_iokit::UsbInterfaceModel> interface_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool terminated_ = false;
  bool deviceOpen_ = false;
  bool interfaceOpen_ = false;
  bool holdReads_ = false;
  std::deque<ReadStep> reads_;
  std::deque<std::pair<IOReturn, bool>> writeFaults_;
  std::map<uint8_t, std::deque<IOReturn>> requestFaults_;
  std::map<uint8_t, bool> stalled_;
  std::map<uint8_t, int> stallClears_;
  std::map<uint8_t, int> aborts_;
  std::string received_;
  std::vector<std::pair<uint16_t, uint16_t>> blocks_;
  std::vector<uint16_t> behaviors_;
  int shutdowns_ = 0;
  int restarts_ = 0;
  int readsWaiting_ = 0;
  int readsCompleted_ = 0;
  size_t bytesRead_ = 0;
  std::optional<size_t> outLimit_;
  int writesRefused_ = 0;
  std::map<uint8_t, bool> silent_;
  int requestsUnanswered_ = 0;
  int lastReadPipe_ = 0;
  std::vector<uint64_t> readReturns_;
  uint64_t readClockTaken_ = 0;
  std::function<void(uint16_t)> onBlock_;
};

// The bus: one per process, watching the stand-in from its first use.
class SimBus : public drl_iokit::Observer {
 public:
  static SimBus& instance();

  std::shared_ptr<SimDevice> plug(const DeviceConfig& config);
  // The device leaves: its pending and later calls fail with kIOReturnNoDevice, and the driver
  // hears of the termination.
  void unplug(const std::shared_ptr<SimDevice>& device);
  void messageAttemptingOpen(const std::shared_ptr<SimDevice>& device);
  // The attached device with that serial number (the newest), or none.
  std::shared_ptr<SimDevice> find(const std::string& serial);
  std::vector<std::shared_ptr<SimDevice>> attached();
  void unplugAll();

  // Faults: the next n calls of the stand-in's function or method `name` fail with code.
  void failNext(const std::string& name, IOReturn code, int n = 1);
  void clearFaults();
  std::vector<std::string> calls();
  void clearCalls();
  int callCount(const std::string& name);
  // Runs on the calling thread at every call, before the call goes on (nullptr: none).
  void setOnCall(std::function<void(const char*)> hook);

  // ---- Observer ----
  void onCall(const char* name) override;
  IOReturn fault(const char* name) override;

 private:
  SimBus() = default;
  std::mutex mutex_;
  std::vector<std::shared_ptr<SimDevice>> devices_;
  std::map<std::string, std::deque<IOReturn>> faults_;
  std::vector<std::string> calls_;
  std::function<void(const char*)> onCall_;
};

}  // namespace osxsim

#endif
