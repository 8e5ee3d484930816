// IOKit stand-in: the service registry, iterators, notifications and plug-ins. One lock guards
// the registry; it is never held while a callout or a model runs.

#include <cstring>
#include <map>
#include <memory>

#include "platform/iokit/standin_internal.h"

namespace drl_iokit {

// References handed to callers and not yet given back: newNotification, newInterfaceIterator and
// IOIteratorNext add one, a successful IOObjectRelease takes one off. Holds inside the registry,
// such as services queued on an iterator, are not counted.
std::atomic<long> gIoObjectRefs{0};
std::atomic<long> gPorts{0};

namespace {

enum class Kind { DeviceService, InterfaceService, Iterator, MatchNotification, InterestNotification };

// One registry entry; its kind decides which of the field groups are in use. The entry lives while
// refs is above zero or published is set. Besides callers, refs counts the holds that the items of
// other entries have on it.
struct Object {
  Kind kind;
  int refs = 0;  // the callers' references
  // Services.
  bool published = false;  // the bus's hold
  // Cleared for good by terminateService. An inactive device stays in the registry while someone
  // holds it, but it no longer matches, takes no further messages and yields no plug-in. Interface
  // services never have it set.
  bool active = false;
  UInt32 vendor = 0;
  UInt32 product = 0;
  std::shared_ptr<UsbDeviceModel> device;
  std::shared_ptr<UsbInterfaceModel> interface;
  // Iterators (a matching notification is one) and notifications.
  std::deque<io_object_t> items;  // held objects not handed out yet
  // Set when IOIteratorNext finds items empty, cleared when offer posts a callout, so one drain
  // leads to at most one callout. A new notification starts unarmed.
  bool armed = false;
  // Null once dropNotification has cut the notification off. publishDevice and message then skip
  // the entry, while its id stays valid until released.
  IONotificationPortRef port = nullptr;
  IOServiceMatchingCallback matched = nullptr;
  IOServiceInterestCallback interest = nullptr;
  void* refCon = nullptr;
  std::string matchClass;
  std::vector<std::pair<std::string, SInt32>> matchNumbers;
  io_service_t service = 0;  // interest notification's service
};

// Never destroyed, so calls made while static objects are being torn down still find it; the same
// goes for the map below.
std::mutex& registryMutex() {
  static auto* m = new std::mutex;
  return *m;
}

std::map<io_object_t, Object>& objects() {
  static auto* m = new std::map<io_object_t, Object>;
  return *m;
}

io_object_t gNextId = 0x1000;

// Registry lock held. std::map does not move its entries, so the pointer stays good while others
// are added, until this id is erased.
Object* find(io_object_t id) {
  auto it = objects().find(id);
  return it == objects().end() ? nullptr : &it->second;
}

// Registry lock held. The entry starts unpublished with refs 0, so the caller must set one of the
// two before letting go of the lock. When the counter wraps past 0xFFFFFFFF the loop skips 0,
// which callers read as "no object", and any id still in use.
io_object_t newObject(Kind kind) {
  io_object_t id;
  do {
    id = gNextId++;
  } while (id == 0 || find(id) != nullptr);
  objects()[id].kind = kind;
  return id;
}

// Registry lock held. Frees the object once nobody holds it.
void collect(io_object_t id);

void releaseRef(io_object_t id) {
  Object* o = find(id);
  if (o == nullptr) return;
  --o->refs;
  collect(id);
}

void collect(io_object_t id) {
  Object* o = find(id);
  if (o == nullptr || o->refs > 0 || o->published) return;
  // Moved out first, as erase destroys the entry. Releasing an iterator with two interface
  // services still queued frees three entries this way: the iterator's own, then each service as
  // its refs go from 1 to 0.
  std::deque<io_object_t> items = std::move(o->items);
  objects().erase(id);
  for (io_object_t item : items) releaseRef(item);
}

}  // namespace

}  // namespace drl_iokit

