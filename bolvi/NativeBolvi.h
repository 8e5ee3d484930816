#ifndef DRL_BOLVI_NATIVEBOLVI_H
#define DRL_BOLVI_NATIVEBOLVI_H

#include "support/jhandle.h"

class Bolvi;
class object_access;

// The workers behind the native methods of com.dralo.bolvi.NativeBolvi. Each resolves its handle
// through gBolviMgr with a counted reference, calls the controller, gives the reference back and
// reports a failure by leaving a NativeBolviException pending (nothing when that class cannot be
// found) and returning its default result. Java strings, arrays and objects travel as jhandle.

// The registered controller with one reference added, or null with the exception pending.
// mustBeValid: an invalidated controller is refused with the removal or invalidation message.
Bolvi* javaGrabBolvi(object_access& access, int handle, int mustBeValid);
void javaReleaseBolvi(Bolvi* b);

void NativeBolvi_refreshBolviList(object_access& access);
int NativeBolvi_getBolviInfo(object_access& access, jhandle info, int index);
int NativeBolvi_getLibVersion32(object_access& access);
void NativeBolvi_setNativeLogFile(object_access& access, jhandle path, int level);
int NativeBolvi_resetDevice(object_access& access, int handle);
int NativeBolvi_restartFirmware(object_access& access, int handle);
void NativeBolvi_shutdownFirmware(int handle);
void NativeBolvi_openQueues(object_access& access, int handle);
void NativeBolvi_closeQueues(object_access& access, int handle);
int NativeBolvi_getMsgAvail(object_access& access, int handle);
int NativeBolvi_waitForMsgAvail(object_access& access, int handle, int ms);
int NativeBolvi_readMsgBytes(object_access& access, int handle, jhandle buf);
void NativeBolvi_sendMessage(object_access& access, int handle, jhandle text);
void NativeBolvi_sendBytes(object_access& access, int handle, jhandle data);
jhandle NativeBolvi_getBoxerHealth(object_access& access, int handle);
jhandle NativeBolvi_getWriterHealth(object_access& access, int handle);
void NativeBolvi_updateFirmware(object_access& access, int handle, jhandle image);
int NativeBolvi_readBolviStatus(object_access& access, int handle, jhandle status);
jhandle NativeBolvi_getSerialNumber(object_access& access, int handle);
jhandle NativeBolvi_getOwnerName(object_access& access, int handle);
void NativeBolvi_invalidate(object_access& access, int handle);
void NativeBolvi_ref(object_access& access, int handle);
void NativeBolvi_unref(object_access& access, int handle);
int NativeBolvi_isGhost(object_access& access, int handle);
void NativeBolvi_setShutdownBehavior(object_access& access, int handle, int mode);

#endif
