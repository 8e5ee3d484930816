// The simulated device model and driver state. Built as a shared library of its own, so that
// every library of a test process (a test build of drlBolviJni, the control library Java
// scripts it with) reaches one and the same simulated driver.
#include "tests/bolvi/sim/SimDriver.h"

#include <algorithm>
#include <chrono>
#include <cstring>


namespace bolvi_sim {

using Clock = std::chrono::steady_clock;

namespace {

Clock::time_point after(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }

}  // namespace

// ---------------------------------------------------------------- SimDevice

SimDevice::SimDevice(std::string serial, int driverHandle)
    : serial_(std::move(serial)), driverHandle_(driverHandle) {}

void SimDevice::attach() {
  std::lock_guard<std::mutex> lock(mutex_);
  attached_ = true;
  changed_.notify_all();
}

// Wakes waiting transfers so that they notice the change and fail with kErrNoDevice. Queued steps
// are kept and can be read after attach.
void SimDevice::detach() {
  std::lock_guard<std::mutex> lock(mutex_);
  attached_ = false;
  changed_.notify_all();
}

bool SimDevice::attached() {
  std::lock_guard<std::mutex> lock(mutex_);
  return attached_;
}

// An empty string is allowed and makes one read return 0 bytes, like pushZeroRead.
void SimDevice::pushChunk(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  Step step;
  step.bytes = bytes;
  steps_.push_back(std::move(step));
  changed_.notify_all();
}

void SimDevice::pushChunks(const std::vector<std::string>& chunks) {
  // One lock for the whole batch, so a reader never sees only part of it. Each chunk remains a
  // step of its own and is not joined with the next.
  std::lock_guard<std::mutex> lock(mutex_);
  for (const std::string& bytes : chunks) {
    Step step;
    step.bytes = bytes;
    steps_.push_back(std::move(step));
  }
  changed_.notify_all();
}

void SimDevice::pushReadError(int code) {
  std::lock_guard<std::mutex> lock(mutex_);
  Step step;
  step.code = code;
  steps_.push_back(std::move(step));
  changed_.notify_all();
}

void SimDevice::pushZeroRead() {
  std::lock_guard<std::mutex> lock(mutex_);
  Step step;
  step.zero = true;
  steps_.push_back(std::move(step));
  changed_.notify_all();
}

// A read that is already waiting returns 0 bytes when it sees the mode change, and the next read
// follows the new mode.
void SimDevice::setSilence(Silence mode) {
  std::lock_guard<std::mutex> lock(mutex_);
  silence_ = mode;
  changed_.notify_all();
}

// Nobody is woken. A read already waiting in heartbeat mode keeps its old deadline but returns the
// new text, which it looks up only when the time is over.
void SimDevice::setHeartbeat(const std::string& text, int periodMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  heartbeat_ = text;
  heartbeatMs_ = periodMs;
}

void SimDevice::setZeroBytesMs(int ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  zeroBytesMs_ = ms;
}

void SimDevice::setTimeOutMs(int ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  timeOutMs_ = ms;
}

void SimDevice::setStuckReads(int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  stuckToCome_ = n;
}

// Raising the generation frees all reads that are stuck at this moment, and each gets its own copy
// of the step. A release made while no read is stuck is not kept for a later one.
void SimDevice::releaseStuck(const std::string& bytes, int code) {
  std::lock_guard<std::mutex> lock(mutex_);
  stuckStep_.bytes = bytes;
  stuckStep_.code = code;
  ++stuckGen_;
  changed_.notify_all();
}

void SimDevice::setReadSize(unsigned size) {
  std::lock_guard<std::mutex> lock(mutex_);
  readSize_ = size;
}

void SimDevice::setOnRead(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  onRead_ = std::move(hook);
}

void SimDevice::setOnAbort(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  onAbort_ = std::move(hook);
}

void SimDevice::setAfterAbort(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  afterAbort_ = std::move(hook);
}

int SimDevice::readsWaiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return readsWaiting_;
}

