// Start and stop of the driver, the plug-and-play thread with its run loop, the opening of a
// controller's device and first interface, and the arrival and removal of a controller.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "bolvi/osx_driver/bdv_internal.h"
#include "support/drl_log.h"

namespace {

// Every global here is constant-initialised and never destroyed: a plug-and-play thread that
// a timed-out start abandoned may still run after the driver has given up on it.
std::atomic<int> gDriverRunning{0};
// Set to 1 once the thread has reported success, and back to 0 as the last step of pnp_shutdown(),
// when thread, devices and notification objects are gone. pnp_startup() returns at once while it
// is set.
std::atomic<int> gPnpIsActive{0};
pthread_t gPnpThread;
// True from a successful pthread_create() until the thread is joined or detached, so that
// pnp_shutdown() joins it at most once.
bool gPnpThreadJoinable = false;
// Retained by the thread itself, because CFRunLoopGetCurrent() gives no reference. pnp_shutdown()
// needs it to stop the loop from another thread.
CFRunLoopRef gPnpThreadRunLoop = nullptr;
// 0 while starting, 1 once running, 2 after the run loop has returned. -1 means no matching
// dictionary, -2 a failed registration, -5 that the starter gave up waiting. Leaving 0 is done by
// compare-exchange on both sides, so exactly one of thread and starter decides how a start ended.
std::atomic<int> gPnpThreadState{0};
IONotificationPortRef gNotificationPort = nullptr;
io_iterator_t gNotificationIter = 0;
// Plug-and-play threads that have not ended yet; a start waits for none but refuses to run a
// second one beside an abandoned one.
std::atomic<int> gPnpThreadsAlive{0};

// Six attempts with a pause of one second between them: a device that stays busy costs five
// pauses, about five seconds, before its arrival fails.
constexpr int kOpenAttempts = 6;
constexpr unsigned kOpenRetryMicros = 1000000;
constexpr unsigned kStartPollMicros = 5000;
constexpr unsigned kStartTimeoutMicros = 5000000;
constexpr unsigned kRemovalAbortMs = 50;
constexpr uint8_t kBulk = 2;
constexpr uint8_t kDirIn = 1;
constexpr uint8_t kDirOut = 0;
constexpr const char* kInterfaceFn = "openBolviInterface()";

// Also used on paths where the device was not opened or the open failed. The result of the close
// is ignored there, and the release still gives back the reference from QueryInterface().
void closeDevice(IOUSBDeviceInterface187** dev) {
  (*dev)->USBDeviceClose(dev);
  (*dev)->Release(dev);
}

void closeInterface(IOUSBInterfaceInterface190** intf) {
  (*intf)->USBInterfaceClose(intf);
  (*intf)->Release(intf);
}

// Repeats open only while another client holds the device or interface. Success and every other
// error end the loop at once, and the caller gets the result of the last attempt.
template <typename Open>
IOReturn openSeizing(Open open) {
  IOReturn kr = kIOReturnExclusiveAccess;
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    if (attempt > 0) bdvPause(kOpenRetryMicros);
    kr = open();
    if (kr != kIOReturnExclusiveAccess) break;
  }
  return kr;
}

