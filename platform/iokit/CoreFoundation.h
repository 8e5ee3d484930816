#ifndef DRL_PLATFORM_IOKIT_COREFOUNDATION_H
#define DRL_PLATFORM_IOKIT_COREFOUNDATION_H

// Our own stand-in for the few CoreFoundation calls the macOS USB driver makes, so that the
// driver builds and runs on a host without the system frameworks. Only what the driver calls is
// here. Objects are reference counted; CFRetain and CFRelease work on all of them. Run loops
// belong to one thread each: their callouts run only on the thread inside CFRunLoopRun, and a
// CFRunLoopStop that comes before that thread has entered CFRunLoopRun still ends its next run
// (a test may have it lost instead, as on the real system: StandIn.h).

#include <cstdint>

// The SDK's names for macOS versions, and the deployment target the stand-in builds for: macOS
// 12 unless the build names an older one.
#define __MAC_12_0 120000
#ifndef __MAC_OS_X_VERSION_MIN_REQUIRED
#define __MAC_OS_X_VERSION_MIN_REQUIRED __MAC_12_0
#endif

extern "C" {

typedef uint8_t UInt8;
typedef uint16_t UInt16;
#if defined(DRL_IOKIT_STANDIN_DARWIN32_TYPES)
// For a compile check only: on 32-bit Darwin UInt32 and SInt32 are long types, the same width
// as uint32_t and int32_t but other types, so that a pointer to one is no pointer to the other.
// Types of that kind on this host stand in for them.
typedef char32_t UInt32;
typedef wchar_t SInt32;
#else
typedef uint32_t UInt32;
typedef int32_t SInt32;
#endif
typedef SInt32 HRESULT;
typedef UInt32 ULONG;
typedef void* LPVOID;

typedef const void* CFTypeRef;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFString* CFStringRef;
typedef const struct __CFNumber* CFNumberRef;
typedef const struct __CFDictionary* CFDictionaryRef;
typedef struct __CFDictionary* CFMutableDictionaryRef;
typedef struct __CFRunLoop* CFRunLoopRef;
typedef struct __CFRunLoopSource* CFRunLoopSourceRef;
typedef const struct __CFUUID* CFUUIDRef;

typedef struct {
  UInt8 byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7;
  UInt8 byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15;
} CFUUIDBytes;
typedef CFUUIDBytes REFIID;

typedef SInt32 CFNumberType;
enum { kCFNumberSInt32Type = 3 };

#define kCFAllocatorDefault ((CFAllocatorRef) nullptr)
extern const CFStringRef kCFRunLoopDefaultMode;

// Constant strings live for the whole process; CFRetain and CFRelease leave them alone.
CFStringRef __CFStringMakeConstantString(const char* text);
#define CFSTR(text) __CFStringMakeConstantString("" text "")

CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);

CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, const void* value);
// The dictionary retains key and value.
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value);

// The calling thread's run loop, made on first use; the thread holds it until it ends.
CFRunLoopRef CFRunLoopGetCurrent(void);
void CFRunLoopAddSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFStringRef mode);
// Runs the calling thread's run loop until CFRunLoopStop.
void CFRunLoopRun(void);
void CFRunLoopStop(CFRunLoopRef loop);

CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef allocator, UInt8 byte0, UInt8 byte1,
                                         UInt8 byte2, UInt8 byte3, UInt8 byte4, UInt8 byte5,
                                         UInt8 byte6, UInt8 byte7, UInt8 byte8, UInt8 byte9,
                                         UInt8 byte10, UInt8 byte11, UInt8 byte12, UInt8 byte13,
                                         UInt8 byte14, UInt8 byte15);
CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid);

}  // extern "C"

#endif
