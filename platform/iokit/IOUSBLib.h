/*
 * Declares the function tables and request records through which a driver talks to a USB device
 * and its interfaces, and the ids that select them. A device service becomes a plug-in through the
 * device type id, and QueryInterface with the device interface id then gives the device table.
 * CreateInterfaceIterator in that table leads to interface services, which take the same two steps
 * with the interface pair of ids. The class name and the two key strings are what the registry
 * compares when it matches devices.
 */
#ifndef DRL_PLATFORM_IOKIT_IOUSBLIB_H
#define DRL_PLATFORM_IOKIT_IOUSBLIB_H

// Our own stand-in for the USB device and interface plug-in interfaces of IOKit, with only the
// methods the macOS USB driver calls. Both are reached as pointer-to-pointer-to-table and every
// method takes that pointer first, as on the real system, so the driver's calls read the same.

#include "platform/iokit/IOKitLib.h"

extern "C" {

#define kIOUSBDeviceClassName "IOUSBDevice"
// Keys of the matching dictionary. Their values must be CFNumbers, as entries of other types are
// passed over when the dictionary is read.
#define kUSBVendorID "idVendor"
#define kUSBProductID "idProduct"

#define kIOUSBPipeStalled ((IOReturn)0xE000404F)
#define kIOUSBTransactionTimeout ((IOReturn)0xE0004051)

// Lies outside the 0 to 255 that a descriptor byte can hold, so it cannot be mistaken for a real
// class or setting. This is why the request fields below are 16 bits wide.
#define kIOUSBFindInterfaceDontCare 0xFFFF

// One control transfer on pipe zero: the first five fields mirror the USB setup packet, the rest
// carry the buffer, the result length and the time limits. DeviceRequestTO hands the model the
// caller's own record, not a copy.
typedef struct {
  UInt8 bmRequestType;
  UInt8 bRequest;
  UInt16 wValue;
  UInt16 wIndex;
  UInt16 wLength;
  void* pData;
  UInt32 wLenDone;
  UInt32 noDataTimeout;
  UInt32 completionTimeout;
} IOUSBDevRequestTO;

typedef struct {
  UInt16 bInterfaceClass;
  UInt16 bInterfaceSubClass;
  UInt16 bInterfaceProtocol;
  UInt16 bAlternateSetting;
} IOUSBFindInterfaceRequest;

// kDeviceTable fills these slots by position, so a new or moved method must change in both places.
typedef struct IOUSBDeviceStruct187 {
  ULONG (*Release)(void* self);
  IOReturn (*GetDeviceVendor)(void* self, UInt16* vendor);
  IOReturn (*GetDeviceProduct)(void* self, UInt16* product);
  IOReturn (*USBDeviceOpenSeize)(void* self);
  IOReturn (*USBDeviceClose)(void* self);
  IOReturn (*GetConfiguration)(void* self, UInt8* configNum);
  IOReturn (*SetConfiguration)(void* self, UInt8 configNum);
  IOReturn (*CreateInterfaceIterator)(void* self, IOUSBFindInterfaceRequest* request,
                                      io_iterator_t* iterator);
  IOReturn (*USBDeviceReEnumerate)(void* self, UInt32 options);
  IOReturn (*DeviceRequestTO)(void* self, IOUSBDevRequestTO* request);
  IOReturn (*USBGetManufacturerStringIndex)(void* self, UInt8* index);
  IOReturn (*USBGetSerialNumberStringIndex)(void* self, UInt8* index);
  IOReturn (*USBDeviceAbortPipeZero)(void* self);
} IOUSBDeviceInterface187;

typedef struct IOUSBInterfaceStruct190 {
  ULONG (*Release)(void* self);
  IOReturn (*USBInterfaceOpenSeize)(void* self);
  IOReturn (*USBInterfaceClose)(void* self);
  IOReturn (*GetNumEndpoints)(void* self, UInt8* count);
  IOReturn (*GetPipeProperties)(void* self, UInt8 pipeRef, UInt8* direction, UInt8* number,
                                UInt8* transferType, UInt16* maxPacketSize, UInt8* interval);
  IOReturn (*GetPipeStatus)(void* self, UInt8 pipeRef);
  IOReturn (*AbortPipe)(void* self, UInt8 pipeRef);
  IOReturn (*ReadPipeTO)(void* self, UInt8 pipeRef, void* buf, UInt32* size, UInt32 noDataTimeout,
                         UInt32 completionTimeout);
  // size goes in by value, unlike in ReadPipeTO, so the caller learns only the result code and no
  // count of bytes written.
  IOReturn (*WritePipeTO)(void* self, UInt8 pipeRef, void* buf, UInt32 size, UInt32 noDataTimeout,
                          UInt32 completionTimeout);
  IOReturn (*ClearPipeStallBothEnds)(void* self, UInt8 pipeRef);
} IOUSBInterfaceInterface190;

// The stand-in's own identifiers (the system frameworks have theirs).
#define kIOUSBDeviceUserClientTypeID                                                             \
  CFUUIDGetConstantUUIDWithBytes(nullptr, 0x44, 0x52, 0x4C, 0x02, 0x00, 0x00, 0x40, 0x00, 0x80, \
                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02)
// Valid only with services from CreateInterfaceIterator; with a device service,
// IOCreatePlugInInterfaceForService returns kIOReturnUnsupported.
#define kIOUSBInterfaceUserClientTypeID                                                          \
  CFUUIDGetConstantUUIDWithBytes(nullptr, 0x44, 0x52, 0x4C, 0x03, 0x00, 0x00, 0x40, 0x00, 0x80, \
                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03)
// QueryInterface takes the id as bytes, so callers pass this through CFUUIDGetUUIDBytes first.
#define kIOUSBDeviceInterfaceID187                                                               \
  CFUUIDGetConstantUUIDWithBytes(nullptr, 0x44, 0x52, 0x4C, 0x04, 0x00, 0x00, 0x40, 0x00, 0x80, \
                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04)
#define kIOUSBInterfaceInterfaceID190                                                            \
  CFUUIDGetConstantUUIDWithBytes(nullptr, 0x44, 0x52, 0x4C, 0x05, 0x00, 0x00, 0x40, 0x00, 0x80, \
                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05)

}  // extern "C"

#endif