// Hands out an opened and configured device, or leaves *deviceOut null. Every failure after
// QueryInterface() closes and releases dev here, so the caller has nothing to undo.
IOReturn openBolviDevice(io_service_t service, IOUSBDeviceInterface187*** deviceOut) {
  *deviceOut = nullptr;
  IOCFPlugInInterface** plugIn = nullptr;
  SInt32 score = 0;
  IOReturn kr = IOCreatePlugInInterfaceForService(service, kIOUSBDeviceUserClientTypeID,
                                                  kIOCFPlugInInterfaceID, &plugIn, &score);
  if (kr != kIOReturnSuccess || plugIn == nullptr) {
    if (kr == kIOReturnSuccess) kr = kIOReturnInternalError;
    bdvLog(0, "Unable to create a Device plug-in. Error code: 0x%08x", static_cast<unsigned>(kr));
    return kr;
  }
  IOUSBDeviceInterface187** dev = nullptr;
  HRESULT hr = (*plugIn)->QueryInterface(plugIn, CFUUIDGetUUIDBytes(kIOUSBDeviceInterfaceID187),
                                         reinterpret_cast<LPVOID*>(&dev));
  // The plug-in was needed only to obtain the device interface, which holds its own reference.
  // Destroying it before the check covers the failing path too.
  IODestroyPlugInInterface(plugIn);
  if (hr < 0 || dev == nullptr) {
    bdvLog(0, "QueryInterface() for kIOUSBDeviceInterfaceID187 failed. Error code: 0x%08x",
           static_cast<unsigned>(hr));
    return kIOReturnInternalError;
  }
  UInt16 vendor = 0;
  UInt16 product = 0;
  kr = (*dev)->GetDeviceVendor(dev, &vendor);
  if (kr != kIOReturnSuccess) {
    bdvLog(0, "GetDeviceVendor() failed. Error code: 0x%08x", static_cast<unsigned>(kr));
    closeDevice(dev);
    return kr;
  }
  kr = (*dev)->GetDeviceProduct(dev, &product);
  if (kr != kIOReturnSuccess) {
    bdvLog(0, "GetDeviceProduct() failed. Error code: 0x%08x", static_cast<unsigned>(kr));
    closeDevice(dev);
    return kr;
  }
  // The IDs are checked before the open, so that a device of another kind is never seized.
  if (vendor != BOLVI_VENDOR_ID || product != BOLVI_PRODUCT_ID) {
    bdvLog(1, "Found unexpected device. VendorID = 0x%04x, ProductID = 0x%04x", vendor, product);
    closeDevice(dev);
    return kIOReturnUnsupported;
  }
  kr = openSeizing([&] { return (*dev)->USBDeviceOpenSeize(dev); });
  if (kr != kIOReturnSuccess) {
    if (kr == kIOReturnExclusiveAccess) {
      bdvLog(0, "Exclusive Access error opening device. Mac Classic (or another app) may be holding it.");
    } else {
      bdvLog(0, "Unable to open device: 0x%08x", static_cast<unsigned>(kr));
    }
    closeDevice(dev);
    return kr;
  }
  char manuf[129] = {};  // a failed read leaves the string empty
  if (readManufName(dev, manuf, sizeof manuf) != kIOReturnSuccess) manuf[0] = 0;
  // Six bytes are compared, so the terminator counts: the name must match exactly, and a longer
  // one with the same beginning is refused. The buffer holds 129 characters, while a string
  // descriptor of at most 255 bytes carries no more than 126.
  if (std::memcmp(manuf, "Dralo", 6) != 0) {
    bdvLog(1, "Found unexpected device. VendorID = 0x%04x, ProductID = 0x%04x, Manuf = %s", vendor,
           product, manuf);
    closeDevice(dev);
    return kIOReturnUnsupported;
  }
  UInt8 config = 0;
  kr = (*dev)->GetConfiguration(dev, &config);
  // Interfaces exist only within a chosen configuration, so this has to succeed before
  // openBolviInterface() can look for one.
  if (kr == kIOReturnSuccess) kr = (*dev)->SetConfiguration(dev, 1);
  if (kr != kIOReturnSuccess) {
    closeDevice(dev);
    return kr;
  }
  *deviceOut = dev;
  return kIOReturnSuccess;
}

