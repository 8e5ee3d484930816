/*
 * drlLumoraLib: the kit's Java robot API for C programs.
 *
 * The library starts a Java VM inside the calling process (drlLib_initJvm), creates the robot
 * API's root object in it and forwards every call to the Java objects. Objects are named by
 * integer handles that the Java side issues; servos, digital outputs and sensors by their pod's
 * handle and their index in the pod.
 *
 * Status codes. Every function returns 0 on success, otherwise one of the codes whose fixed
 * message drlLib_getErrMsg gives. A function writes its results only when it returns 0 (text
 * results: as the text rule below says); on any other code the caller's variables are left as they
 * were. A lookup by name, serial number or index that finds nothing stores 0 and returns 0. The
 * codes a caller branches on, family by family, stand with each family below; everywhere:
 *   2014  the VM has not been started (every function but the seven drlLib_* functions, before
 *         anything else is looked at, NULL pointers included);
 *   1032  a required pointer is NULL (tested before any Java call and before the handle is
 *         looked at);
 *   1000  anything else went wrong (a Java exception that the function does not map to a code of
 *         its own, a failure of the library itself); the Java side may have acted all the same.
 *
 * Text results are the triple (buffer, size, outLength): `buffer` may be NULL, `size` is its
 * size in bytes including the terminating zero, `outLength` may be NULL.
 *   - buffer NULL: nothing copied, 2008, *outLength = the size needed (length + 1);
 *   - size large enough: the whole text, 0, *outLength = length + 1;
 *   - 0 < size < needed: the first size - 1 bytes and a zero byte, 2008, *outLength = size;
 *   - size <= 0: the buffer is left alone, 2008, *outLength = 0.
 * Texts are UTF-8 both ways (text arguments too: a byte sequence that is no UTF-8 reaches Java as
 * U+FFFD). A cut text is cut in bytes: it may end inside the bytes of one character. Ask with a
 * NULL buffer for the size needed, or check for 2008, before using a cut text as UTF-8. A text
 * that the Java side answers with null is returned as the empty text.
 *
 * The VM. It is started once per process, by the first drlLib_initJvm that succeeds, and never
 * torn down: it lives until the process ends, and so does the root object. The library must stay
 * loaded as long as the process uses the robot API: a copy of it that is unloaded and loaded again
 * knows nothing of the VM already running in the process, and cannot start a second one (its
 * drlLib_initJvm gives 2002, its object functions 2014).
 *
 * Threads. Object functions may be called from any thread, concurrently; a thread's first call
 * attaches it to the VM, and a thread that the library attached is detached when it ends. The
 * configuration functions and the start are serialised by the library. Object functions keep
 * working while the process exits through exit() or a return from main, for as long as the VM
 * does: from atexit handlers (also those registered before drlLib_initJvm) and from other threads
 * that run meanwhile (see Signals for an end that the VM makes).
 *
 * Signals. The VM installs its own handlers when it starts and relies on them while it runs: for
 * SIGSEGV, SIGBUS, SIGFPE, SIGILL (it uses some of them in normal running, for instance SIGSEGV
 * for null checks), SIGPIPE and SIGXFSZ (ignored), SIGUSR2 (its threads' suspension), SIGQUIT (a
 * thread dump on standard output) and SIGHUP, SIGINT, SIGTERM (Java's shutdown: the shutdown hooks
 * run and the process ends). So:
 *   - a handler that the program installed before drlLib_initJvm for one of SIGSEGV, SIGBUS,
 *     SIGFPE, SIGILL, SIGPIPE, SIGXFSZ is kept and called for the signals the VM does not take as
 *     its own (SIGPIPE and SIGXFSZ always reach it); handlers for SIGHUP, SIGINT and SIGTERM are
 *     replaced by Java's shutdown, except that a signal the program ignores (SIG_IGN, as under
 *     nohup) stays ignored; a handler or SIG_IGN for SIGQUIT or SIGUSR2 is replaced;
 *   - the VM option "-Xrs" (drlLib_addJvmOption before the start) keeps the VM off SIGQUIT,
 *     SIGHUP, SIGINT and SIGTERM, so that the program's own handlers for them stay;
 *   - when the VM itself ends the process (Java's shutdown on SIGHUP, SIGINT or SIGTERM without
 *     "-Xrs", or System.exit on the Java side), the atexit handlers run after the VM has stopped:
 *     object functions give 1000 there, and a call from another thread may never return. A
 *     program that cleans up at exit (a hub to disconnect) starts the VM with "-Xrs" and ends on
 *     its own exit;
 *   - a program must not install handlers for the VM's signals after the start: the VM would fail
 *     at the next such signal. Where it must, preload the VM's signal-chaining library
 *     (LD_PRELOAD=<java home>/lib/libjsig.so), which chains them.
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

/* The library itself. drlLib_getVersion: 1032 for a NULL pointer, else 0 and the version word
 * 0x01000000. drlLib_getErrMsg: the fixed message of a code (the empty text for any value that is
 * not a status code), by the text rule. Both work at any time. */