struct IONotificationPort {
  __CFRunLoopSource* source = nullptr;
  CFRunLoopRef loop = nullptr;           // retained once the source is on it
  std::deque<drl_iokit::Callout> early;  // posted before that
  // Ids whose port field points here. They hold no reference: the notifications belong to the
  // caller and outlive the port.
  std::vector<io_object_t> notifications;
};

namespace drl_iokit {

namespace {

// Registry lock held: a notification of the port, held by the caller.
io_object_t newNotification(Kind kind, IONotificationPortRef port, void* refCon) {
  io_object_t id = newObject(kind);
  Object& n = objects()[id];
  n.refs = 1;
  n.port = port;
  n.refCon = refCon;
  port->notifications.push_back(id);
  ++gIoObjectRefs;
  return id;
}

// Registry lock held.
void post(IONotificationPortRef port, Callout c) {
  if (port->loop != nullptr) {
    postCallout(port->loop, std::move(c));
  } else {
    // Callouts waiting in early count as pending too. CFRunLoopAddSource or dropNotification takes
    // that count off again.
    addPending(1);
    port->early.push_back(std::move(c));
  }
}

// Only vendor and product are compared, and a key left out fits anything: with just idVendor 5 in
// the dictionary, a device of vendor 5 matches whatever its product. Other number keys are
// ignored.
bool matches(const Object& n, const Object& service) {
  if (service.kind != Kind::DeviceService || !service.active) return false;
  if (n.matchClass != kIOUSBDeviceClassName) return false;
  for (const auto& [key, value] : n.matchNumbers) {
    if (key == kUSBVendorID && static_cast<SInt32>(service.vendor) != value) return false;
    if (key == kUSBProductID && static_cast<SInt32>(service.product) != value) return false;
  }
  return true;
}

// Registry lock held: queues the service on the matching notification and wakes it when armed.
void offer(io_object_t notification, Object& n, io_service_t service) {
  ++objects()[service].refs;
  n.items.push_back(service);
  if (!n.armed) return;
  n.armed = false;
  IOServiceMatchingCallback cb = n.matched;
  void* refCon = n.refCon;
  post(n.port, Callout{n.port, [cb, refCon, notification] { cb(refCon, notification); }});
}

// Registry lock held: the notification posts nothing more. What it posted already stays queued
// on the port until the port goes.
void detachNotification(io_object_t id, Object& o) {
  IONotificationPortRef port = o.port;
  if (port == nullptr) return;
  auto& list = port->notifications;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (*it == id) {
      list.erase(it);
      break;
    }
  }
  o.port = nullptr;
}

}  // namespace

io_service_t publishDevice(UInt32 vendor, UInt32 product, std::shared_ptr<UsbDeviceModel> model) {
  std::lock_guard<std::mutex> lock(registryMutex());
  io_service_t id = newObject(Kind::DeviceService);
  Object& s = objects()[id];
  // The bus's hold keeps the entry alive with refs at 0, so the returned id is not a reference to
  // release. active must be set before the scan below, since matches turns down inactive services.
  s.published = true;
  s.active = true;
  s.vendor = vendor;
  s.product = product;
  s.device = std::move(model);
  std::vector<io_object_t> watchers;
  for (auto& [nid, n] : objects()) {
    if (n.kind == Kind::MatchNotification && n.port != nullptr && matches(n, s)) watchers.push_back(nid);
  }
  for (io_object_t nid : watchers) offer(nid, objects()[nid], id);
  return id;
}

namespace {

void message(io_service_t service, natural_t type) {
  for (auto& [nid, n] : objects()) {
    if (n.kind != Kind::InterestNotification || n.service != service || n.port == nullptr) continue;
    IOServiceInterestCallback cb = n.interest;
    void* refCon = n.refCon;
    post(n.port, Callout{n.port, [cb, refCon, service, type] { cb(refCon, service, type, nullptr); }});
  }
}

}  // namespace

