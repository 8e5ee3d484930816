// The controller class and platform functions of the simulated driver: the part that plugs into
// the controller link, over the shared device model.
#include "tests/bolvi/sim/SimDriver.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "bolvi/BolviEnumList.h"
#include "support/DrlFatalException.h"

namespace bolvi_sim {

// ---------------------------------------------------------------- SimBolvi

SimBolvi::SimBolvi(int handle) : Bolvi(handle) {
  SimDriver& driver = SimDriver::instance();
  std::lock_guard<std::mutex> lock(driver.mutex_);
  // Balanced by the destructor, so liveObjects shows whether the registry really deleted an object
  // that it dropped.
  ++driver.liveObjects_;
}

SimBolvi::~SimBolvi() {
  SimDriver& driver = SimDriver::instance();
  // Logged before driver.mutex_ is taken, so the log's own lock is not nested in it. The serial
  // number lives in the base class and is still readable here.
  driver.log("~SimBolvi " + std::string(getSerialNum()));
  std::lock_guard<std::mutex> lock(driver.mutex_);
  --driver.liveObjects_;
}

// Does what init does without its driver lookup, its log entry or its scripted result, so the
// device need not be in the driver's list. The caller owns the object.
std::unique_ptr<SimBolvi> SimBolvi::makeBound(int handle, const std::shared_ptr<SimDevice>& dev) {
  std::unique_ptr<SimBolvi> b(new SimBolvi(handle));
  b->device_ = dev;
  std::strncpy(b->serialNum_, dev->serial().c_str(), kSerialNumSize - 1);
  b->serialNum_[kSerialNumSize - 1] = 0;
  return b;
}

// The path is ignored. The driver handle, which platEnumBolvis put into the list, is what leads
// back to the device.
int SimBolvi::init(char*, int driverHandle) {
  SimDriver& driver = SimDriver::instance();
  device_ = driver.findDevice(driverHandle);
  // The device may have left the driver's list since the enumeration. The serial number is then
  // left unset.
  if (!device_) return kErrNoDevice;
  driver.log("init " + device_->serial());
  // strncpy writes no terminator when the source fills the space, hence the explicit zero below.
  // The copy comes before the scripted result is returned, so an object whose init fails still
  // logs its name when it is destroyed.
  std::strncpy(serialNum_, device_->serial().c_str(), kSerialNumSize - 1);
  serialNum_[kSerialNumSize - 1] = 0;
  std::lock_guard<std::mutex> lock(device_->mutex_);
  return device_->initResult_;
}

unsigned SimBolvi::getDeviceDefaultReadSize() {
  std::lock_guard<std::mutex> lock(device_->mutex_);
  return device_->readSize_;
}

// Needs a device bound by init or makeBound, as do the other device calls. No lock is taken here,
// because SimDevice::read takes the device's lock itself and may wait for a long time.
int SimBolvi::deviceRead(unsigned char* buf, unsigned long size, unsigned long* count,
                         unsigned long timeoutMs) {
  return device_->read(buf, size, count, timeoutMs);
}

int SimBolvi::deviceWrite(unsigned char* buf, unsigned long length, unsigned long* count,
                          unsigned long timeoutMs) {
  // A write is all or nothing: the count is the full length on success and 0 on failure, never a
  // part.
  const int code = device_->write(buf, length, timeoutMs);
  *count = code == 0 ? length : 0;
  return code;
}

int SimBolvi::deviceAbortIO() {
  SimDriver::instance().log("deviceAbortIO " + device_->serial());
  device_->abortIO();
  return 0;
}

int SimBolvi::deviceGetBolviStatus(unsigned char* buf, unsigned long size, unsigned long* length,
                                   unsigned long) {
  std::lock_guard<std::mutex> lock(device_->mutex_);
  // On a scripted failure neither the buffer nor the length is written, so callers must look at
  // the code first.
  if (device_->statusResult_ != 0) return device_->statusResult_;
  // Cut to the caller's buffer: the default four status bytes read with size 2 give the first two
  // and a length of 2.
  const unsigned long n = std::min<unsigned long>(size, device_->status_.size());
  std::memcpy(buf, device_->status_.data(), n);
  *length = n;
  return 0;
}

int SimBolvi::deviceRestartFirmware() {
  SimDriver::instance().log("deviceRestartFirmware " + device_->serial());
  std::lock_guard<std::mutex> lock(device_->mutex_);
  return device_->restartResult_;
}

int SimBolvi::deviceShutdownFirmware() {
  SimDriver::instance().log("deviceShutdownFirmware " + device_->serial());
  std::lock_guard<std::mutex> lock(device_->mutex_);
  ++device_->shutdownCalls_;
  return 0;
}

int SimBolvi::deviceSetShutdownBehavior(int mode) {
  std::lock_guard<std::mutex> lock(device_->mutex_);
  // Recorded even when the scripted result is a failure, so a test can see which mode was asked
  // for.
  device_->lastShutdownMode_ = mode;
  return device_->shutdownBehaviorResult_;
}

int SimBolvi::deviceUpdateFirmware(unsigned char* image, unsigned long length,
                                   unsigned long* written, unsigned long) {
  SimDriver::instance().log("deviceUpdateFirmware " + device_->serial());
  // The message threads are stopped and the firmware is shut down before the device's mutex is
  // taken. The two device calls below lock that same non-recursive mutex, so moving the lock above
  // them would deadlock.
  stopMsgWriter(1);
  stopMsgBoxer(1);
  deviceSetShutdownBehavior(0);
  deviceShutdownFirmware();
  std::lock_guard<std::mutex> lock(device_->mutex_);
  // A failed update leaves the written count untouched, but by then the threads are stopped and
  // the shutdown has been counted.
  if (device_->updateResult_ != 0) return device_->updateResult_;
  // Copied with its explicit length, so zero bytes within the image are kept.
  device_->updateImage_.assign(reinterpret_cast<const char*>(image), length);
  *written = length;
  return 0;
}

int SimBolvi::deviceGetDriverVersion(unsigned char* buf, unsigned long size,
                                     unsigned long* length) {
  static const unsigned char version[4] = {0, 0, 1, 2};
  const unsigned long n = std::min<unsigned long>(size, sizeof version);
  std::memcpy(buf, version, n);
  *length = n;
  return 0;
}

int SimBolvi::deviceGetOwnerName(unsigned short* buf, unsigned long size, unsigned long* length,
                                 unsigned long) {
  std::lock_guard<std::mutex> lock(device_->mutex_);
  // Size counts 16-bit units. Zero must leave here, because size - 1 further down would wrap round
  // to a huge value.
  if (size == 0) return kErrTimedOut;
  if (device_->ownerNameResult_ != 0 || device_->ownerNameUnterminated_) {
    // The whole buffer gets non-zero units, so a caller that ignores the code or expects a
    // terminator runs into visible rubbish instead of an accidental empty string.
    for (unsigned long i = 0; i < size; ++i) buf[i] = 'X';
    if (device_->ownerNameResult_ != 0) return device_->ownerNameResult_;
    *length = size;
    return 0;
  }
  // One unit is kept for the terminator, and the length includes it. "Sim Owner" has 9 units: size
  // 64 gives length 10, while size 5 gives "Sim " and length 5.
  const unsigned long n = std::min<unsigned long>(size - 1, device_->ownerName_.size());
  for (unsigned long i = 0; i < n; ++i) buf[i] = device_->ownerName_[i];
  buf[n] = 0;
  *length = n + 1;
  return 0;
}

int SimBolvi::deviceIsRemoved() {
  std::lock_guard<std::mutex> lock(device_->mutex_);
  ++device_->isRemovedCalls_;
  return device_->attached_ ? 0 : 1;
}

int SimBolvi::deviceResetBolvi() {
  SimDriver::instance().log("deviceResetBolvi " + device_->serial());
  std::lock_guard<std::mutex> lock(device_->mutex_);
  // The lock guard releases the mutex while the exception unwinds, so the device stays usable
  // after a throw.
  if (device_->resetThrows_ == 1) throw std::bad_alloc();
  if (device_->resetThrows_ == 2) {
    throw DrlFatalException("SimBolvi::deviceResetBolvi", "Simulated failure.", 5u);
  }
  return device_->resetResult_;
}

}  // namespace bolvi_sim

