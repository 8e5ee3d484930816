// JNI face of the simulated controller driver, for Java tests of the test build of drlBolviJni.
// Both libraries reach the one simulated driver through the shared device model library.
#include <jni.h>

#include <mutex>
#include <string>
#include <vector>

#include "tests/bolvi/sim/SimDriver.h"

using bolvi_sim::SimDevice;
using bolvi_sim::SimDriver;

namespace {

// Devices made through this library; reset detaches them so that the registry drops their
// controllers as removed at its next refresh.
std::mutex g_madeMutex;
std::vector<std::shared_ptr<SimDevice>> g_made;

// Finds the device for a handle from Java. For an unknown handle it returns null with a Java
// exception pending, so callers must return without further work; the exception is raised once
// control is back in Java.
std::shared_ptr<SimDevice> device(JNIEnv* env, jint handle) {
  auto d = SimDriver::instance().findDevice(handle);
  if (!d) {
    jclass cls = env->FindClass("java/lang/IllegalArgumentException");
    // A null class means that FindClass has already raised an exception of its own.
    if (cls != nullptr) env->ThrowNew(cls, "no simulated device with this handle");
  }
  return d;
}

// Copies the Java array, so nothing has to be released afterwards. A null array gives the same
// result as an empty one, and zero bytes inside the data are kept because the length is explicit.
std::string bytesOf(JNIEnv* env, jbyteArray array) {
  if (array == nullptr) return {};
  const jsize n = env->GetArrayLength(array);
  std::string out(static_cast<size_t>(n), '\0');
  env->GetByteArrayRegion(array, 0, n, reinterpret_cast<jbyte*>(out.data()));
  return out;
}

// Returns null with an exception pending if the array cannot be allocated.
jbyteArray arrayOf(JNIEnv* env, const std::string& bytes) {
  jbyteArray out = env->NewByteArray(static_cast<jsize>(bytes.size()));
  if (out != nullptr) {
    env->SetByteArrayRegion(out, 0, static_cast<jsize>(bytes.size()),
                            reinterpret_cast<const jbyte*>(bytes.data()));
  }
  return out;
}

// Copies the UTF-16 units as they are, without conversion, so even unpaired surrogates reach the
// simulated driver unchanged.
std::u16string unitsOf(JNIEnv* env, jstring text) {
  if (text == nullptr) return {};
  const jsize n = env->GetStringLength(text);
  std::u16string out(static_cast<size_t>(n), u'\0');
  env->GetStringRegion(text, 0, n, reinterpret_cast<jchar*>(out.data()));
  return out;
}

std::string utfOf(JNIEnv* env, jstring text) {
  if (text == nullptr) return {};
  const char* chars = env->GetStringUTFChars(text, nullptr);
  if (chars == nullptr) return {};
  // Copying up to the terminator loses nothing: JNI's modified UTF-8 encodes U+0000 as two
  // non-zero bytes.
  std::string out(chars);
  env->ReleaseStringUTFChars(text, chars);
  return out;
}

}  // namespace

// Builds the exported name by which the JVM finds a native method: SIM(reset) becomes
// Java_drl_sim_SimControl_reset. The return type stands before the macro.
#define SIM(name) JNIEXPORT JNICALL Java_drl_sim_SimControl_##name

