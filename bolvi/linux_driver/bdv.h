#ifndef DRL_BOLVI_LINUX_DRIVER_BDV_H
#define DRL_BOLVI_LINUX_DRIVER_BDV_H

#include <cstdint>

// The usbfs user-mode driver of the Bolvi controller. Results are 0 or a non-negative count on
// success and a negative errno value on failure. Driver handles count from 1 upward and are
// never reused within the process.

// The controller's USB identity.
constexpr uint16_t BOLVI_VENDOR_ID = 0xFFFF;
constexpr uint16_t BOLVI_PRODUCT_ID = 0xC2DC;
constexpr int BOLVI_SERIAL_SIZE = 33;
constexpr int BOLVI_OWNER_NAME_INDEX = 4;
constexpr int BOLVI_OWNER_NAME_UNITS = 33;
constexpr uint16_t BOLVI_LANGID = 0x0409;
constexpr unsigned BOLVI_INTERFACE = 0;
constexpr unsigned char BOLVI_EP_BULK_IN = 0x81;
constexpr unsigned char BOLVI_EP_BULK_OUT = 0x01;
constexpr const char* BOLVI_MANUFACTURER = "Dralo";

// Vendor requests on endpoint 0.
constexpr unsigned BOLVI_CONTROL_TIMEOUT_MS = 3000;
constexpr uint8_t BOLVI_REQ_STATUS = 0;
constexpr uint8_t BOLVI_REQ_RESTART_FIRMWARE = 1;
constexpr uint8_t BOLVI_REQ_SHUTDOWN_FIRMWARE = 2;
constexpr uint8_t BOLVI_REQ_FIRMWARE_BLOCK = 3;
constexpr uint8_t BOLVI_REQ_SET_SHUTDOWN_BEHAVIOR = 4;
constexpr uint32_t BOLVI_FW_BLOCK_SIZE = 1024;
constexpr uint16_t BOLVI_FW_LAST_BLOCK = 0xFFFF;
// Block numbers are 16 bits and 0xFFFF marks the last block, so an image holds at most 65535
// blocks: a 65536th would carry the last-block mark while more follow.
constexpr uint32_t BOLVI_FW_MAX_BLOCKS = 0xFFFF;

// Whole blocks and no more than the block numbers can tell apart.
constexpr bool bdvFirmwareSizeValid(uint64_t size) {
  return size % BOLVI_FW_BLOCK_SIZE == 0 && size / BOLVI_FW_BLOCK_SIZE <= BOLVI_FW_MAX_BLOCKS;
}

struct BdvBolviInfo {
  uint32_t handle;
  char serial[BOLVI_SERIAL_SIZE];
};

int bdvStartup();
void bdvShutdown();
int bdvIsRunning();
int bdvGetDriverVersion(uint8_t* ver, uint32_t size);
void bdvRefreshList();
uint32_t bdvGetListMod();
int bdvGetBolviInfo(int index, BdvBolviInfo* info);
int bdvGetBolviHandle(const char* serial, uint32_t* handle);
int bdvGetSerialNum(uint32_t handle, char* dst, uint32_t size);
int bdvGetOwnerName(uint32_t handle, uint16_t* dst, uint32_t size);
int bdvTestHandle(uint32_t handle);
int bdvGetBolviStatus(uint32_t handle, void* buf, uint32_t size);
int bdvRestartFirmware(uint32_t handle, uint32_t* reply);
int bdvShutdownFirmware(uint32_t handle);
int bdvSetShutdownBehavior(uint32_t handle, int mode);
int bdvUpdateFirmware(uint32_t handle, const void* image, uint32_t size);
// *received (may be NULL) receives the bytes that arrived in buf, on failure too: a read cut off
// by an abort or a time-out may already hold the first part of a message.
int bdvRead(uint32_t handle, void* buf, uint32_t size, uint32_t timeoutMs,
            uint32_t* received = nullptr);
// *sent (may be NULL) receives the bytes that went out, on failure too: an aborted or timed-out
// write may have sent a prefix of buf, which must not be sent again.
int bdvWrite(uint32_t handle, const void* buf, uint32_t size, uint32_t timeoutMs,
             uint32_t* sent = nullptr);
int bdvAbortIO(uint32_t handle);

#endif