// Opens the first interface of an open, configured device and picks its bulk pipes. The three
// outputs are set together at the very end. On failure the interface is already closed, while dev
// stays with the caller.
IOReturn openBolviInterface(IOUSBDeviceInterface187** dev,
                            IOUSBInterfaceInterface190*** interfaceOut, uint8_t* inPipeOut,
                            uint8_t* outPipeOut) {
  *interfaceOut = nullptr;
  IOUSBFindInterfaceRequest request;
  // No class or setting is asked for, so each interface matches and the first one the iterator
  // yields is taken.
  request.bInterfaceClass = kIOUSBFindInterfaceDontCare;
  request.bInterfaceSubClass = kIOUSBFindInterfaceDontCare;
  request.bInterfaceProtocol = kIOUSBFindInterfaceDontCare;
  request.bAlternateSetting = kIOUSBFindInterfaceDontCare;
  io_iterator_t iterator = 0;
  IOReturn kr = (*dev)->CreateInterfaceIterator(dev, &request, &iterator);
  if (kr != kIOReturnSuccess) {
    bdvLog(0, "%s: Unable to get interface iterator. Error code: 0x%08x", kInterfaceFn,
           static_cast<unsigned>(kr));
    return kr;
  }
  io_service_t service = IOIteratorNext(iterator);
  // The service carries its own reference, so the iterator can go before the service is looked at,
  // also when there was none.
  IOObjectRelease(iterator);
  if (service == 0) {
    bdvLog(0, "%s: Unable to get first interface from iterator.", kInterfaceFn);
    return kIOReturnInternalError;
  }
  IOCFPlugInInterface** plugIn = nullptr;
  SInt32 score = 0;
  kr = IOCreatePlugInInterfaceForService(service, kIOUSBInterfaceUserClientTypeID,
                                         kIOCFPlugInInterfaceID, &plugIn, &score);
  IOObjectRelease(service);
  if (kr != kIOReturnSuccess || plugIn == nullptr) {
    if (kr == kIOReturnSuccess) kr = kIOReturnInternalError;
    bdvLog(0, "%s: Unable to create Interface plug-in. Error code: 0x%08x", kInterfaceFn,
           static_cast<unsigned>(kr));
    return kr;
  }
  IOUSBInterfaceInterface190** intf = nullptr;
  HRESULT hr = (*plugIn)->QueryInterface(plugIn, CFUUIDGetUUIDBytes(kIOUSBInterfaceInterfaceID190),
                                         reinterpret_cast<LPVOID*>(&intf));
  IODestroyPlugInInterface(plugIn);
  if (hr < 0 || intf == nullptr) {
    bdvLog(0, "%s: QueryInterface failed with error code: 0x%08x", kInterfaceFn,
           static_cast<unsigned>(hr));
    return kIOReturnInternalError;
  }
  kr = openSeizing([&] { return (*intf)->USBInterfaceOpenSeize(intf); });
  if (kr != kIOReturnSuccess) {
    if (kr == kIOReturnExclusiveAccess) {
      bdvLog(0, "%s: Exclusive Access error opening interface. Mac Classic (or another app) may be holding it.",
             kInterfaceFn);
    } else {
      bdvLog(0, "%s: Unable to open interface: 0x%08x", kInterfaceFn, static_cast<unsigned>(kr));
    }
    closeInterface(intf);
    return kr;
  }
  UInt8 endpoints = 0;
  kr = (*intf)->GetNumEndpoints(intf, &endpoints);
  if (kr != kIOReturnSuccess) {
    bdvLog(0, "%s: Unable to get number of endpoints: 0x%08x", kInterfaceFn,
           static_cast<unsigned>(kr));
    closeInterface(intf);
    return kr;
  }
  uint8_t inPipe = 0;
  uint8_t outPipe = 0;
  // Pipe references start at 1, because 0 is the control pipe, which GetNumEndpoints() does not
  // count. That leaves 0 free to mean "not found" in inPipe and outPipe.
  for (int pipe = 1; pipe <= endpoints; ++pipe) {
    UInt8 direction = 0, number = 0, type = 0, interval = 0;
    UInt16 maxPacket = 0;
    kr = (*intf)->GetPipeProperties(intf, static_cast<UInt8>(pipe), &direction, &number, &type,
                                    &maxPacket, &interval);
    // A pipe that cannot be described is skipped and does not fail the open by itself. The check
    // after the loop decides whether enough was found.
    if (kr != kIOReturnSuccess) {
      bdvLog(1, "%s: Unable to get properties of pipe %d. Error code: 0x%08x", kInterfaceFn, pipe,
             static_cast<unsigned>(kr));
      continue;
    }
    if (type != kBulk) continue;
    // The first bulk pipe of each direction wins. With pipe 1 interrupt in, 2 bulk in, 3 bulk out
    // and 4 bulk in, the result is 2 for reading and 3 for writing.
    if (direction == kDirIn && inPipe == 0) inPipe = static_cast<uint8_t>(pipe);
    if (direction == kDirOut && outPipe == 0) outPipe = static_cast<uint8_t>(pipe);
  }
  if (inPipe == 0 || outPipe == 0) {
    bdvLog(0, "%s: Interface does not provide required pipes", kInterfaceFn);
    closeInterface(intf);
    return kIOReturnUnsupported;
  }
  *interfaceOut = intf;
  *inPipeOut = inPipe;
  *outPipeOut = outPipe;
  return kIOReturnSuccess;
}

