#include "tests/bolvi_osx/sim/SimBus.h"

#include <chrono>
#include <cstring>

namespace osxsim {

namespace {

// Values of bRequest that deviceRequest() tells apart. kReqGetDescriptor is answered only with
// request type 0x80; with another type it ends in the unsupported default.
constexpr uint8_t kReqStatus = 0;
constexpr uint8_t kReqRestart = 1;
constexpr uint8_t kReqShutdown = 2;
constexpr uint8_t kReqBlock = 3;
constexpr uint8_t kReqBehavior = 4;
constexpr uint8_t kReqGetDescriptor = 6;
// descriptor() compares this after the manufacturer and serial indexes, so a configuration that
// gives either of those the value 4 hides the owner string.
constexpr uint8_t kOwnerIndex = 4;

// Returns the predicate's final value, so false means the time ran out. The predicate runs with m
// held and may read guarded fields directly, but a change is noticed promptly only if its writer
// notifies cv.
template <typename Pred>
bool waitFor(std::mutex& m, std::condition_variable& cv, int ms, Pred pred) {
  std::unique_lock<std::mutex> lock(m);
  return cv.wait_for(lock, std::chrono::milliseconds(ms), pred);
}

}  // namespace

// The device's first interface; every call goes to the device while it exists.
class SimInterface : public drl_iokit::UsbInterfaceModel {
 public:
  explicit SimInterface(std::weak_ptr<SimDevice> d) : device_(std::move(d)) {}

  IOReturn open() override {
    auto d = device_.lock();
    if (!d) return kIOReturnNoDevice;
    std::lock_guard<std::mutex> lock(d->mutex_);
    if (d->terminated_) return kIOReturnNoDevice;
    if (d->config_.busyInterfaceOpens > 0) {
      --d->config_.busyInterfaceOpens;
      return kIOReturnExclusiveAccess;
    }
    d->interfaceOpen_ = true;
    return kIOReturnSuccess;
  }
  IOReturn close() override {
    auto d = device_.lock();
    if (!d) return kIOReturnNoDevice;
    std::lock_guard<std::mutex> lock(d->mutex_);
    if (!d->interfaceOpen_) return kIOReturnNotOpen;
    d->interfaceOpen_ = false;
    d->changed_.notify_all();
    return kIOReturnSuccess;
  }
  IOReturn numEndpoints(UInt8* count) override {
    auto d = device_.lock();
    if (!d) return kIOReturnNoDevice;
    *count = static_cast<UInt8>(d->config_.pipes.size());
    return kIOReturnSuccess;
  }
  IOReturn pipeProperties(UInt8 pipe, UInt8* direction, UInt8* number, UInt8* type,
                          UInt16* maxPacket, UInt8* interval) override {
    auto d = device_.lock();
    if (!d) return kIOReturnNoDevice;
    const auto& c = d->config_;
    for (uint8_t bad : c.unreadablePipes) {
      if (bad == pipe) return kIOReturnNotResponding;
    }
    if (pipe == 0 || pipe > c.pipes.size()) return kIOReturnBadArgument;
    *direction = c.pipes[pipe - 1].direction;
    *number = pipe;
    *type = c.pipes[pipe - 1].transferType;
    *maxPacket = 64;
    *interval = 0;
    return kIOReturnSuccess;
  }
  IOReturn pipeStatus(UInt8 pipe) override {
    auto d = device_.lock();
    if (!d) return kIOReturnNoDevice;
    std::lock_guard<std::mutex> lock(d->mutex_);
    return d->stalled_[pipe] ? kIOUSBPipeStalled : kIOReturnSuccess;
  }
  IOReturn abortPipe(UInt8 pipe) override {
    auto d = device_.lock();
    if (!d) return kIOReturnNoDevice;
    std::lock_guard<std::mutex> lock(d->mutex_);
    ++d->aborts_[pipe];
    d->changed_.notify_all();
    return d->terminated_ ? kIOReturnNoDevice : kIOReturnSuccess;
  }
  IOReturn readPipe(UInt8 pipe, void* buf, UInt32* size, drl_iokit::TransferTimer& timer) override {
    auto d = device_.lock();
    if (!d) *size = 0;
    return d ? d->readPipe(pipe, buf, size, timer) : kIOReturnNoDevice;
  }
  IOReturn writePipe(UInt8 pipe, const void* buf, UInt32 size,
                     drl_iokit::TransferTimer& timer) override {
    auto d = device_.lock();
    return d ? d->writePipe(pipe, buf, size, timer) : kIOReturnNoDevice;
  }
  IOReturn clearPipeStallBothEnds(UInt8 pipe) override {
    auto d = device_.lock();
    if (!d) return kIOReturnNoDevice;
    std::lock_guard<std::mutex> lock(d->mutex_);
    d->stalled_[pipe] = false;
    ++d->stallClears_[pipe];
    return kIOReturnSuccess;
  }