// The message goes out before the bus's hold is dropped, and collect comes last because it may
// erase the entry s points to. Holders keep the id, and a matching iterator that had it queued
// still hands it out. A second call stops at the active check.
void terminateService(io_service_t service) {
  std::lock_guard<std::mutex> lock(registryMutex());
  Object* s = find(service);
  if (s == nullptr || !s->active) return;
  s->active = false;
  message(service, kIOMessageServiceIsTerminated);
  s->published = false;
  collect(service);
}

void messageService(io_service_t service, natural_t messageType) {
  std::lock_guard<std::mutex> lock(registryMutex());
  Object* s = find(service);
  if (s != nullptr && s->kind == Kind::DeviceService) message(service, messageType);
}

Counters counters() {
  // The values are loaded one by one, so they need not belong to the same moment while other
  // threads are working.
  return Counters{gIoObjectRefs.load(), gCFObjects.load(), gPlugIns.load(),
                  gDeviceInterfaces.load(), gInterfaceInterfaces.load(), gPorts.load()};
}

// Each service starts with one ref, the iterator's hold, which IOIteratorNext later passes on
// unchanged. Only the iterator is added to gIoObjectRefs here; a service is added when it is
// handed out. With no bus hold on them, the last release frees the services.
io_iterator_t newInterfaceIterator(const std::vector<std::shared_ptr<UsbInterfaceModel>>& list) {
  std::lock_guard<std::mutex> lock(registryMutex());
  io_iterator_t it = newObject(Kind::Iterator);
  for (const auto& model : list) {
    io_object_t s = newObject(Kind::InterfaceService);
    objects()[s].interface = model;
    objects()[s].refs = 1;
    objects()[it].items.push_back(s);
  }
  objects()[it].refs = 1;
  ++gIoObjectRefs;
  return it;
}

}  // namespace drl_iokit

using drl_iokit::Kind;
using drl_iokit::Object;
using drl_iokit::observe;
using drl_iokit::registryMutex;

extern "C" {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
const mach_port_t kIOMainPortDefault = 0;
const mach_port_t kIOMasterPortDefault = 0;
#pragma GCC diagnostic pop

CFMutableDictionaryRef IOServiceMatching(const char* className) {
  // The call has no error code to return, so any fault set by the observer shows as a null
  // dictionary.
  if (observe("IOServiceMatching") != 0 || className == nullptr) return nullptr;
  auto* d = new __CFDictionary;
  CFDictionarySetValue(d, CFSTR("IOProviderClass"), __CFStringMakeConstantString(className));
  return d;
}

IONotificationPortRef IONotificationPortCreate(mach_port_t) {
  if (observe("IONotificationPortCreate") != 0) return nullptr;
  auto* port = new IONotificationPort;
  port->source = new __CFRunLoopSource;
  // The way back from source to port, which CFRunLoopAddSource needs to find the callouts waiting
  // in early.
  port->source->port = port;
  ++drl_iokit::gPorts;
  return port;
}

CFRunLoopSourceRef IONotificationPortGetRunLoopSource(IONotificationPortRef port) {
  observe("IONotificationPortGetRunLoopSource");
  if (port == nullptr) drl_iokit::crash("IONotificationPortGetRunLoopSource", "called with NULL");
  return port->source;
}

void CFRunLoopAddSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFStringRef) {
  observe("CFRunLoopAddSource");
  if (loop == nullptr || source == nullptr || source->port == nullptr) return;
  std::lock_guard<std::mutex> lock(registryMutex());
  IONotificationPortRef port = source->port;
  // A port stays on the first run loop it was added to; adding its source again changes nothing.
  if (port->loop != nullptr) return;
  CFRetain(loop);
  port->loop = loop;
  long moved = 0;
  // Moved front to back under the registry lock, so the callouts keep their order and anything
  // posted afterwards lands behind them.
  while (!port->early.empty()) {
    drl_iokit::postCallout(loop, std::move(port->early.front()));
    port->early.pop_front();
    ++moved;
  }
  if (moved != 0) drl_iokit::addPending(-moved);
}

