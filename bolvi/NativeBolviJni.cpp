// The exported entries of com.dralo.bolvi.NativeBolvi. Each wraps the call's environment in a
// java_object and calls its worker; nothing thrown below may reach the VM, so every entry ends a
// C++ exception here with the worker's default result and a Java exception pending.
#include <jni.h>

#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "bolvi/NativeBolvi.h"
#include "support/DrlFatalException.h"
#include "support/drl_log.h"
#include "support/java_object.h"

namespace {

// Turns a JNI reference into the handle form the workers take. A null reference becomes 0, which
// is what they test for, as in readMsgBytes with a null buffer. No new reference is created, so
// the handle is good only as long as the reference it came from.
jhandle h(const void* ref) { return reinterpret_cast<jhandle>(ref); }

// The way back, for results: a handle of 0 reaches Java as null. The cast checks nothing, so T has
// to match the kind of object the worker really returned.
template <typename T>
T fromHandle(jhandle value) {
  return reinterpret_cast<T>(value);
}

// Raises a Java exception for a C++ exception that ended a worker, unless the VM already has one
// pending (then that one is what Java sees). Without the class, a RuntimeException carries the
// text: a fatal native error must not pass for an ordinary default result.
void raise(JNIEnv* env, const char* className, const char* message) {
  // Has to come first: JNI does not allow FindClass or ThrowNew while an exception is pending, and
  // a worker may have left one before it threw.
  if (env->ExceptionCheck()) return;
  jclass cls = env->FindClass(className);
  if (cls == nullptr) {
    // The failed lookup left its own exception pending; it must go before FindClass may be called
    // again.
    env->ExceptionClear();
    cls = env->FindClass("java/lang/RuntimeException");
    if (cls == nullptr) return;  // the VM has an error of its own pending
  }
  // This only marks the exception as pending. Native code runs on, and Java sees it once the entry
  // returns.
  env->ThrowNew(cls, message);
  env->DeleteLocalRef(cls);
}

// Ends with a newline so that the details added by the handlers start on a line of their own.
constexpr const char* kPrefix = "Terminal error in native Bolvi library.\n";

// Adds one line for each detail that is present. With who "open", what "no reply" and why 5, the
// prefix is followed by " open()", " no reply" and " Error Code: 5"; an empty text or a zero code
// leaves its line out. who() and what() are dereferenced, so neither may be null.
void raiseFatal(JNIEnv* env, const DrlFatalException& e) {
  std::string message = kPrefix;
  if (*e.who() != '\0') message += std::string(" ") + e.who() + "()\n";
  if (*e.what() != '\0') message += std::string(" ") + e.what() + "\n";
  // Printed as a signed 32-bit number: 0xFFFFFFFF shows as -1.
  if (e.why() != 0) message += " Error Code: " + std::to_string(static_cast<int32_t>(e.why())) + "\n";
  // Logged before raise, which returns early when another exception is pending; the log then still
  // has the text.
  if (g_logLevel >= 0) drl_log("%s", message.c_str());
  raise(env, "com/dralo/bolvi/NativeBolviException", message.c_str());
}

// Runs work and turns whatever it throws into a Java exception. Being noexcept, it ends the
// process if a handler itself throws, rather than unwinding into the VM.
template <typename Result, typename Work>
Result guarded(JNIEnv* env, Result fallback, Work&& work) noexcept {
  try {
    return std::forward<Work>(work)();
  } catch (const std::bad_alloc&) {
    // bad_alloc is also a std::exception, so this handler must stay ahead of the general one, or
    // Java would get a NativeBolviException instead of an OutOfMemoryError. The message is a
    // literal, so building it needs no memory.
    DRL_LOG_ALLOC_FAILURE();
    raise(env, "java/lang/OutOfMemoryError", "drlBolviJni: native allocation failed");
  } catch (const DrlFatalException& e) {
    raiseFatal(env, e);
  } catch (const std::exception& e) {
    // The temporary string lives until raise returns, so the pointer from c_str() stays good for
    // the whole call.
    raise(env, "com/dralo/bolvi/NativeBolviException", (std::string(kPrefix) + e.what()).c_str());
  } catch (...) {
    raise(env, "com/dralo/bolvi/NativeBolviException",
          (std::string(kPrefix) + "Unexpected C exception.").c_str());
  }
  // Reached only by way of a handler; a normal result has already been returned above.
  return fallback;
}

// Builds the java_object for the call and runs the worker with it.
template <typename Result, typename Worker, typename... Args>
Result call(JNIEnv* env, jclass cls, Result fallback, Worker worker, Args... args) noexcept {
  // Result is deduced from fallback alone, and the worker's value is converted to it. Entries that
  // return an object therefore pass jhandle{0}: a plain 0 would make Result an int and could cut a
  // handle short. Capturing by reference works because guarded runs the lambda before it returns.
  return guarded(env, fallback, [&]() -> Result {
    // Built inside the guarded lambda, so an exception from its construction is caught too, and it
    // is already destroyed when a handler raises.
    java_object access(env, 0);
    access.setClass(h(cls));
    return worker(access, args...);
  });
}

template <typename Worker, typename... Args>
void callVoid(JNIEnv* env, jclass cls, Worker worker, Args... args) noexcept {
  // call needs a value to return, so the void worker is wrapped in a lambda that yields a 0 nobody
  // reads.
  call(env, cls, 0, [worker](object_access& access, Args... a) {
    worker(access, a...);
    return 0;
  }, args...);
}

}  // namespace

