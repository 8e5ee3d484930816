#ifndef DRL_BOLVI_OSX_DRIVER_BDV_INTERNAL_H
#define DRL_BOLVI_OSX_DRIVER_BDV_INTERNAL_H

// Records, state and steps shared by the parts of the macOS driver.

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "bolvi/osx_driver/bdv.h"

// One opened controller: allocated by its arrival, freed by its removal once ioCount is 0.
struct BdvDevice {
  io_object_t notification;
  IOUSBDeviceInterface187** deviceIntf;
  IOUSBInterfaceInterface190** interfaceIntf;
  char serialNum[BOLVI_SERIAL_SIZE];
  uint16_t ownerName[BOLVI_OWNER_NAME_UNITS];
  uint8_t inPipe;
  uint8_t outPipe;
  int ioCount;  // the list's hold plus one per call in progress; under ioCountLock
  pthread_mutex_t ioCountLock;
  pthread_cond_t ioCountEvent;  // signalled when ioCount reaches 0
  std::atomic<uint32_t> removed;
  uint32_t handle;
};

// ---- the list (constant-initialised, never destroyed: threads may outlive a start) ----
extern pthread_mutex_t gDevListLock;
extern BdvDevice** gDevList;
extern int gDevListCapacity;
extern int gDevListCount;
extern int gDevListMod;
extern uint32_t nextHandle;

constexpr int BDV_LIST_START_CAPACITY = 4;

BdvDevice* startBolviIo(int handle);
void finishBolviIo(BdvDevice* device);
uint32_t generateBolviHandle();
// 0, or kIOReturnNoMemory when the list cannot grow (the record then stays unlisted).
IOReturn addBolviToList(BdvDevice* device);
void removeBolviFromList(BdvDevice* device);
// The first listed record, or NULL.
BdvDevice* firstListedDevice();

// ---- operations on one record ----
IOReturn readStringDescriptorUnicode(IOUSBDeviceInterface187** dev, uint8_t index, uint16_t* buf,
                                     uint32_t maxUnits);
IOReturn readStringDescriptorAscii(IOUSBDeviceInterface187** dev, uint8_t index, char* buf,
                                   uint32_t maxChars);
IOReturn readSerialNum(IOUSBDeviceInterface187** dev, char* buf, uint32_t size);
IOReturn readManufName(IOUSBDeviceInterface187** dev, char* buf, uint32_t size);
IOReturn readOwnerName(IOUSBDeviceInterface187** dev, uint16_t* buf, uint32_t maxUnits);
IOReturn readBolviStatus(BdvDevice* device, uint8_t* buf, uint32_t* len);
IOReturn restartFirmware(BdvDevice* device, uint8_t* reply);
IOReturn shutdownFirmware(BdvDevice* device);
IOReturn setShutdownBehavior(BdvDevice* device, uint32_t value);
IOReturn updateFirmware(BdvDevice* device, uint8_t* image, uint32_t size, uint32_t blockSize,
                        uint32_t firstBlock, uint32_t lastMark);
IOReturn abortIO(BdvDevice* device);
void pipeErrorHandler(IOUSBInterfaceInterface190** intf, uint8_t pipe);

// ---- log lines at a level ----
void bdvLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// ---- pauses (a test may take them over so that retries and waits cost no time) ----
using BdvPauseHook = void (*)(unsigned micros);
void bdvPause(unsigned micros);
void bdvSetPauseHook(BdvPauseHook hook);  // nullptr: the real pause

#endif
