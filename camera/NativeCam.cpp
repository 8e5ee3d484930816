// The exported entries of com.dralo.camera.NativeCam and the library's load hook. Each entry
// resolves its camera through the registry, calls the camera and turns a negative result into
// NativeCamException; whatever C++ throws below becomes a RuntimeException with the camera
// library's prefix. After shutdownLib the registry is gone and every entry behaves as if it were
// empty.
#include <jni.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "camera/Cam.h"
#include "camera/CamMgr.h"
#include "support/CriticalArray.h"
#include "support/JavaExceptions.h"
#include "support/LocalRef.h"
#include "support/drl_log.h"

// Java calls enter through the exported functions at the bottom, which mostly pick a message and a
// Cam method and hand both to a few shared helpers. Those helpers run their work inside guarded(),
// so a C++ exception ends there as a pending Java exception plus a fallback value. The shared
// state is gMgr: JNI_OnLoad publishes a started registry in it and shutdownLib swaps it back to
// null. Entries load that pointer afresh on each call, and the handle is looked up again each
// time, so no camera is cached between calls.
void shutdownLib();

namespace {

constexpr const char* kPrefix = "Terminal error in native camera library.\n";
constexpr jint kLibVersion = 0x01010000;

using drl::LocalRef;

// Passes an empty prefix, so Java sees msg alone, without the library prefix used for
// RuntimeException. The throw replaces any Java exception already pending. It only marks the
// exception as pending and then returns normally, so a caller must itself return or skip its
// remaining work.
void throwNativeCamEx(JNIEnv* env, const char* msg) {
  drl::throwJavaException(env, "com/dralo/camera/NativeCamException", "", msg,
                          "Failed to locate Java class com.dralo.camera.NativeCamException");
}

// A missing registry and a handle the registry refuses (a nonzero result) both give an empty hold,
// and nothing is thrown. Entries that have an answer for an absent camera call this directly; the
// others go through demandCam.
CamHold grabCam(jint handle) {
  CamMgr* mgr = gMgr.load();
  Cam* cam = nullptr;
  if (mgr == nullptr || mgr->grabCam(handle, &cam) != 0) return CamHold();
  return CamHold(cam);
}

// The camera of the handle, or none with "Camera not found." thrown.
CamHold demandCam(JNIEnv* env, jint handle) {
  CamHold cam = grabCam(handle);
  if (!cam) throwNativeCamEx(env, "Camera not found.");
  return cam;
}

// The type of fallback fixes the result type R, which is why callers cast nullptr to jstring or
// JNI_FALSE to jboolean: the bare constants would deduce a different type. When a C++ exception
// was converted, Java ignores the returned fallback because an exception is pending.
template <typename R, typename Body>
R guarded(JNIEnv* env, R fallback, Body&& body) noexcept {
  return drl::runAtJavaEdge(env, kPrefix, fallback, body);
}

// The registry operations whose result Java does not see.
template <typename Op>
void onRegistry(JNIEnv* env, Op op) noexcept {
  guarded(env, 0, [&] {
    CamMgr* mgr = gMgr.load();
    // Without a registry the request is dropped and nothing is thrown, so a refresh, clear or
    // reset after shutdownLib returns normally.
    if (mgr != nullptr) op(*mgr);
    return 0;
  });
}

// Demand, call, and throw msg for a negative result.
template <typename Op>
void camStatus(JNIEnv* env, jint handle, const char* msg, Op op) noexcept {
  guarded(env, 0, [&] {
    CamHold cam = demandCam(env, handle);
    // If the lookup failed, "Camera not found." is already pending and op must not run. Zero and
    // positive results both count as success.
    if (cam && op(cam) < 0) throwNativeCamEx(env, msg);
    return 0;
  });
}

// Demand, query an int, and throw msg for a negative result (followed by the result for the
// one message that carries it).
jint camQuery(JNIEnv* env, jint handle, const char* msg, int (Cam::*query)(int*),
              bool withCode = false) noexcept {
  return guarded(env, 0, [&]() -> jint {
    CamHold cam = demandCam(env, handle);
    if (!cam) return 0;
    int value = 0;
    // The query is a pointer to member, so one body serves every int getter. The value is passed
    // on only when rc is zero or positive; after a failure Java gets 0 with the exception pending.
    const int rc = ((*cam).*query)(&value);
    if (rc < 0) {
      char text[96];
      // With msg "Failed to get image size. Err code: " and rc -5 the text ends in "Err code: -5".
      // That message has 36 characters and an int needs at most 11, so 96 bytes are ample; a
      // longer message would be cut by snprintf, not overrun. The text is built on every failure
      // but used only when withCode is set.
      std::snprintf(text, sizeof text, "%s%d", msg, rc);
      throwNativeCamEx(env, withCode ? text : msg);
      return 0;
    }
    return value;
  });
}

// Demand and convert the camera's text for Java.
jstring camText(JNIEnv* env, jint handle, const char* (Cam::*text)()) noexcept {
  return guarded(env, static_cast<jstring>(nullptr), [&]() -> jstring {
    CamHold cam = demandCam(env, handle);
    if (!cam) return nullptr;
    // A camera that returns null text yields a null Java string with no exception, so Java has to
    // expect null here. The conversion happens while cam is still in scope, so the camera's text
    // is read before the hold ends.
    return drl::newJavaString(env, ((*cam).*text)());
  });
}

// The checks run in a fixed order: camera, then null buffer, then empty buffer. A call with both a
// bad handle and a null array therefore reports the camera.
jint getImage(JNIEnv* env, jint handle, jbyteArray buffer) {
  CamHold cam = demandCam(env, handle);
  if (!cam) return 0;
  if (buffer == nullptr) {
    throwNativeCamEx(env, "Byte array cannot be null.");
    return 0;
  }
  // The length must be read before the critical region is entered, because other JNI calls are not
  // allowed inside it.
  const jsize length = env->GetArrayLength(buffer);
  if (length <= 0) {
    throwNativeCamEx(env, "Invalid byte array length.");
    return 0;
  }
  int frame = 0;
  int rc = 0;
  // Keeps "the VM gave no elements" apart from "the camera failed", since rc is still 0 in the
  // first case and would look like success.
  bool accessed = false;
  {
    // Mode 0 copies the pixels back to the Java array if the VM handed out a copy. The braces end
    // the region before any throw below, and if getImage throws a C++ exception the destructor
    // leaves the region before guarded converts it.
    drl::CriticalArray elements(env, buffer, 0);
    if (elements.get() != nullptr) {
      accessed = true;
      rc = cam->getImage(0, elements.get(), length, &frame);
    }
  }
  // Outside the region from here on.
  if (!accessed) {
    throwNativeCamEx(env, "Failed to access byte array.");
    return 0;
  }
  // No early return is needed: the pending exception makes Java discard the frame value.
  if (rc < 0) throwNativeCamEx(env, "Failed to get image.");
  return frame;
}

jobjectArray getProperties(JNIEnv* env, jint handle) {
  // The class and constructor are resolved before the camera, so a missing Java class is reported
  // even when the handle is bad too. The NoClassDefFoundError or NoSuchMethodError left by a
  // failed lookup is replaced by NativeCamException.
  LocalRef cls(env, env->FindClass("com/dralo/camera/CamProperty"));
  if (cls.get() == nullptr) {
    throwNativeCamEx(env, "Failed to locate Java class com.dralo.camera.CamProperty.");
    return nullptr;
  }
  // Borrowed from cls, which deletes the reference at the end of the function; it must not be kept
  // beyond that.
  const jclass propertyClass = cls.get();
  jmethodID ctor = env->GetMethodID(propertyClass, "<init>", "(IIIIII)V");
  if (ctor == nullptr) {
    throwNativeCamEx(env, "Failed to locate constructor for Java class com.dralo.camera.CamProperty.");
    return nullptr;
  }
  CamHold cam = demandCam(env, handle);
  if (!cam) return nullptr;
  std::vector<CamProperty*> records;
  cam->getProperties(records);
  // A camera that reports no properties gives an array of length 0, not null.
  LocalRef<jobjectArray> array(
      env, env->NewObjectArray(static_cast<jsize>(records.size()), propertyClass, nullptr));
  if (array.get() == nullptr) {
    throwNativeCamEx(env, "Failed to create CamProperty array.");
    return nullptr;
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    const CamProperty& p = *records[i];
    // The six ints must stay in the order the Java constructor expects, as its signature (IIIIII)V
    // cannot reveal a swap. Each element's local reference is dropped at the end of its pass, so a
    // long list does not fill the VM's local reference table.
    LocalRef element(env, env->NewObject(propertyClass, ctor, p.type, p.minimum, p.maximum,
                                         p.defaultValue, p.step, p.value));
    if (element.get() == nullptr) {
      throwNativeCamEx(env, "Failed to create CamProperty object.");
      return nullptr;
    }
    env->SetObjectArrayElement(array.get(), static_cast<jsize>(i), element.get());
    if (env->ExceptionCheck()) return nullptr;  // Java's own exception stands
  }
  // Gives up ownership so that the destructor does not delete the reference Java is about to
  // receive. The early returns above skip this, and the partly filled array is then let go.
  return array.release();
}

jboolean waitForImage(JNIEnv* env, jint handle, jint mod, jint ms) {
  CamHold cam = demandCam(env, handle);
  if (!cam) return JNI_FALSE;
  const int rc = cam->waitForImage(mod, ms);
  if (rc >= 0) return JNI_TRUE;
  // A timeout is an ordinary outcome: Java gets false with nothing pending. Any other negative
  // code also returns false, but with the exception set.
  if (rc != -ETIMEDOUT) throwNativeCamEx(env, "Failed to wait for image.\n");
  return JNI_FALSE;
}

}  // namespace