 private:
  // Weak because the device keeps this object in interface_; a shared pointer back would form a
  // cycle and free neither.
  std::weak_ptr<SimDevice> device_;
};

SimDevice::SimDevice(DeviceConfig config) : config_(std::move(config)) {}

// One queue serves all pipes: whichever read gets there first takes the front step.
void SimDevice::pushRead(ReadStep step) {
  std::lock_guard<std::mutex> lock(mutex_);
  reads_.push_back(std::move(step));
  changed_.notify_all();
}

// Each entry fails one write. With stall set the pipe also stays stalled, and later writes fail
// without using up further entries until the stall is cleared.
void SimDevice::failNextWrite(IOReturn code, bool stall) {
  std::lock_guard<std::mutex> lock(mutex_);
  writeFaults_.emplace_back(code, stall);
}

// Faults queue separately for each request code and are used in order. Requests of type 0x80 pass
// them by, so descriptor reads cannot be failed this way.
void SimDevice::failNextRequest(uint8_t request, IOReturn code) {
  std::lock_guard<std::mutex> lock(mutex_);
  requestFaults_[request].push_back(code);
}

void SimDevice::setOnFirmwareBlock(std::function<void(uint16_t)> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  onBlock_ = std::move(hook);
}

void SimDevice::holdReadReturns(bool hold) {
  std::lock_guard<std::mutex> lock(mutex_);
  holdReads_ = hold;
  changed_.notify_all();
}

void SimDevice::limitOut(std::optional<size_t> bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  outLimit_ = bytes;
  changed_.notify_all();
}

void SimDevice::silenceRequests(uint8_t request, bool silent) {
  std::lock_guard<std::mutex> lock(mutex_);
  silent_[request] = silent;
  changed_.notify_all();
}

std::string SimDevice::received() {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

// Counts the bytes of all writes together, not those of a single write.
bool SimDevice::waitReceived(size_t bytes, int ms) {
  return waitFor(mutex_, changed_, ms, [&] { return received_.size() >= bytes; });
}

std::vector<std::pair<uint16_t, uint16_t>> SimDevice::firmwareBlocks() {
  std::lock_guard<std::mutex> lock(mutex_);
  return blocks_;
}

int SimDevice::shutdownCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return shutdowns_;
}

std::vector<uint16_t> SimDevice::shutdownBehaviors() {
  std::lock_guard<std::mutex> lock(mutex_);
  return behaviors_;
}

int SimDevice::restartCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return restarts_;
}

int SimDevice::stallClears(uint8_t pipe) {
  std::lock_guard<std::mutex> lock(mutex_);
  return stallClears_[pipe];
}

int SimDevice::aborts(uint8_t pipe) {
  std::lock_guard<std::mutex> lock(mutex_);
  return aborts_[pipe];
}

bool SimDevice::waitAborts(uint8_t pipe, int n, int ms) {
  return waitFor(mutex_, changed_, ms, [&] { return aborts_[pipe] >= n; });
}

int SimDevice::readsWaiting() { return current(readsWaiting_); }
bool SimDevice::waitReadsWaiting(int n, int ms) { return waitAtLeast(readsWaiting_, n, ms); }
size_t SimDevice::bytesRead() { return current(bytesRead_); }
bool SimDevice::waitBytesRead(size_t n, int ms) { return waitAtLeast(bytesRead_, n, ms); }
int SimDevice::writesRefused() { return current(writesRefused_); }
bool SimDevice::waitWritesRefused(int n, int ms) { return waitAtLeast(writesRefused_, n, ms); }
int SimDevice::requestsUnanswered() { return current(requestsUnanswered_); }
bool SimDevice::waitRequestsUnanswered(int n, int ms) {
  return waitAtLeast(requestsUnanswered_, n, ms);
}

