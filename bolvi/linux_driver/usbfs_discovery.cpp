// usbfs discovery: start and stop of the driver, the scan of the usbfs tree, the list of open
// controllers with its handles, and the entry points that take a handle.

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "bolvi/linux_driver/bdv.h"
#include "bolvi/linux_driver/usbfs_internal.h"
#include "support/drl_log.h"

// Held for the whole of a startup, shutdown or refresh. Where locks nest here, the order is
// gDriverLock, then gDevListLock, then a record's ioLock.
pthread_mutex_t gDriverLock = PTHREAD_MUTEX_INITIALIZER;
int gDriverRunning = 0;
char gUsbfsPath[BDV_PATH_SIZE];
char gUsbfsDevicesPath[BDV_PATH_SIZE];
// Change time of the devices file at the last accepted scan; it is set to 0 to make the next
// refresh scan again.
time_t gDevicesMtime = 0;
pthread_mutex_t gDevListLock = PTHREAD_MUTEX_INITIALIZER;
BdvDevice* gDevList = nullptr;
int gDevListCount = 0;
uint32_t gDevListMod = 0;
// Startup resets the list but leaves this counter alone, so a handle from before a shutdown cannot
// match a device opened after it.
uint32_t nextHandle = 1;

namespace {

constexpr const char* kDefaultUsbfsPath = "/proc/bus/usb";
constexpr int kEntryPathSize = 4097;

// One matching device file, kept between the scan and the attempt to open it. The entry owns path,
// so path is freed along with it.
struct BdvScanEntry {
  BdvScanEntry* next;
  BdvScanEntry** prevLink;
  char* path;
  unsigned char descriptor[BDV_DESCRIPTOR_SIZE];
};

void writeStderr(const char* text) {
  fputs(text, stderr);
  fflush(stderr);
}

int openRetrying(const char* path, int flags) {
  int fd;
  do {
    fd = open(path, flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Formats "<a>/<b>" into out; false when it does not fit, so that a cut path is never used.
bool joinPath(char* out, size_t size, const char* a, const char* b) {
  int n = snprintf(out, size, "%s/%s", a, b);
  return n >= 0 && static_cast<size_t>(n) < size;
}

// Picks out the numbered bus and device entries. It also rejects ".", ".." and the plain "devices"
// file, as well as an empty name.
bool allDigits(const char* name) {
  if (*name == 0) return false;
  for (const char* p = name; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  return true;
}

int dirExists(const char* path) {
  DIR* d = opendir(path);
  if (d == nullptr) return 0;
  closedir(d);
  return 1;
}

// Skips 0 when the counter wraps, so once the driver has started a list never has modification
// number 0.
void bumpListMod() {
  ++gDevListMod;
  if (gDevListMod == 0) gDevListMod = 1;
}

// Finds the record and raises its I/O count while the list lock is still held. Without that
// overlap, a removal could unlink and free the record between the lookup and the increment. A
// non-null result must be paired with finishBolviIo.
BdvDevice* startBolviIo(uint32_t handle) {
  BdvDevice* found = nullptr;
  pthread_mutex_lock(&gDevListLock);
  for (BdvDevice* d = gDevList; d != nullptr; d = d->next) {
    if (d->handle == handle) {
      pthread_mutex_lock(&d->ioLock);
      ++d->ioCount;
      pthread_mutex_unlock(&d->ioLock);
      found = d;
      break;
    }
  }
  pthread_mutex_unlock(&gDevListLock);
  return found;
}

void finishBolviIo(BdvDevice* dev) {
  if (dev == nullptr) return;
  pthread_mutex_lock(&dev->ioLock);
  // The list itself accounts for one count, so 0 is reached only after removeOldDevice has dropped
  // that one. With one transfer running the count is 2; removal makes it 1 and waits, and this
  // decrement wakes it.
  if (--dev->ioCount == 0) pthread_cond_broadcast(&dev->ioCond);
  pthread_mutex_unlock(&dev->ioLock);
}

int claimInterface(int fd, unsigned iface) {
  unsigned int n = iface;
  return ioctl(fd, USBDEVFS_CLAIMINTERFACE, &n) < 0 ? -errno : 0;
}

int releaseInterface(int fd, unsigned iface) {
  unsigned int n = iface;
  return ioctl(fd, USBDEVFS_RELEASEINTERFACE, &n) < 0 ? -errno : 0;
}

// Asks the kernel through the open descriptor whether the device is still there; any error other
// than an interrupted call is taken as gone by removeVanishedDevices.
int checkConnected(BdvDevice* dev) {
  struct usbdevfs_connectinfo info;
  int r;
  do {
    r = ioctl(dev->fd, USBDEVFS_CONNECTINFO, &info);
  } while (r < 0 && errno == EINTR);
  return r < 0 ? -errno : 0;
}

int readDeviceDescriptor(int fd, unsigned char* desc) {
  std::memset(desc, 0, BDV_DESCRIPTOR_SIZE);
  int got = 0;
  while (got < BDV_DESCRIPTOR_SIZE) {
    ssize_t r = read(fd, desc + got, BDV_DESCRIPTOR_SIZE - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return -errno;
    }
    // End of file before all 18 bytes is an error, so a partly filled descriptor is never matched.
    if (r == 0) return -ENOMSG;
    got += static_cast<int>(r);
  }
  return BDV_DESCRIPTOR_SIZE;
}

// The ids are stored low byte first: bytes 0xDC, 0xC2 at offsets 10 and 11 give product 0xC2DC.
// Offsets 14 to 16 are the manufacturer, product and serial string indexes, where 0 means no such
// string; openNewDevice relies on the last one to read the serial.
int isBolviDevice(const unsigned char* desc) {
  uint16_t vendor = static_cast<uint16_t>(desc[8] | (desc[9] << 8));
  uint16_t product = static_cast<uint16_t>(desc[10] | (desc[11] << 8));
  return vendor == BOLVI_VENDOR_ID && product == BOLVI_PRODUCT_ID && desc[14] != 0 &&
         desc[15] != 0 && desc[16] != 0;
}

void freeScanList(BdvScanEntry** list) {
  while (*list != nullptr) {
    BdvScanEntry* e = *list;
    *list = e->next;
    std::free(e->path);
    std::free(e);
  }
}

// Adds the controllers of one bus to the front of the list. A bus or device file that cannot be
// opened or read is skipped, so one bad entry does not hide the others. Only running out of memory
// is returned as a failure, and the entries collected so far then stay with the caller to free.
int scanBusDir(const char* busPath, BdvScanEntry** list) {
  DIR* dir = opendir(busPath);
  if (dir == nullptr) return 0;
  char path[kEntryPathSize];
  while (struct dirent* ent = readdir(dir)) {
    if (!allDigits(ent->d_name)) continue;
    if (!joinPath(path, sizeof path, busPath, ent->d_name)) continue;
    int fd = openRetrying(path, O_RDONLY);
    if (fd < 0) continue;
    unsigned char desc[BDV_DESCRIPTOR_SIZE];
    if (readDeviceDescriptor(fd, desc) < 0 || !isBolviDevice(desc)) {
      closeFd(fd);
      continue;
    }
    auto* e = static_cast<BdvScanEntry*>(std::calloc(1, sizeof(BdvScanEntry)));
    char* copy = strdup(path);
    if (e == nullptr || copy == nullptr) {
      DRL_LOG_ALLOC_FAILURE();
      std::free(e);
      std::free(copy);
      closeFd(fd);
      closedir(dir);
      return -ENOMEM;
    }
    e->path = copy;
    std::memcpy(e->descriptor, desc, BDV_DESCRIPTOR_SIZE);
    e->next = *list;
    e->prevLink = list;
    if (*list != nullptr) (*list)->prevLink = &e->next;
    *list = e;
    closeFd(fd);
  }
  closedir(dir);
  return 0;
}

[[noreturn]] void usbfsRootLost() {
  fprintf(stderr, "Dralo Bolvi user-mode driver :\n  Failed to open usbfs dir (%s) after initialization.\n",
          gUsbfsPath);
  fflush(stderr);
  if (g_logLevel >= 0) drl_log("Failed to open usbfs dir (%s) after initialization.", gUsbfsPath);
  // _exit, not exit: the driver lock is held, and the exit handlers would stop the driver.
  _exit(1);
}

// The errno of the last failed open of the usbfs root, 0 after one that worked (driver lock).
int gRootOpenError = 0;

int scanUsbfs(BdvScanEntry** list) {
  DIR* root = nullptr;
  do {
    root = opendir(gUsbfsPath);
  } while (root == nullptr && errno == EINTR);
  if (root == nullptr) {
    const int e = errno;
    // Only a root that has gone ends the process. Running short of descriptors or memory (a
    // JVM near its limits) passes: report it, and let the next refresh scan again. Java polls
    // the list, so the line is written when the condition starts or changes, not per refresh.
    if (e == ENOENT || e == ENOTDIR) usbfsRootLost();
    if (e != gRootOpenError && g_logLevel >= 0) {
      drl_log("Failed to open usbfs dir (%s). Error = %d", gUsbfsPath, e);
    }
    gRootOpenError = e;
    // The refresh may have stored the new change time before calling here; clearing it keeps the
    // next refresh from returning early with nothing scanned.
    gDevicesMtime = 0;
    return -e;
  }
  gRootOpenError = 0;
  char path[kEntryPathSize];
  while (struct dirent* ent = readdir(root)) {
    if (!allDigits(ent->d_name)) continue;
    if (!joinPath(path, sizeof path, gUsbfsPath, ent->d_name)) continue;
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    int r = scanBusDir(path, list);
    if (r < 0) {
      // A partial list is dropped whole, so the caller has nothing to free after a negative
      // result.
      freeScanList(list);
      closedir(root);
      return r;
    }
  }
  closedir(root);
  return 0;
}

// Valid only for a record whose initDeviceSync succeeded and which no thread can still reach.
void destroyDeviceRecord(BdvDevice* dev) {
  pthread_cond_destroy(&dev->urbCond);
  pthread_mutex_destroy(&dev->urbLock);
  pthread_cond_destroy(&dev->ioCond);
  pthread_mutex_destroy(&dev->ioLock);
}

// Initialises the record's four sync objects in order; on a failure destroys those already
// made and returns -r.
int initDeviceSync(BdvDevice* dev) {
  int r = pthread_mutex_init(&dev->ioLock, nullptr);
  if (r != 0) return -r;
  r = pthread_cond_init(&dev->ioCond, nullptr);
  if (r != 0) {
    pthread_mutex_destroy(&dev->ioLock);
    return -r;
  }
  r = pthread_mutex_init(&dev->urbLock, nullptr);
  if (r != 0) {
    pthread_cond_destroy(&dev->ioCond);
    pthread_mutex_destroy(&dev->ioLock);
    return -r;
  }
  r = pthread_cond_init(&dev->urbCond, nullptr);
  if (r != 0) {
    pthread_mutex_destroy(&dev->urbLock);
    pthread_cond_destroy(&dev->ioCond);
    pthread_mutex_destroy(&dev->ioLock);
    return -r;
  }
  return 0;
}

// Opens a scanned controller and puts it on the list, unless its path is already there. The caller
// holds gDriverLock, so no other thread can add the same path between this check and the
// insertion. The record becomes visible to other threads only in the last step, once it is
// complete.
int openNewDevice(const BdvScanEntry* entry) {
  pthread_mutex_lock(&gDevListLock);
  for (BdvDevice* d = gDevList; d != nullptr; d = d->next) {
    if (std::strcmp(d->path, entry->path) == 0) {
      pthread_mutex_unlock(&gDevListLock);
      return 0;
    }
  }
  pthread_mutex_unlock(&gDevListLock);

  int fd = openRetrying(entry->path, O_RDWR);
  if (fd < 0) {
    int e = errno;
    if (e == EACCES) gDevicesMtime = 0;
    return -e;
  }
  int failure = 0;
  auto* dev = static_cast<BdvDevice*>(std::calloc(1, sizeof(BdvDevice)));
  char* path = strdup(entry->path);
  if (dev == nullptr || path == nullptr) {
    DRL_LOG_ALLOC_FAILURE();
    failure = -ENOMEM;
  }
  // The interface is claimed before the strings are read, and each later step runs only if the
  // ones before it succeeded. The first failure is the one returned.
  if (failure == 0) failure = claimInterface(fd, BOLVI_INTERFACE);
  if (failure == 0) {
    int r = readStringDescriptorAscii(fd, entry->descriptor[16], dev->serial, BOLVI_SERIAL_SIZE);
    if (r < 0) failure = r;
  }
  if (failure == 0) {
    int r = readStringDescriptorUnicode(fd, BOLVI_OWNER_NAME_INDEX, dev->ownerName,
                                        BOLVI_OWNER_NAME_UNITS);
    if (r < 0) failure = r;
  }
  // This comes last of the steps that can fail, so the cleanup below never has sync objects to
  // destroy.
  if (failure == 0) failure = initDeviceSync(dev);
  if (failure != 0) {
    closeFd(fd);
    std::free(path);
    std::free(dev);
    // A device refused for lack of permission, or cut off by a signal, is tried again at the next
    // refresh even if the devices file has not changed by then.
    if (failure == -EACCES || failure == -EINTR) gDevicesMtime = 0;
    return failure;
  }
  // calloc only supplies zeroed bytes; the placement new starts the atomic's lifetime.
  new (&dev->removed) std::atomic<int>(0);
  dev->pendingHead = nullptr;
  // An empty queue has its tail pointing at the record's own head field, so a record must not be
  // copied or moved in memory.
  dev->pendingTail = &dev->pendingHead;
  dev->path = path;
  std::memcpy(dev->descriptor, entry->descriptor, BDV_DESCRIPTOR_SIZE);
  dev->fd = fd;
  // This count belongs to the list and is given back by removeOldDevice; it keeps ioCount above 0
  // while the device is idle.
  dev->ioCount = 1;
  dev->handle = nextHandle++;
  // The counter has wrapped after 4294967295 handles. Continuing would hand out old handles again,
  // so the process ends.
  if (dev->handle == 0) {
    writeStderr("Dralo Bolvi user-mode driver : Too many handles created. Please restart the program.");
    _exit(1);
  }
  pthread_mutex_lock(&gDevListLock);
  dev->next = gDevList;
  // prevLink holds the address of whichever pointer leads to this record, so unlinking needs no
  // search and no special case for the head.
  dev->prevLink = &gDevList;
  if (gDevList != nullptr) gDevList->prevLink = &dev->next;
  gDevList = dev;
  ++gDevListCount;
  bumpListMod();
  pthread_mutex_unlock(&gDevListLock);
  return 0;
}

// Takes a device off the list and frees it, with gDriverLock held. The order matters: unlinking
// stops new I/O from finding the record, aborting ends what is in progress, and the wait lets the
// remaining users leave before the descriptor and memory go.
void removeOldDevice(BdvDevice* dev) {
  pthread_mutex_lock(&gDevListLock);
  dev->removed.store(1);
  *dev->prevLink = dev->next;
  if (dev->next != nullptr) dev->next->prevLink = dev->prevLink;
  --gDevListCount;
  bumpListMod();
  pthread_mutex_unlock(&gDevListLock);

  abortIO(dev);

  pthread_mutex_lock(&dev->ioLock);
  // Gives back the list's own count. For an idle device this reaches 0 and the loop does not wait
  // at all.
  --dev->ioCount;
  while (dev->ioCount > 0) pthread_cond_wait(&dev->ioCond, &dev->ioLock);
  pthread_mutex_unlock(&dev->ioLock);

  releaseInterface(dev->fd, BOLVI_INTERFACE);
  closeFd(dev->fd);
  std::free(dev->path);
  destroyDeviceRecord(dev);
  std::free(dev);
}

// Walks the list without gDevListLock, which is sound because changes also need gDriverLock, held
// by the caller. Holding the list lock here would deadlock, since removeOldDevice takes it.
void removeVanishedDevices() {
  BdvDevice* d = gDevList;
  while (d != nullptr) {
    // Read before the check, because removeOldDevice frees d.
    BdvDevice* next = d->next;
    if (checkConnected(d) != 0) removeOldDevice(d);
    d = next;
  }
}

void removeAllDevices() {
  while (gDevList != nullptr) {
    BdvDevice* d = gDevList;
    // Must come before the removal, which aborts I/O and closes the descriptor the request needs.
    shutdownFirmware(d);
    removeOldDevice(d);
  }
}

void refreshDeviceListLocked() {
  if (!gDriverRunning) return;
  if (gUsbfsDevicesPath[0] != 0) {
    struct stat st;
    if (stat(gUsbfsDevicesPath, &st) == 0) {
      if (st.st_mtime == gDevicesMtime) return;
      struct timeval now;
      gettimeofday(&now, nullptr);
      // A change within the stamp's second may be followed by another with the same stamp,
      // which the next refresh must not miss. The kernel stamps with its coarse clock, which
      // lags this one by up to a tick, so that second may still run when this clock has passed
      // it: only a stamp older than the last whole second is taken as seen. A stamp ahead of
      // the clock (the time was set back) is never taken either.
      if (now.tv_sec - st.st_mtime >= 2) gDevicesMtime = st.st_mtime;
    }
  }
  removeVanishedDevices();
  BdvScanEntry* list = nullptr;
  if (scanUsbfs(&list) < 0 || list == nullptr) return;
  while (list != nullptr) {
    BdvScanEntry* e = list;
    list = e->next;
    openNewDevice(e);
    std::free(e->path);
    std::free(e);
  }
}

// Returns 1 when the driver is running, including when it already was, and 0 when no usbfs root is
// found. USBFS_PATH is tried first, then the default location.
int usbfsStartup() {
  pthread_mutex_lock(&gDriverLock);
  if (gDriverRunning) {
    pthread_mutex_unlock(&gDriverLock);
    return 1;
  }
  gUsbfsPath[0] = 0;
  const char* env = getenv("USBFS_PATH");
  if (env != nullptr) {
    // A root that does not fit is treated as missing: a cut path could name another directory.
    if (std::strlen(env) < sizeof gUsbfsPath && dirExists(env)) {
      std::strcpy(gUsbfsPath, env);
    } else {
      fprintf(stderr, "Dralo Bolvi user-mode driver :\n");
      fprintf(stderr, "  USB filesystem not found, based on environment variable USBFS_PATH (%s).\n", env);
      fprintf(stderr, "  Trying default location (%s).\n", kDefaultUsbfsPath);
      fflush(stderr);
    }
  }
  if (gUsbfsPath[0] == 0) {
    if (dirExists(kDefaultUsbfsPath)) {
      std::strcpy(gUsbfsPath, kDefaultUsbfsPath);
    } else {
      writeStderr("Dralo Bolvi user-mode driver :\n  USB virtual filesystem not found.\n");
      writeStderr("  Please mount usbfs to /proc/bus/usb, or, if it is mounted elsewhere,\n");
      writeStderr("  set the environment var 'USBFS_PATH' so that we can find the filesystem.\n");
      pthread_mutex_unlock(&gDriverLock);
      return 0;
    }
  }
  int n = snprintf(gUsbfsDevicesPath, sizeof gUsbfsDevicesPath, "%s/devices", gUsbfsPath);
  if (n < 0 || static_cast<size_t>(n) >= sizeof gUsbfsDevicesPath) {
    // An empty path tells the refresh that there is no change time to compare, so it scans each
    // time.
    gUsbfsDevicesPath[0] = 0;
  } else {
    int fd = openRetrying(gUsbfsDevicesPath, O_RDONLY);
    if (fd < 0) {
      gUsbfsDevicesPath[0] = 0;
    } else {
      closeFd(fd);
    }
  }
  gDevicesMtime = 0;
  gRootOpenError = 0;
  pthread_mutex_lock(&gDevListLock);
  gDevList = nullptr;
  gDevListCount = 0;
  gDevListMod = 1;
  pthread_mutex_unlock(&gDevListLock);
  gDriverRunning = 1;
  pthread_mutex_unlock(&gDriverLock);
  // Called after the unlock because bdvRefreshList takes gDriverLock itself, and this mutex is not
  // recursive.
  bdvRefreshList();
  return 1;
}

void usbfsShutdown() {
  pthread_mutex_lock(&gDriverLock);
  if (gDriverRunning) {
    // Runs while the driver still counts as running and the lock is held, so no refresh can add
    // devices in between. It returns only after the I/O on each device has ended.
    removeAllDevices();
    gDriverRunning = 0;
  }
  pthread_mutex_unlock(&gDriverLock);
}

}  // namespace

int bdvStartup() { return usbfsStartup(); }

void bdvShutdown() { usbfsShutdown(); }

int bdvIsRunning() {
  pthread_mutex_lock(&gDriverLock);
  int r = gDriverRunning;
  pthread_mutex_unlock(&gDriverLock);
  return r;
}

// Returns the number of bytes written, always 4 on success; a smaller buffer is refused and left
// untouched.
int bdvGetDriverVersion(uint8_t* ver, uint32_t size) {
  if (ver == nullptr || size < 4) return -EINVAL;
  ver[0] = 0x00;
  ver[1] = 0x00;
  ver[2] = 0x10;
  ver[3] = 0x00;
  return 4;
}

void bdvRefreshList() {
  pthread_mutex_lock(&gDriverLock);
  refreshDeviceListLocked();
  pthread_mutex_unlock(&gDriverLock);
}

uint32_t bdvGetListMod() {
  pthread_mutex_lock(&gDevListLock);
  uint32_t r = gDevListMod;
  pthread_mutex_unlock(&gDevListLock);
  return r;
}

// Returns 1 if index is in the list, even with a null info, and 0 otherwise. New devices go to the
// front, so an index can mean another controller after any list change; bdvGetListMod shows
// whether one happened.
int bdvGetBolviInfo(int index, BdvBolviInfo* info) {
  int found = 0;
  pthread_mutex_lock(&gDevListLock);
  if (index >= 0 && index < gDevListCount) {
    found = 1;
    BdvDevice* d = gDevList;
    for (int i = 0; i < index && d != nullptr; ++i) d = d->next;
    if (d != nullptr && info != nullptr) {
      info->handle = d->handle;
      std::memcpy(info->serial, d->serial, BOLVI_SERIAL_SIZE - 1);
      info->serial[BOLVI_SERIAL_SIZE - 1] = 0;
    }
  }
  pthread_mutex_unlock(&gDevListLock);
  return found;
}

// The handle is only a number and holds no count: the device may be removed right after the
// unlock, and later calls then return -ENODEV.
int bdvGetBolviHandle(const char* serial, uint32_t* handle) {
  if (serial == nullptr || handle == nullptr) return -EINVAL;
  int r = -ENODEV;
  pthread_mutex_lock(&gDevListLock);
  for (BdvDevice* d = gDevList; d != nullptr; d = d->next) {
    if (std::strcmp(d->serial, serial) == 0) {
      *handle = d->handle;
      r = 0;
      break;
    }
  }
  pthread_mutex_unlock(&gDevListLock);
  return r;
}

int bdvGetSerialNum(uint32_t handle, char* dst, uint32_t size) {
  if (dst == nullptr) return -EINVAL;
  BdvDevice* dev = startBolviIo(handle);
  if (dev == nullptr) return -ENODEV;
  int r = 0;
  if (size != 0) {
    uint32_t n = 0;
    // The n + 1 keeps room for the terminator, which the result counts. A serial "AB12" gives 5
    // with a large buffer; with size 3 it is cut to "AB" and gives 3.
    while (n + 1 < size && n < BOLVI_SERIAL_SIZE - 1 && dev->serial[n] != 0) {
      dst[n] = dev->serial[n];
      ++n;
    }
    dst[n] = 0;
    r = static_cast<int>(n + 1);
  }
  finishBolviIo(dev);
  return r;
}

int bdvGetOwnerName(uint32_t handle, uint16_t* dst, uint32_t size) {
  if (dst == nullptr) return -EINVAL;
  BdvDevice* dev = startBolviIo(handle);
  if (dev == nullptr) return -ENODEV;
  int r = 0;
  if (size != 0) {
    uint32_t i = 0;
    for (; i < size && i < BOLVI_OWNER_NAME_UNITS; ++i) {
      dst[i] = dev->ownerName[i];
      if (dst[i] == 0) break;
    }
    // The buffer filled up before a zero was met, so its last unit is given up for the terminator.
    // In the other branch the result leaves the zero out.
    if (i >= size) {
      dst[size - 1] = 0;
      r = static_cast<int>(size);
    } else {
      r = static_cast<int>(i);
    }
  }
  finishBolviIo(dev);
  return r;
}

// Returns 0 for a connected device. A handle can still be listed after unplugging, until a refresh
// removes it, so the kernel is asked as well.
int bdvTestHandle(uint32_t handle) {
  BdvDevice* dev = startBolviIo(handle);
  if (dev == nullptr) return -ENODEV;
  int r = checkConnected(dev);
  finishBolviIo(dev);
  return r;
}

namespace {

// Runs f with the device's I/O count raised and none of this file's locks held, so a slow transfer
// does not block the list, while removal waits for f to return. An unknown or removed handle gives
// -ENODEV without calling f.
template <typename F>
int withDevice(uint32_t handle, F f) {
  BdvDevice* dev = startBolviIo(handle);
  if (dev == nullptr) return -ENODEV;
  int r = f(dev);
  finishBolviIo(dev);
  return r;
}

}  // namespace

int bdvGetBolviStatus(uint32_t handle, void* buf, uint32_t size) {
  return withDevice(handle, [&](BdvDevice* d) { return readBolviStatus(d, buf, size); });
}

int bdvRestartFirmware(uint32_t handle, uint32_t* reply) {
  return withDevice(handle, [&](BdvDevice* d) { return restartFirmware(d, reply); });
}

int bdvShutdownFirmware(uint32_t handle) {
  return withDevice(handle, [&](BdvDevice* d) { return shutdownFirmware(d); });
}

int bdvSetShutdownBehavior(uint32_t handle, int mode) {
  return withDevice(handle, [&](BdvDevice* d) { return setShutdownBehavior(d, mode); });
}

int bdvUpdateFirmware(uint32_t handle, const void* image, uint32_t size) {
  // Checked before the device is looked up. A size of 1500 fails as it is not whole blocks; the
  // largest accepted is 65535 * 1024 = 67107840 bytes. Size 0 passes, and only then may image be
  // null.
  if (!bdvFirmwareSizeValid(size)) return -EINVAL;
  if (image == nullptr && size != 0) return -EINVAL;
  return withDevice(handle, [&](BdvDevice* d) {
    return updateFirmware(d, image, size, BOLVI_FW_BLOCK_SIZE, 0, BOLVI_FW_LAST_BLOCK);
  });
}

int bdvRead(uint32_t handle, void* buf, uint32_t size, uint32_t timeoutMs, uint32_t* received) {
  // Cleared before any check, so the caller reads 0 rather than an old value when the call fails
  // with -EINVAL or -ENODEV.
  if (received != nullptr) *received = 0;
  if (buf == nullptr) return -EINVAL;
  return withDevice(handle,
                    [&](BdvDevice* d) { return bulkRead(d, buf, size, timeoutMs, received); });
}

int bdvWrite(uint32_t handle, const void* buf, uint32_t size, uint32_t timeoutMs, uint32_t* sent) {
  if (sent != nullptr) *sent = 0;
  if (buf == nullptr) return -EINVAL;
  return withDevice(handle,
                    [&](BdvDevice* d) { return bulkWrite(d, buf, size, timeoutMs, sent); });
}

// Takes a count like the transfers it stops, so it can run beside them from another thread and the
// record stays valid until it returns.
int bdvAbortIO(uint32_t handle) {
  return withDevice(handle, [&](BdvDevice* d) { return abortIO(d); });
}