// Destroys the registry once: at process exit or when Java asks first.
void shutdownLib() {
  // The exchange lets exactly one caller obtain the pointer, so the exit hook finds null and does
  // nothing if Java has already shut the library down. Clearing the pointer before the teardown
  // also means that entries starting later see no registry.
  CamMgr* mgr = gMgr.exchange(nullptr);
  if (mgr == nullptr) return;
  mgr->shutdown();
  delete mgr;
}

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM*, void*) {
  try {
    if (gMgr.load() == nullptr) {
      auto mgr = std::make_unique<CamMgr>();
      // The registry is started before it is published, so no entry can load one that has not been
      // through startup().
      mgr->startup();
      CamMgr* expected = nullptr;
      // Ownership passes to gMgr only if the slot was still null. If another load got there first,
      // the unique_ptr keeps this registry and deletes it.
      if (gMgr.compare_exchange_strong(expected, mgr.get())) mgr.release();
    }
    // The static initializer runs once per process, so repeated loads do not register the hook
    // again. A failed registration is only logged and the library still loads.
    static const bool atExitRegistered = std::atexit(shutdownLib) == 0;
    if (!atExitRegistered && g_logLevel >= 0) {
      drl_log("JNI_OnLoad: the camera registry will not be destroyed at exit.");
    }
    return JNI_VERSION_1_4;
  } catch (...) {
    // No C++ exception may cross into the VM; JNI_ERR makes it reject the library instead.
    return JNI_ERR;
  }
}