DRL_LUMORA_API int drlLib_getVersion(int *outVersion);
DRL_LUMORA_API int drlLib_getErrMsg(int code, char *buffer, int size, int *outLength);

/* VM configuration and start.
 *
 * The configuration calls collect, in call order, what the start uses: the VM library (the last
 * drlLib_setJvm wins; `path` names the library file itself, for instance
 * ".../lib/server/libjvm.so"), class path entries (each call adds one), VM options (passed as
 * given; "-X" options the VM does not know are ignored) and system properties. They return 1032
 * for a NULL argument (nothing stored), drlLib_setJvm 2015 when nothing exists at `path`. Calls
 * made after the start succeed and change nothing that matters any more.
 *
 * drlLib_initJvm(appName) starts the VM and creates the root object under `appName` (NULL:
 * "Anonymous C App"). Without drlLib_setJvm it searches: JAVA_HOME, then the newest Java home
 * below $HOME/java, then below /usr/java. Its codes:
 *   0     started (also every later call, which does nothing);
 *   2015  no VM library found: lines on standard error say so; nothing was started, a later call
 *         searches again;
 *   2002  the VM library could not be loaded (nothing was started: a later call may try again,
 *         with another library), the VM refused to start, or the root object could not be made:
 *         its class is not on the class path, or its constructor failed with an I/O exception;
 *   1000  anything else, the root object's constructor failing otherwise among it.
 * Once the VM exists it stays, also when the root object failed: a later drlLib_initJvm then
 * returns 0, but every object function gives 2014 for the rest of the process, since there is no
 * root object to reach the robot API through. */
DRL_LUMORA_API int drlLib_setJvm(const char *path);
DRL_LUMORA_API int drlLib_setJvmClassPath(const char *classPath);
DRL_LUMORA_API int drlLib_addJvmOption(const char *option);
DRL_LUMORA_API int drlLib_addJvmProperty(const char *name, const char *value);
DRL_LUMORA_API int drlLib_initJvm(const char *appName);

/* Root object. 2014, 1032, 1000 as everywhere, 2008 by the text rule; nothing else. The lookups
 * (getMorvekConnection by index, getBolviByName, getBolviBySerial) store 0 when they find nothing.
 * `outConnection` of drlLumora_createMorvekConnection and drlLumora_createMorvekConnectionEx may
 * be NULL: the connection is made all the same, and its handle not asked for. Removing a handle
 * that names no connection returns 0. */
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

/* Hub connections, by connection handle: 2009 when the handle names no connection. Connect
 * tells its failures apart: 2003 the host cannot be found, 2004 another I/O failure, 2005 the
 * hub's version is not supported, 2006 the connection cannot connect now (its state), 1000
 * anything else (an interrupted connect among it). A controller looked up by index, name or serial
 * number that does not exist is stored as 0; an index that the Java side rejects gives 1000 (there
 * is no index code here). */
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

/* Controllers, by controller handle: 2010 when the handle names no controller. drlBolvi_getPod:
 * 2011 when the pod index is out of range. */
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

/* Pods, by pod handle: 1015 when the handle names no pod, and also when the Java side reports the
 * pod gone (a DrlGhostException) in the calls that act on it: pause, unpause, stopScript,
 * powerAllServos, the script calls and runTeachCommand. drlPod_assignMainScriptFromFile: 1002 the
 * file cannot be found, 2004 it cannot be read. The int results of the script calls (outResult)
 * are optional: NULL skips only the store. The second text of drlPod_runQuickScriptEx and
 * drlPod_assignMainScript is not tested for NULL: a NULL one gives 1000. Flags are stored as 0 or
 * 1; of `on` in drlPod_powerAllServos only the low 8 bits count. */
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

/* Servos, digital outputs and sensors, by pod handle and index, looked up afresh at every call:
 * 1015 when the handle names no pod, then the index code when the pod rejects the index: 1022 for
 * a servo, 2012 for a digital output, 2013 for a sensor. drlServo_getPropertyValue: 1023 when the
 * servo rejects the property id (the ids are the Java class ServoProperty's constants). */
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
