#include "bolvi/Bolvi.h"

#include <mutex>
#include <new>

#include "bolvi/XmlMsgBoxer.h"
#include "bolvi/XmlMsgWriter.h"
#include "support/drl_log.h"
#include "support/object_access.h"

namespace {

constexpr int kQueueSlots = 256;
// Three tries of 1000 ms make a stop wait about 3 s at most, plus the time spent in the aborts.
constexpr int kJoinTries = 3;
constexpr int kJoinMs = 1000;
constexpr unsigned long kStatusTimeoutMs = 3000;
constexpr unsigned long kUpdateWriteTimeoutMs = 30000;
constexpr int kLongestMessageForJava = 8192;

void trace(const char* what, const char* name) {
  if (g_logLevel >= 4) drl_log("%s - %s", name, what);
}

// Shared by stopMsgBoxer and stopMsgWriter: takes the recorded thread out of the controller,
// tells it to stop and closes its queue, all under the controller lock; then, without the lock
// (the thread may be invalidating its own controller right now), joins it.
template <typename ThreadT>
void stopThread(Bolvi& controller, cpCriticalSection& lock, ThreadT*& slot, XmlMsgQueue& queue,
                int wait, const char* traceName, const char* abortLine, const char* failLine) {
  trace("begin", traceName);
  ThreadT* thread = nullptr;
  {
    std::lock_guard<cpCriticalSection> guard(lock);
    // Emptying the slot under the lock means that of two concurrent stops one gets the thread and
    // the other finds null and returns, so the reference is dropped once.
    thread = slot;
    if (thread) {
      slot = nullptr;
      thread->requestStop();
      queue.close();
    }
  }
  if (!thread) {
    trace("end", traceName);
    return;
  }
  // A thread that stops itself must not join itself, as it would wait for its own end.
  if (wait && static_cast<mThread*>(thread) != mThread::getCurrentThread()) {
    bool ended = false;
    // The first join gives the thread a chance to notice the stop request unaided. A thread held
    // up in a device transfer may not get to it, so a join that times out is followed by an abort
    // and another try.
    for (int attempt = 0; attempt < kJoinTries && !ended; ++attempt) {
      if (thread->join(kJoinMs)) {
        ended = true;
      } else {
        if (g_logLevel >= 3) drl_log("%s", abortLine);
        controller.abortIO();
      }
    }
    if (!ended && g_logLevel >= 3) drl_log("%s", failLine);
  }
  // Drops the controller's reference whether or not the thread ended in time.
  thread->unref();
  trace("end", traceName);
}

// Starts a thread object just created under the controller lock. A thread that cannot be
// started never runs its body, so it would never give back the controller reference it took:
// give it back here and drop the object, so that the controller can still be dropped later.
template <typename ThreadT>
int startThread(Bolvi& controller, ThreadT*& slot, XmlMsgQueue& queue, ThreadT* thread) {
  // The slot is filled and the queue opened before the start, so the new thread already finds both
  // in place.
  slot = thread;
  queue.open();
  if (thread->startRunning(0)) return 1;
  slot = nullptr;
  thread->requestStop();
  queue.close();
  thread->unref();
  controller.unref();
  return 0;
}

// The health record's class and constructor, found once for the life of the library.
std::mutex gHealthRefsMutex;
// Both handles are 0 until found and are not replaced afterwards. Reads and writes hold
// gHealthRefsMutex.
jhandle NativeQueueHealthCls = 0;
jhandle NativeQueueHealthConstrMth = 0;

const char kHealthClass[] = "com/dralo/bolvi/NativeQueueHealth";
const char kHealthCtorSig[] = "(IIIIIIIII)V";
const char kBolviExceptionClass[] = "com/dralo/bolvi/NativeBolviException";

jhandle buildHealth(object_access* access, XmlMsgQueue& queue) {
  ensureNativeQueueRefs(access);
  // A failed lookup has left an exception pending for Java. Returning here keeps the zero class or
  // constructor from being used below.
  if (jhandle pending = access->getCurrentException()) {
    access->freeObject(pending);
    return 0;
  }
  jhandle cls = 0;
  jhandle ctor = 0;
  {
    std::lock_guard<std::mutex> guard(gHealthRefsMutex);
    cls = NativeQueueHealthCls;
    ctor = NativeQueueHealthConstrMth;
  }
  // The nine values follow the constructor's parameter order and match the nine ints in
  // kHealthCtorSig, so the three must change together. They are read one after another, and a busy
  // queue may move in between.
  JValue args[9];
  args[0].i = queue.getCapacity();
  args[1].i = queue.getFree();
  args[2].i = queue.getHighestCount();
  args[3].i = queue.getLowestAfterHighest();
  args[4].i = queue.getDumpCount();
  args[5].i = -1;
  args[6].i = queue.getAvgBytesPerSecIn();
  args[7].i = queue.getAvgBytesPerSecOut();
  args[8].i = queue.getBadMsgCount();
  jhandle health = access->allocObject(cls);
  if (!health) {
    if (g_logLevel >= 1) drl_log("Failed to allocate NativeQueueHealth object");
    return 0;
  }
  access->callVoidMethod(health, ctor, args, 1);
  return health;
}

}  // namespace

