#include "bolvi/NativeBolvi.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "bolvi/Bolvi.h"
#include "bolvi/BolviManager.h"
#include "support/JValue.h"
#include "support/drl_log.h"
#include "support/java_string.h"
#include "support/mThread.h"
#include "support/object_access.h"

namespace {

constexpr const char* kExceptionClass = "com/dralo/bolvi/NativeBolviException";

void throwBolviException(object_access& access, const char* message) {
  access.throwNewException(kExceptionClass, message);
}

void logAndThrow(object_access& access, const char* message) {
  if (g_logLevel >= 0) drl_log("%s", message);
  throwBolviException(access, message);
}

// "%s - begin" on construction; "%s - end" only once the method declares it got that far.
class Trace {
 public:
  explicit Trace(const char* name) : name_(name) {
    if (g_logLevel >= 4) drl_log("%s - begin", name_);
  }
  void end() {
    if (g_logLevel >= 4) drl_log("%s - end", name_);
  }

 private:
  const char* name_;
};

// A counted controller reference, given back on every path: from javaGrabBolvi (an unknown or
// unusable handle leaves the Java exception pending) or straight from the registry.
class Grab {
 public:
  Grab(object_access& access, int handle, int mustBeValid)
      : bolvi_(javaGrabBolvi(access, handle, mustBeValid)) {}
  explicit Grab(Bolvi* grabbed) : bolvi_(grabbed) {}
  ~Grab() { javaReleaseBolvi(bolvi_); }
  Grab(const Grab&) = delete;
  Grab& operator=(const Grab&) = delete;

  explicit operator bool() const { return bolvi_ != nullptr; }
  Bolvi* operator->() const { return bolvi_; }
  Bolvi* get() const { return bolvi_; }

 private:
  Bolvi* bolvi_;
};

// References that Java took with ref() and has not given back with unref(). Keeping them
// separately lets an unbalanced unref be refused instead of taking a reference that belongs to
// the registry or to a thread. A controller with Java references is never dropped (its count is
// above 1), so a pointer stays a valid key while it has an entry.
class JavaRefs {
 public:
  void add(Bolvi* b) {
    std::lock_guard<std::mutex> hold(mutex_);
    ++refs_[b];
  }
  // 1 when Java held a reference to give back (and it is now taken off the books).
  int take(Bolvi* b) {
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = refs_.find(b);
    if (it == refs_.end()) return 0;
    if (--it->second == 0) refs_.erase(it);
    return 1;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<Bolvi*, int> refs_;
};

JavaRefs& javaRefs() {
  static JavaRefs* refs = new JavaRefs;  // never destroyed: natives may run during unload
  return *refs;
}

// NativeBolviInfo and its setInfo, looked up on first use and kept until unload. A failed lookup
// is tried again by the next call.
struct InfoRefs {
  std::mutex mutex;
  jhandle cls = 0;
  jhandle setInfo = 0;
};

InfoRefs& infoRefs() {
  static InfoRefs* refs = new InfoRefs;
  return *refs;
}

int ensureInfoRefs(object_access& access, jhandle* setInfo) {
  InfoRefs& refs = infoRefs();
  {
    std::lock_guard<std::mutex> hold(refs.mutex);
    if (refs.cls != 0) {
      *setInfo = refs.setInfo;
      return 1;
    }
  }
  // Looked up without the lock: loading the class runs Java code, which may call back in.
  const jhandle cls = access.getClassRef("com/dralo/bolvi/NativeBolviInfo");
  if (cls == 0) return 0;
  const jhandle method = access.getMethodRef(cls, "setInfo", "(Ljava/lang/String;I)V", nullptr);
  if (method == 0) {
    access.releaseRef(cls);
    return 0;
  }
  std::lock_guard<std::mutex> hold(refs.mutex);
  if (refs.cls == 0) {
    refs.cls = cls;
    refs.setInfo = method;
  } else {
    access.releaseRef(cls);  // another thread was first
  }
  *setInfo = refs.setInfo;
  return 1;
}

// The byte array's contents in a native buffer; null for an empty or unreadable array.
std::unique_ptr<char[]> copyByteArray(object_access& access, jhandle array, int length) {
  std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(length)]);
  access.getByteArrayRegion(array, 0, length, buffer.get());
  if (const jhandle pending = access.getCurrentException()) {
    access.freeObject(pending);
    return nullptr;
  }
  return buffer;
}

}  // namespace

Bolvi* javaGrabBolvi(object_access& access, int handle, int mustBeValid) {
  Bolvi* b = gBolviMgr.grabBolvi(handle);
  char message[160];
  if (b == nullptr) {
    std::snprintf(message, sizeof message, "Invalid native handle. Handle = %u",
                  static_cast<unsigned>(handle));
    throwBolviException(access, message);
    return nullptr;
  }
  if (mustBeValid && !b->isValid()) {
    const char* source = b->getInvalidSource() != nullptr ? b->getInvalidSource() : "";
    const unsigned code = static_cast<unsigned>(b->getInvalidCode());
    if (b->isGhost()) {
      std::snprintf(message, sizeof message, "Device has been removed. Source: %s. ErrCode: 0x%08x",
                    source, code);
    } else {
      std::snprintf(message, sizeof message,
                    "Native Bolvi object has become invalid. Source: %s. ErrCode: 0x%08x", source,
                    code);
    }
    throwBolviException(access, message);
    gBolviMgr.releaseBolvi(b);
    return nullptr;
  }
  return b;
}

