// Java's handle on the simulated USB bus, for the Java tests of the macOS build of drlBolviJni.
// The bus and the library meet in the IOKit stand-in, which both load.
#include <jni.h>

#include <string>
#include <vector>

#include "tests/bolvi_osx/sim/SimBus.h"

using osxsim::DeviceConfig;
using osxsim::SimBus;
using osxsim::SimDevice;

namespace {

constexpr const char* kPeriodic = "<msg>periodic</msg>";
constexpr int kPeriodicMs = 50;

std::string utf(JNIEnv* env, jstring text) {
  if (text == nullptr) return {};
  const char* chars = env->GetStringUTFChars(text, nullptr);
  if (chars == nullptr) return {};
  std::string out(chars);
  env->ReleaseStringUTFChars(text, chars);
  return out;
}

std::u16string units(JNIEnv* env, jstring text) {
  if (text == nullptr) return {};
  const jsize n = env->GetStringLength(text);
  std::u16string out(static_cast<size_t>(n), u'\0');
  env->GetStringRegion(text, 0, n, reinterpret_cast<jchar*>(out.data()));
  return out;
}

std::shared_ptr<SimDevice> device(JNIEnv* env, jstring serial) {
  auto d = SimBus::instance().find(utf(env, serial));
  if (!d) {
    jclass cls = env->FindClass("java/lang/IllegalArgumentException");
    if (cls != nullptr) env->ThrowNew(cls, "no simulated controller with this serial number");
  }
  return d;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_drl_osxsim_OsxBus_plug(JNIEnv* env, jclass, jstring serial,
                                                   jstring owner) {
  DeviceConfig c;
  c.serial = utf(env, serial);
  c.owner = units(env, owner);
  c.periodic = kPeriodic;
  c.periodicMs = kPeriodicMs;
  SimBus::instance().plug(c);
}

JNIEXPORT void JNICALL Java_drl_osxsim_OsxBus_unplug(JNIEnv* env, jclass, jstring serial) {
  if (auto d = device(env, serial)) SimBus::instance().unplug(d);
}

JNIEXPORT void JNICALL Java_drl_osxsim_OsxBus_send(JNIEnv* env, jclass, jstring serial,
                                                   jstring text) {
  if (auto d = device(env, serial)) d->pushRead(utf(env, text));
}

JNIEXPORT jbyteArray JNICALL Java_drl_osxsim_OsxBus_received(JNIEnv* env, jclass, jstring serial) {
  auto d = device(env, serial);
  if (!d) return nullptr;
  const std::string bytes = d->received();
  jbyteArray out = env->NewByteArray(static_cast<jsize>(bytes.size()));
  if (out != nullptr) {
    env->SetByteArrayRegion(out, 0, static_cast<jsize>(bytes.size()),
                            reinterpret_cast<const jbyte*>(bytes.data()));
  }
  return out;
}

JNIEXPORT jboolean JNICALL Java_drl_osxsim_OsxBus_waitReceived(JNIEnv* env, jclass, jstring serial,
                                                               jint count, jint ms) {
  auto d = device(env, serial);
  return d && d->waitReceived(static_cast<size_t>(count), ms) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jintArray JNICALL Java_drl_osxsim_OsxBus_firmwareBlocks(JNIEnv* env, jclass,
                                                                  jstring serial) {
  auto d = device(env, serial);
  if (!d) return nullptr;
  std::vector<jint> flat;
  for (const auto& [index, length] : d->firmwareBlocks()) {
    flat.push_back(index);
    flat.push_back(length);
  }
  jintArray out = env->NewIntArray(static_cast<jsize>(flat.size()));
  if (out != nullptr) env->SetIntArrayRegion(out, 0, static_cast<jsize>(flat.size()), flat.data());
  return out;
}

JNIEXPORT jint JNICALL Java_drl_osxsim_OsxBus_shutdownCount(JNIEnv* env, jclass, jstring serial) {
  auto d = device(env, serial);
  return d ? d->shutdownCount() : -1;
}

JNIEXPORT jboolean JNICALL Java_drl_osxsim_OsxBus_waitIdle(JNIEnv*, jclass, jint ms) {
  return drl_iokit::waitIdle(ms) ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