JNIEXPORT void JNICALL Java_com_dralo_camera_NativeCam_shutdownLib(JNIEnv*, jclass) {
  shutdownLib();
}

// Needs no registry, so it gives the same answer after shutdownLib.
JNIEXPORT jint JNICALL Java_com_dralo_camera_NativeCam_getLibVersion32(JNIEnv*, jclass) {
  return kLibVersion;
}

JNIEXPORT void JNICALL Java_com_dralo_camera_NativeCam_refreshCamList(JNIEnv* env, jclass) {
  onRegistry(env, [](CamMgr& mgr) { mgr.refreshList(); });
}

JNIEXPORT void JNICALL Java_com_dralo_camera_NativeCam_clearCamList(JNIEnv* env, jclass) {
  onRegistry(env, [](CamMgr& mgr) { mgr.clearList(); });
}

// The handle goes straight to the registry, so this entry does not itself throw "Camera not
// found." for an unknown one.
JNIEXPORT void JNICALL Java_com_dralo_camera_NativeCam_reset(JNIEnv* env, jclass, jint handle) {
  onRegistry(env, [handle](CamMgr& mgr) { mgr.resetCam(handle); });
}

JNIEXPORT jint JNICALL Java_com_dralo_camera_NativeCam_getHandle(JNIEnv* env, jclass, jint index) {
  return guarded(env, 0, [&]() -> jint {
    CamMgr* mgr = gMgr.load();
    Cam* cam = nullptr;
    // An index the registry refuses gives 0 without an exception, the same answer as having no
    // registry.
    if (mgr == nullptr || mgr->enumCam(index, &cam) != 0) return 0;
    CamHold hold(cam);
    return hold->getHandle();
  });
}

JNIEXPORT jint JNICALL Java_com_dralo_camera_NativeCam_getUsbBandwidth(JNIEnv* env, jclass,
                                                                      jint handle) {
  return camQuery(env, handle, "Failed to get bandwidth.", &Cam::getBandwidth);
}

JNIEXPORT void JNICALL Java_com_dralo_camera_NativeCam_setUsbBandwidth(JNIEnv* env, jclass,
                                                                      jint handle, jint bandwidth) {
  camStatus(env, handle, "Failed to set bandwidth.",
            [bandwidth](CamHold& cam) { return cam->setBandwidth(bandwidth); });
}

JNIEXPORT void JNICALL Java_com_dralo_camera_NativeCam_enableCapture(JNIEnv* env, jclass,
                                                                    jint handle) {
  camStatus(env, handle, "Failed to enable capture.", [](CamHold& cam) { return cam->enableCapture(); });
}

JNIEXPORT void JNICALL Java_com_dralo_camera_NativeCam_disableCapture(JNIEnv* env, jclass,
                                                                     jint handle) {
  camStatus(env, handle, "Failed to disable capture.",
            [](CamHold& cam) { return cam->disableCapture(); });
}