void javaReleaseBolvi(Bolvi* b) { gBolviMgr.releaseBolvi(b); }

void NativeBolvi_refreshBolviList(object_access&) { gBolviMgr.refresh(); }

int NativeBolvi_getBolviInfo(object_access& access, jhandle info, int index) {
  jhandle setInfo = 0;
  if (!ensureInfoRefs(access, &setInfo)) return 0;
  if (info == 0) return 0;

  const int handle = gBolviMgr.getBolviHandle(index);
  if (handle == 0) return 0;
  jhandle serial = 0;
  {
    Grab b(gBolviMgr.grabBolvi(handle));
    if (!b) return 0;  // it vanished meanwhile
    serial = access.newString(new java_string(b->getSerialNum(), -1), 1);
  }
  if (serial == 0) return 0;  // out of memory, pending

  JValue args[2];
  args[0].l = serial;
  args[1].i = handle;
  access.callVoidMethod(info, setInfo, args, 1);
  access.freeObject(serial);
  return 1;
}

int NativeBolvi_getLibVersion32(object_access&) { return Bolvi::platGetLibraryVer32(); }

void NativeBolvi_setNativeLogFile(object_access& access, jhandle path, int level) {
  std::unique_ptr<java_string> name(access.objectToJavaString(path));
  if (!name) {
    logAndThrow(access, "Error converting log file to native string.");
    return;
  }
  std::unique_ptr<char[]> text(name->toText());
  // A path the log cannot hold whole would name another file: it is refused (the old name
  // stays) and reported, while the level is still set as asked.
  const bool refused = text && !set_default_log_file(text.get());
  set_log_level(level);
  if (refused) logAndThrow(access, "Error converting log file to native string.");
}

int NativeBolvi_resetDevice(object_access& access, int handle) {
  Trace trace("NativeBolvi_resetDevice");
  Grab b(access, handle, 0);
  if (!b) return 0;
  int result = 1;
  const int code = b->deviceResetBolvi();
  if (code != 0) {
    if (g_logLevel >= 3) drl_log("deviceResetBolvi failed with err %u", static_cast<unsigned>(code));
    logAndThrow(access, "Error resetting Bolvi.");
    result = 0;
  }
  trace.end();
  return result;
}

int NativeBolvi_restartFirmware(object_access& access, int handle) {
  Trace trace("NativeBolvi_restartFirmware");
  Grab b(access, handle, 0);
  if (!b) return 0;
  int result = 1;
  if (b->deviceRestartFirmware() != 0) {
    logAndThrow(access, "Error restarting Bolvi firmware.");
    result = 0;
  }
  trace.end();
  return result;
}

void NativeBolvi_shutdownFirmware(int handle) {
  Trace trace("NativeBolvi_shutdownFirmware");
  Grab b(gBolviMgr.grabBolvi(handle));
  if (!b) return;
  b->deviceShutdownFirmware();
  trace.end();
}

void NativeBolvi_openQueues(object_access& access, int handle) {
  Trace trace("NativeBolvi_openQueues");
  Grab b(access, handle, 1);
  if (!b) return;
  if (!b->openQueues()) logAndThrow(access, "Error opening native queues.");
  trace.end();
}

void NativeBolvi_closeQueues(object_access& access, int handle) {
  Trace trace("NativeBolvi_closeQueues");
  Grab b(access, handle, 0);
  if (!b) return;
  b->closeQueues();
  trace.end();
}

int NativeBolvi_getMsgAvail(object_access& access, int handle) {
  Grab b(access, handle, 0);
  return b ? b->getMsgAvail() : 0;
}

int NativeBolvi_waitForMsgAvail(object_access& access, int handle, int ms) {
  Grab b(access, handle, 1);
  return b ? b->waitForMsgAvail(ms) : 0;
}

int NativeBolvi_readMsgBytes(object_access& access, int handle, jhandle buf) {
  Grab b(access, handle, 1);
  if (!b) return 0;
  if (buf == 0) {
    // Taking a message off the queue would lose it: leave it for a call with a buffer.
    throwBolviException(access, "Error reading message: the buffer is null.");
    return 0;
  }
  return b->readMsgBytes(&access, buf);
}

void NativeBolvi_sendMessage(object_access& access, int handle, jhandle text) {
  Grab b(access, handle, 1);
  if (!b) return;
  std::unique_ptr<char[]> bytes;
  {
    std::unique_ptr<java_string> message(access.objectToJavaString(text));
    if (!message) {
      logAndThrow(access, "Error converting device path to native string.");
      return;
    }
    bytes.reset(message->toText());
  }
  if (!bytes) {
    logAndThrow(access, "Error converting device path to native string.");
    return;
  }
  // The whole converted text goes out: modified UTF-8 holds no zero byte, and a count of
  // characters would cut a text with characters above 0x7F, closing tag and all.
  const int length = static_cast<int>(std::strlen(bytes.get()));
  if (b->writeMsg(bytes.get(), length) == 0) {
    throwBolviException(access, "Error writing to device");
    return;
  }
  bytes.release();  // the queue owns it now
}