void ensureNativeQueueRefs(object_access* access) {
  jhandle cls = 0;
  jhandle ctor = 0;
  {
    std::lock_guard<std::mutex> guard(gHealthRefsMutex);
    cls = NativeQueueHealthCls;
    ctor = NativeQueueHealthConstrMth;
  }
  if (cls && ctor) return;
  // The lookups run without the lock (they may load classes); two threads that race here both
  // look up, one result is kept and the other global reference is given back.
  if (!cls) {
    jhandle found = access->getClassRef(kHealthClass);
    if (found) {
      {
        std::lock_guard<std::mutex> guard(gHealthRefsMutex);
        if (!NativeQueueHealthCls) {
          NativeQueueHealthCls = found;
          found = 0;
        }
        // Continues with the stored class, which may be another thread's, so that the constructor
        // is looked up on the reference that was kept.
        cls = NativeQueueHealthCls;
      }
      if (found) access->releaseRef(found);
    }
  }
  if (cls && !ctor) {
    jhandle method = access->getMethodRef(cls, "<init>", kHealthCtorSig, nullptr);
    if (method) {
      std::lock_guard<std::mutex> guard(gHealthRefsMutex);
      if (!NativeQueueHealthConstrMth) NativeQueueHealthConstrMth = method;
      ctor = NativeQueueHealthConstrMth;
    }
  }
  if (!cls || !ctor) {
    access->throwNewException(kBolviExceptionClass,
                              "Failed to get reference to com.dralo.bolvi.NativeQueueHealth");
  }
}

Bolvi::Bolvi(int handle) : handle_(handle), readQueue_(kQueueSlots), writeQueue_(kQueueSlots) {}

Bolvi::~Bolvi() = default;

void Bolvi::abortIO() {
  abortsRunning_.fetch_add(1);
  // Counted as ended before it stops counting as running: from the cut on, a transfer sees one
  // or the other, also when the driver's abort throws.
  struct Ended {
    Bolvi& self;
    ~Ended() {
      self.abortGeneration_.fetch_add(1);
      self.abortsRunning_.fetch_sub(1);
    }
  } ended{*this};
  deviceAbortIO();
}

int Bolvi::writeWhole(unsigned char* buf, unsigned long length, unsigned long timeoutMs,
                      const std::atomic<int>* stop) {
  unsigned long done = 0;
  for (;;) {
    const uint32_t generation = getAbortGeneration();
    unsigned long count = 0;
    const int code = deviceWrite(buf + done, length - done, &count, timeoutMs);
    if (code == 0 || (stop != nullptr && stop->load()) || !abortedSince(generation)) return code;
    done += count < length - done ? count : length - done;
    if (done == length) return 0;
  }
}

