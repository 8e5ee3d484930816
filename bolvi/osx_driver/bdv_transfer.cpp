// Operations on one listed controller: bulk transfers with stall recovery, the vendor requests,
// string descriptors, the firmware download and the abort; and the entry points leading to them.

#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "bolvi/osx_driver/bdv_internal.h"
#include "support/drl_log.h"

namespace {

// Limits each control request to three seconds, so that a silent controller cannot hold a caller,
// or a removal waiting for that caller, without end.
constexpr uint32_t kControlTimeoutMs = 3000;
constexpr uint8_t kReqStatus = 0;
constexpr uint8_t kReqRestartFirmware = 1;
constexpr uint8_t kReqShutdownFirmware = 2;
constexpr uint8_t kReqFirmwareBlock = 3;
constexpr uint8_t kReqSetShutdownBehavior = 4;
// The standard USB request GET_DESCRIPTOR, sent with kStandardIn. The five numbers above are the
// controller's own and go with kVendorIn or kVendorOut.
constexpr uint8_t kReqGetDescriptor = 6;
// Request type bits: 0x80 means from device to host and 0x40 means vendor-defined, so 0xC0 is a
// vendor request that reads. The low bits are 0, which addresses the device as a whole.
constexpr uint8_t kVendorIn = 0xC0;
constexpr uint8_t kVendorOut = 0x40;
constexpr uint8_t kStandardIn = 0x80;
// The high byte is the descriptor type, 3 for strings, and the low byte takes the index: string 4
// is asked for with 0x0304.
constexpr uint16_t kStringDescriptor = 0x0300;
constexpr uint16_t kLangEnglishUs = 0x0409;
constexpr uint8_t kOwnerNameIndex = 4;

// All control requests of this driver pass through here. done, where given, is written on failure
// as well, and wLenDone starts at 0 so that a request which moved nothing reports 0.
IOReturn deviceRequest(IOUSBDeviceInterface187** dev, uint8_t type, uint8_t request,
                       uint16_t value, uint16_t index, uint16_t length, void* data,
                       uint32_t* done) {
  IOUSBDevRequestTO r;
  r.bmRequestType = type;
  r.bRequest = request;
  r.wValue = value;
  r.wIndex = index;
  r.wLength = length;
  r.pData = data;
  r.wLenDone = 0;
  r.noDataTimeout = 0;
  r.completionTimeout = kControlTimeoutMs;
  IOReturn kr = (*dev)->DeviceRequestTO(dev, &r);
  if (done != nullptr) *done = r.wLenDone;
  return kr;
}

IOReturn getStringDescriptor(IOUSBDeviceInterface187** dev, uint8_t index, void* buf,
                             uint16_t length, uint32_t* done) {
  return deviceRequest(dev, kStandardIn, kReqGetDescriptor,
                       static_cast<uint16_t>(kStringDescriptor + index), kLangEnglishUs, length, buf,
                       done);
}

// Runs op on the listed record of the handle, holding its transfer count meanwhile.
template <typename Op>
IOReturn withDevice(int handle, Op op) {
  // A successful startBolviIo() must be matched by one finishBolviIo(), whatever op returns. A
  // count left behind would keep removeOldDevice() waiting forever. op must not keep d, which may
  // be freed once the count is given back.
  BdvDevice* d = startBolviIo(handle);
  if (d == nullptr) return kIOReturnNoDevice;
  IOReturn kr = op(d);
  finishBolviIo(d);
  return kr;
}

}  // namespace

