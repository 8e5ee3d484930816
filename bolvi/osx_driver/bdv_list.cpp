// The list of opened controllers, their driver handles, the transfer count that keeps a record
// alive while an entry point uses it, and the entry points that only look things up.

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bolvi/osx_driver/bdv_internal.h"
#include "support/drl_log.h"

// Guards the list array, its counters and nextHandle. When both locks are needed, this one is
// taken before a record's ioCountLock; the reverse order could deadlock.
pthread_mutex_t gDevListLock = PTHREAD_MUTEX_INITIALIZER;
BdvDevice** gDevList = nullptr;
int gDevListCapacity = 0;
int gDevListCount = 0;
int gDevListMod = 0;
uint32_t nextHandle = 256;

namespace {

std::atomic<BdvPauseHook> gPauseHook{nullptr};

// Holds the list lock until the scope ends, whichever return is taken. The mutex is not recursive,
// so a holder must not call a function that takes it again.
struct ListLock {
  ListLock() { pthread_mutex_lock(&gDevListLock); }
  ~ListLock() { pthread_mutex_unlock(&gDevListLock); }
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;
};

void bumpListMod() {
  // Wraps as an unsigned word would.
  gDevListMod = static_cast<int>(static_cast<uint32_t>(gDevListMod) + 1u);
}

}  // namespace

void bdvLog(int level, const char* format, ...) {
  if (g_logLevel < level) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // The finished text goes through %s so that percent signs in it are not read as conversions.
  // Anything beyond 1023 characters has already been cut.
  drl_log("%s", line);
}

void bdvPause(unsigned micros) {
  // Loaded once, so the test and the call use the same hook even if another thread changes it.
  BdvPauseHook hook = gPauseHook.load();
  if (hook != nullptr) {
    hook(micros);
  } else if (micros >= 1000000 && micros % 1000000 == 0) {
    sleep(micros / 1000000);
  } else {
    usleep(micros);
  }
}

void bdvSetPauseHook(BdvPauseHook hook) { gPauseHook.store(hook); }

// A non-null result must be paired with finishBolviIo, or ioCount can never fall back to 0.
BdvDevice* startBolviIo(int handle) {
  ListLock lock;
  for (int i = 0; i < gDevListCount; ++i) {
    BdvDevice* d = gDevList[i];
    if (d->handle == static_cast<uint32_t>(handle)) {
      // Counted before the list lock is released, so a removal cannot free it in between.
      pthread_mutex_lock(&d->ioCountLock);
      ++d->ioCount;
      pthread_mutex_unlock(&d->ioCountLock);
      return d;
    }
  }
  return nullptr;
}

void finishBolviIo(BdvDevice* device) {
  pthread_mutex_lock(&device->ioCountLock);
  // The list's own hold is part of the count, so 0 means that this hold and the last call in
  // progress are both gone.
  if (--device->ioCount == 0) pthread_cond_broadcast(&device->ioCountEvent);
  pthread_mutex_unlock(&device->ioCountLock);
}

uint32_t generateBolviHandle() {
  ListLock lock;
  for (;;) {
    // After 0xFFFFFFFF has been handed out the counter wraps to 0 and restarts at 256; if 256 is
    // still listed, the loop moves on to 257.
    if (nextHandle == 0) nextHandle = 256;
    bool taken = false;
    for (int i = 0; i < gDevListCount; ++i) {
      if (gDevList[i]->handle == nextHandle) {
        taken = true;
        break;
      }
    }
    if (!taken) return nextHandle++;
    ++nextHandle;
  }
}

IOReturn addBolviToList(BdvDevice* device) {
  ListLock lock;
  if (gDevListCount == gDevListCapacity) {
    const int capacity = gDevListCapacity == 0 ? BDV_LIST_START_CAPACITY : gDevListCapacity * 2;
    // Capacity grows 0, 4, 8, 16. The result gets its own pointer because a failed realloc leaves
    // the old array valid and still in use.
    void* grown = std::realloc(gDevList, sizeof(BdvDevice*) * static_cast<size_t>(capacity));
    if (grown == nullptr) {
      log_location(__FILE__, __LINE__, "addBolviToList");
      bdvLog(0, "Error allocating memory");
      return kIOReturnNoMemory;
    }
    gDevList = static_cast<BdvDevice**>(grown);
    gDevListCapacity = capacity;
  }
  gDevList[gDevListCount++] = device;
  bumpListMod();
  return kIOReturnSuccess;
}