int SimDevice::lastReadPipe() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastReadPipe_;
}

int SimDevice::readsCompleted() {
  std::lock_guard<std::mutex> lock(mutex_);
  return readsCompleted_;
}

std::vector<uint64_t> SimDevice::readReturns() {
  std::lock_guard<std::mutex> lock(mutex_);
  return readReturns_;
}

bool SimDevice::waitReadTook(uint64_t clockMs, int ms) {
  return waitFor(mutex_, changed_, ms,
                 [&] { return readsWaiting_ == 0 || readClockTaken_ >= clockMs; });
}

// Mutex held. Notifies only when the time is new, so that two waiting reads never wake each
// other in turn.
void SimDevice::readTookClock(uint64_t nowMs) {
  if (nowMs <= readClockTaken_) return;
  readClockTaken_ = nowMs;
  changed_.notify_all();
}

bool SimDevice::deviceOpen() {
  std::lock_guard<std::mutex> lock(mutex_);
  return deviceOpen_;
}

bool SimDevice::interfaceOpen() {
  std::lock_guard<std::mutex> lock(mutex_);
  return interfaceOpen_;
}

bool SimDevice::terminated() {
  std::lock_guard<std::mutex> lock(mutex_);
  return terminated_;
}

// Leaves the open flags as they are: the driver must still close the device and interface, which
// is what waitClosed() waits for.
void SimDevice::terminate() {
  std::lock_guard<std::mutex> lock(mutex_);
  terminated_ = true;
  changed_.notify_all();
}

bool SimDevice::waitClosed(int ms) {
  return waitFor(mutex_, changed_, ms, [&] { return !deviceOpen_ && !interfaceOpen_; });
}

// The service is published under config_.vendor, so setting answeredVendor makes a device that
// matches by one number and reports another. product() works the same way.
IOReturn SimDevice::vendor(UInt16* v) {
  *v = config_.answeredVendor.value_or(config_.vendor);
  return kIOReturnSuccess;
}

IOReturn SimDevice::product(UInt16* p) {
  *p = config_.answeredProduct.value_or(config_.product);
  return kIOReturnSuccess;
}

IOReturn SimDevice::open() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (terminated_) return kIOReturnNoDevice;
  if (config_.busyDeviceOpens > 0) {
    --config_.busyDeviceOpens;
    return kIOReturnExclusiveAccess;
  }
  deviceOpen_ = true;
  return kIOReturnSuccess;
}

IOReturn SimDevice::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!deviceOpen_) return kIOReturnNotOpen;
  deviceOpen_ = false;
  changed_.notify_all();
  return kIOReturnSuccess;
}

IOReturn SimDevice::getConfiguration(UInt8* c) {
  *c = 1;
  return kIOReturnSuccess;
}

IOReturn SimDevice::setConfiguration(UInt8) {
  std::lock_guard<std::mutex> lock(mutex_);
  return terminated_ ? kIOReturnNoDevice : kIOReturnSuccess;
}

// The interface is made on the first call and the same one is returned afterwards.
// weak_from_this() needs a device owned by a shared_ptr, as SimBus::plug() makes it; otherwise
// every interface call would find no device.
std::vector<std::shared_ptr<drl_iokit::UsbInterfaceModel>> SimDevice::interfaces() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!config_.hasInterface) return {};
  if (!interface_) interface_ = std::make_shared<SimInterface>(weak_from_this());
  return {interface_};
}

// The device comes back as a new SimDevice with a new service, while this one stays terminated.
// The copied configuration carries the busy counts that are left, not the original ones. self
// keeps this object alive when the bus drops its reference.
IOReturn SimDevice::reEnumerate(UInt32) {
  auto self = shared_from_this();
  SimBus::instance().unplug(self);
  DeviceConfig again = config_;
  SimBus::instance().plug(again);
  return kIOReturnSuccess;
}