void pnpDeviceRemovedCallback(void* refCon, io_service_t service, natural_t messageType,
                              void* messageArgument);

// What the arrival obtained, released in reverse order unless it was handed to a listed record.
struct Arrival {
  IOUSBDeviceInterface187** dev = nullptr;
  IOUSBInterfaceInterface190** intf = nullptr;
  BdvDevice* record = nullptr;
  bool lockMade = false;
  bool eventMade = false;

  // The record's lock and condition are destroyed only if their flags say they were initialised.
  // The interface is closed before the device it belongs to. After a successful listing all three
  // pointers are null and nothing happens here.
  ~Arrival() {
    if (record != nullptr) {
      if (eventMade) pthread_cond_destroy(&record->ioCountEvent);
      if (lockMade) pthread_mutex_destroy(&record->ioCountLock);
      record->~BdvDevice();
      std::free(record);
    }
    if (intf != nullptr) closeInterface(intf);
    if (dev != nullptr) closeDevice(dev);
  }
};

// The record was made by calloc() and placement new, so its destructor is called by hand and the
// memory goes back through free(). Nobody may hold or wait on its lock any more.
void freeRecord(BdvDevice* device) {
  pthread_cond_destroy(&device->ioCountEvent);
  pthread_mutex_destroy(&device->ioCountLock);
  device->~BdvDevice();
  std::free(device);
}

// Takes the record off the list first, so that no new call can find it, then drives out the calls
// already inside and frees everything. The pointer is dead afterwards, so this must run once per
// record.
void removeOldDevice(BdvDevice* device) {
  removeBolviFromList(device);
  device->removed.store(1);
  abortIO(device);
  pthread_mutex_lock(&device->ioCountLock);
  // Gives up the count of 1 that addNewDevice() set for the listing itself. With two calls inside,
  // the count goes from 3 to 2 and the loop waits for both; with none it reaches 0 and the loop is
  // skipped.
  --device->ioCount;
  while (device->ioCount > 0) {
    // A call may have been counted but not have reached its transfer when the abort came: abort
    // again until every call has left.
    struct timespec until;
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_nsec += static_cast<long>(kRemovalAbortMs) * 1000000L;
    // pthread_cond_timedwait() takes an absolute time whose nanoseconds must stay below one
    // second. For example 980000000 plus 50 ms is 1030000000, which becomes one second more and
    // 30000000.
    if (until.tv_nsec >= 1000000000L) {
      until.tv_sec += 1;
      until.tv_nsec -= 1000000000L;
    }
    if (pthread_cond_timedwait(&device->ioCountEvent, &device->ioCountLock, &until) == ETIMEDOUT &&
        device->ioCount > 0) {
      // The abort runs without the lock, so that calls it ends are not blocked on the count. The
      // loop tests the count afresh once the lock is held again.
      pthread_mutex_unlock(&device->ioCountLock);
      abortIO(device);
      pthread_mutex_lock(&device->ioCountLock);
    }
  }
  pthread_mutex_unlock(&device->ioCountLock);
  // Only now is no call using the interfaces. Closing them earlier would pull them from under a
  // running transfer or the abort above.
  closeInterface(device->interfaceIntf);
  closeDevice(device->deviceIntf);
  // Ends the removal notification while the record still exists, because the callback's refCon is
  // this very pointer.
  if (device->notification != 0) IOObjectRelease(device->notification);
  freeRecord(device);
}