extern "C" {

// The VM finds these entries by name, built from package, class and method; renaming one, or
// taking it out of the extern "C" block, breaks the link to its Java method.
JNIEXPORT void JNICALL Java_com_dralo_bolvi_NativeBolvi_refreshBolviList(JNIEnv* env, jclass cls) {
  callVoid(env, cls, NativeBolvi_refreshBolviList);
}

// Returns 1 when info was filled, else 0. The search goes upward from index, so neighbouring
// indexes can give the same controller: with an invalid one at 0 and a valid one at 1, both index
// 0 and index 1 report the second.
JNIEXPORT jint JNICALL Java_com_dralo_bolvi_NativeBolvi_getBolviInfo(JNIEnv* env, jclass cls,
                                                                     jobject info, jint index) {
  return call(env, cls, 0, NativeBolvi_getBolviInfo, h(info), static_cast<int>(index));
}

JNIEXPORT jint JNICALL Java_com_dralo_bolvi_NativeBolvi_getLibVersion32(JNIEnv* env, jclass cls) {
  return call(env, cls, 0, NativeBolvi_getLibVersion32);
}

JNIEXPORT void JNICALL Java_com_dralo_bolvi_NativeBolvi_setNativeLogFile(JNIEnv* env, jclass cls,
                                                                         jstring path, jint level) {
  callVoid(env, cls, NativeBolvi_setNativeLogFile, h(path), static_cast<int>(level));
}

JNIEXPORT jint JNICALL Java_com_dralo_bolvi_NativeBolvi_resetDevice(JNIEnv* env, jclass cls,
                                                                    jint handle) {
  return call(env, cls, 0, NativeBolvi_resetDevice, static_cast<int>(handle));
}

JNIEXPORT jint JNICALL Java_com_dralo_bolvi_NativeBolvi_restartFirmware(JNIEnv* env, jclass cls,
                                                                        jint handle) {
  return call(env, cls, 0, NativeBolvi_restartFirmware, static_cast<int>(handle));
}

// This worker takes no object_access, so the entry uses guarded directly. An unknown handle is
// ignored here without a Java exception.
JNIEXPORT void JNICALL Java_com_dralo_bolvi_NativeBolvi_shutdownFirmware(JNIEnv* env, jclass,
                                                                         jint handle) {
  guarded(env, 0, [&] {
    NativeBolvi_shutdownFirmware(static_cast<int>(handle));
    return 0;
  });
}

JNIEXPORT void JNICALL Java_com_dralo_bolvi_NativeBolvi_openQueues(JNIEnv* env, jclass cls,
                                                                   jint handle) {
  callVoid(env, cls, NativeBolvi_openQueues, static_cast<int>(handle));
}

JNIEXPORT void JNICALL Java_com_dralo_bolvi_NativeBolvi_closeQueues(JNIEnv* env, jclass cls,
                                                                    jint handle) {
  callVoid(env, cls, NativeBolvi_closeQueues, static_cast<int>(handle));
}

JNIEXPORT jint JNICALL Java_com_dralo_bolvi_NativeBolvi_getMsgAvail(JNIEnv* env, jclass cls,
                                                                    jint handle) {
  return call(env, cls, 0, NativeBolvi_getMsgAvail, static_cast<int>(handle));
}

// Refuses an invalidated controller with an exception, whereas getMsgAvail still accepts one.
JNIEXPORT jint JNICALL Java_com_dralo_bolvi_NativeBolvi_waitForMsgAvail(JNIEnv* env, jclass cls,
                                                                        jint handle, jint ms) {
  return call(env, cls, 0, NativeBolvi_waitForMsgAvail, static_cast<int>(handle),
              static_cast<int>(ms));
}

JNIEXPORT jint JNICALL Java_com_dralo_bolvi_NativeBolvi_readMsgBytes(JNIEnv* env, jclass cls,
                                                                     jint handle, jbyteArray buf) {
  return call(env, cls, 0, NativeBolvi_readMsgBytes, static_cast<int>(handle), h(buf));
}

JNIEXPORT void JNICALL Java_com_dralo_bolvi_NativeBolvi_sendMessage(JNIEnv* env, jclass cls,
                                                                    jint handle, jstring text) {
  callVoid(env, cls, NativeBolvi_sendMessage, static_cast<int>(handle), h(text));
}

// An empty array sends nothing and raises nothing. A failed send also invalidates the controller,
// so later calls that need a valid one are refused.
JNIEXPORT void JNICALL Java_com_dralo_bolvi_NativeBolvi_sendBytes(JNIEnv* env, jclass cls,
                                                                  jint handle, jbyteArray data) {
  callVoid(env, cls, NativeBolvi_sendBytes, static_cast<int>(handle), h(data));
}

JNIEXPORT jobject JNICALL Java_com_dralo_bolvi_NativeBolvi_getBoxerHealth(JNIEnv* env, jclass cls,
                                                                          jint handle) {
  return fromHandle<jobject>(
      call(env, cls, jhandle{0}, NativeBolvi_getBoxerHealth, static_cast<int>(handle)));
}

JNIEXPORT jobject JNICALL Java_com_dralo_bolvi_NativeBolvi_getWriterHealth(JNIEnv* env, jclass cls,
                                                                           jint handle) {
  return fromHandle<jobject>(
      call(env, cls, jhandle{0}, NativeBolvi_getWriterHealth, static_cast<int>(handle)));
}

JNIEXPORT void JNICALL Java_com_dralo_bolvi_NativeBolvi_updateFirmware(JNIEnv* env, jclass cls,
                                                                       jint handle,
                                                                       jbyteArray image) {
  callVoid(env, cls, NativeBolvi_updateFirmware, static_cast<int>(handle), h(image));
}

// An array shorter than BOLVI_STATUS_SIZE is refused before the device is asked. Otherwise the
// result is the number of bytes copied, at most that size.
JNIEXPORT jint JNICALL Java_com_dralo_bolvi_NativeBolvi_readBolviStatus(JNIEnv* env, jclass cls,
                                                                        jint handle,
                                                                        jbyteArray status) {
  return call(env, cls, 0, NativeBolvi_readBolviStatus, static_cast<int>(handle), h(status));
}

JNIEXPORT jstring JNICALL Java_com_dralo_bolvi_NativeBolvi_getSerialNumber(JNIEnv* env, jclass cls,
                                                                           jint handle) {
  return fromHandle<jstring>(
      call(env, cls, jhandle{0}, NativeBolvi_getSerialNumber, static_cast<int>(handle)));
}

// A failed query gives an empty string, not an exception; only an unknown handle raises one.
JNIEXPORT jstring JNICALL Java_com_dralo_bolvi_NativeBolvi_getOwnerName(JNIEnv* env, jclass cls,
                                                                        jint handle) {
  return fromHandle<jstring>(
      call(env, cls, jhandle{0}, NativeBolvi_getOwnerName, static_cast<int>(handle)));
}

JNIEXPORT void JNICALL Java_com_dralo_bolvi_NativeBolvi_invalidate(JNIEnv* env, jclass cls,
                                                                   jint handle) {
  callVoid(env, cls, NativeBolvi_invalidate, static_cast<int>(handle));
}

JNIEXPORT void JNICALL Java_com_dralo_bolvi_NativeBolvi_ref(JNIEnv* env, jclass cls, jint handle) {
  callVoid(env, cls, NativeBolvi_ref, static_cast<int>(handle));
}

// Accepts an invalidated controller, unlike ref, so Java can still give back what it took earlier.
// After two refs, a third unref is refused and at most logged, with no exception.
JNIEXPORT void JNICALL Java_com_dralo_bolvi_NativeBolvi_unref(JNIEnv* env, jclass cls, jint handle) {
  callVoid(env, cls, NativeBolvi_unref, static_cast<int>(handle));
}

// 0 also comes back for an unknown handle, but then with an exception pending.
JNIEXPORT jint JNICALL Java_com_dralo_bolvi_NativeBolvi_isGhost(JNIEnv* env, jclass cls,
                                                                jint handle) {
  return call(env, cls, 0, NativeBolvi_isGhost, static_cast<int>(handle));
}

JNIEXPORT void JNICALL Java_com_dralo_bolvi_NativeBolvi_setShutdownBehavior(JNIEnv* env, jclass cls,
                                                                            jint handle, jint mode) {
  callVoid(env, cls, NativeBolvi_setShutdownBehavior, static_cast<int>(handle),
           static_cast<int>(mode));
}

}  // extern "C"