int Bolvi::ref() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  return ++refCount_;
}

int Bolvi::unref() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  return --refCount_;
}

int Bolvi::getRefCount() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  return refCount_;
}

// A repeated call keeps the running thread and returns 1, so callers see it as success. The lock
// is held until startThread has finished, so a concurrent stop cannot meet a half-started thread.
int Bolvi::startMsgBoxer() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  if (reader_) {
    if (g_logLevel >= 3) drl_log("Multiple startMsgBoxer() calls");
    return 1;
  }
  return startThread(*this, reader_, readQueue_, new XmlMsgBoxer(this, &readQueue_));
}

int Bolvi::startMsgWriter() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  if (writer_) {
    if (g_logLevel >= 3) drl_log("Multiple startMsgWriter() calls");
    return 1;
  }
  return startThread(*this, writer_, writeQueue_, new XmlMsgWriter(this, &writeQueue_));
}

void Bolvi::stopMsgBoxer(int wait) {
  stopThread(*this, lock_, reader_, readQueue_, wait, "Bolvi::stopMsgBoxer",
             "Trying to shut down MsgBoxer. Aborting IO.", "Failed to shut down MsgBoxer");
}

void Bolvi::stopMsgWriter(int wait) {
  stopThread(*this, lock_, writer_, writeQueue_, wait, "Bolvi::stopMsgWriter",
             "Trying to shut down MsgWriter. Aborting IO.", "Failed to shut down MsgWriter");
}

// If the reader fails, the writer is not started. Both stops are still called, since stopping an
// empty slot does nothing.
int Bolvi::openQueues() {
  if (startMsgBoxer() == 1 && startMsgWriter() == 1) return 1;
  stopMsgWriter(0);
  stopMsgBoxer(0);
  return 0;
}

// Waits for the two threads in turn, so with wait set it can take about twice the limit of a
// single stop.
void Bolvi::closeQueues(int wait) {
  stopMsgWriter(wait);
  stopMsgBoxer(wait);
}

void Bolvi::closeQueues() { closeQueues(1); }

// The threads are stopped, with waiting, before the firmware goes down, so that they do not run
// into the shutdown.
void Bolvi::shutdown() {
  closeQueues(1);
  deviceShutdownFirmware();
}

void Bolvi::invalidate(const char* source, int errCode) {
  trace("begin", "Bolvi::invalidate");
  {
    std::lock_guard<cpCriticalSection> guard(lock_);
    if (g_logLevel >= 3) {
      drl_log("Native Bolvi invalidated. Source = %s ErrCode = 0x%08x", source ? source : "(null)",
              static_cast<unsigned>(errCode));
    }
    // The first call wins: later ones are logged but leave the recorded source and code as they
    // are.
    if (valid_) {
      // Stores the pointer and not the text, so the caller must pass a string that outlives the
      // controller, such as a literal.
      invalidSource_ = source;
      invalidCode_ = errCode;
      valid_ = 0;
      ghost_ = deviceIsRemoved();
      // No waiting: the reader and writer threads invalidate their own controller.
      closeQueues(0);
    }
  }
  trace("end", "Bolvi::invalidate");
}

int Bolvi::isValid() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  return valid_;
}

int Bolvi::isGhost() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  // Once the device is known to be gone the answer sticks, and the driver is not asked again.
  if (!ghost_) ghost_ = deviceIsRemoved();
  return ghost_;
}

// Succeeds when the driver reports success and exactly BOLVI_STATUS_SIZE bytes; a shorter answer
// counts as a failure.
int Bolvi::readStatus(unsigned char* status) {
  unsigned long length = 0;
  if (deviceGetBolviStatus(status, BOLVI_STATUS_SIZE, &length, kStatusTimeoutMs) != 0) return 0;
  return length == BOLVI_STATUS_SIZE;
}

