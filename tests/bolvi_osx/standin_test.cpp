// The IOKit and CoreFoundation stand-in keeps the rules the driver relies on.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/bolvi_osx/sim/SimBus.h"

namespace osxsim::test {
namespace {

// Handed to the callouts as refCon. They run on the run loop's thread while the test thread reads,
// hence the atomic count; thread is plain and may be read only after a count that includes its
// write.
struct Seen {
  std::atomic<int> calls{0};
  std::thread::id thread;
};

// Stores the thread before raising the count, so whoever sees the count also sees the id. The
// iterator has to be emptied down to 0, or the notification is not armed for the next arrival, and
// each object taken from it is a reference to release.
void countMatch(void* refCon, io_iterator_t iterator) {
  auto* seen = static_cast<Seen*>(refCon);
  seen->thread = std::this_thread::get_id();
  ++seen->calls;
  while (io_object_t s = IOIteratorNext(iterator)) IOObjectRelease(s);
}

void countInterest(void* refCon, io_service_t, natural_t, void*) {
  ++static_cast<Seen*>(refCon)->calls;
}

// The caller gets one reference and gives it up to IOServiceAddMatchingNotification, so no test
// releases the dictionary. The number is released here because the dictionary keeps its own
// reference. Only the vendor is set, so any product id matches.
CFMutableDictionaryRef bolviMatching() {
  CFMutableDictionaryRef d = IOServiceMatching(kIOUSBDeviceClassName);
  const SInt32 vendor = 0xFFFF;
  CFNumberRef n = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &vendor);
  CFDictionarySetValue(d, CFSTR(kUSBVendorID), n);
  CFRelease(n);
  return d;
}

class StandInTest : public ::testing::Test {
 protected:
  // The bus is shared by the whole process, so a fault left over from an earlier test would hit
  // this one.
  void SetUp() override { SimBus::instance().clearFaults(); }
  void TearDown() override {
    SimBus::instance().unplugAll();
    // Each test must have released its own objects, iterators and ports by now; the counters show
    // what it forgot.
    const drl_iokit::Counters c = drl_iokit::counters();
    EXPECT_EQ(0, c.ioObjectRefs);
    EXPECT_EQ(0, c.cfObjects);
    EXPECT_EQ(0, c.notificationPorts);
  }
};

TEST_F(StandInTest, AStopBeforeTheRunSticks) {
  std::thread t([] {
    CFRunLoopStop(CFRunLoopGetCurrent());
    CFRunLoopRun();  // returns at once
  });
  // The test passes by finishing: join returns only when CFRunLoopRun has returned after a stop
  // that came before it.
  t.join();
}

TEST_F(StandInTest, MatchingConsumesTheDictionaryAndCallsBackOnTheLoopThreadOnceArmed) {
  Seen seen;
  IONotificationPortRef port = IONotificationPortCreate(kIOMasterPortDefault);
  io_iterator_t it = 0;
  CFRunLoopRef loop = nullptr;
  std::thread::id loopThread;
  std::atomic<bool> ready{false};
  std::thread runner([&] {
    loop = CFRunLoopGetCurrent();
    // CFRunLoopGetCurrent gives no ownership. This reference keeps the loop valid for the
    // CFRunLoopStop made from the test thread.
    CFRetain(loop);
    loopThread = std::this_thread::get_id();
    CFRunLoopAddSource(loop, IONotificationPortGetRunLoopSource(port), kCFRunLoopDefaultMode);
    // Set after loop and loopThread are written, so the test thread may read both once it sees
    // true.
    ready = true;
    CFRunLoopRun();
  });
  while (!ready) std::this_thread::yield();
  ASSERT_EQ(kIOReturnSuccess, IOServiceAddMatchingNotification(port, kIOFirstMatchNotification,
                                                               bolviMatching(), countMatch, &seen, &it));
  // Not drained yet: an arrival waits in the iterator without a callout.
  auto first = SimBus::instance().plug(DeviceConfig{});
  ASSERT_TRUE(drl_iokit::waitIdle(1000));
  EXPECT_EQ(0, seen.calls.load());
  io_object_t s = IOIteratorNext(it);
  EXPECT_NE(0u, s);
  IOObjectRelease(s);
  EXPECT_EQ(0u, IOIteratorNext(it));  // drained: armed
  DeviceConfig other;
  other.vendor = 0x1234;  // does not match
  SimBus::instance().plug(other);
  SimBus::instance().plug(DeviceConfig{});
  ASSERT_TRUE(drl_iokit::waitIdle(5000));
  // Of the two arrivals since arming, only the one with vendor 0xFFFF counts; the very first
  // device was taken by hand above.
  EXPECT_EQ(1, seen.calls.load());
  EXPECT_EQ(loopThread, seen.thread);

  CFRunLoopStop(loop);
  runner.join();
  CFRelease(loop);
  IONotificationPortDestroy(port);
  IOObjectRelease(it);

  // A failed registration consumes the dictionary too.
  SimBus::instance().failNext("IOServiceAddMatchingNotification", kIOReturnNoMemory);
  port = IONotificationPortCreate(kIOMasterPortDefault);
  EXPECT_EQ(kIOReturnNoMemory, IOServiceAddMatchingNotification(port, kIOFirstMatchNotification,
                                                                bolviMatching(), countMatch, &seen, &it));
  IONotificationPortDestroy(port);
}

TEST_F(StandInTest, ReleasingAnInterestNotificationDropsItsQueuedCallouts) {
  Seen seen;
  auto d = SimBus::instance().plug(DeviceConfig{});
  IONotificationPortRef port = IONotificationPortCreate(kIOMasterPortDefault);
  io_object_t n = 0;
  ASSERT_EQ(kIOReturnSuccess, IOServiceAddInterestNotification(port, d->service(), kIOGeneralInterest,
                                                               countInterest, &seen, &n));
  std::thread runner([&] {
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    CFRunLoopAddSource(loop, IONotificationPortGetRunLoopSource(port), kCFRunLoopDefaultMode);
    // Queued, not run: nothing runs callouts before the loop does.
    SimBus::instance().unplug(d);
    // One callout is pending here, and releasing n must remove it without any loop having run.
    EXPECT_FALSE(drl_iokit::waitIdle(0));
    IOObjectRelease(n);
    EXPECT_TRUE(drl_iokit::waitIdle(0));
    CFRunLoopStop(loop);
    CFRunLoopRun();
  });
  runner.join();
  EXPECT_EQ(0, seen.calls.load());
  // Terminated and held by nobody: the id is gone.
  EXPECT_EQ(kIOReturnBadArgument, IOServiceAddInterestNotification(port, d->service(), kIOGeneralInterest,
                                                                 countInterest, &seen, &n));
  IONotificationPortDestroy(port);
}

}  // namespace
}  // namespace osxsim::test