long SimDevice::readCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return readCalls_;
}

// Returns false if fewer than n reads are waiting when the time is over. Stuck reads count as
// waiting too.
bool SimDevice::waitForReadsWaiting(int n, int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_until(lock, after(ms), [&] { return readsWaiting_ >= n; });
}

// A chunk that has been read only in part still counts as one step.
size_t SimDevice::pendingSteps() {
  std::lock_guard<std::mutex> lock(mutex_);
  return steps_.size();
}

// Called with mutex_ held. Delivers at most size bytes and removes them from the step: a 10-byte
// chunk read with size 4 comes out as 4, 4 and 2. On an error code the count is not written.
int SimDevice::takeStep(Step& step, unsigned char* buf, unsigned long size,
                        unsigned long* count) {
  if (step.code != 0) return step.code;
  if (step.zero) {
    *count = 0;
    return 0;
  }
  const unsigned long n = std::min<unsigned long>(size, step.bytes.size());
  std::memcpy(buf, step.bytes.data(), n);
  *count = n;
  step.bytes.erase(0, n);
  return 0;
}

// Copies the hook under the lock but runs it without, since it may call methods of this device.
// The wait that follows ends with the first of these: detach, abort, a queued step, a change of
// silence mode, or the mode's deadline.
int SimDevice::read(unsigned char* buf, unsigned long size, unsigned long* count,
                    unsigned long timeoutMs) {
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    hook = onRead_;
  }
  if (hook) hook();
  std::unique_lock<std::mutex> lock(mutex_);
  ++readCalls_;
  ++readsWaiting_;
  changed_.notify_all();
  // Counts the read out on every return path. It is declared after the lock and so destroyed
  // before it, which means the counter still changes under the mutex.
  struct Leave {
    SimDevice& d;
    ~Leave() {
      --d.readsWaiting_;
      d.changed_.notify_all();
    }
  } leave{*this};

  if (stuckToCome_ > 0) {
    --stuckToCome_;
    // Remembered before waiting, so that only a release made from now on ends this wait, and a
    // spurious wake-up does not.
    const unsigned long gen = stuckGen_;
    changed_.wait(lock, [&] { return stuckGen_ != gen; });
    // A copy, because several stuck reads may be freed together and takeStep removes bytes from
    // its step. Whatever does not fit into size is lost with the copy.
    Step step = stuckStep_;
    return takeStep(step, buf, size, count);
  }

  // An abort counts only if it happens after this point. One that came while no read was waiting
  // does not cut the next read.
  const unsigned long abortGen = abortGen_;
  const Silence mode = silence_;
  int waitMs = -1;
  switch (mode) {
    case Silence::Heartbeat: waitMs = heartbeatMs_; break;
    case Silence::ZeroBytes: waitMs = zeroBytesMs_; break;
    case Silence::Block: waitMs = -1; break;
    case Silence::TimeOut: waitMs = timeOutMs_ >= 0 ? timeOutMs_ : static_cast<int>(timeoutMs); break;
  }
  // Fixed once, so wake-ups meant for other waiters do not lengthen the wait. It has no meaning
  // when waitMs is negative.
  const Clock::time_point deadline = after(waitMs < 0 ? 0 : waitMs);
  for (;;) {
    // The order decides when several things are true at once: a missing device wins over an abort,
    // and an abort over queued data. Data that was queued stays for a later read.
    if (!attached_) return kErrNoDevice;
    if (abortGen_ != abortGen) return kErrAborted;
    if (!steps_.empty()) {
      Step& front = steps_.front();
      const int code = takeStep(front, buf, size, count);
      // An error or zero step is used up by one read. A chunk stays in front until its last byte
      // is taken, so the next read goes on where this one stopped.
      if (front.code != 0 || front.zero || front.bytes.empty()) steps_.pop_front();
      return code;
    }
    if (silence_ != mode) {  // switched while waiting: nothing arrived
      *count = 0;
      return 0;
    }
    if (waitMs < 0) {
      changed_.wait(lock);
      continue;
    }
    if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
      if (!attached_) return kErrNoDevice;
      // Data or an abort may arrive just as the time runs out. Going round again lets the checks
      // above handle it, and the read does not report silence by mistake.
      if (!steps_.empty() || abortGen_ != abortGen) continue;
      switch (mode) {
        case Silence::Heartbeat: {
          const unsigned long n = std::min<unsigned long>(size, heartbeat_.size());
          // A heartbeat longer than size is cut and its rest dropped, unlike a queued chunk, which
          // keeps its rest.
          std::memcpy(buf, heartbeat_.data(), n);
          *count = n;
          return 0;
        }
        case Silence::TimeOut:
          return kErrTimedOut;
        // Reached for ZeroBytes. Block never gets here, because it waits without a deadline.
        default:
          *count = 0;
          return 0;
      }
    }
  }
}