// Asks twice: first for one byte, the descriptor's own length, then for the whole descriptor. On
// success with room for at least one unit buf is terminated; on failure it is left untouched.
IOReturn readStringDescriptorUnicode(IOUSBDeviceInterface187** dev, uint8_t index, uint16_t* buf,
                                     uint32_t maxUnits) {
  if (maxUnits == 0) return kIOReturnSuccess;
  if (maxUnits == 1) {
    buf[0] = 0;
    return kIOReturnSuccess;
  }
  // Zero until the device says otherwise: no answer reads as an empty descriptor.
  uint8_t length = 0;
  IOReturn kr = getStringDescriptor(dev, index, &length, 1, nullptr);
  if (kr != kIOReturnSuccess) return kr;
  if (length == 0) return kIOReturnDeviceError;
  auto* desc = static_cast<uint8_t*>(std::calloc(length, 1));
  if (desc == nullptr) return kIOReturnNoMemory;
  uint32_t got = 0;
  kr = getStringDescriptor(dev, index, desc, length, &got);
  if (kr == kIOReturnSuccess) {
    // The reported count is not allowed past the allocation, and fewer than two bytes would not
    // even hold the header of length and type.
    if (got > length) got = length;
    if (got < 2) {
      kr = kIOReturnDeviceError;
    } else {
      // After the two header bytes each unit takes two, and one place in buf is kept for the
      // terminator. 12 bytes give 5 units, cut to 3 if maxUnits is 4; an odd last byte is dropped.
      uint32_t units = (got - 2) / 2;
      if (units > maxUnits - 1) units = maxUnits - 1;
      for (uint32_t i = 0; i < units; ++i) {
        // Descriptors are little-endian and are put together byte by byte, so the result does not
        // depend on the host: 0x41 followed by 0x00 gives 0x0041.
        buf[i] = static_cast<uint16_t>(desc[2 + 2 * i] | (desc[3 + 2 * i] << 8));
      }
      buf[units] = 0;
    }
  }
  std::free(desc);
  return kr;
}

IOReturn readStringDescriptorAscii(IOUSBDeviceInterface187** dev, uint8_t index, char* buf,
                                   uint32_t maxChars) {
  if (maxChars == 0) return kIOReturnSuccess;
  auto* units = static_cast<uint16_t*>(std::calloc(maxChars, sizeof(uint16_t)));
  if (units == nullptr) return kIOReturnNoMemory;
  IOReturn kr = readStringDescriptorUnicode(dev, index, units, maxChars);
  if (kr == kIOReturnSuccess) {
    for (uint32_t i = 0; i < maxChars; ++i) {
      // Keeps the low seven bits only, so characters outside ASCII change: 0x00E9 becomes 0x69. A
      // unit whose low seven bits are 0 ends the string. The terminator written by the Unicode
      // read lies within maxChars, so buf always gets one.
      buf[i] = static_cast<char>(units[i] & 0x7F);
      if (buf[i] == 0) break;
    }
  }
  std::free(units);
  return kr;
}

IOReturn readSerialNum(IOUSBDeviceInterface187** dev, char* buf, uint32_t size) {
  uint8_t index = 0;
  IOReturn kr = (*dev)->USBGetSerialNumberStringIndex(dev, &index);
  if (kr != kIOReturnSuccess) return kr;
  return readStringDescriptorAscii(dev, index, buf, size);
}

IOReturn readManufName(IOUSBDeviceInterface187** dev, char* buf, uint32_t size) {
  uint8_t index = 0;
  IOReturn kr = (*dev)->USBGetManufacturerStringIndex(dev, &index);
  if (kr != kIOReturnSuccess) return kr;
  return readStringDescriptorAscii(dev, index, buf, size);
}

IOReturn readOwnerName(IOUSBDeviceInterface187** dev, uint16_t* buf, uint32_t maxUnits) {
  IOReturn kr = readStringDescriptorUnicode(dev, kOwnerNameIndex, buf, maxUnits);
  if (kr != kIOReturnSuccess) return kr;
  // Unwritten flash reads as 0xFFFF: the name ends there.
  for (uint32_t i = 0; i < maxUnits && buf[i] != 0; ++i) {
    if (buf[i] == 0xFFFF) buf[i] = 0;
  }
  return kIOReturnSuccess;
}

// buf needs room for four bytes, and *len says how much there is. *len is changed only on success;
// an answer shorter than four bytes is an error even if the request itself succeeded.
IOReturn readBolviStatus(BdvDevice* device, uint8_t* buf, uint32_t* len) {
  if (*len < 4) return kIOReturnBadArgument;
  uint32_t done = 0;
  IOReturn kr = deviceRequest(device->deviceIntf, kVendorIn, kReqStatus, 0, 0, 4, buf, &done);
  if (kr != kIOReturnSuccess) return kr;
  if (done != 4) {
    bdvLog(0, "BOLVI_STATUS_SIZE mismatch. Requested: %u, Received: %u", 4u, done);
    return kIOReturnInternalError;
  }
  *len = done;
  return kr;
}

