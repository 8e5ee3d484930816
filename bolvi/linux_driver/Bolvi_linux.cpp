/*
 * Carries out the controller's device operations on Linux by passing them to the bdv driver calls.
 * init() stores the driver handle that the per-device calls use, so it has to come first. Sizes
 * and timeouts are narrowed to the driver's 32 bits, and for the calls that transfer data a
 * negative driver result is returned as the error, while a count goes out through a pointer with 0
 * as the return value.
 */
#include "bolvi/linux_driver/Bolvi_linux.h"

#include <errno.h>

#include <cstdint>
#include <limits>

#include "bolvi/BolviEnumList.h"
#include "bolvi/linux_driver/bdv.h"
#include "support/drl_log.h"

namespace {

// The reader's chunk size, not a message limit: a message longer than 1024 bytes is assembled over
// several reads.
constexpr unsigned kDefaultReadSize = 1024;

// Where unsigned long has 64 bits, a plain cast would turn 0x100000000 into 0; clamping gives the
// largest 32-bit value instead.
uint32_t clampU32(unsigned long v) {
  return v > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                  : static_cast<uint32_t>(v);
}

void traceBegin(const char* name) {
  if (g_logLevel >= 4) drl_log("%s - begin", name);
}

void traceEnd(const char* name) {
  if (g_logLevel >= 4) drl_log("%s - end", name);
}

// A driver count into the contract's form.
int countResult(int r, unsigned long* out) {
  // A failure leaves *out untouched. A result of 12 stores 12 and returns 0; with a null out the
  // count is dropped.
  if (r < 0) return r;
  if (out != nullptr) *out = static_cast<unsigned long>(r);
  return 0;
}

}  // namespace

int Bolvi::platGetLibraryVer32() { return 0x01010000; }

int Bolvi::platInitLibrary() { return bdvStartup(); }

int Bolvi::platShutdownLibrary() {
  bdvShutdown();
  return 1;
}

Bolvi* Bolvi::createBolvi(int handle) { return new Bolvi_linux(handle); }

int Bolvi::platEnumBolvis(BolviEnumList* list) {
  list->clear();
  bdvRefreshList();
  (void)bdvGetListMod();
  BdvBolviInfo info;
  // Indexes run from 0 until the driver has no entry. Finding no device is still a success, with
  // an empty list.
  for (int index = 0; bdvGetBolviInfo(index, &info) != 0; ++index) {
    list->add(info.serial, nullptr, static_cast<int>(info.handle));
  }
  list->rewind();
  return 1;
}

int Bolvi_linux::init(char* /*path*/, int driverHandle) {
  // Undoes the cast to int made during enumeration, so a handle with its top bit set comes back
  // unchanged. It is stored first because reading the serial number needs it.
  driverHandle_ = static_cast<uint32_t>(driverHandle);
  return deviceStoreSerialNum();
}

int Bolvi_linux::deviceStoreSerialNum() {
  int r = bdvGetSerialNum(driverHandle_, serialNum_, kSerialNumSize);
  // A positive result becomes 0, since callers take any non-zero code as an error.
  return r > 0 ? 0 : r;
}

unsigned Bolvi_linux::getDeviceDefaultReadSize() { return kDefaultReadSize; }

int Bolvi_linux::deviceRead(unsigned char* buf, unsigned long size, unsigned long* count,
                            unsigned long timeoutMs) {
  if (count != nullptr) *count = 0;
  uint32_t received = 0;
  // An oversized size can be clamped here, because a read may bring fewer bytes than asked for
  // anyway.
  int r = bdvRead(driverHandle_, buf, clampU32(size), clampU32(timeoutMs), &received);
  // The count holds on failure too: what arrived before an abort is part of the stream.
  if (count != nullptr) *count = r < 0 ? received : static_cast<unsigned long>(r);
  return r < 0 ? r : 0;
}

int Bolvi_linux::deviceWrite(unsigned char* buf, unsigned long length, unsigned long* count,
                             unsigned long timeoutMs) {
  if (count != nullptr) *count = 0;
  // Refused rather than clamped: the writer takes 0 to mean that the whole message went out, so a
  // shortened write would lose the tail unnoticed.
  if (length > std::numeric_limits<uint32_t>::max()) return -EINVAL;
  uint32_t sent = 0;
  int r = bdvWrite(driverHandle_, buf, static_cast<uint32_t>(length), clampU32(timeoutMs), &sent);
  // The count holds on failure too, so that a write cut off part-way is resumed, not repeated.
  if (count != nullptr) *count = r < 0 ? sent : static_cast<unsigned long>(r);
  return r < 0 ? r : 0;
}