std::vector<std::string> SimDevice::writes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return writes_;
}

void SimDevice::clearWrites() {
  std::lock_guard<std::mutex> lock(mutex_);
  writes_.clear();
}

// The next n writes that get past the gate return code and are not captured. Writes cut by detach
// or abort do not use up this number.
void SimDevice::failNextWrites(int code, int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  failWriteCode_ = code;
  failWritesLeft_ = n;
}

void SimDevice::setWriteGate(bool closed) {
  std::lock_guard<std::mutex> lock(mutex_);
  writeGateClosed_ = closed;
  changed_.notify_all();
}

// Counts the writes captured since the last clearWrites, not since the call, so a test that waits
// for new ones has to clear first.
bool SimDevice::waitForWrites(size_t n, int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_until(lock, after(ms), [&] { return writes_.size() >= n; });
}

int SimDevice::writesWaiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return writesWaiting_;
}

void SimDevice::setOnWrite(std::function<void(const std::string&)> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  onWrite_ = std::move(hook);
}

// Waits at the gate, then tests detach, abort and scripted failure in that order, and captures the
// bytes only if none applies. With the gate open, the wait ends at once.
int SimDevice::write(const unsigned char* buf, unsigned long length, unsigned long) {
  std::function<void(const std::string&)> hook;
  std::string bytes(reinterpret_cast<const char*>(buf), length);
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // As in read, only an abort that comes after this point cuts the write.
    const unsigned long abortGen = abortGen_;
    ++writesWaiting_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !writeGateClosed_ || !attached_ || abortGen_ != abortGen; });
    --writesWaiting_;
    if (!attached_) return kErrNoDevice;
    if (abortGen_ != abortGen) return kErrAborted;
    if (failWritesLeft_ > 0) {
      --failWritesLeft_;
      return failWriteCode_;
    }
    writes_.push_back(bytes);
    hook = onWrite_;
    changed_.notify_all();
  }
  // Runs after the lock is released and with this call's own copy of the bytes, so the hook may
  // push an answer to the same device.
  if (hook) hook(bytes);
  return 0;
}

void SimDevice::abortIO() {
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    hook = onAbort_;
  }
  if (hook) hook();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++abortCalls_;
    ++abortGen_;
    changed_.notify_all();
    hook = afterAbort_;
  }
  if (hook) hook();
}

void SimDevice::setInitResult(int code) {
  std::lock_guard<std::mutex> lock(mutex_);
  initResult_ = code;
}

// With a non-zero code the bytes are kept but not delivered.
void SimDevice::setStatus(const std::vector<unsigned char>& bytes, int code) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_ = bytes;
  statusResult_ = code;
}

void SimDevice::setOwnerName(const std::u16string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  ownerName_ = name;
}

