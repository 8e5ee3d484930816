#include "bolvi/osx_driver/Bolvi_osX.h"

#include <cstdint>
#include <limits>

#include "bolvi/BolviEnumList.h"
#include "bolvi/osx_driver/bdv.h"
#include "support/drl_log.h"

namespace {

constexpr unsigned kDefaultReadSize = 1024;
// The driver takes the owner-name size as one byte.
constexpr unsigned long kMaxOwnerNameUnits = 255;

// On 64-bit macOS unsigned long has 64 bits, so a plain cast would turn 0x100000001 into 1; here
// it becomes 0xFFFFFFFF.
uint32_t clampU32(unsigned long v) {
  return v > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                  : static_cast<uint32_t>(v);
}

// Writes "%s - begin" now and "%s - end" when it goes out of scope (level 4).
class Trace {
 public:
  // Keeps the pointer, not the text, so name must outlive the object. With begin false only the
  // closing line is logged.
  explicit Trace(const char* name, bool begin = true) : name_(name) {
    if (begin && g_logLevel >= 4) drl_log("%s - begin", name_);
  }
  ~Trace() {
    if (g_logLevel >= 4) drl_log("%s - end", name_);
  }
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

 private:
  const char* name_;
};

}  // namespace

int Bolvi::platGetLibraryVer32() { return 0x01010000; }

int Bolvi::platInitLibrary() { return bdvStartup(); }

int Bolvi::platShutdownLibrary() {
  bdvShutdown();
  return 1;
}

Bolvi* Bolvi::createBolvi(int handle) { return new Bolvi_osX(handle); }

int Bolvi::platEnumBolvis(BolviEnumList* list) {
  list->clear();
  (void)bdvGetListMod();
  BdvBolviInfo info;
  // Positions have no gaps, so the first unlisted one ends the walk. With no controllers the list
  // stays empty and the result is still 1.
  for (int index = 0; bdvGetBolviInfo(index, &info) == 1; ++index) {
    list->add(info.serialNum, nullptr, static_cast<int>(info.handle));
  }
  list->rewind();
  return 1;
}

// The handle must be stored before the serial number is looked up with it. Until then it is 0,
// which matches no controller because handles start at 256.
int Bolvi_osX::init(char* /*path*/, int driverHandle) {
  driverHandle_ = driverHandle;
  return deviceStoreSerialNum();
}

int Bolvi_osX::deviceStoreSerialNum() {
  return bdvGetSerialNum(driverHandle_, serialNum_, kSerialNumSize);
}

unsigned Bolvi_osX::getDeviceDefaultReadSize() { return kDefaultReadSize; }

int Bolvi_osX::deviceRead(unsigned char* buf, unsigned long size, unsigned long* count,
                          unsigned long timeoutMs) {
  uint32_t n = clampU32(size);
  IOReturn kr = bdvRead(driverHandle_, buf, &n, clampU32(timeoutMs));
  // On failure too: the reader frames the bytes that arrived before an abort cut the read.
  if (count != nullptr) *count = n;
  return kr;
}

int Bolvi_osX::deviceWrite(unsigned char* buf, unsigned long length, unsigned long* count,
                           unsigned long timeoutMs) {
  // A read may be clamped because n reports what arrived, but bdvWrite returns no count: a clamped
  // write would report its full length as written, so it is refused.
  if (length > std::numeric_limits<uint32_t>::max()) {
    if (count != nullptr) *count = 0;
    return kIOReturnBadArgument;
  }
  IOReturn kr = bdvWrite(driverHandle_, buf, static_cast<uint32_t>(length), clampU32(timeoutMs));
  // WritePipeTO reports no count when it fails, so none counts: a write cut by an abort is sent
  // again whole, and the part that went out before the cut reaches the controller twice. Counting
  // the whole would lose the message's end instead.
  if (count != nullptr) *count = kr == kIOReturnSuccess ? length : 0;
  return kr;
}

