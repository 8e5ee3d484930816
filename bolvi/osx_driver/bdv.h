#ifndef DRL_BOLVI_OSX_DRIVER_BDV_H
#define DRL_BOLVI_OSX_DRIVER_BDV_H

// The IOKit user-space driver of the Bolvi controller. Status results are IOKit return codes
// (0 = success). Driver handles are 32-bit numbers from 256 upward, one per arrival, not reused
// until the counter wraps. Each entry point that takes a handle checks its pointer and size
// arguments first, then the handle (kIOReturnNoDevice when it is not listed), and keeps the
// device record alive until it returns.

#include <cstdint>

#include "bolvi/osx_driver/iokit.h"

constexpr uint16_t BOLVI_VENDOR_ID = 0xFFFF;
constexpr uint16_t BOLVI_PRODUCT_ID = 0xC2DC;
constexpr int BOLVI_SERIAL_SIZE = 33;
constexpr int BOLVI_OWNER_NAME_UNITS = 33;
constexpr uint32_t BOLVI_FW_BLOCK_SIZE = 1024;
constexpr uint32_t BOLVI_FW_LAST_BLOCK = 0xFFFF;
// Block numbers are 16 bits and 0xFFFF marks the last block, so an image holds at most 65535
// blocks: block 65535 of a longer one would go out as the mark while more follow.
constexpr uint32_t BOLVI_FW_MAX_BLOCKS = 0xFFFF;
constexpr uint32_t BOLVI_MAX_READ = 65535;

struct BdvBolviInfo {
  uint32_t handle;
  char serialNum[BOLVI_SERIAL_SIZE];
};

int bdvStartup();
void bdvShutdown();
int bdvIsRunning();

IOReturn bdvGetDriverVersion(uint8_t* ver, uint32_t* len);
int bdvGetListMod();
// 1 when the index is listed (and info, when given, filled), else 0.
int bdvGetBolviInfo(int index, BdvBolviInfo* info);
IOReturn bdvGetBolviHandle(const char* serial, uint32_t* handle);
IOReturn bdvGetSerialNum(int handle, char* dst, int size);
IOReturn bdvGetOwnerName(int handle, uint16_t* dst, int size);
IOReturn bdvTestHandle(int handle);

IOReturn bdvGetBolviStatus(int handle, uint8_t* buf, uint32_t* len);
IOReturn bdvRestartFirmware(int handle, uint8_t* reply);
IOReturn bdvShutdownFirmware(int handle);
IOReturn bdvSetShutdownBehavior(int handle, uint32_t value);
IOReturn bdvUpdateFirmware(int handle, uint8_t* image, uint32_t size);
// Whether the driver takes an image of this size: 0, kIOReturnNotAligned for a part block,
// kIOReturnBadArgument for more blocks than the block numbers tell apart.
constexpr IOReturn bdvFirmwareSizeCheck(uint64_t size) {
  return size % BOLVI_FW_BLOCK_SIZE != 0                 ? kIOReturnNotAligned
         : size / BOLVI_FW_BLOCK_SIZE > BOLVI_FW_MAX_BLOCKS ? kIOReturnBadArgument
                                                           : kIOReturnSuccess;
}
IOReturn bdvAbortIO(int handle);
IOReturn bdvResetDevice(int handle);
// *size: in, the bytes wanted (at most 65535); out, the bytes read, also when the read fails (0
// when it failed before a transfer).
IOReturn bdvRead(int handle, uint8_t* buf, uint32_t* size, uint32_t timeoutMs);
IOReturn bdvWrite(int handle, uint8_t* buf, uint32_t size, uint32_t timeoutMs);

#endif