// Opens the controller and reads its strings into a new record (arrival steps 1 to 7); what
// was obtained stays in a for the caller to list or release.
IOReturn openNewRecord(io_service_t service, Arrival& a, uint8_t* inPipe, uint8_t* outPipe) {
  IOReturn kr = openBolviDevice(service, &a.dev);
  if (kr != kIOReturnSuccess) {
    bdvLog(1, "openBolviDevice() failed. Error code: 0x%08x", static_cast<unsigned>(kr));
    return kr;
  }
  kr = openBolviInterface(a.dev, &a.intf, inPipe, outPipe);
  if (kr != kIOReturnSuccess) {
    bdvLog(1, "openBolviInterface() failed. Error code: 0x%08x", static_cast<unsigned>(kr));
    return kr;
  }
  a.record = static_cast<BdvDevice*>(std::calloc(1, sizeof(BdvDevice)));
  if (a.record == nullptr) {
    log_location(__FILE__, __LINE__, "addNewDevice");
    bdvLog(0, "Error allocating memory");
    return kIOReturnNoMemory;
  }
  // Constructs the members in the zeroed memory. From here the Arrival destructor may call
  // ~BdvDevice(), and no return lies between the allocation and this line that would leave a
  // record unconstructed.
  new (a.record) BdvDevice();
  BdvDevice* d = a.record;
  int e = pthread_mutex_init(&d->ioCountLock, nullptr);
  if (e != 0) {
    bdvLog(0, "Error initializing ioCountLock mutex. Error code: 0x%08x", static_cast<unsigned>(e));
    return kIOReturnInternalError;
  }
  // Set only after the initialisation succeeded, so that Arrival does not destroy a mutex that
  // never existed. The same goes for eventMade.
  a.lockMade = true;
  e = pthread_cond_init(&d->ioCountEvent, nullptr);
  if (e != 0) {
    bdvLog(0, "Error initializing ioCount event. Error code: 0x%08x", static_cast<unsigned>(e));
    return kIOReturnInternalError;
  }
  a.eventMade = true;
  kr = readSerialNum(a.dev, d->serialNum, BOLVI_SERIAL_SIZE);
  if (kr != kIOReturnSuccess) {
    bdvLog(0, "Failed to read serial number from device. Error code: 0x%08x",
           static_cast<unsigned>(kr));
    return kr;
  }
  // A failure here fails the whole arrival, just as for the serial number: a controller is not
  // listed without both strings.
  kr = readOwnerName(a.dev, d->ownerName, BOLVI_OWNER_NAME_UNITS);
  if (kr != kIOReturnSuccess) {
    bdvLog(0, "Failed to read owner name from device. Error code: 0x%08x",
           static_cast<unsigned>(kr));
  }
  return kr;
}

