/*
 * drlLumoraLib: the kit's Java robot API for C programs.
 *
 * The library starts a Java VM inside the calling process (drlLib_initJvm), creates the robot
 * API's root object in it and forwards every call to the Java objects. Objects are named by
 * integer handles that the Java side issues; servos, digital outputs and sensors by their pod's
 * handle and their index in the pod.
 *
 * Every function returns a status code: 0 on success, otherwise one of the codes whose message
 * drlLib_getErrMsg gives. A function writes its results only when it returns 0; a lookup that
 * finds nothing stores 0 and returns 0. Until the VM has been started (and its root object
 * created), every function but the seven drlLib_* functions returns 2014.
 *
 * Text results are the triple (buffer, size, outLength): `buffer` may be NULL, `size` is its
 * size in bytes including the terminating zero, `outLength` may be NULL.
 *   - buffer NULL: nothing copied, 2008, *outLength = the size needed (length + 1);
 *   - size large enough: the whole text, 0, *outLength = length + 1;
 *   - 0 < size < needed: the first size - 1 characters and a zero byte, 2008, *outLength = size;
 *   - size <= 0: the buffer is left alone, 2008, *outLength = 0.
 * A text that the Java side answers with null is returned as the empty text.
 *
 * Object functions may be called from any thread; the configuration functions and the start
 * are serialised by the library.
 */
#ifndef DRL_LUMORA_LIB_H
#define DRL_LUMORA_LIB_H

#if defined(__GNUC__) || defined(__clang__)
#define DRL_LUMORA_API __attribute__((visibility("default")))
#else
#define DRL_LUMORA_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The library itself. */
DRL_LUMORA_API int drlLib_getVersion(int *outVersion);
DRL_LUMORA_API int drlLib_getErrMsg(int code, char *buffer, int size, int *outLength);

/* VM configuration and start. `path` names the VM library file itself (for instance
 * ".../lib/server/libjvm.so"); without it drlLib_initJvm searches for an installed Java. */
DRL_LUMORA_API int drlLib_setJvm(const char *path);
DRL_LUMORA_API int drlLib_setJvmClassPath(const char *classPath);
DRL_LUMORA_API int drlLib_addJvmOption(const char *option);
DRL_LUMORA_API int drlLib_addJvmProperty(const char *name, const char *value);
DRL_LUMORA_API int drlLib_initJvm(const char *appName);

/* Root object. */
DRL_LUMORA_API int drlLumora_getVersion(char *buffer, int size, int *outLength);
DRL_LUMORA_API int drlLumora_getName(char *buffer, int size, int *outLength);
DRL_LUMORA_API int drlLumora_createMorvekConnection(const char *host, int *outConnection);
DRL_LUMORA_API int drlLumora_createMorvekConnectionEx(const char *host, int number, int *outConnection);
DRL_LUMORA_API int drlLumora_removeMorvekConnection(int connection);
DRL_LUMORA_API int drlLumora_getMorvekConnectionCount(int *outCount);
DRL_LUMORA_API int drlLumora_getMorvekConnection(int index, int *outConnection);
DRL_LUMORA_API int drlLumora_getMorvekConnectionListMod(int *outMod);
DRL_LUMORA_API int drlLumora_getBolviByName(const char *name, int *outBolvi);
DRL_LUMORA_API int drlLumora_getBolviBySerial(const char *serial, int *outBolvi);

/* Hub connections. */
DRL_LUMORA_API int drlMorvekConnection_getName(int connection, char *buffer, int size, int *outLength);
DRL_LUMORA_API int drlMorvekConnection_connect(int connection);
DRL_LUMORA_API int drlMorvekConnection_disconnect(int connection);
DRL_LUMORA_API int drlMorvekConnection_getBolviCount(int connection, int *outCount);
DRL_LUMORA_API int drlMorvekConnection_getBolviByIndex(int connection, int index, int *outBolvi);
DRL_LUMORA_API int drlMorvekConnection_getBolviByName(int connection, const char *name, int *outBolvi);
DRL_LUMORA_API int drlMorvekConnection_getBolviBySerial(int connection, const char *serial, int *outBolvi);
DRL_LUMORA_API int drlMorvekConnection_getBolviListMod(int connection, int *outMod);
DRL_LUMORA_API int drlMorvekConnection_getRepName(int connection, char *buffer, int size, int *outLength);
DRL_LUMORA_API int drlMorvekConnection_getRepLocation(int connection, char *buffer, int size, int *outLength);
DRL_LUMORA_API int drlMorvekConnection_getRepResponseTimeMs(int connection, int *outMs);