// A raw string replaces the built descriptor byte for byte, so a test can supply malformed ones.
// An unknown index gives an empty result, which deviceRequest() reports as success with zero
// bytes.
std::vector<uint8_t> SimDevice::descriptor(uint8_t index) {
  auto raw = config_.rawStrings.find(index);
  if (raw != config_.rawStrings.end()) return raw->second;
  std::u16string text;
  if (index == config_.manufacturerIndex) {
    text = config_.manufacturer;
  } else if (index == config_.serialIndex) {
    text.assign(config_.serial.begin(), config_.serial.end());
  } else if (index == kOwnerIndex) {
    text = config_.owner;
  } else {
    return {};
  }
  // The length must fit in one byte: 126 units give 2 + 252 = 254, while 127 would give 256.
  if (text.size() > 126) text.resize(126);
  std::vector<uint8_t> d;
  // The length byte counts the two header bytes as well: "SIM-0001" has 8 units, so it is 18. Then
  // come the string type 3 and the units, low byte first.
  d.push_back(static_cast<uint8_t>(2 + 2 * text.size()));
  d.push_back(3);
  for (char16_t u : text) {
    d.push_back(static_cast<uint8_t>(u & 0xFF));
    d.push_back(static_cast<uint8_t>(u >> 8));
  }
  return d;
}

IOReturn SimDevice::deviceRequest(IOUSBDevRequestTO* r, drl_iokit::TransferTimer& timer) {
  std::function<void(uint16_t)> hook;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    r->wLenDone = 0;
    if (terminated_) return kIOReturnNoDevice;
    const bool vendor = r->bmRequestType != 0x80;
    auto& faults = requestFaults_[r->bRequest];
    if (!faults.empty() && vendor) {
      IOReturn code = faults.front();
      faults.pop_front();
      return code;
    }
    if (vendor && silent_[r->bRequest]) {
      const int abortsAtStart = aborts_[0];
      ++requestsUnanswered_;
      changed_.notify_all();
      timer.wait(lock, changed_, [&] { return aborts_[0] != abortsAtStart || !silent_[r->bRequest]; });
      --requestsUnanswered_;
      changed_.notify_all();
      if (aborts_[0] != abortsAtStart) return kIOReturnAborted;
      if (silent_[r->bRequest]) return kIOUSBTransactionTimeout;
      if (terminated_) return kIOReturnNoDevice;
    }
    if (r->bRequest == kReqBlock) hook = onBlock_;
  }
  if (hook) hook(r->wIndex);
  std::lock_guard<std::mutex> lock(mutex_);
  return answer(r);
}

// Mutex held.
IOReturn SimDevice::answer(IOUSBDevRequestTO* r) {
  r->wLenDone = 0;
  auto* data = static_cast<uint8_t*>(r->pData);
  if (r->bmRequestType == 0x80 && r->bRequest == kReqGetDescriptor) {
    if ((r->wValue >> 8) != 3) return kIOReturnBadArgument;
    std::vector<uint8_t> d = descriptor(static_cast<uint8_t>(r->wValue & 0xFF));
    const size_t n = std::min<size_t>(d.size(), r->wLength);
    if (n > 0) std::memcpy(data, d.data(), n);
    r->wLenDone = static_cast<UInt32>(n);
    return kIOReturnSuccess;
  }
  switch (r->bRequest) {
    case kReqStatus: {
      uint8_t status[4];
      std::memcpy(status, config_.status, 4);
      status[2] = static_cast<uint8_t>((status[2] & ~1u) |
                                       (behaviors_.empty() ? 0 : behaviors_.back() & 1));
      const uint32_t n = std::min<uint32_t>(config_.statusReplyLength, r->wLength);
      std::memcpy(data, status, n);
      r->wLenDone = n;
      return kIOReturnSuccess;
    }
    case kReqRestart:
      ++restarts_;
      if (config_.restartReply && r->wLength >= 1) {
        data[0] = *config_.restartReply;
        r->wLenDone = 1;
      }
      return kIOReturnSuccess;
    case kReqShutdown:
      ++shutdowns_;
      return kIOReturnSuccess;
    case kReqBlock:
      blocks_.emplace_back(r->wIndex, r->wLength);
      r->wLenDone = r->wLength;
      return kIOReturnSuccess;
    case kReqBehavior:
      behaviors_.push_back(r->wValue);
      return kIOReturnSuccess;
    default:
      return kIOReturnUnsupported;
  }
}

IOReturn SimDevice::manufacturerStringIndex(UInt8* i) {
  *i = config_.manufacturerIndex;
  return kIOReturnSuccess;
}

