// CoreFoundation stand-in: reference-counted objects and per-thread run loops.

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/iokit/standin_internal.h"

namespace drl_iokit {

// Live objects that are not constant; the CFObject constructor and destructor keep it in balance.
std::atomic<long> gCFObjects{0};

namespace {

std::mutex gIdleMutex;
std::condition_variable gIdleChanged;
// Callouts posted but not yet finished or dropped, over all run loops; guarded by gIdleMutex.
long gPending = 0;

std::mutex gObserverMutex;
Observer* gObserver = nullptr;

// Whether a stop sent to a loop that is not running is remembered for its next run.
std::atomic<bool> gStopsStick{true};

// The thread's own hold on its run loop, dropped when the thread ends. A thread key rather
// than thread_local: a driver may start its thread while its library is being loaded, and the
// first use of dynamic TLS in a new thread would wait for the loader that waits for the thread.
void releaseThreadRunLoop(void* loop) { CFRelease(static_cast<__CFRunLoop*>(loop)); }

pthread_key_t runLoopKey() {
  static const pthread_key_t key = [] {
    pthread_key_t k;
    pthread_key_create(&k, releaseThreadRunLoop);
    return k;
  }();
  return key;
}

// Made while the library loads, so that no thread has to make it later.
const pthread_key_t gRunLoopKey = runLoopKey();

}  // namespace

CFObject::CFObject(bool c) : constant(c) {
  if (!constant) ++gCFObjects;
}

CFObject::~CFObject() {
  if (!constant) --gCFObjects;
}

// A cast from void* adjusts no address, so the reference must point exactly at the object's
// CFObject part.
CFObject* cfObject(CFTypeRef ref) {
  return static_cast<CFObject*>(const_cast<void*>(ref));
}

void addPending(long delta) {
  std::lock_guard<std::mutex> lock(gIdleMutex);
  gPending += delta;
  if (gPending == 0) gIdleChanged.notify_all();
}

bool waitIdle(int timeoutMs) {
  std::unique_lock<std::mutex> lock(gIdleMutex);
  // Returns the predicate's final value: false means work was still pending when the time ran out.
  return gIdleChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [] { return gPending == 0; });
}

void setObserver(Observer* observer) {
  std::lock_guard<std::mutex> lock(gObserverMutex);
  gObserver = observer;
}

// The pointer is copied under the lock but used outside it, so an observer may itself call
// setObserver. A replaced observer must therefore outlive calls already in progress. With no
// observer set, the answer is success.
IOReturn observe(const char* name) {
  Observer* o;
  {
    std::lock_guard<std::mutex> lock(gObserverMutex);
    o = gObserver;
  }
  if (o == nullptr) return kIOReturnSuccess;
  o->onCall(name);
  return o->fault(name);
}

void setStopsStick(bool stick) { gStopsStick.store(stick); }

long liveCount(const std::atomic<long>& counter) { return counter.load(); }

void postCallout(CFRunLoopRef loop, Callout callout) {
  // Counted before it is queued; otherwise the loop could finish the callout and subtract it
  // first, or waitIdle could see zero while work sits in the queue.
  addPending(1);
  std::lock_guard<std::mutex> lock(loop->mutex);
  loop->queue.push_back(std::move(callout));
  loop->changed.notify_all();
}

void dropCallouts(CFRunLoopRef loop, IONotificationPortRef port) {
  long dropped = 0;
  {
    std::unique_lock<std::mutex> lock(loop->mutex);
    for (auto it = loop->queue.begin(); it != loop->queue.end();) {
      if (it->port == port) {
        it = loop->queue.erase(it);
        ++dropped;
      } else {
        ++it;
      }
    }
    // A callout of the port that already runs elsewhere ends before the port goes.
    loop->changed.wait(lock, [&] {
      return loop->running != port || loop->runningOn == std::this_thread::get_id();
    });
  }
  if (dropped != 0) addPending(-dropped);
}