// Runs on the plug-and-play thread, either for the devices present at start or from its run loop.
// It returns after the controller is listed and watched, or with everything it obtained released.
IOReturn addNewDevice(io_service_t service) {
  bdvLog(4, "%s - begin", "addNewDevice");
  IOReturn kr;
  {
    Arrival a;
    uint8_t inPipe = 0;
    uint8_t outPipe = 0;
    kr = openNewRecord(service, a, &inPipe, &outPipe);
    if (kr == kIOReturnSuccess) {
      BdvDevice* d = a.record;
      // The record is filled completely before addBolviToList(), since another thread's call can
      // find it as soon as it is listed.
      d->handle = generateBolviHandle();
      d->deviceIntf = a.dev;
      d->interfaceIntf = a.intf;
      d->inPipe = inPipe;
      d->outPipe = outPipe;
      d->removed.store(0);
      // The listing counts as one user. The count therefore cannot reach 0 between calls, only
      // after removeOldDevice() has taken this one away.
      d->ioCount = 1;
      // A list that cannot grow fails the arrival: the record is released with the rest.
      kr = addBolviToList(d);
      if (kr == kIOReturnSuccess) {
        // Listed: from here on the record is released by its removal only.
        a.dev = nullptr;
        a.intf = nullptr;
        a.record = nullptr;
        // The port's source belongs to this thread's run loop, so the removal callback cannot run
        // until this function has returned and d->notification is stored.
        kr = IOServiceAddInterestNotification(gNotificationPort, service, kIOGeneralInterest,
                                              pnpDeviceRemovedCallback, d, &d->notification);
        if (kr != kIOReturnSuccess) {
          bdvLog(0, "IOServiceAddInterestNotification failed with error code: 0x%08x",
                 static_cast<unsigned>(kr));
          // Keeps removeOldDevice() from releasing a notification that was never made.
          d->notification = 0;
          // A call may have found the record in the meantime: the full removal waits for it.
          removeOldDevice(d);
        }
      }
    }
  }
  bdvLog(4, "%s - end", "addNewDevice");
  return kr;
}

void pnpDeviceAddedCallback(void*, io_iterator_t iterator) {
  // The iterator must be emptied, because IOKit announces further arrivals only after that. A
  // controller that fails to open is passed over and the next one still gets its turn.
  while (io_service_t service = IOIteratorNext(iterator)) {
    addNewDevice(service);
    IOObjectRelease(service);
  }
}

// Called for every general-interest message about a listed device. Only termination removes the
// record; an open attempt by another program is just logged, and the rest is ignored.
void pnpDeviceRemovedCallback(void* refCon, io_service_t, natural_t messageType, void*) {
  if (messageType == kIOMessageServiceIsTerminated) {
    if (refCon != nullptr) removeOldDevice(static_cast<BdvDevice*>(refCon));
  } else if (messageType == kIOMessageServiceIsAttemptingOpen) {
    bdvLog(1, "Another app is trying to access our device. Ignoring...");
  }
}

// Removes every listed device after its firmware was told to shut down. Only once the
// plug-and-play thread has ended, so that no removal callback can take a record twice.
void removeAllDevices(bool shutDownFirmware) {
  // removeOldDevice() unlists the record before anything else, so each round finds a new first
  // entry and the loop ends with an empty list.
  while (BdvDevice* d = firstListedDevice()) {
    // Has to come before the removal, which closes the device the request travels through. Its
    // result is ignored, so a controller that no longer answers does not hold up the rest.
    if (shutDownFirmware) shutdownFirmware(d);
    removeOldDevice(d);
  }
}

// Each global is cleared after its release, so a second call does nothing. Call it only when the
// thread no longer uses its run loop: from the thread itself on its way out, or after joining it.
void releaseNotificationObjects() {
  if (gPnpThreadRunLoop != nullptr) {
    CFRelease(gPnpThreadRunLoop);
    gPnpThreadRunLoop = nullptr;
  }
  if (gNotificationPort != nullptr) {
    IONotificationPortDestroy(gNotificationPort);
    gNotificationPort = nullptr;
  }
  if (gNotificationIter != 0) {
    IOObjectRelease(gNotificationIter);
    gNotificationIter = 0;
  }
}

// Moves the state from 0 (starting) to the thread's own value; false when the starter gave up
// on the thread first.
bool reportState(int state) {
  int expected = 0;
  return gPnpThreadState.compare_exchange_strong(expected, state);
}

// A thread whose start timed out: nobody will stop or join it, so it undoes its own work.
void windDownAbandoned() {
  // This runs on the abandoned thread before it ever enters its run loop, so no removal callback
  // can compete for the records. The firmware is not told to shut down here.
  removeAllDevices(false);
  releaseNotificationObjects();
}

