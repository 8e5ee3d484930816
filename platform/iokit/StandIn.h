#ifndef DRL_PLATFORM_IOKIT_STANDIN_H
#define DRL_PLATFORM_IOKIT_STANDIN_H

// The other side of the IOKit stand-in: what the system's kernel and USB stack would do. A bus
// (the tests' simulation) publishes devices into the service registry with a model that answers
// their USB requests, terminates them, and may watch and steer the stand-in's calls. None of
// this exists on a real system; the driver never includes it.

#include <memory>
#include <vector>

#include "platform/iokit/IOUSBLib.h"

namespace drl_iokit {

// One interface of a device. Calls come from any thread, concurrently; a model that blocks must
// return when abortPipe is called for the pipe or when its device is terminated.
class UsbInterfaceModel {
 public:
  virtual ~UsbInterfaceModel() = default;
  virtual IOReturn open() = 0;
  virtual IOReturn close() = 0;
  virtual IOReturn numEndpoints(UInt8* count) = 0;
  virtual IOReturn pipeProperties(UInt8 pipe, UInt8* direction, UInt8* number, UInt8* transferType,
                                  UInt16* maxPacketSize, UInt8* interval) = 0;
  virtual IOReturn pipeStatus(UInt8 pipe) = 0;
  virtual IOReturn abortPipe(UInt8 pipe) = 0;
  virtual IOReturn readPipe(UInt8 pipe, void* buf, UInt32* size, UInt32 noDataTimeout,
                            UInt32 completionTimeout) = 0;
  virtual IOReturn writePipe(UInt8 pipe, const void* buf, UInt32 size, UInt32 noDataTimeout,
                             UInt32 completionTimeout) = 0;
  virtual IOReturn clearPipeStallBothEnds(UInt8 pipe) = 0;
};

class UsbDeviceModel {
 public:
  virtual ~UsbDeviceModel() = default;
  virtual IOReturn vendor(UInt16* vendor) = 0;
  virtual IOReturn product(UInt16* product) = 0;
  virtual IOReturn open() = 0;
  virtual IOReturn close() = 0;
  virtual IOReturn getConfiguration(UInt8* configNum) = 0;
  virtual IOReturn setConfiguration(UInt8 configNum) = 0;
  virtual std::vector<std::shared_ptr<UsbInterfaceModel>> interfaces() = 0;
  virtual IOReturn reEnumerate(UInt32 options) = 0;
  virtual IOReturn deviceRequest(IOUSBDevRequestTO* request) = 0;
  virtual IOReturn manufacturerStringIndex(UInt8* index) = 0;
  virtual IOReturn serialNumberStringIndex(UInt8* index) = 0;
  virtual IOReturn abortPipeZero() = 0;
};

// Sees every call of the stand-in by its IOKit name (plug-in methods included) before it runs,
// and may make it fail: a nonzero fault is returned instead (calls that return an object return
// none). Called on the caller's thread without any stand-in lock held.
class Observer {
 public:
  virtual ~Observer() = default;
  virtual void onCall(const char* name) = 0;
  virtual IOReturn fault(const char* name) = 0;
};

// nullptr: no observer. Set it while no driver runs.
void setObserver(Observer* observer);

// true (the default): a CFRunLoopStop that comes before its thread has entered CFRunLoopRun
// still ends that thread's next run. false: such a stop is lost, as on the real system.
void setStopsStick(bool stick);

// Lists a device service of IOKit class "IOUSBDevice" with the idVendor and idProduct
// properties; matching notifications see it. Returns its id, held by the bus until terminated.
io_service_t publishDevice(UInt32 vendor, UInt32 product, std::shared_ptr<UsbDeviceModel> model);
// Ends the service: its interest notifications get kIOMessageServiceIsTerminated, and the bus's
// hold is dropped. The model is told nothing; the bus fails its calls from now on itself.
void terminateService(io_service_t service);
// Sends a message to the interest notifications of the service.
void messageService(io_service_t service, natural_t messageType);

struct Counters {
  long ioObjectRefs;         // ids handed out and not released yet
  long cfObjects;            // CoreFoundation objects alive (constants not counted)
  long plugIns;              // plug-in interfaces not destroyed
  long deviceInterfaces;     // device interfaces not released
  long interfaceInterfaces;  // interface interfaces not released
  long notificationPorts;    // ports not destroyed
};
Counters counters();

// Waits until no notification callout is queued on any run loop or running; false when that
// did not happen within timeoutMs.
bool waitIdle(int timeoutMs);

}  // namespace drl_iokit

#endif