// ---------------------------------------------------------------- platform functions

using bolvi_sim::SimDriver;

int Bolvi::platGetLibraryVer32() { return 0x01010000; }

int Bolvi::platInitLibrary() {
  SimDriver& driver = SimDriver::instance();
  driver.log("platInitLibrary");
  std::lock_guard<std::mutex> lock(driver.mutex_);
  ++driver.initCalls_;
  return 1;
}

int Bolvi::platShutdownLibrary() {
  SimDriver& driver = SimDriver::instance();
  driver.log("platShutdownLibrary");
  std::lock_guard<std::mutex> lock(driver.mutex_);
  ++driver.shutdownCalls_;
  return 1;
}

Bolvi* Bolvi::createBolvi(int handle) {
  SimDriver& driver = SimDriver::instance();
  driver.log("createBolvi");
  {
    // The block ends before the object is built, because the SimBolvi constructor locks the same
    // mutex and would deadlock.
    std::lock_guard<std::mutex> lock(driver.mutex_);
    if (driver.createFails_) return nullptr;
  }
  return new bolvi_sim::SimBolvi(handle);
}

int Bolvi::platEnumBolvis(BolviEnumList* list) {
  SimDriver& driver = SimDriver::instance();
  driver.log("platEnumBolvis");
  std::function<void()> hook;
  list->clear();
  {
    std::lock_guard<std::mutex> lock(driver.mutex_);
    for (const auto& device : driver.devices_) {
      // Takes the device's lock while the driver's is held. Code that holds a device's lock must
      // therefore not ask for the driver's, or the two orders could deadlock. Detached devices
      // stay in the driver's list but are not reported.
      if (device->attached()) list->add(device->serial().c_str(), nullptr, device->driverHandle());
    }
    // Copied under the lock and called after it is released, so the hook may block or call the
    // driver, and replacing it meanwhile does no harm.
    hook = driver.onEnumerate_;
  }
  // The list is given back positioned at its start, before the hook can hold up this thread.
  list->rewind();
  if (hook) hook();
  return 1;
}
