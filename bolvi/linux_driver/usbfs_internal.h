#ifndef DRL_BOLVI_LINUX_DRIVER_USBFS_INTERNAL_H
#define DRL_BOLVI_LINUX_DRIVER_USBFS_INTERNAL_H

// Records and steps shared by the discovery half and the transfer half of the usbfs driver.

#include <linux/usbdevice_fs.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cstdint>

#include "bolvi/linux_driver/bdv.h"

constexpr int BDV_DESCRIPTOR_SIZE = 18;

// One submitted URB. The kernel's usbdevfs_urb ends in a flexible array, so it is held by
// pointer; both live in the transferring thread's frame until the URB is back from the kernel.
struct BdvPendingUrb {
  BdvPendingUrb* next;
  BdvPendingUrb** prevLink;
  struct usbdevfs_urb* urb;
  int done;           // set by the reaper when the URB has come back
  int discardStatus;  // 0, or what the transfer reports because its URB was discarded
};

struct BdvDevice {
  BdvDevice* next;
  BdvDevice** prevLink;
  char* path;
  int fd;
  unsigned char descriptor[BDV_DESCRIPTOR_SIZE];
  char serial[BOLVI_SERIAL_SIZE];
  uint16_t ownerName[BOLVI_OWNER_NAME_UNITS];
  int ioCount;  // under ioLock
  pthread_mutex_t ioLock;
  pthread_cond_t ioCond;
  int reaping;  // under urbLock
  pthread_mutex_t urbLock;
  pthread_cond_t urbCond;
  BdvPendingUrb* pendingHead;  // under urbLock, in submission order
  BdvPendingUrb** pendingTail;
  std::atomic<int> removed;  // read by reapers without the list lock
  uint32_t handle;
};

// Transfers (one record held by the caller through its I/O count).
int doUrbTransfer(BdvDevice* dev, struct usbdevfs_urb* urb, uint32_t timeoutMs);
// urbLock held; status becomes what the transfer reports only when the discard took effect.
int discardUrb(BdvDevice* dev, BdvPendingUrb* pending, int status);
int abortIO(BdvDevice* dev);
int controlTransfer(BdvDevice* dev, unsigned char* request, uint32_t timeoutMs);
// *received (may be NULL): the bytes that arrived in buf, also when the transfer failed.
int bulkRead(BdvDevice* dev, void* buf, uint32_t size, uint32_t timeoutMs, uint32_t* received);
// *sent (may be NULL): the bytes that went out, also when the transfer failed.
int bulkWrite(BdvDevice* dev, const void* buf, uint32_t size, uint32_t timeoutMs, uint32_t* sent);
int readBolviStatus(BdvDevice* dev, void* buf, uint32_t size);
int restartFirmware(BdvDevice* dev, uint32_t* reply);
int shutdownFirmware(BdvDevice* dev);
int setShutdownBehavior(BdvDevice* dev, int mode);
int updateFirmware(BdvDevice* dev, const void* image, uint32_t size, uint32_t blockSize,
                   uint32_t firstIndex, uint16_t lastMark);

// String descriptors, on a bare device file.
int readStringDescriptorUnicode(int fd, int index, uint16_t* dst, uint32_t maxUnits);
int readStringDescriptorAscii(int fd, int index, char* dst, uint32_t maxChars);

// Driver state, one instance per process. The list changes only with gDriverLock and
// gDevListLock both held.
constexpr int BDV_PATH_SIZE = 4096;
extern pthread_mutex_t gDriverLock;
extern int gDriverRunning;
extern char gUsbfsPath[BDV_PATH_SIZE];
extern char gUsbfsDevicesPath[BDV_PATH_SIZE];
extern time_t gDevicesMtime;
extern pthread_mutex_t gDevListLock;
extern BdvDevice* gDevList;
extern int gDevListCount;
extern uint32_t gDevListMod;
extern uint32_t nextHandle;

// Closes a descriptor once: after EINTR the descriptor is gone too, and a second close could
// hit a descriptor that another thread has just been given.
void closeFd(int fd);

#endif