IOReturn restartFirmware(BdvDevice* device, uint8_t* reply) {
  // A firmware that answers nothing has not restarted: the byte reads as a failure then.
  uint8_t answer = 0xFF;
  uint32_t done = 0;
  IOReturn kr =
      deviceRequest(device->deviceIntf, kVendorIn, kReqRestartFirmware, 0, 0, 1, &answer, &done);
  // The reply is forced to 0xFF when no byte arrived, and it is stored even if the request failed,
  // so the caller never reads a stale value.
  if (done == 0) answer = 0xFF;
  if (reply != nullptr) *reply = answer;
  return kr;
}

IOReturn shutdownFirmware(BdvDevice* device) {
  return deviceRequest(device->deviceIntf, kVendorOut, kReqShutdownFirmware, 0, 0, 0, nullptr,
                       nullptr);
}

// The value travels in the 16-bit wValue field, so only its low 16 bits reach the controller.
// There is no data stage.
IOReturn setShutdownBehavior(BdvDevice* device, uint32_t value) {
  return deviceRequest(device->deviceIntf, kVendorOut, kReqSetShutdownBehavior,
                       static_cast<uint16_t>(value), 0, 0, nullptr, nullptr);
}

// Sends the image in blocks, each numbered in wIndex. blockSize must not be 0 and must fit 16
// bits, and size should be a multiple of it, since a remainder is not sent. A size of 0 sends
// nothing and succeeds.
IOReturn updateFirmware(BdvDevice* device, uint8_t* image, uint32_t size, uint32_t blockSize,
                        uint32_t firstBlock, uint32_t lastMark) {
  const uint32_t blocks = size / blockSize;
  bdvLog(4, "Updating firmware...buf: 0x%08" PRIxPTR " size: %u blocks: %u",
         reinterpret_cast<uintptr_t>(image), size, blocks);
  uint32_t sent = 0;
  for (uint32_t i = 0; i < blocks; ++i) {
    bdvLog(4, "Updating firmware...Sending Block: %u", i);
    // The last block carries lastMark instead of its number. Three blocks from firstBlock 0 go out
    // as 0, 1 and lastMark; a single block goes out as lastMark alone.
    const uint16_t index =
        static_cast<uint16_t>(i + 1 == blocks ? lastMark : firstBlock + i);
    // Checked before every block, so a removal that waits for this call is held up by one request
    // at most, not by the rest of the image.
    if (device->removed.load() != 0) {
      bdvLog(4, "Updating firmware...Device removed during firmware update");
      return kIOReturnNoDevice;
    }
    uint32_t done = 0;
    IOReturn kr = deviceRequest(device->deviceIntf, kVendorOut, kReqFirmwareBlock, 0, index,
                                static_cast<uint16_t>(blockSize), image + i * blockSize, &done);
    // The first failing block ends the update. The blocks before it have already been sent, and
    // nothing is repeated or taken back here.
    if (kr != kIOReturnSuccess) {
      bdvLog(4, "Updating firmware...Error: 0x%08x", static_cast<unsigned>(kr));
      return kr;
    }
    sent += done;
  }
  bdvLog(4, "Updating firmware...Done. Bytes sent: %u", sent);
  return kIOReturnSuccess;
}

// Aborts the control pipe and both bulk pipes before looking at any result, so that one failure
// does not leave the others running. The control pipe's error is reported first, then the read
// pipe's, then the write pipe's.
IOReturn abortIO(BdvDevice* device) {
  IOReturn zero = (*device->deviceIntf)->USBDeviceAbortPipeZero(device->deviceIntf);
  IOUSBInterfaceInterface190** intf = device->interfaceIntf;
  IOReturn out = (*intf)->AbortPipe(intf, device->outPipe);
  IOReturn in = (*intf)->AbortPipe(intf, device->inPipe);
  if (zero != kIOReturnSuccess) return zero;
  if (in != kIOReturnSuccess) return in;
  return out;
}