void IONotificationPortDestroy(IONotificationPortRef port) {
  observe("IONotificationPortDestroy");
  if (port == nullptr) return;
  CFRunLoopRef loop;
  {
    std::lock_guard<std::mutex> lock(registryMutex());
    const std::vector<io_object_t> ids = port->notifications;
    for (io_object_t id : ids) {
      Object* o = drl_iokit::find(id);
      if (o != nullptr) drl_iokit::detachNotification(id, *o);
    }
    loop = port->loop;
  }
  if (loop != nullptr) {
    drl_iokit::dropCallouts(loop, port);
    CFRelease(loop);
  }
  drl_iokit::addPending(-static_cast<long>(port->early.size()));
  CFRelease(port->source);
  delete port;
  --drl_iokit::gPorts;
}

kern_return_t IOServiceAddMatchingNotification(IONotificationPortRef port, const char* type,
                                               CFDictionaryRef matching,
                                               IOServiceMatchingCallback callback, void* refCon,
                                               io_iterator_t* notification) {
  IOReturn fault = observe("IOServiceAddMatchingNotification");
  // Class and numbers are copied out because CFRelease below may free the dictionary. This happens
  // ahead of the fault and argument checks, so the reference is used up on those paths as well.
  std::string cls;
  std::vector<std::pair<std::string, SInt32>> numbers;
  if (matching != nullptr) {
    for (const auto& [key, value] : matching->entries) {
      const auto* k = static_cast<const __CFString*>(drl_iokit::cfObject(key));
      if (k->text == "IOProviderClass") {
        cls = static_cast<const __CFString*>(drl_iokit::cfObject(value))->text;
      } else if (auto* n = dynamic_cast<const __CFNumber*>(drl_iokit::cfObject(value))) {
        numbers.emplace_back(k->text, n->value);
      }
    }
    CFRelease(matching);  // consumed, whatever happens next
  }
  if (fault != 0) return fault;
  if (port == nullptr || matching == nullptr || callback == nullptr || notification == nullptr ||
      type == nullptr || std::strcmp(type, kIOFirstMatchNotification) != 0) {
    return kIOReturnBadArgument;
  }
  std::lock_guard<std::mutex> lock(registryMutex());
  io_iterator_t id = drl_iokit::newNotification(Kind::MatchNotification, port, refCon);
  Object& n = drl_iokit::objects()[id];
  n.matched = callback;
  n.matchClass = cls;
  n.matchNumbers = numbers;
  // The new notification is not armed, so offer only queues these services and no callback comes
  // for them. The caller has to drain the iterator once, both to see them and to arm it for later
  // ones.
  std::vector<io_object_t> present;
  for (auto& [sid, s] : drl_iokit::objects()) {
    if (drl_iokit::matches(n, s)) present.push_back(sid);
  }
  for (io_object_t sid : present) drl_iokit::offer(id, drl_iokit::objects()[id], sid);
  *notification = id;
  return kIOReturnSuccess;
}