/* Controllers. */
DRL_LUMORA_API int drlBolvi_getMorvekConnection(int bolvi, int *outConnection);
DRL_LUMORA_API int drlBolvi_getName(int bolvi, char *buffer, int size, int *outLength);
DRL_LUMORA_API int drlBolvi_getSerialNumber(int bolvi, char *buffer, int size, int *outLength);
DRL_LUMORA_API int drlBolvi_getFirmwareVersion(int bolvi, char *buffer, int size, int *outLength);
DRL_LUMORA_API int drlBolvi_getConfigName(int bolvi, char *buffer, int size, int *outLength);
DRL_LUMORA_API int drlBolvi_getConfigId(int bolvi, int *outValue);
DRL_LUMORA_API int drlBolvi_getPropertyHeartbeatInterval(int bolvi, int *outValue);
DRL_LUMORA_API int drlBolvi_getSensorHeartbeatInterval(int bolvi, int *outValue);
DRL_LUMORA_API int drlBolvi_getPodCount(int bolvi, int *outCount);
DRL_LUMORA_API int drlBolvi_getPod(int bolvi, int index, int *outPod);
DRL_LUMORA_API int drlBolvi_getRepName(int bolvi, char *buffer, int size, int *outLength);
DRL_LUMORA_API int drlBolvi_getRepLocation(int bolvi, char *buffer, int size, int *outLength);
DRL_LUMORA_API int drlBolvi_getRepResponseTimeMs(int bolvi, int *outMs);

/* Pods. The int results of the script calls (outResult) are optional. */
DRL_LUMORA_API int drlPod_getBolvi(int pod, int *outBolvi);
DRL_LUMORA_API int drlPod_getName(int pod, char *buffer, int size, int *outLength);
DRL_LUMORA_API int drlPod_getId(int pod, int *outId);
DRL_LUMORA_API int drlPod_getServoCount(int pod, int *outCount);
DRL_LUMORA_API int drlPod_getDigoutCount(int pod, int *outCount);
DRL_LUMORA_API int drlPod_getSensorCount(int pod, int *outCount);
DRL_LUMORA_API int drlPod_getPropertyHeartbeatTick(int pod, int *outTick);
DRL_LUMORA_API int drlPod_getSensorHeartbeatTick(int pod, int *outTick);
DRL_LUMORA_API int drlPod_getAction(int pod, int *outAction);
DRL_LUMORA_API int drlPod_isPaused(int pod, int *outFlag);
DRL_LUMORA_API int drlPod_pause(int pod);
DRL_LUMORA_API int drlPod_unpause(int pod);
DRL_LUMORA_API int drlPod_stopScript(int pod);
DRL_LUMORA_API int drlPod_powerAllServos(int pod, int on);
DRL_LUMORA_API int drlPod_runQuickScript(int pod, const char *text, int *outResult);
DRL_LUMORA_API int drlPod_runQuickScriptEx(int pod, const char *text1, const char *text2, int *outResult);
DRL_LUMORA_API int drlPod_assignMainScript(int pod, const char *text1, const char *text2, int *outResult);
DRL_LUMORA_API int drlPod_assignMainScriptFromFile(int pod, const char *path, int *outResult);
DRL_LUMORA_API int drlPod_runMainLines(int pod, int first, int second, int *outResult);
DRL_LUMORA_API int drlPod_runMainMacro(int pod, const char *text, int number, int *outResult);
DRL_LUMORA_API int drlPod_runTeachCommand(int pod, const char *text);
DRL_LUMORA_API int drlPod_isPodCmdStarted(int pod, int command, int *outFlag);
DRL_LUMORA_API int drlPod_isPodCmdFinished(int pod, int command, int *outFlag);

/* Servos, digital outputs and sensors, by pod handle and index. */
DRL_LUMORA_API int drlServo_getPort(int pod, int index, int *outValue);
DRL_LUMORA_API int drlServo_getMod(int pod, int index, int *outValue);
DRL_LUMORA_API int drlServo_getPropertyValue(int pod, int index, int property, int *outValue);
DRL_LUMORA_API int drlDigout_getPort(int pod, int index, int *outValue);
DRL_LUMORA_API int drlDigout_getMod(int pod, int index, int *outValue);
DRL_LUMORA_API int drlDigout_getValue(int pod, int index, int *outValue);
DRL_LUMORA_API int drlSensor_getPort(int pod, int index, int *outValue);
DRL_LUMORA_API int drlSensor_getMod(int pod, int index, int *outValue);
DRL_LUMORA_API int drlSensor_getValue(int pod, int index, int *outValue);
DRL_LUMORA_API int drlSensor_getType(int pod, int index, int *outValue);

#ifdef __cplusplus
}
#endif

#endif /* DRL_LUMORA_LIB_H */