IOReturn SimDevice::serialNumberStringIndex(UInt8* i) {
  *i = config_.serialIndex;
  return kIOReturnSuccess;
}

IOReturn SimDevice::abortPipeZero() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++aborts_[0];
  changed_.notify_all();
  return terminated_ ? kIOReturnNoDevice : kIOReturnSuccess;
}

IOReturn SimDevice::readPipe(UInt8 pipe, void* buf, UInt32* size,
                             drl_iokit::TransferTimer& timer) {
  std::unique_lock<std::mutex> lock(mutex_);
  lastReadPipe_ = pipe;
  const int abortsAtStart = aborts_[pipe];
  const UInt32 room = *size;
  auto* out = static_cast<uint8_t*>(buf);
  UInt32 moved = 0;
  IOReturn result = kIOReturnSuccess;
  ++readsWaiting_;
  changed_.notify_all();
  auto quietUntil = [&] {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(config_.periodicMs);
  };
  auto periodicDue = config_.periodicMs > 0 ? quietUntil() : std::chrono::steady_clock::time_point::max();
  for (;;) {
    if (terminated_) {
      result = kIOReturnNoDevice;
      break;
    }
    if (aborts_[pipe] != abortsAtStart) {
      result = kIOReturnAborted;
      break;
    }
    if (stalled_[pipe]) {
      result = kIOUSBPipeStalled;
      break;
    }
    if (!reads_.empty()) {
      ReadStep step = std::move(reads_.front());
      reads_.pop_front();
      if (step.stall) {
        stalled_[pipe] = true;
        result = kIOUSBPipeStalled;
        break;
      }
      const size_t n = std::min<size_t>(step.bytes.size(), room - moved);
      if (n > 0) std::memcpy(out + moved, step.bytes.data(), n);
      moved += static_cast<UInt32>(n);
      bytesRead_ += n;
      if (n > 0) timer.moved();
      changed_.notify_all();
      if (n < step.bytes.size()) {
        // The buffer is full, so the transfer is complete; what does not fit stays for the
        // next read, with the step's ending.
        step.bytes.erase(0, n);
        reads_.push_front(std::move(step));
        break;
      }
      result = step.code;
      if (result != kIOReturnSuccess || !step.more || moved == room) break;
      continue;
    }
    if (timer.expired()) {
      result = kIOUSBTransactionTimeout;
      break;
    }
    if (std::chrono::steady_clock::now() >= periodicDue) {
      reads_.push_back(ReadStep{config_.periodic});
      periodicDue = quietUntil();
      continue;
    }
    timer.wait(lock, changed_,
               [&] {
                 const bool woken = terminated_ || aborts_[pipe] != abortsAtStart ||
                                    stalled_[pipe] || !reads_.empty();
                 const uint64_t now = drl_iokit::clockNowMs();
                 // Waits on at this time: its deadline is still ahead.
                 if (!woken && now < timer.deadline()) readTookClock(now);
                 return woken;
               },
               periodicDue);
  }
  changed_.wait(lock, [&] { return !holdReads_; });
  const uint64_t returnedAt = drl_iokit::clockNowMs();
  readReturns_.push_back(returnedAt);
  readTookClock(returnedAt);
  --readsWaiting_;
  ++readsCompleted_;
  changed_.notify_all();
  *size = moved;
  return result;
}

IOReturn SimDevice::writePipe(UInt8 pipe, const void* buf, UInt32 size,
                              drl_iokit::TransferTimer& timer) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (terminated_) return kIOReturnNoDevice;
  if (stalled_[pipe]) return kIOUSBPipeStalled;
  if (!writeFaults_.empty()) {
    auto [code, stall] = writeFaults_.front();
    writeFaults_.pop_front();
    if (stall) stalled_[pipe] = true;
    return code;
  }
  const int abortsAtStart = aborts_[pipe];
  const auto* in = static_cast<const char*>(buf);
  size_t sent = 0;
  for (;;) {
    const size_t n = std::min<size_t>(size - sent, outLimit_.value_or(SIZE_MAX));
    if (n > 0) {
      received_.append(in + sent, n);
      sent += n;
      if (outLimit_) *outLimit_ -= n;
      timer.moved();
      changed_.notify_all();
    }
    if (sent == size) return kIOReturnSuccess;
    IOReturn result = kIOReturnSuccess;
    ++writesRefused_;
    changed_.notify_all();
    timer.wait(lock, changed_, [&] {
      return terminated_ || aborts_[pipe] != abortsAtStart || !outLimit_ || *outLimit_ > 0;
    });
    --writesRefused_;
    changed_.notify_all();
    if (terminated_) {
      result = kIOReturnNoDevice;
    } else if (aborts_[pipe] != abortsAtStart) {
      result = kIOReturnAborted;
    } else if (outLimit_ && *outLimit_ == 0) {
      result = kIOUSBTransactionTimeout;
    }
    if (result != kIOReturnSuccess) return result;
  }
}