kern_return_t IOServiceAddInterestNotification(IONotificationPortRef port, io_service_t service,
                                               const char* type,
                                               IOServiceInterestCallback callback, void* refCon,
                                               io_object_t* notification) {
  IOReturn fault = observe("IOServiceAddInterestNotification");
  if (fault != 0) return fault;
  if (port == nullptr || callback == nullptr || notification == nullptr || type == nullptr ||
      std::strcmp(type, kIOGeneralInterest) != 0) {
    return kIOReturnBadArgument;
  }
  std::lock_guard<std::mutex> lock(registryMutex());
  Object* s = drl_iokit::find(service);
  if (s == nullptr || s->kind != Kind::DeviceService) return kIOReturnBadArgument;
  // A known but terminated device gives kIOReturnNoDevice, while an unknown id or an interface
  // service gives kIOReturnBadArgument.
  if (!s->active) return kIOReturnNoDevice;
  io_object_t id = drl_iokit::newNotification(Kind::InterestNotification, port, refCon);
  Object& n = drl_iokit::objects()[id];
  n.interest = callback;
  n.service = service;
  // Not added to gIoObjectRefs, as the caller never gets this hold: IOIteratorNext refuses
  // interest notifications, and collect gives the service back when the notification goes.
  ++drl_iokit::objects()[service].refs;
  n.items.push_back(service);  // held for the notification's life
  *notification = id;
  return kIOReturnSuccess;
}

io_object_t IOIteratorNext(io_iterator_t iterator) {
  observe("IOIteratorNext");
  std::lock_guard<std::mutex> lock(registryMutex());
  Object* it = drl_iokit::find(iterator);
  if (it == nullptr || (it->kind != Kind::Iterator && it->kind != Kind::MatchNotification)) return 0;
  if (it->items.empty()) {
    it->armed = true;  // drained: the next match calls back
    return 0;
  }
  io_object_t next = it->items.front();
  it->items.pop_front();
  ++drl_iokit::gIoObjectRefs;  // the iterator's hold passes to the caller
  return next;
}

kern_return_t IOObjectRelease(io_object_t object) {
  IOReturn fault = observe("IOObjectRelease");
  if (fault != 0) return fault;
  std::lock_guard<std::mutex> lock(registryMutex());
  Object* o = drl_iokit::find(object);
  if (o == nullptr || o->refs <= 0) return kIOReturnBadArgument;
  --drl_iokit::gIoObjectRefs;
  if (o->refs == 1 && (o->kind == Kind::InterestNotification || o->kind == Kind::MatchNotification)) {
    // Ends the notification, not what it has queued: such a callout still runs, with its
    // reference, after this returns.
    drl_iokit::detachNotification(object, *o);
  }
  drl_iokit::releaseRef(object);
  return kIOReturnSuccess;
}

kern_return_t IOCreatePlugInInterfaceForService(io_service_t service, CFUUIDRef pluginType,
                                                CFUUIDRef interfaceType,
                                                IOCFPlugInInterface*** theInterface,
                                                SInt32* theScore) {
  IOReturn fault = observe("IOCreatePlugInInterfaceForService");
  if (theInterface == nullptr) return kIOReturnBadArgument;
  *theInterface = nullptr;
  if (fault != 0) return fault;
  if (theScore != nullptr) *theScore = 0;
  // Compared by pointer, here and below, which relies on CFUUIDGetConstantUUIDWithBytes giving the
  // same object for the same bytes.
  if (interfaceType != kIOCFPlugInInterfaceID) return kIOReturnUnsupported;
  // Copied under the lock and used after it. The plug-in shares the model from then on, so it does
  // not depend on the service's entry staying in the registry.
  std::shared_ptr<drl_iokit::UsbDeviceModel> device;
  std::shared_ptr<drl_iokit::UsbInterfaceModel> interface;
  {
    std::lock_guard<std::mutex> lock(registryMutex());
    Object* s = drl_iokit::find(service);
    if (s == nullptr) return kIOReturnBadArgument;
    if (s->kind == Kind::DeviceService && pluginType == kIOUSBDeviceUserClientTypeID) {
      if (!s->active) return kIOReturnNoDevice;
      device = s->device;
    } else if (s->kind == Kind::InterfaceService && pluginType == kIOUSBInterfaceUserClientTypeID) {
      interface = s->interface;
    } else {
      return kIOReturnUnsupported;
    }
  }
  *theInterface = device ? drl_iokit::newDevicePlugIn(device) : drl_iokit::newInterfacePlugIn(interface);
  return kIOReturnSuccess;
}

}  // extern "C"