// Names only the device, not a direction, so stopping one link thread can also fail the other's
// pending call; both loops check for that and retry.
int Bolvi_linux::deviceAbortIO() { return bdvAbortIO(driverHandle_); }

int Bolvi_linux::deviceGetBolviStatus(unsigned char* buf, unsigned long size,
                                      unsigned long* length, unsigned long /*timeoutMs*/) {
  traceBegin("Bolvi_linux::deviceGetBolviStatus");
  int r = bdvGetBolviStatus(driverHandle_, buf, clampU32(size));
  traceEnd("Bolvi_linux::deviceGetBolviStatus");
  if (r < 0) return r;
  if (length != nullptr) *length = static_cast<unsigned long>(r);
  return 0;
}

int Bolvi_linux::deviceRestartFirmware() {
  traceBegin("Bolvi_linux::deviceRestartFirmware");
  uint32_t reply = 0;
  int r = bdvRestartFirmware(driverHandle_, &reply);
  traceEnd("Bolvi_linux::deviceRestartFirmware");
  if (r < 0) return r;
  // Only the low byte of the reply is returned, so 0x1234 gives 52. Results from 0 to 255 are the
  // device's answer and negative ones are errors.
  return static_cast<int>(reply & 0xFF);
}

int Bolvi_linux::deviceShutdownFirmware() {
  traceBegin("Bolvi_linux::deviceShutdownFirmware");
  int r = bdvShutdownFirmware(driverHandle_);
  traceEnd("Bolvi_linux::deviceShutdownFirmware");
  return r;
}

int Bolvi_linux::deviceSetShutdownBehavior(int mode) {
  traceBegin("Bolvi_linux::deviceSetShutdownBehavior");
  int r = bdvSetShutdownBehavior(driverHandle_, mode);
  traceEnd("Bolvi_linux::deviceSetShutdownBehavior");
  return r;
}

int Bolvi_linux::deviceUpdateFirmware(unsigned char* image, unsigned long length,
                                      unsigned long* written, unsigned long /*timeoutMs*/) {
  // An image the driver will refuse must not cost the running firmware: check it before the
  // threads are stopped and the firmware is shut down.
  if (!bdvFirmwareSizeValid(length) || (image == nullptr && length != 0)) {
    traceEnd("Bolvi_linux::deviceUpdateFirmware");
    return -EINVAL;
  }
  // Both link threads stop first, so neither is using the device while its firmware goes down.
  // They are not started again here.
  stopMsgWriter(1);
  stopMsgBoxer(1);
  // The results of these two steps are not examined; the update is tried either way, and its own
  // result is what the caller gets.
  deviceSetShutdownBehavior(0);
  deviceShutdownFirmware();
  int r = bdvUpdateFirmware(driverHandle_, image, static_cast<uint32_t>(length));
  traceEnd("Bolvi_linux::deviceUpdateFirmware");
  return countResult(r, written);
}

int Bolvi_linux::deviceGetDriverVersion(unsigned char* buf, unsigned long size,
                                        unsigned long* length) {
  // Takes no handle, so it does not depend on init().
  return countResult(bdvGetDriverVersion(buf, clampU32(size)), length);
}

int Bolvi_linux::deviceGetOwnerName(unsigned short* buf, unsigned long size,
                                    unsigned long* length, unsigned long /*timeoutMs*/) {
  // Guards the pointer cast below, which needs both types to have the same width.
  static_assert(sizeof(unsigned short) == sizeof(uint16_t), "UTF-16 units");
  return countResult(bdvGetOwnerName(driverHandle_, reinterpret_cast<uint16_t*>(buf),
                                     clampU32(size)),
                     length);
}

// Any non-zero result of the handle test, negative ones included, is reported as 1.
int Bolvi_linux::deviceIsRemoved() { return bdvTestHandle(driverHandle_) != 0 ? 1 : 0; }

// Not supported on this platform; no driver call is made.
int Bolvi_linux::deviceResetBolvi() { return -EOPNOTSUPP; }