JNIEXPORT jstring JNICALL Java_com_dralo_camera_NativeCam_getDescription(JNIEnv* env, jclass,
                                                                        jint handle) {
  return camText(env, handle, &Cam::getDescrip);
}

// Returns the same text as getDescription; both read getDescrip.
JNIEXPORT jstring JNICALL Java_com_dralo_camera_NativeCam_getDriverName(JNIEnv* env, jclass,
                                                                       jint handle) {
  return camText(env, handle, &Cam::getDescrip);
}

JNIEXPORT jstring JNICALL Java_com_dralo_camera_NativeCam_getDriverVer(JNIEnv* env, jclass,
                                                                      jint handle) {
  return guarded(env, static_cast<jstring>(nullptr), [&]() -> jstring {
    CamHold cam = demandCam(env, handle);
    // The text is fixed, but the handle is still checked first, so an unknown camera throws here
    // as in the other text entries.
    return cam ? drl::newJavaString(env, "unavailable") : nullptr;
  });
}

JNIEXPORT jstring JNICALL Java_com_dralo_camera_NativeCam_getPersistentId(JNIEnv* env, jclass,
                                                                         jint handle) {
  return camText(env, handle, &Cam::getDevPath);
}

JNIEXPORT jint JNICALL Java_com_dralo_camera_NativeCam_getHealthCode(JNIEnv* env, jclass,
                                                                    jint handle) {
  return guarded(env, 0, [&]() -> jint {
    // Uses grabCam, not demandCam: an absent camera is a valid answer here, reported as -ENODEV
    // without an exception.
    CamHold cam = grabCam(handle);
    return cam ? cam->getHealthCode() : -ENODEV;
  });
}

JNIEXPORT jboolean JNICALL Java_com_dralo_camera_NativeCam_isGhost(JNIEnv* env, jclass,
                                                                  jint handle) {
  return guarded(env, static_cast<jboolean>(JNI_FALSE), [&]() -> jboolean {
    CamHold cam = grabCam(handle);
    // A handle with no camera counts as a ghost, so Java can ask about a detached camera without
    // catching anything.
    return !cam || cam->isGhost() ? JNI_TRUE : JNI_FALSE;
  });
}

JNIEXPORT jobjectArray JNICALL Java_com_dralo_camera_NativeCam_getProperties(JNIEnv* env, jclass,
                                                                            jint handle) {
  return guarded(env, static_cast<jobjectArray>(nullptr), [&] { return getProperties(env, handle); });
}

JNIEXPORT void JNICALL Java_com_dralo_camera_NativeCam_setProperty(JNIEnv* env, jclass,
                                                                  jint handle, jint type,
                                                                  jint value) {
  camStatus(env, handle, "Failed to set camera property.", [type, value](CamHold& cam) {
    return cam->setProperty(static_cast<CAMPROPTYPE>(type), value);
  });
}

JNIEXPORT void JNICALL Java_com_dralo_camera_NativeCam_showPropertyPanel(JNIEnv* env, jclass,
                                                                        jint handle) {
  camStatus(env, handle, "Failed to show property panel.",
            [](CamHold& cam) { return cam->showPropPanel(); });
}

JNIEXPORT jint JNICALL Java_com_dralo_camera_NativeCam_getImageWidth(JNIEnv* env, jclass,
                                                                    jint handle) {
  return camQuery(env, handle, "Failed to get image width.", &Cam::getImageWidth);
}

JNIEXPORT jint JNICALL Java_com_dralo_camera_NativeCam_getImageHeight(JNIEnv* env, jclass,
                                                                     jint handle) {
  return camQuery(env, handle, "Failed to get image height.", &Cam::getImageHeight);
}

JNIEXPORT jint JNICALL Java_com_dralo_camera_NativeCam_getImageSize(JNIEnv* env, jclass,
                                                                   jint handle) {
  return camQuery(env, handle, "Failed to get image size. Err code: ", &Cam::getImageSize, true);
}

JNIEXPORT jint JNICALL Java_com_dralo_camera_NativeCam_getImageMod(JNIEnv* env, jclass,
                                                                  jint handle) {
  return camQuery(env, handle, "Failed to get image mod.", &Cam::getImageMod);
}

JNIEXPORT jint JNICALL Java_com_dralo_camera_NativeCam_getImage(JNIEnv* env, jclass, jint handle,
                                                               jbyteArray buffer) {
  return guarded(env, 0, [&] { return getImage(env, handle, buffer); });
}

JNIEXPORT jboolean JNICALL Java_com_dralo_camera_NativeCam_waitForImage(JNIEnv* env, jclass,
                                                                       jint handle, jint mod,
                                                                       jint ms) {
  return guarded(env, static_cast<jboolean>(JNI_FALSE),
                 [&] { return waitForImage(env, handle, mod, ms); });
}

}  // extern "C"
