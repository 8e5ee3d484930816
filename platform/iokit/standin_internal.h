#ifndef DRL_PLATFORM_IOKIT_STANDIN_INTERNAL_H
#define DRL_PLATFORM_IOKIT_STANDIN_INTERNAL_H

// Objects and state shared by the parts of the stand-in.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/iokit/StandIn.h"

namespace drl_iokit {

struct CFObject {
  explicit CFObject(bool constant = false);
  virtual ~CFObject();
  CFObject(const CFObject&) = delete;
  CFObject& operator=(const CFObject&) = delete;
  std::atomic<int> refs{1};
  const bool constant;
};

CFObject* cfObject(CFTypeRef ref);

// One queued notification callout of a port. Releasing its notification leaves it queued, as a
// message already in the port's queue is; destroying the port drops it.
struct Callout {
  IONotificationPortRef port;
  std::function<void()> run;
};

// What the real call does with an argument it cannot take: the process ends, with a line that
// names the call.
[[noreturn]] void crash(const char* call, const char* what);

}  // namespace drl_iokit

struct __CFString : drl_iokit::CFObject {
  explicit __CFString(std::string t) : CFObject(true), text(std::move(t)) {}
  std::string text;
};

struct __CFNumber : drl_iokit::CFObject {
  explicit __CFNumber(SInt32 v) : value(v) {}
  SInt32 value;
};

struct __CFDictionary : drl_iokit::CFObject {
  ~__CFDictionary() override;
  std::vector<std::pair<CFTypeRef, CFTypeRef>> entries;
};

struct __CFUUID : drl_iokit::CFObject {
  explicit __CFUUID(const CFUUIDBytes& b) : CFObject(true), bytes(b) {}
  CFUUIDBytes bytes;
};

struct __CFRunLoop : drl_iokit::CFObject {
  ~__CFRunLoop() override;  // callouts still queued are dropped
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<drl_iokit::Callout> queue;
  bool stopped = false;                // sticks until a run ends on it
  bool inRun = false;                  // a thread is inside CFRunLoopRun on it
  IONotificationPortRef running = nullptr;  // port whose callout runs now
  std::thread::id runningOn;
};

struct __CFRunLoopSource : drl_iokit::CFObject {
  IONotificationPortRef port = nullptr;
};

namespace drl_iokit {

// Queues a callout on the loop and counts it as pending.
void postCallout(CFRunLoopRef loop, Callout callout);
// Drops the queued callouts of the port; waits for one that runs on another thread.
void dropCallouts(CFRunLoopRef loop, IONotificationPortRef port);
// Pending callouts: +1 when queued anywhere, -1 when run or dropped.
void addPending(long delta);

// Reports the call to the observer and returns its fault (0: go on).
IOReturn observe(const char* name);

long liveCount(const std::atomic<long>& counter);
extern std::atomic<long> gCFObjects;
extern std::atomic<long> gIoObjectRefs;
extern std::atomic<long> gPlugIns;
extern std::atomic<long> gDeviceInterfaces;
extern std::atomic<long> gInterfaceInterfaces;
extern std::atomic<long> gPorts;

// The plug-in objects of IOUSBLib, made for a service's model.
IOCFPlugInInterface** newDevicePlugIn(std::shared_ptr<UsbDeviceModel> model);
IOCFPlugInInterface** newInterfacePlugIn(std::shared_ptr<UsbInterfaceModel> model);
// A service for one interface of a device, handed to the caller of CreateInterfaceIterator
// through an iterator.
io_iterator_t newInterfaceIterator(const std::vector<std::shared_ptr<UsbInterfaceModel>>& list);

}  // namespace drl_iokit

#endif