// A status that cannot be read also gives 0, so callers cannot tell it from unhealthy firmware.
// The three status queries below behave alike.
int Bolvi::isFirmwareHealthy() {
  unsigned char status[BOLVI_STATUS_SIZE] = {};
  return readStatus(status) && status[3] == 0;
}

int Bolvi::isFirmwareRunning() {
  unsigned char status[BOLVI_STATUS_SIZE] = {};
  // Bits 7, 1 and 0 must all be set: 0x83 and 0xC3 pass, 0x81 does not. isFirmwarePulsing asks for
  // bit 7 alone, so 0x80 is pulsing but not running.
  return readStatus(status) && (status[0] & 0x83) == 0x83;
}

int Bolvi::isFirmwarePulsing() {
  unsigned char status[BOLVI_STATUS_SIZE] = {};
  return readStatus(status) && (status[0] & 0x80) != 0;
}

int Bolvi::getShutdownBehavior() {
  unsigned char status[BOLVI_STATUS_SIZE] = {};
  return readStatus(status) && (status[2] & 0x01) != 0;
}

int Bolvi::getMsgAvail() { return readQueue_.getCount(); }

// Waiting messages are reported even when the queue is closed. A closed and empty queue returns at
// once instead of using up the time-out.
int Bolvi::waitForMsgAvail(int ms) {
  if (readQueue_.getCount() > 0) return 1;
  if (!readQueue_.isOpen()) return 0;
  return readQueue_.waitForEvent(ms);
}

// Hands over one byte fewer than the stored length, so a length of 101 copies and returns 100. The
// array must have room for that many, up to 8192.
int Bolvi::readMsgBytes(object_access* access, jhandle array) {
  if (readQueue_.isEmpty()) return 0;
  _EI_MSG* msg = readQueue_.dequeue();
  if (!msg) return 0;
  int n = static_cast<int>(msg->length) - 1;
  // A payload of 8192 bytes still passes; 8193 invalidates the controller and returns 0 with
  // nothing copied. The message is freed either way.
  if (n > kLongestMessageForJava) {
    if (g_logLevel >= 0) drl_log("Message from device too big. Size = %d", n);
    invalidate("Read Queue", 0);
    n = 0;
  } else if (n > 0) {
    access->setByteArrayRegion(array, 0, n, msg->buffer);
  }
  freeMsg(msg);
  return n;
}

// On success the queued message takes over the text. On either failure the text remains the
// caller's to free.
int Bolvi::writeMsg(char* text, int length) {
  _EI_MSG* msg = new (std::nothrow) _EI_MSG();
  if (!msg) {
    if (g_logLevel >= 0) log_alloc_failure(__FILE__, __LINE__, "Bolvi::writeMsg");
    return 0;
  }
  msg->buffer = text;
  msg->length = static_cast<uint32_t>(length);
  // A refused message is not just dropped: the whole controller becomes invalid and both its
  // threads are told to stop.
  if (!writeQueue_.enqueue(msg, 1)) {
    if (g_logLevel >= 1) drl_log("Downstream queue full. Invalidating native Bolvi object");
    invalidate("Write Queue", 0);
    msg->buffer = nullptr;  // the text stays with the caller
    freeMsg(msg);
    return 0;
  }
  return 1;
}

int Bolvi::writeUpdateMsg(char* buf, int length) {
  stopMsgWriter(1);
  // Closing the reader meanwhile ends in an abort that cuts this write too: it goes on rather
  // than failing a healthy controller, and a retry from Java never repeats what went out.
  return writeWhole(reinterpret_cast<unsigned char*>(buf), static_cast<unsigned long>(length),
                    kUpdateWriteTimeoutMs, nullptr);
}

jhandle Bolvi::getBoxerHealth(object_access* access) { return buildHealth(access, readQueue_); }

jhandle Bolvi::getWriterHealth(object_access* access) { return buildHealth(access, writeQueue_); }