// The matching dictionary of the controller's identity, or NULL when it cannot be made whole.
CFMutableDictionaryRef controllerMatching() {
  CFMutableDictionaryRef matching = IOServiceMatching(kIOUSBDeviceClassName);
  if (matching == nullptr) return nullptr;
  const struct {
    CFStringRef key;
    SInt32 value;
  } ids[] = {{CFSTR(kUSBVendorID), BOLVI_VENDOR_ID}, {CFSTR(kUSBProductID), BOLVI_PRODUCT_ID}};
  for (const auto& id : ids) {
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &id.value);
    if (number == nullptr) {
      CFRelease(matching);
      return nullptr;
    }
    CFDictionarySetValue(matching, id.key, number);
    CFRelease(number);
  }
  return matching;
}

// The thread's way out; a thread the starter gave up on undoes its own work first.
void* leavePnpThread(bool abandoned) {
  if (abandoned) windDownAbandoned();
  --gPnpThreadsAlive;
  return nullptr;
}

void* pnpNotificationThread(void*) {
  CFMutableDictionaryRef matching = controllerMatching();
  if (matching == nullptr) {
    bdvLog(0, "Couldn't create a USB matching dictionary.");
    return leavePnpThread(!reportState(-1));
  }
  gNotificationPort = IONotificationPortCreate(BDV_IO_MAIN_PORT);
  if (gNotificationPort == nullptr) {
    // Nothing can be registered without a port.
    CFRelease(matching);
    bdvLog(0, "Error registering for DeviceAdded notification. Error code: 0x%08x",
           static_cast<unsigned>(kIOReturnNoMemory));
    return leavePnpThread(!reportState(-2));
  }
  gPnpThreadRunLoop = CFRunLoopGetCurrent();
  CFRetain(gPnpThreadRunLoop);
  CFRunLoopAddSource(gPnpThreadRunLoop, IONotificationPortGetRunLoopSource(gNotificationPort),
                     kCFRunLoopDefaultMode);
  IOReturn kr = IOServiceAddMatchingNotification(gNotificationPort, kIOFirstMatchNotification,
                                                 matching, pnpDeviceAddedCallback, nullptr,
                                                 &gNotificationIter);
  if (kr != kIOReturnSuccess) {
    bdvLog(0, "Error registering for DeviceAdded notification. Error code: 0x%08x",
           static_cast<unsigned>(kr));
    gNotificationIter = 0;
    return leavePnpThread(!reportState(-2));
  }
  pnpDeviceAddedCallback(nullptr, gNotificationIter);
  if (!reportState(1)) return leavePnpThread(true);
  CFRunLoopRun();
  gPnpThreadState.store(2);
  return leavePnpThread(false);
}

