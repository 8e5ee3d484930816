#ifndef DRL_PLATFORM_IOKIT_IOKITLIB_H
#define DRL_PLATFORM_IOKIT_IOKITLIB_H

// Our own stand-in for the IOKit calls of the macOS USB driver: the service registry with its
// matching and interest notifications, and the plug-in mechanism. IOKit objects are 32-bit ids,
// never pointers; every id a call hands out is the caller's to release with IOObjectRelease.
// Notification callouts are queued on the run loop that the port's source was added to and run
// there. Releasing a notification stops it from posting more, but a callout it queued already
// still runs, with its reference; destroying the port drops what its notifications queued.

#include "platform/iokit/CoreFoundation.h"

extern "C" {

typedef int kern_return_t;
typedef kern_return_t IOReturn;
typedef unsigned int natural_t;
typedef natural_t mach_port_t;
typedef mach_port_t io_object_t;
typedef io_object_t io_service_t;
typedef io_object_t io_iterator_t;
typedef char io_name_t[128];
typedef struct IONotificationPort* IONotificationPortRef;

// The default main port under both of its names. Like the SDK, the stand-in warns about the one
// the deployment target (__MAC_OS_X_VERSION_MIN_REQUIRED, CoreFoundation.h) should not use:
// kIOMasterPortDefault from macOS 12 on, where it is deprecated, and kIOMainPortDefault before
// macOS 12, which does not have it.
#if __MAC_OS_X_VERSION_MIN_REQUIRED >= __MAC_12_0
extern const mach_port_t kIOMainPortDefault;
[[deprecated("replaced by kIOMainPortDefault")]] extern const mach_port_t kIOMasterPortDefault;
#else
[[deprecated("only from macOS 12 on")]] extern const mach_port_t kIOMainPortDefault;
extern const mach_port_t kIOMasterPortDefault;
#endif

#define kIOReturnSuccess ((IOReturn)0)
#define kIOReturnNoMemory ((IOReturn)0xE00002BD)
#define kIOReturnNoDevice ((IOReturn)0xE00002C0)
#define kIOReturnBadArgument ((IOReturn)0xE00002C2)
#define kIOReturnExclusiveAccess ((IOReturn)0xE00002C5)
#define kIOReturnUnsupported ((IOReturn)0xE00002C7)
#define kIOReturnInternalError ((IOReturn)0xE00002C9)
#define kIOReturnNotOpen ((IOReturn)0xE00002CD)
#define kIOReturnNotAligned ((IOReturn)0xE00002D0)
#define kIOReturnDeviceError ((IOReturn)0xE00002E9)
#define kIOReturnAborted ((IOReturn)0xE00002EB)
#define kIOReturnNotResponding ((IOReturn)0xE00002ED)

#define kIOMessageServiceIsTerminated ((natural_t)0xE0000010)
#define kIOMessageServiceIsAttemptingOpen ((natural_t)0xE0000101)

#define kIOFirstMatchNotification "IOServiceFirstMatch"
#define kIOGeneralInterest "IOGeneralInterest"

typedef void (*IOServiceMatchingCallback)(void* refCon, io_iterator_t iterator);
typedef void (*IOServiceInterestCallback)(void* refCon, io_service_t service, natural_t messageType,
                                          void* messageArgument);

// A matching dictionary for services of the class; NULL when it cannot be made.
CFMutableDictionaryRef IOServiceMatching(const char* className);

IONotificationPortRef IONotificationPortCreate(mach_port_t masterPort);
CFRunLoopSourceRef IONotificationPortGetRunLoopSource(IONotificationPortRef port);
// Ends every notification of the port: their queued callouts are dropped.
void IONotificationPortDestroy(IONotificationPortRef port);

// Consumes one reference of matching, whatever the outcome. The new iterator lists the services
// that match now; the callback runs for later ones once the iterator has been drained.
kern_return_t IOServiceAddMatchingNotification(IONotificationPortRef port,
                                               const char* notificationType,
                                               CFDictionaryRef matching,
                                               IOServiceMatchingCallback callback, void* refCon,
                                               io_iterator_t* notification);
kern_return_t IOServiceAddInterestNotification(IONotificationPortRef port, io_service_t service,
                                               const char* interestType,
                                               IOServiceInterestCallback callback, void* refCon,
                                               io_object_t* notification);
// The next object of the iterator (the caller's reference), 0 at the end.
io_object_t IOIteratorNext(io_iterator_t iterator);
kern_return_t IOObjectRelease(io_object_t object);

// ---- plug-ins ----
typedef struct IOCFPlugInInterfaceStruct {
  HRESULT (*QueryInterface)(void* self, REFIID iid, LPVOID* ppv);
} IOCFPlugInInterface;

kern_return_t IOCreatePlugInInterfaceForService(io_service_t service, CFUUIDRef pluginType,
                                                CFUUIDRef interfaceType,
                                                IOCFPlugInInterface*** theInterface,
                                                SInt32* theScore);
kern_return_t IODestroyPlugInInterface(IOCFPlugInInterface** plugIn);

// The stand-in's own identifiers (the system frameworks have theirs).
#define kIOCFPlugInInterfaceID                                                                   \
  CFUUIDGetConstantUUIDWithBytes(nullptr, 0x44, 0x52, 0x4C, 0x01, 0x00, 0x00, 0x40, 0x00, 0x80, \
                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01)

}  // extern "C"

#endif