void crash(const char* call, const char* what) {
  std::fprintf(stderr, "%s: %s\n", call, what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace drl_iokit

using drl_iokit::CFObject;
using drl_iokit::cfObject;

__CFRunLoop::~__CFRunLoop() {
  // Callouts left in the queue will not run, so their share of the count is given back; otherwise
  // waitIdle would keep timing out.
  if (!queue.empty()) drl_iokit::addPending(-static_cast<long>(queue.size()));
}

__CFDictionary::~__CFDictionary() {
  for (auto& e : entries) {
    CFRelease(e.first);
    CFRelease(e.second);
  }
}

extern "C" {

const CFStringRef kCFRunLoopDefaultMode = __CFStringMakeConstantString("kCFRunLoopDefaultMode");

CFStringRef __CFStringMakeConstantString(const char* text) {
  static std::mutex* mutex = new std::mutex;
  static auto* strings = new std::map<std::string, __CFString*>;
  std::lock_guard<std::mutex> lock(*mutex);
  // Equal text gives the same pointer, which lets such strings be compared by address. The
  // function-local statics also make this usable during static initialisation, as the line above
  // does.
  auto& slot = (*strings)[text];
  if (slot == nullptr) slot = new __CFString(text);
  return slot;
}

CFTypeRef CFRetain(CFTypeRef object) {
  if (object == nullptr) drl_iokit::crash("CFRetain", "called with NULL");
  if (!cfObject(object)->constant) ++cfObject(object)->refs;
  return object;
}

void CFRelease(CFTypeRef object) {
  if (object == nullptr) drl_iokit::crash("CFRelease", "called with NULL");
  CFObject* o = cfObject(object);
  if (!o->constant && --o->refs == 0) delete o;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* value) {
  if (drl_iokit::observe("CFNumberCreate") != 0) return nullptr;
  // Only 32-bit integers are supported; any other type yields null, as does a null value.
  if (type != kCFNumberSInt32Type || value == nullptr) return nullptr;
  SInt32 v;
  std::memcpy(&v, value, sizeof v);
  return new __CFNumber(v);
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value) {
  drl_iokit::observe("CFDictionarySetValue");
  // The dictionary retains both, as CFRetain would: NULL is a crash there.
  if (dictionary == nullptr || key == nullptr || value == nullptr) {
    drl_iokit::crash("CFDictionarySetValue", "called with NULL");
  }
  CFRetain(key);
  CFRetain(value);
  for (auto& e : dictionary->entries) {
    if (e.first == key) {
      CFRelease(e.second);
      CFRelease(key);
      e.second = value;
      return;
    }
  }
  dictionary->entries.emplace_back(key, value);
}

// Creates the thread's loop on first use. The caller gets no reference of its own and must retain
// the loop to use it after the thread ends.
CFRunLoopRef CFRunLoopGetCurrent(void) {
  drl_iokit::observe("CFRunLoopGetCurrent");
  auto* loop = static_cast<__CFRunLoop*>(pthread_getspecific(drl_iokit::gRunLoopKey));
  if (loop == nullptr) {
    loop = new __CFRunLoop;
    pthread_setspecific(drl_iokit::gRunLoopKey, loop);
  }
  return loop;
}


void CFRunLoopRun(void) {
  drl_iokit::observe("CFRunLoopRun");
  CFRunLoopRef loop = CFRunLoopGetCurrent();
  std::unique_lock<std::mutex> lock(loop->mutex);
  loop->inRun = true;
  for (;;) {
    loop->changed.wait(lock, [&] { return loop->stopped || !loop->queue.empty(); });
    if (loop->stopped) {
      loop->stopped = false;
      loop->inRun = false;
      return;
    }
    drl_iokit::Callout c = std::move(loop->queue.front());
    loop->queue.pop_front();
    loop->running = c.port;
    loop->runningOn = std::this_thread::get_id();
    lock.unlock();
    c.run();
    lock.lock();
    loop->running = nullptr;
    loop->changed.notify_all();
    lock.unlock();
    drl_iokit::addPending(-1);
    lock.lock();
  }
}

void CFRunLoopStop(CFRunLoopRef loop) {
  drl_iokit::observe("CFRunLoopStop");
  if (loop == nullptr) return;
  std::lock_guard<std::mutex> lock(loop->mutex);
  // With sticking off, a stop that arrives before the loop runs is lost; with it on, the next
  // CFRunLoopRun returns at once.
  if (!loop->inRun && !drl_iokit::gStopsStick.load()) return;
  loop->stopped = true;
  loop->changed.notify_all();
}

CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef, UInt8 b0, UInt8 b1, UInt8 b2, UInt8 b3,
                                         UInt8 b4, UInt8 b5, UInt8 b6, UInt8 b7, UInt8 b8,
                                         UInt8 b9, UInt8 b10, UInt8 b11, UInt8 b12, UInt8 b13,
                                         UInt8 b14, UInt8 b15) {
  const CFUUIDBytes bytes = {b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15};
  static std::mutex* mutex = new std::mutex;
  static auto* uuids = new std::vector<__CFUUID*>;
  std::lock_guard<std::mutex> lock(*mutex);
  for (__CFUUID* u : *uuids) {
    // The same 16 bytes yield the same object, so these UUID references can be compared by
    // address.
    if (std::memcmp(&u->bytes, &bytes, sizeof bytes) == 0) return u;
  }
  uuids->push_back(new __CFUUID(bytes));
  return uuids->back();
}

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid) { return uuid->bytes; }

}  // extern "C"