// Returns 1 when the thread runs, or already ran, and 0 otherwise. It blocks until the thread has
// dealt with the controllers present or the timeout has passed.
int pnp_startup() {
  if (gPnpIsActive.load() != 0) return 1;
  if (gPnpThreadsAlive.load() != 0) {
    bdvLog(0, "Error starting PNP thread. Error code: %d", -5);
    return 0;
  }
  {
    // No thread of an earlier start is left, so nobody else looks at the list now.
    pthread_mutex_lock(&gDevListLock);
    // The array of an earlier run is replaced under the list lock, with capacity, count and
    // modification number reset alongside, so the lock's holders never see them disagree.
    std::free(gDevList);
    gDevList = static_cast<BdvDevice**>(std::calloc(BDV_LIST_START_CAPACITY, sizeof(BdvDevice*)));
    gDevListCapacity = gDevList == nullptr ? 0 : BDV_LIST_START_CAPACITY;
    const bool allocated = gDevList != nullptr;
    gDevListCount = 0;
    gDevListMod = 0;
    pthread_mutex_unlock(&gDevListLock);
    if (!allocated) return 0;
  }
  gNotificationPort = nullptr;
  gPnpThreadRunLoop = nullptr;
  gNotificationIter = 0;
  gPnpThreadJoinable = false;
  gPnpThreadState.store(0);

  pthread_attr_t attr;
  int e = pthread_attr_init(&attr);
  if (e != 0) {
    bdvLog(0, "Error initializing thread attribute. Error code: 0x%08x", static_cast<unsigned>(e));
    return 0;
  }
  e = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_JOINABLE);
  if (e != 0) {
    pthread_attr_destroy(&attr);
    bdvLog(0, "Error setting thread detach state. Error code: 0x%08x", static_cast<unsigned>(e));
    return 0;
  }
  // Counted before the thread exists. Otherwise a thread that failed quickly could lower the count
  // before it was raised.
  ++gPnpThreadsAlive;
  e = pthread_create(&gPnpThread, &attr, pnpNotificationThread, nullptr);
  pthread_attr_destroy(&attr);
  if (e != 0) {
    --gPnpThreadsAlive;
    bdvLog(0, "Error creating thread. Error code: 0x%08x", static_cast<unsigned>(e));
    return 0;
  }
  gPnpThreadJoinable = true;
  unsigned waited = 0;
  // Each round adds 5000 microseconds, and the test is "greater than", so the start gives up after
  // 1001 pauses. Only the pauses are counted, so the real time may be somewhat longer.
  while (gPnpThreadState.load() == 0) {
    bdvPause(kStartPollMicros);
    waited += kStartPollMicros;
    if (waited > kStartTimeoutMicros) {
      int expected = 0;
      // If the thread reports in this last moment the exchange fails and its value stands. The
      // state is therefore read again below instead of assuming -5.
      gPnpThreadState.compare_exchange_strong(expected, -5);
      break;
    }
  }
  const int state = gPnpThreadState.load();
  if (state >= 0) {
    gPnpIsActive.store(1);
    return 1;
  }
  if (state == -5) {
    // The thread goes on alone and undoes its own work when it gets that far.
    pthread_detach(gPnpThread);
  } else {
    // A thread that reported -1 or -2 leaves its notification objects to the starter. The join
    // makes sure it has ended before they are released.
    pthread_join(gPnpThread, nullptr);
    releaseNotificationObjects();
  }
  gPnpThreadJoinable = false;
  bdvLog(0, "Error starting PNP thread. Error code: %d", state);
  return 0;
}

// The order matters: the loop is stopped and the thread joined first, and only then are the
// devices removed and the port and run loop released. It must not be called from the plug-and-play
// thread, which would wait for itself.
void pnp_shutdown() {
  if (gPnpIsActive.load() == 0) return;
  if (gPnpThreadRunLoop != nullptr) {
    // A stop that comes before the thread has entered its run loop is lost: stop until the
    // thread reports that its loop has returned.
    CFRunLoopStop(gPnpThreadRunLoop);
    while (gPnpThreadState.load() == 1) {
      bdvPause(kStartPollMicros);
      CFRunLoopStop(gPnpThreadRunLoop);
    }
  }
  if (gPnpThreadJoinable) {
    pthread_join(gPnpThread, nullptr);
    gPnpThreadJoinable = false;
  }
  removeAllDevices(true);
  releaseNotificationObjects();
  gPnpIsActive.store(0);
}

}  // namespace

// Returns 1 if the driver runs, whether started now or earlier, and 0 if the start failed. A
// failed start leaves the flag at 0, so it can be tried again.
int bdvStartup() {
  if (gDriverRunning.load() != 0) return 1;
  gDriverRunning.store(pnp_startup());
  return gDriverRunning.load();
}

// The flag falls only after pnp_shutdown() has returned, so bdvIsRunning() still answers 1 while
// devices are being removed.
void bdvShutdown() {
  if (gDriverRunning.load() == 0) return;
  pnp_shutdown();
  gDriverRunning.store(0);
}

int bdvIsRunning() { return gDriverRunning.load(); }