extern "C" {

void SIM(reset)(JNIEnv*, jclass) {
  {
    // The lock covers only this library's own list; the driver is called after it has been
    // released.
    std::lock_guard<std::mutex> hold(g_madeMutex);
    for (const auto& d : g_made) d->detach();
    g_made.clear();
  }
  SimDriver::instance().removeAllDevices();
  SimDriver::instance().clearLog();
}

jint SIM(addDevice)(JNIEnv* env, jclass, jstring serial) {
  auto d = SimDriver::instance().addDevice(utfOf(env, serial));
  // Quick to close: a read that finds nothing returns at once rather than blocking.
  d->setSilence(bolvi_sim::Silence::ZeroBytes);
  std::lock_guard<std::mutex> hold(g_madeMutex);
  g_made.push_back(d);
  // The handle is what Java passes back to every per-device function here, where device() turns it
  // into the object again.
  return d->driverHandle();
}

void SIM(attach)(JNIEnv* env, jclass, jint h) {
  if (auto d = device(env, h)) d->attach();
}

void SIM(detach)(JNIEnv* env, jclass, jint h) {
  if (auto d = device(env, h)) d->detach();
}

void SIM(setSilence)(JNIEnv* env, jclass, jint h, jint mode) {
  // The number is cast without translation, so the Java side has to use the values of the Silence
  // enumeration.
  if (auto d = device(env, h)) d->setSilence(static_cast<bolvi_sim::Silence>(mode));
}

void SIM(setHeartbeat)(JNIEnv* env, jclass, jint h, jstring text, jint periodMs) {
  if (auto d = device(env, h)) d->setHeartbeat(utfOf(env, text), periodMs);
}

void SIM(pushChunk)(JNIEnv* env, jclass, jint h, jbyteArray bytes) {
  if (auto d = device(env, h)) d->pushChunk(bytesOf(env, bytes));
}

void SIM(pushReadError)(JNIEnv* env, jclass, jint h, jint code) {
  if (auto d = device(env, h)) d->pushReadError(code);
}

jobjectArray SIM(writes)(JNIEnv* env, jclass, jint h) {
  auto d = device(env, h);
  if (!d) return nullptr;
  const std::vector<std::string> all = d->writes();
  // "[B" is the JNI name of the Java type byte[].
  jclass byteArray = env->FindClass("[B");
  if (byteArray == nullptr) return nullptr;
  jobjectArray out = env->NewObjectArray(static_cast<jsize>(all.size()), byteArray, nullptr);
  env->DeleteLocalRef(byteArray);
  // The test of out covers a failed NewObjectArray: the loop is skipped and null is returned with
  // the exception pending.
  for (size_t i = 0; out != nullptr && i < all.size(); ++i) {
    jbyteArray one = arrayOf(env, all[i]);
    if (one == nullptr) return nullptr;
    env->SetObjectArrayElement(out, static_cast<jsize>(i), one);
    // Each element's local reference is dropped at once, because local references otherwise pile
    // up until the native method returns and a long list could exhaust them.
    env->DeleteLocalRef(one);
  }
  return out;
}

void SIM(clearWrites)(JNIEnv* env, jclass, jint h) {
  if (auto d = device(env, h)) d->clearWrites();
}

jboolean SIM(waitForWrites)(JNIEnv* env, jclass, jint h, jint n, jint ms) {
  auto d = device(env, h);
  // && binds tighter than ?:, so an unknown handle gives JNI_FALSE without any wait.
  return d && d->waitForWrites(static_cast<size_t>(n), ms) ? JNI_TRUE : JNI_FALSE;
}

void SIM(failNextWrites)(JNIEnv* env, jclass, jint h, jint code, jint n) {
  if (auto d = device(env, h)) d->failNextWrites(code, n);
}

void SIM(setInitResult)(JNIEnv* env, jclass, jint h, jint code) {
  if (auto d = device(env, h)) d->setInitResult(code);
}

void SIM(setStatus)(JNIEnv* env, jclass, jint h, jbyteArray status, jint code) {
  if (auto d = device(env, h)) {
    // The string serves only as a byte container on the way to the unsigned vector; a null array
    // becomes an empty status.
    const std::string bytes = bytesOf(env, status);
    d->setStatus(std::vector<unsigned char>(bytes.begin(), bytes.end()), code);
  }
}

void SIM(setOwnerName)(JNIEnv* env, jclass, jint h, jstring name) {
  if (auto d = device(env, h)) d->setOwnerName(unitsOf(env, name));
}

void SIM(setResults)(JNIEnv* env, jclass, jint h, jint restart, jint reset, jint shutdownBehavior,
                     jint update) {
  if (auto d = device(env, h)) d->setResults(restart, reset, shutdownBehavior, update);
}

void SIM(setOwnerNameMode)(JNIEnv* env, jclass, jint h, jint code, jboolean unterminated) {
  if (auto d = device(env, h)) d->setOwnerNameMode(code, unterminated == JNI_TRUE);
}

void SIM(setResetThrows)(JNIEnv* env, jclass, jint h, jint kind) {
  if (auto d = device(env, h)) d->setResetThrows(kind);
}

jint SIM(lastShutdownMode)(JNIEnv* env, jclass, jint h) {
  auto d = device(env, h);
  // The -1 is only a filler for an unknown handle: the pending exception keeps Java from receiving
  // it.
  return d ? d->lastShutdownMode() : -1;
}

jbyteArray SIM(updateImage)(JNIEnv* env, jclass, jint h) {
  auto d = device(env, h);
  return d ? arrayOf(env, d->updateImage()) : nullptr;
}

jobjectArray SIM(callLog)(JNIEnv* env, jclass) {
  // Works on one local list, so the array size and the loop agree even if further calls are logged
  // meanwhile.
  const std::vector<std::string> log = SimDriver::instance().callLog();
  jclass stringClass = env->FindClass("java/lang/String");
  if (stringClass == nullptr) return nullptr;
  jobjectArray out = env->NewObjectArray(static_cast<jsize>(log.size()), stringClass, nullptr);
  env->DeleteLocalRef(stringClass);
  for (size_t i = 0; out != nullptr && i < log.size(); ++i) {
    jstring one = env->NewStringUTF(log[i].c_str());
    if (one == nullptr) return nullptr;
    env->SetObjectArrayElement(out, static_cast<jsize>(i), one);
    env->DeleteLocalRef(one);
  }
  return out;
}

void SIM(clearLog)(JNIEnv*, jclass) { SimDriver::instance().clearLog(); }

}  // extern "C"