int Bolvi_osX::deviceAbortIO() { return bdvAbortIO(driverHandle_); }

int Bolvi_osX::deviceGetBolviStatus(unsigned char* buf, unsigned long size, unsigned long* len,
                                    unsigned long /*timeoutMs*/) {
  Trace trace("Bolvi_osX::deviceGetBolviStatus");
  uint32_t n = clampU32(size);
  IOReturn kr = bdvGetBolviStatus(driverHandle_, buf, &n);
  if (len != nullptr) *len = kr == kIOReturnSuccess ? n : 0;
  return kr;
}

int Bolvi_osX::deviceRestartFirmware() {
  Trace trace("Bolvi_osX::deviceRestartFirmware");
  uint8_t reply = 0xFF;
  IOReturn kr = bdvRestartFirmware(driverHandle_, &reply);
  // Driver errors pass through unchanged; on success the reply byte is reduced to 1 or 0.
  if (kr != kIOReturnSuccess) return kr;
  return reply != 0 ? 1 : 0;
}

int Bolvi_osX::deviceShutdownFirmware() {
  Trace trace("Bolvi_osX::deviceShutdownFirmware");
  return bdvShutdownFirmware(driverHandle_);
}

int Bolvi_osX::deviceSetShutdownBehavior(int mode) {
  Trace trace("Bolvi_osX::deviceSetShutdownBehavior");
  // Only the low byte of mode is passed on: 0x101 becomes 1 and -1 becomes 255.
  return bdvSetShutdownBehavior(driverHandle_, static_cast<uint32_t>(mode) & 0xFFu);
}

int Bolvi_osX::deviceUpdateFirmware(unsigned char* image, unsigned long len,
                                    unsigned long* written, unsigned long /*timeoutMs*/) {
  Trace trace("Bolvi_osX::deviceUpdateFirmware", false);
  // An image the driver will refuse must not cost the running firmware: refuse it before the
  // threads are stopped and the firmware is shut down.
  const IOReturn refused = image == nullptr ? kIOReturnBadArgument : bdvFirmwareSizeCheck(len);
  if (refused != kIOReturnSuccess) {
    if (written != nullptr) *written = 0;
    return refused;
  }
  stopMsgWriter(1);
  stopMsgBoxer(1);
  deviceSetShutdownBehavior(0);
  deviceShutdownFirmware();
  IOReturn kr = bdvUpdateFirmware(driverHandle_, image, static_cast<uint32_t>(len));
  if (written != nullptr) *written = kr == kIOReturnSuccess ? len : 0;
  return kr;
}

int Bolvi_osX::deviceGetDriverVersion(unsigned char* buf, unsigned long size,
                                      unsigned long* len) {
  uint32_t n = clampU32(size);
  IOReturn kr = bdvGetDriverVersion(buf, &n);
  // Unlike the read calls, a failure leaves *len as it was.
  if (kr == kIOReturnSuccess && len != nullptr) *len = n;
  return kr;
}

int Bolvi_osX::deviceGetOwnerName(unsigned short* buf, unsigned long size, unsigned long* len,
                                  unsigned long /*timeoutMs*/) {
  static_assert(sizeof(unsigned short) == sizeof(uint16_t), "UTF-16 units");
  // Clamped, not cut to its low byte: a size of 256 must not become 0 and report an
  // unterminated buffer as a name.
  const int units = static_cast<int>(size > kMaxOwnerNameUnits ? kMaxOwnerNameUnits : size);
  IOReturn kr = bdvGetOwnerName(driverHandle_, reinterpret_cast<uint16_t*>(buf), units);
  if (kr == kIOReturnSuccess && len != nullptr) *len = size;
  return kr;
}

int Bolvi_osX::deviceIsRemoved() { return bdvTestHandle(driverHandle_) != kIOReturnSuccess ? 1 : 0; }

int Bolvi_osX::deviceResetBolvi() { return bdvResetDevice(driverHandle_); }