void NativeBolvi_sendBytes(object_access& access, int handle, jhandle data) {
  Trace trace("NativeBolvi_sendBytes");
  Grab b(access, handle, 1);
  if (!b) return;
  const int length = access.arrayLength(data);
  if (length < 1) return;
  std::unique_ptr<char[]> buffer = copyByteArray(access, data, length);
  if (!buffer) return;
  const int code = b->writeUpdateMsg(buffer.get(), length);
  if (code != 0) {
    b->invalidate("Update Msg", code);
    throwBolviException(access, "Error sending Update message to device");
  }
  trace.end();
}

jhandle NativeBolvi_getBoxerHealth(object_access& access, int handle) {
  Grab b(access, handle, 0);
  return b ? b->getBoxerHealth(&access) : 0;
}

jhandle NativeBolvi_getWriterHealth(object_access& access, int handle) {
  Grab b(access, handle, 0);
  return b ? b->getWriterHealth(&access) : 0;
}

void NativeBolvi_updateFirmware(object_access& access, int handle, jhandle image) {
  Trace trace("NativeBolvi_updateFirmware");
  Grab b(access, handle, 1);
  if (!b) return;
  const int length = access.arrayLength(image);
  if (length <= 0) return;
  std::unique_ptr<char[]> buffer = copyByteArray(access, image, length);
  if (!buffer) return;
  unsigned long written = 0;
  const int code = b->deviceUpdateFirmware(reinterpret_cast<unsigned char*>(buffer.get()),
                                           static_cast<unsigned long>(length), &written, 120000);
  if (code != 0) {
    throwBolviException(access, "Error updating device firmware");
  } else {
    mThread::nap(100);
  }
  trace.end();
}

int NativeBolvi_readBolviStatus(object_access& access, int handle, jhandle status) {
  Grab b(access, handle, 0);
  if (!b) return 0;
  if (access.arrayLength(status) < static_cast<int>(BOLVI_STATUS_SIZE)) {
    throwBolviException(access, "Bolvi Status array too small.");
    return 0;
  }
  unsigned char block[BOLVI_STATUS_SIZE] = {};
  unsigned long length = 0;
  if (b->deviceGetBolviStatus(block, BOLVI_STATUS_SIZE, &length, 3000) != 0) {
    throwBolviException(access, "Error reading Bolvi Status");
    return 0;
  }
  if (length > BOLVI_STATUS_SIZE) length = BOLVI_STATUS_SIZE;
  access.setByteArrayRegion(status, 0, static_cast<int>(length), reinterpret_cast<char*>(block));
  return static_cast<int>(length);
}

jhandle NativeBolvi_getSerialNumber(object_access& access, int handle) {
  Grab b(access, handle, 0);
  if (!b) return 0;
  return access.newString(new java_string(b->getSerialNum(), -1), 1);
}

jhandle NativeBolvi_getOwnerName(object_access& access, int handle) {
  Grab b(access, handle, 0);
  if (!b) return 0;
  constexpr int kUnits = 40;
  unsigned short name[kUnits + 1] = {};  // one unit more, so the text always ends
  unsigned long length = 0;
  int units = 0;
  // A failed call leaves the buffer as the driver left it: report an empty name then.
  if (b->deviceGetOwnerName(name, kUnits, &length, 3000) == 0) {
    while (units < kUnits && name[units] != 0) ++units;
  }
  return access.newString(new java_string(name, units), 1);
}

void NativeBolvi_invalidate(object_access& access, int handle) {
  Trace trace("NativeBolvi_invalidate");
  Grab b(access, handle, 0);
  if (!b) return;
  b->invalidate("Java", 0);
  trace.end();
}

void NativeBolvi_ref(object_access& access, int handle) {
  Grab b(access, handle, 1);
  if (!b) return;
  // On the books first, so that a failure cannot leave a reference that unref would refuse.
  javaRefs().add(b.get());
  try {
    b->ref();
  } catch (...) {
    javaRefs().take(b.get());
    throw;
  }
}

void NativeBolvi_unref(object_access& access, int handle) {
  Grab b(access, handle, 0);
  if (!b) return;
  if (!javaRefs().take(b.get())) {
    if (g_logLevel >= 1) {
      drl_log("NativeBolvi_unref: no reference of Java's to give back. Handle = %u",
              static_cast<unsigned>(handle));
    }
    return;
  }
  b->unref();
}

int NativeBolvi_isGhost(object_access& access, int handle) {
  Grab b(access, handle, 0);
  return b ? b->isGhost() : 0;
}

void NativeBolvi_setShutdownBehavior(object_access& access, int handle, int mode) {
  Grab b(access, handle, 0);
  if (!b) return;
  if (b->deviceSetShutdownBehavior(mode) != 0) {
    throwBolviException(access, "Error setting shutdown behavior");
  }
}
