#ifndef DRL_BOLVI_OSX_DRIVER_IOKIT_H
#define DRL_BOLVI_OSX_DRIVER_IOKIT_H

// The one place where the macOS driver meets IOKit and CoreFoundation: on a Mac the system
// frameworks, elsewhere our own stand-in with the same names. The build chooses with a project
// macro, never with what the compiler defines, so that a host can build either.
#if defined(DRL_IOKIT_SYSTEM) && defined(DRL_IOKIT_STANDIN)
#error "Define only one of DRL_IOKIT_SYSTEM and DRL_IOKIT_STANDIN"
#elif defined(DRL_IOKIT_SYSTEM)
#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/IOCFPlugIn.h>
#include <IOKit/IOKitLib.h>
#include <IOKit/IOMessage.h>
#include <IOKit/usb/IOUSBLib.h>
#elif defined(DRL_IOKIT_STANDIN)
#include "platform/iokit/IOUSBLib.h"
#else
#error "Define DRL_IOKIT_SYSTEM (system frameworks) or DRL_IOKIT_STANDIN (platform/iokit)"
#endif

// The default main port. macOS 12 renamed it kIOMainPortDefault and deprecated the old name, so
// a build for macOS 12 on must use the new one, and a build for an older macOS, which lacks it at
// run time, the old one: the deployment target decides, not the SDK alone.
#if defined(__MAC_12_0) && __MAC_OS_X_VERSION_MIN_REQUIRED >= __MAC_12_0
#define BDV_IO_MAIN_PORT kIOMainPortDefault
#else
#define BDV_IO_MAIN_PORT kIOMasterPortDefault
#endif

#endif