SimBus& SimBus::instance() {
  // Never destroyed: drivers may still call in from static destructors at exit.
  static SimBus* bus = [] {
    auto* b = new SimBus;
    drl_iokit::setObserver(b);
    return b;
  }();
  return *bus;
}

// The device is listed before it is published, so find() and attached() already know it when the
// driver hears of it. Publishing happens outside the mutex, which onCall() and fault() also take.
std::shared_ptr<SimDevice> SimBus::plug(const DeviceConfig& config) {
  auto d = std::make_shared<SimDevice>(config);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    devices_.push_back(d);
  }
  d->service_ = drl_iokit::publishDevice(config.vendor, config.product, d);
  return d;
}

void SimBus::unplug(const std::shared_ptr<SimDevice>& device) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = devices_.begin(); it != devices_.end(); ++it) {
      if (*it == device) {
        devices_.erase(it);
        break;
      }
    }
  }
  // Terminating the device first means that it already refuses transfers when its service's end is
  // announced.
  device->terminate();
  drl_iokit::terminateService(device->service_);
}

void SimBus::messageAttemptingOpen(const std::shared_ptr<SimDevice>& device) {
  drl_iokit::messageService(device->service_, kIOMessageServiceIsAttemptingOpen);
}

// Searches from the newest device back, so when two share a serial the one plugged last is
// returned.
std::shared_ptr<SimDevice> SimBus::find(const std::string& serial) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = devices_.rbegin(); it != devices_.rend(); ++it) {
    if ((*it)->config_.serial == serial) return *it;
  }
  return nullptr;
}

std::vector<std::shared_ptr<SimDevice>> SimBus::attached() {
  std::lock_guard<std::mutex> lock(mutex_);
  return devices_;
}

void SimBus::unplugAll() {
  // attached() returns a copy, which matters because unplug() erases from devices_ during the
  // loop.
  for (auto& d : attached()) unplug(d);
}

// Queues the code n times for calls of that name: with n at 2, the next two calls fail and the
// third goes through.
void SimBus::failNext(const std::string& name, IOReturn code, int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int i = 0; i < n; ++i) faults_[name].push_back(code);
}

void SimBus::clearFaults() {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.clear();
}

std::vector<std::string> SimBus::calls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

void SimBus::clearCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
}

// Counts within the kept history only, so a long run that dropped old calls gives a smaller
// number.
int SimBus::callCount(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (const auto& c : calls_) n += c == name ? 1 : 0;
  return n;
}

void SimBus::setOnCall(std::function<void(const char*)> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  onCall_ = std::move(hook);
}

// The hook runs without the mutex because it may use the bus itself, as a test does when it
// unplugs a device from here; holding the mutex would deadlock.
void SimBus::onCall(const char* name) {
  std::function<void(const char*)> hook;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    hook = onCall_;
  }
  if (hook) hook(name);
  std::lock_guard<std::mutex> lock(mutex_);
  // Long runs (periodic reads) keep only the recent calls.
  if (calls_.size() >= 100000) calls_.erase(calls_.begin(), calls_.begin() + 50000);
  // Recorded after the hook returns, so a call whose hook is still blocking does not show in
  // calls() yet.
  calls_.emplace_back(name);
}

// kIOReturnSuccess stands for no fault. Queuing it on purpose therefore lets one call pass:
// success followed by an error fails only the second call.
IOReturn SimBus::fault(const char* name) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = faults_.find(name);
  if (it == faults_.end() || it->second.empty()) return kIOReturnSuccess;
  IOReturn code = it->second.front();
  it->second.pop_front();
  return code;
}

}  // namespace osxsim