// Run after a failed bulk transfer. It only makes a stalled pipe usable again: the transfer is not
// repeated, and bdvRead() and bdvWrite() still return the original error.
void pipeErrorHandler(IOUSBInterfaceInterface190** intf, uint8_t pipe) {
  if ((*intf)->GetPipeStatus(intf, pipe) != kIOUSBPipeStalled) return;
  bdvLog(4, "bdv-pipeErrorHandler(): Pipe%u stalled. Clearing stall both ends.",
         static_cast<unsigned>(pipe));
  (*intf)->ClearPipeStallBothEnds(intf, pipe);
}

IOReturn bdvGetBolviStatus(int handle, uint8_t* buf, uint32_t* len) {
  if (buf == nullptr || len == nullptr || *len < 4) return kIOReturnBadArgument;
  return withDevice(handle, [&](BdvDevice* d) { return readBolviStatus(d, buf, len); });
}

IOReturn bdvRestartFirmware(int handle, uint8_t* reply) {
  return withDevice(handle, [&](BdvDevice* d) { return restartFirmware(d, reply); });
}

IOReturn bdvShutdownFirmware(int handle) {
  return withDevice(handle, [](BdvDevice* d) { return shutdownFirmware(d); });
}

IOReturn bdvSetShutdownBehavior(int handle, uint32_t value) {
  return withDevice(handle, [&](BdvDevice* d) { return setShutdownBehavior(d, value); });
}

IOReturn bdvUpdateFirmware(int handle, uint8_t* image, uint32_t size) {
  if (image == nullptr) return kIOReturnBadArgument;
  const IOReturn refused = bdvFirmwareSizeCheck(size);
  if (refused != kIOReturnSuccess) return refused;
  return withDevice(handle, [&](BdvDevice* d) {
    return updateFirmware(d, image, size, BOLVI_FW_BLOCK_SIZE, 0, BOLVI_FW_LAST_BLOCK);
  });
}

IOReturn bdvAbortIO(int handle) {
  // The abort counts as a call on the record itself, so the interfaces it uses cannot be closed
  // while it runs.
  return withDevice(handle, [](BdvDevice* d) { return abortIO(d); });
}

// Makes the system treat the controller as unplugged and plugged in again. The present record then
// goes through the removal callback, and the controller returns as a new arrival with a newly
// generated handle.
IOReturn bdvResetDevice(int handle) {
  return withDevice(handle, [](BdvDevice* d) {
    return (*d->deviceIntf)->USBDeviceReEnumerate(d->deviceIntf, 0);
  });
}

IOReturn bdvRead(int handle, uint8_t* buf, uint32_t* size, uint32_t timeoutMs) {
  if (size == nullptr) return kIOReturnBadArgument;
  // Nothing read unless the transfer says otherwise, so the count is right on every failure.
  const uint32_t want = *size;
  *size = 0;
  if (buf == nullptr || want > BOLVI_MAX_READ) return kIOReturnBadArgument;
  return withDevice(handle, [&](BdvDevice* d) {
    IOUSBInterfaceInterface190** intf = d->interfaceIntf;
    // The SDK's own type: UInt32 is not uint32_t everywhere (a long on 32-bit Darwin).
    UInt32 moved = want;
    IOReturn kr = (*intf)->ReadPipeTO(intf, d->inPipe, buf, &moved, 0, timeoutMs);
    // Also after a failure: the bytes that arrived before it belong to the stream.
    *size = moved <= want ? static_cast<uint32_t>(moved) : want;
    if (kr != kIOReturnSuccess) pipeErrorHandler(intf, d->inPipe);
    return kr;
  });
}

IOReturn bdvWrite(int handle, uint8_t* buf, uint32_t size, uint32_t timeoutMs) {
  if (buf == nullptr) return kIOReturnBadArgument;
  return withDevice(handle, [&](BdvDevice* d) {
    IOUSBInterfaceInterface190** intf = d->interfaceIntf;
    // Blocks until the data is written, timeoutMs has passed or an abort ends it. The record stays
    // counted all that time, which is why a removal has to abort before it can finish.
    IOReturn kr = (*intf)->WritePipeTO(intf, d->outPipe, buf, size, 0, timeoutMs);
    if (kr != kIOReturnSuccess) pipeErrorHandler(intf, d->outPipe);
    return kr;
  });
}
