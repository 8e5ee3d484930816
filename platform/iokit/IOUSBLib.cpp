// USB plug-ins of the stand-in: every method reports itself to the observer, takes its fault
// when one is set, and otherwise asks the service's model.

#include <cstring>
#include <memory>

#include "platform/iokit/standin_internal.h"

namespace drl_iokit {

// Live objects of each sort: newPlugIn and queryInterface raise these, IODestroyPlugInInterface
// and the two Release methods lower them. Back at zero, everything has been given back.
std::atomic<long> gPlugIns{0};
std::atomic<long> gDeviceInterfaces{0};
std::atomic<long> gInterfaceInterfaces{0};

namespace {

// Each object starts with its table pointer, so the address of that member is what callers hold
// and what the methods get back as self.
struct PlugIn {
  const IOCFPlugInInterface* table;
  // newDevicePlugIn and newInterfacePlugIn each fill just one of the two and leave the other null;
  // queryInterface uses that to tell which interface id it may answer.
  std::shared_ptr<UsbDeviceModel> device;
  std::shared_ptr<UsbInterfaceModel> interface;
};

struct DeviceIntf {
  const IOUSBDeviceInterface187* table;
  // A share of its own, so the interface goes on working after the plug-in it came from is
  // destroyed.
  std::shared_ptr<UsbDeviceModel> model;
};

struct InterfaceIntf {
  const IOUSBInterfaceInterface190* table;
  std::shared_ptr<UsbInterfaceModel> model;
};

// There is no check: T must be the type whose table member p points at, and the object must not
// have been released.
template <typename T>
T* self(void* p) {
  return reinterpret_cast<T*>(p);
}

UsbDeviceModel& dev(void* p) { return *self<DeviceIntf>(p)->model; }
UsbInterfaceModel& intf(void* p) { return *self<InterfaceIntf>(p)->model; }

// Returns from the enclosing method, so it fits only methods that return IOReturn. It stands ahead
// of the argument checks, so the observer also sees calls with bad arguments, and a fault wins
// over kIOReturnBadArgument.
#define DRL_FAULT(name)                        \
  do {                                         \
    IOReturn fault_ = observe(name);           \
    if (fault_ != kIOReturnSuccess) return fault_; \
  } while (0)

ULONG deviceRelease(void* p) {
  observe("Release");
  delete self<DeviceIntf>(p);
  --gDeviceInterfaces;
  return 0;
}
IOReturn getDeviceVendor(void* p, UInt16* v) { DRL_FAULT("GetDeviceVendor"); return dev(p).vendor(v); }
IOReturn getDeviceProduct(void* p, UInt16* v) { DRL_FAULT("GetDeviceProduct"); return dev(p).product(v); }
IOReturn deviceOpenSeize(void* p) { DRL_FAULT("USBDeviceOpenSeize"); return dev(p).open(); }
IOReturn deviceClose(void* p) { DRL_FAULT("USBDeviceClose"); return dev(p).close(); }
IOReturn getConfiguration(void* p, UInt8* c) { DRL_FAULT("GetConfiguration"); return dev(p).getConfiguration(c); }
IOReturn setConfiguration(void* p, UInt8 c) { DRL_FAULT("SetConfiguration"); return dev(p).setConfiguration(c); }
IOReturn createInterfaceIterator(void* p, IOUSBFindInterfaceRequest* request, io_iterator_t* it) {
  DRL_FAULT("CreateInterfaceIterator");
  if (request == nullptr || it == nullptr) return kIOReturnBadArgument;
  *it = newInterfaceIterator(dev(p).interfaces());
  return kIOReturnSuccess;
}
IOReturn reEnumerate(void* p, UInt32 options) { DRL_FAULT("USBDeviceReEnumerate"); return dev(p).reEnumerate(options); }
IOReturn deviceRequestTO(void* p, IOUSBDevRequestTO* r) {
  DRL_FAULT("DeviceRequestTO");
  if (r == nullptr) return kIOReturnBadArgument;
  TransferTimer timer(r->noDataTimeout, r->completionTimeout);
  return dev(p).deviceRequest(r, timer);
}
IOReturn manufacturerIndex(void* p, UInt8* i) {
  DRL_FAULT("USBGetManufacturerStringIndex");
  return dev(p).manufacturerStringIndex(i);
}
IOReturn serialIndex(void* p, UInt8* i) {
  DRL_FAULT("USBGetSerialNumberStringIndex");
  return dev(p).serialNumberStringIndex(i);
}
IOReturn abortPipeZero(void* p) { DRL_FAULT("USBDeviceAbortPipeZero"); return dev(p).abortPipeZero(); }

// Filled by position, so the order must follow IOUSBDeviceInterface187. Neighbours such as
// getDeviceVendor and getDeviceProduct have the same signature, and the compiler would accept them
// swapped.
const IOUSBDeviceInterface187 kDeviceTable = {
    deviceRelease,    getDeviceVendor,         getDeviceProduct, deviceOpenSeize,
    deviceClose,      getConfiguration,        setConfiguration, createInterfaceIterator,
    reEnumerate,      deviceRequestTO,         manufacturerIndex, serialIndex,
    abortPipeZero};

ULONG interfaceRelease(void* p) {
  observe("Release");
  delete self<InterfaceIntf>(p);
  --gInterfaceInterfaces;
  return 0;
}
IOReturn interfaceOpenSeize(void* p) { DRL_FAULT("USBInterfaceOpenSeize"); return intf(p).open(); }
IOReturn interfaceClose(void* p) { DRL_FAULT("USBInterfaceClose"); return intf(p).close(); }
IOReturn numEndpoints(void* p, UInt8* n) { DRL_FAULT("GetNumEndpoints"); return intf(p).numEndpoints(n); }
IOReturn pipeProperties(void* p, UInt8 pipe, UInt8* dir, UInt8* num, UInt8* type, UInt16* max,
                        UInt8* interval) {
  DRL_FAULT("GetPipeProperties");
  return intf(p).pipeProperties(pipe, dir, num, type, max, interval);
}
IOReturn pipeStatus(void* p, UInt8 pipe) { DRL_FAULT("GetPipeStatus"); return intf(p).pipeStatus(pipe); }
IOReturn abortPipe(void* p, UInt8 pipe) { DRL_FAULT("AbortPipe"); return intf(p).abortPipe(pipe); }
IOReturn readPipeTO(void* p, UInt8 pipe, void* buf, UInt32* size, UInt32 noData, UInt32 completion) {
  DRL_FAULT("ReadPipeTO");
  if (buf == nullptr || size == nullptr) return kIOReturnBadArgument;
  TransferTimer timer(noData, completion);
  return intf(p).readPipe(pipe, buf, size, timer);
}
IOReturn writePipeTO(void* p, UInt8 pipe, void* buf, UInt32 size, UInt32 noData, UInt32 completion) {
  DRL_FAULT("WritePipeTO");
  if (buf == nullptr && size != 0) return kIOReturnBadArgument;
  TransferTimer timer(noData, completion);
  return intf(p).writePipe(pipe, buf, size, timer);
}
IOReturn clearStall(void* p, UInt8 pipe) {
  DRL_FAULT("ClearPipeStallBothEnds");
  return intf(p).clearPipeStallBothEnds(pipe);
}

// By position again; pipeStatus, abortPipe and clearStall share one signature, so a mix-up among
// them would compile.
const IOUSBInterfaceInterface190 kInterfaceTable = {
    interfaceRelease, interfaceOpenSeize, interfaceClose, numEndpoints, pipeProperties,
    pipeStatus,       abortPipe,          readPipeTO,     writePipeTO,  clearStall};

// Compares contents, since the caller passes the id as a struct by value. The struct is sixteen
// single bytes without padding, so memcmp sees nothing but the id.
bool sameUuid(const CFUUIDBytes& a, CFUUIDRef b) {
  const CFUUIDBytes bb = CFUUIDGetUUIDBytes(b);
  return std::memcmp(&a, &bb, sizeof a) == 0;
}

HRESULT queryInterface(void* p, REFIID iid, LPVOID* ppv) {
  constexpr HRESULT kNoInterface = static_cast<HRESULT>(0x80000004);
  HRESULT fault = static_cast<HRESULT>(observe("QueryInterface"));
  // Checked ahead of the fault because the result is cleared next; from there on, every failure
  // leaves the caller with null.
  if (ppv == nullptr) return kNoInterface;
  *ppv = nullptr;
  if (fault != 0) return fault;
  PlugIn* plugIn = self<PlugIn>(p);
  // The id must fit the plug-in's kind: an interface plug-in asked for kIOUSBDeviceInterfaceID187
  // falls through to kNoInterface.
  if (plugIn->device && sameUuid(iid, kIOUSBDeviceInterfaceID187)) {
    // Each successful query makes a new object, which needs its own Release.
    auto* d = new DeviceIntf{&kDeviceTable, plugIn->device};
    ++gDeviceInterfaces;
    *ppv = &d->table;
    return 0;
  }
  if (plugIn->interface && sameUuid(iid, kIOUSBInterfaceInterfaceID190)) {
    auto* i = new InterfaceIntf{&kInterfaceTable, plugIn->interface};
    ++gInterfaceInterfaces;
    *ppv = &i->table;
    return 0;
  }
  return kNoInterface;
}

const IOCFPlugInInterface kPlugInTable = {queryInterface};

IOCFPlugInInterface** newPlugIn(std::shared_ptr<UsbDeviceModel> d,
                                std::shared_ptr<UsbInterfaceModel> i) {
  auto* p = new PlugIn{&kPlugInTable, std::move(d), std::move(i)};
  ++gPlugIns;
  return const_cast<IOCFPlugInInterface**>(&p->table);
}

}  // namespace

IOCFPlugInInterface** newDevicePlugIn(std::shared_ptr<UsbDeviceModel> model) {
  return newPlugIn(std::move(model), nullptr);
}

IOCFPlugInInterface** newInterfacePlugIn(std::shared_ptr<UsbInterfaceModel> model) {
  return newPlugIn(nullptr, std::move(model));
}

}  // namespace drl_iokit

// A fault is returned, but the plug-in is freed all the same, so the caller must not destroy it
// again. This differs from IOObjectRelease, where a fault leaves the reference in place.
extern "C" kern_return_t IODestroyPlugInInterface(IOCFPlugInInterface** plugIn) {
  IOReturn fault = drl_iokit::observe("IODestroyPlugInInterface");
  if (plugIn == nullptr) return kIOReturnBadArgument;
  delete reinterpret_cast<drl_iokit::PlugIn*>(plugIn);
  --drl_iokit::gPlugIns;
  return fault;
}