void SimDevice::setResults(int restart, int reset, int shutdownBehavior, int update) {
  std::lock_guard<std::mutex> lock(mutex_);
  restartResult_ = restart;
  resetResult_ = reset;
  shutdownBehaviorResult_ = shutdownBehavior;
  updateResult_ = update;
}

void SimDevice::setOwnerNameMode(int code, bool unterminated) {
  std::lock_guard<std::mutex> lock(mutex_);
  ownerNameResult_ = code;
  ownerNameUnterminated_ = unterminated;
}

void SimDevice::setResetThrows(int kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  resetThrows_ = kind;
}

int SimDevice::lastShutdownMode() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastShutdownMode_;
}

std::string SimDevice::updateImage() {
  std::lock_guard<std::mutex> lock(mutex_);
  return updateImage_;
}

long SimDevice::abortCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return abortCalls_;
}

long SimDevice::isRemovedCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return isRemovedCalls_;
}

long SimDevice::shutdownCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return shutdownCalls_;
}

// ---------------------------------------------------------------- SimDriver

SimDriver& SimDriver::instance() {
  // Never destroyed: the registry may still reach the driver while the program is torn down.
  static SimDriver* driver = new SimDriver();
  return *driver;
}

std::shared_ptr<SimDevice> SimDriver::addDevice(const std::string& serial) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Handle numbers only rise and are not reset when devices are removed, so an old handle cannot
  // find a newer device. Equal serial numbers are accepted and make separate devices.
  auto device = std::make_shared<SimDevice>(serial, nextHandle_++);
  devices_.push_back(device);
  return device;
}

// Returns shared ownership, so the device stays alive even if it leaves the list right afterwards.
std::shared_ptr<SimDevice> SimDriver::findDevice(int driverHandle) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& device : devices_) {
    if (device->driverHandle() == driverHandle) return device;
  }
  return nullptr;
}

// Takes the device off the list without detaching it. Controller objects bound to it keep working,
// and deviceIsRemoved still answers 0; a test that wants a ghost calls detach.
void SimDriver::removeDevice(const std::shared_ptr<SimDevice>& device) {
  std::lock_guard<std::mutex> lock(mutex_);
  devices_.erase(std::remove(devices_.begin(), devices_.end(), device), devices_.end());
}

void SimDriver::removeAllDevices() {
  std::lock_guard<std::mutex> lock(mutex_);
  devices_.clear();
}

void SimDriver::setCreateFails(bool fails) {
  std::lock_guard<std::mutex> lock(mutex_);
  createFails_ = fails;
}

void SimDriver::setOnEnumerate(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  onEnumerate_ = std::move(hook);
}

void SimDriver::log(const std::string& entry) {
  // The log has a lock of its own, so entries can be written whether or not the caller holds
  // mutex_ or a device's lock.
  std::lock_guard<std::mutex> lock(logMutex_);
  if (firstCall_.empty()) firstCall_ = entry;
  log_.push_back(entry);
}

std::string SimDriver::firstCall() {
  std::lock_guard<std::mutex> lock(logMutex_);
  return firstCall_;
}

std::vector<std::string> SimDriver::callLog() {
  std::lock_guard<std::mutex> lock(logMutex_);
  return log_;
}

void SimDriver::clearLog() {
  std::lock_guard<std::mutex> lock(logMutex_);
  log_.clear();
}

// Compares whole entries, so "init A" does not count "init AB". Only entries since the last
// clearLog are seen.
int SimDriver::count(const std::string& entry) {
  std::lock_guard<std::mutex> lock(logMutex_);
  return static_cast<int>(std::count(log_.begin(), log_.end(), entry));
}

int SimDriver::initLibraryCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return initCalls_;
}

int SimDriver::shutdownLibraryCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return shutdownCalls_;
}

int SimDriver::liveObjects() {
  std::lock_guard<std::mutex> lock(mutex_);
  return liveObjects_;
}

}  // namespace bolvi_sim