void removeBolviFromList(BdvDevice* device) {
  ListLock lock;
  for (int i = 0; i < gDevListCount; ++i) {
    if (gDevList[i] != device) continue;
    // Closes the gap and keeps the order: with four entries, removing index 1 moves two pointers
    // down. The record itself is not freed here.
    std::memmove(&gDevList[i], &gDevList[i + 1],
                 sizeof(BdvDevice*) * static_cast<size_t>(gDevListCount - i - 1));
    gDevList[--gDevListCount] = nullptr;
    bumpListMod();
    return;
  }
}

// Does not raise ioCount, so the returned pointer alone does not keep the record alive.
BdvDevice* firstListedDevice() {
  ListLock lock;
  return gDevListCount > 0 ? gDevList[0] : nullptr;
}

IOReturn bdvGetDriverVersion(uint8_t* ver, uint32_t* len) {
  if (ver == nullptr || len == nullptr || *len < 4) return kIOReturnBadArgument;
  ver[0] = 0;
  ver[1] = 0;
  ver[2] = 9;
  ver[3] = 0;
  *len = 4;
  return kIOReturnSuccess;
}

int bdvGetListMod() {
  ListLock lock;
  return gDevListMod;
}

namespace {

// Copies the serial number with its terminating zero, at most size bytes, the last one zero.
void copySerial(const BdvDevice* d, char* dst, int size) {
  if (size <= 0) return;
  int n = 0;
  // Bounded by both the destination and the record, with room left for the zero: size 5 turns
  // ABCDEFG into ABCD and a zero.
  while (n < size - 1 && n < BOLVI_SERIAL_SIZE - 1 && d->serialNum[n] != 0) {
    dst[n] = d->serialNum[n];
    ++n;
  }
  dst[n] = 0;
}

}  // namespace

// The index is a position, not a handle, and shifts when an earlier entry is removed. A null info
// only tests the index.
int bdvGetBolviInfo(int index, BdvBolviInfo* info) {
  ListLock lock;
  if (index < 0 || index >= gDevListCount) return 0;
  if (info != nullptr) {
    info->handle = gDevList[index]->handle;
    copySerial(gDevList[index], info->serialNum, BOLVI_SERIAL_SIZE);
  }
  return 1;
}

IOReturn bdvGetBolviHandle(const char* serial, uint32_t* handle) {
  if (serial == nullptr || handle == nullptr) return kIOReturnBadArgument;
  ListLock lock;
  for (int i = 0; i < gDevListCount; ++i) {
    if (std::strcmp(gDevList[i]->serialNum, serial) == 0) {
      *handle = gDevList[i]->handle;
      return kIOReturnSuccess;
    }
  }
  return kIOReturnNoDevice;
}

IOReturn bdvGetSerialNum(int handle, char* dst, int size) {
  if (dst == nullptr || size < 0) return kIOReturnBadArgument;
  BdvDevice* d = startBolviIo(handle);
  if (d == nullptr) return kIOReturnNoDevice;
  copySerial(d, dst, size);
  finishBolviIo(d);
  return kIOReturnSuccess;
}

IOReturn bdvGetOwnerName(int handle, uint16_t* dst, int size) {
  if (dst == nullptr || size < 0) return kIOReturnBadArgument;
  BdvDevice* d = startBolviIo(handle);
  if (d == nullptr) return kIOReturnNoDevice;
  if (size > 0) {
    int i = 0;
    bool terminated = false;
    for (; i < size && i < BOLVI_OWNER_NAME_UNITS; ++i) {
      dst[i] = d->ownerName[i];
      if (dst[i] == 0) {
        terminated = true;
        break;
      }
    }
    // No zero was among the copied units, so the last one gives way: size 5 and a longer name
    // yield four units and a zero. Since size is above 0, i is at least 1 here.
    if (!terminated) dst[i - 1] = 0;
  }
  finishBolviIo(d);
  return kIOReturnSuccess;
}

// The answer holds only for the moment of the lookup; the controller may be removed right after
// it.
IOReturn bdvTestHandle(int handle) {
  BdvDevice* d = startBolviIo(handle);
  if (d == nullptr) return kIOReturnNoDevice;
  finishBolviIo(d);
  return kIOReturnSuccess;
}
