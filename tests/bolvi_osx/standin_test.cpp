// The IOKit and CoreFoundation stand-in keeps the rules the driver relies on.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/bolvi_osx/sim/SimBus.h"

namespace osxsim::test {
namespace {

struct Seen {
  std::atomic<int> calls{0};
  std::atomic<natural_t> message{0};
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

void stopOnInterest(void* refCon, io_service_t, natural_t message, void*) {
  auto* seen = static_cast<Seen*>(refCon);
  seen->message = message;
  ++seen->calls;
  CFRunLoopStop(CFRunLoopGetCurrent());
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
  IONotificationPortRef port = IONotificationPortCreate(kIOMainPortDefault);
  io_iterator_t it = 0;
  CFRunLoopRef loop = nullptr;
  std::thread::id loopThread;
  std::atomic<bool> ready{false};
  std::thread runner([&] {
    loop = CFRunLoopGetCurrent();
    CFRetain(loop);
    loopThread = std::this_thread::get_id();
    CFRunLoopAddSource(loop, IONotificationPortGetRunLoopSource(port), kCFRunLoopDefaultMode);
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
  EXPECT_EQ(1, seen.calls.load());
  EXPECT_EQ(loopThread, seen.thread);

  CFRunLoopStop(loop);
  runner.join();
  CFRelease(loop);
  IONotificationPortDestroy(port);
  IOObjectRelease(it);

  // A failed registration consumes the dictionary too.
  SimBus::instance().failNext("IOServiceAddMatchingNotification", kIOReturnNoMemory);
  port = IONotificationPortCreate(kIOMainPortDefault);
  EXPECT_EQ(kIOReturnNoMemory, IOServiceAddMatchingNotification(port, kIOFirstMatchNotification,
                                                                bolviMatching(), countMatch, &seen, &it));
  IONotificationPortDestroy(port);
}

// As on the real system, a message already in the port's queue is dispatched after its
// notification was released; only destroying the port drops it.
TEST_F(StandInTest, ACalloutQueuedBeforeItsNotificationIsReleasedStillRuns) {
  Seen seen;
  auto kept = SimBus::instance().plug(DeviceConfig{});
  auto dropped = SimBus::instance().plug(DeviceConfig{});
  IONotificationPortRef port = IONotificationPortCreate(kIOMainPortDefault);
  IONotificationPortRef other = IONotificationPortCreate(kIOMainPortDefault);
  io_object_t n = 0;
  io_object_t m = 0;
  ASSERT_EQ(kIOReturnSuccess, IOServiceAddInterestNotification(port, kept->service(), kIOGeneralInterest,
                                                               stopOnInterest, &seen, &n));
  ASSERT_EQ(kIOReturnSuccess, IOServiceAddInterestNotification(other, dropped->service(),
                                                               kIOGeneralInterest, stopOnInterest,
                                                               &seen, &m));
  std::thread runner([&] {
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    CFRunLoopAddSource(loop, IONotificationPortGetRunLoopSource(port), kCFRunLoopDefaultMode);
    CFRunLoopAddSource(loop, IONotificationPortGetRunLoopSource(other), kCFRunLoopDefaultMode);
    // Queued, not run: nothing runs callouts before the loop does.
    SimBus::instance().unplug(kept);
    SimBus::instance().unplug(dropped);
    IOObjectRelease(n);
    IOObjectRelease(m);
    IONotificationPortDestroy(other);
    EXPECT_FALSE(drl_iokit::waitIdle(0));
    CFRunLoopRun();  // until the callout stops it
  });
  runner.join();
  EXPECT_TRUE(drl_iokit::waitIdle(0));
  EXPECT_EQ(1, seen.calls.load());
  EXPECT_EQ(kIOMessageServiceIsTerminated, seen.message.load());
  // Terminated and held by nobody: the id is gone.
  EXPECT_EQ(kIOReturnBadArgument, IOServiceAddInterestNotification(port, kept->service(), kIOGeneralInterest,
                                                                 countInterest, &seen, &n));
  IONotificationPortDestroy(port);
}

using StandInDeathTest = StandInTest;

TEST_F(StandInDeathTest, NullWhereTheRealCallsCrashEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  CFMutableDictionaryRef d = bolviMatching();
  EXPECT_DEATH(CFRelease(nullptr), "CFRelease: called with NULL");
  EXPECT_DEATH(CFRetain(nullptr), "CFRetain: called with NULL");
  EXPECT_DEATH(CFDictionarySetValue(d, CFSTR(kUSBProductID), nullptr),
               "CFDictionarySetValue: called with NULL");
  EXPECT_DEATH(IONotificationPortGetRunLoopSource(nullptr),
               "IONotificationPortGetRunLoopSource: called with NULL");
  CFRelease(d);
}

// The device and interface interfaces of a service, opened through the stand-in's own calls.
struct Opened {
  IOUSBDeviceInterface187** dev = nullptr;
  IOUSBInterfaceInterface190** intf = nullptr;
  explicit Opened(io_service_t service) {
    IOCFPlugInInterface** plugIn = nullptr;
    SInt32 score = 0;
    EXPECT_EQ(kIOReturnSuccess, IOCreatePlugInInterfaceForService(service, kIOUSBDeviceUserClientTypeID,
                                                                  kIOCFPlugInInterfaceID, &plugIn, &score));
    (*plugIn)->QueryInterface(plugIn, CFUUIDGetUUIDBytes(kIOUSBDeviceInterfaceID187),
                              reinterpret_cast<LPVOID*>(&dev));
    IODestroyPlugInInterface(plugIn);
    IOUSBFindInterfaceRequest request{kIOUSBFindInterfaceDontCare, kIOUSBFindInterfaceDontCare,
                                      kIOUSBFindInterfaceDontCare, kIOUSBFindInterfaceDontCare};
    io_iterator_t it = 0;
    (*dev)->CreateInterfaceIterator(dev, &request, &it);
    io_service_t first = IOIteratorNext(it);
    IOObjectRelease(it);
    IOCreatePlugInInterfaceForService(first, kIOUSBInterfaceUserClientTypeID, kIOCFPlugInInterfaceID,
                                      &plugIn, &score);
    IOObjectRelease(first);
    (*plugIn)->QueryInterface(plugIn, CFUUIDGetUUIDBytes(kIOUSBInterfaceInterfaceID190),
                              reinterpret_cast<LPVOID*>(&intf));
    IODestroyPlugInInterface(plugIn);
  }
  ~Opened() {
    (*intf)->Release(intf);
    (*dev)->Release(dev);
  }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
};

class StandInClockTest : public StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    drl_iokit::setManualClock(true);
  }
  void TearDown() override {
    drl_iokit::setManualClock(false);
    StandInTest::TearDown();
  }
};

// What ReadPipeTO reports, and when on the stand-in's clock it returns: its time-outs, and the
// bytes moved before it failed.
TEST_F(StandInClockTest, ReadPipeTimeOutsAndTheBytesBeforeAnError) {
  struct Phase {
    std::vector<ReadStep> steps;  // arrive first
    uint64_t advanceMs;           // then the clock moves
  };
  struct Case {
    const char* name;
    UInt32 noDataMs, completionMs;
    std::vector<Phase> phases;
    bool abortAtEnd;  // the read is still waiting after the phases: abort it
    IOReturn code;
    std::string bytes;
    uint64_t returnsAtMs;  // on the clock, from the read's start
  };
  const ReadStep head{"<msg>hel", kIOReturnSuccess, false, true};
  const Case cases[] = {
      {"completion time-out", 0, 3000, {{{}, 2999}, {{}, 1}}, false, kIOUSBTransactionTimeout, "", 3000},
      {"completion time-out keeps the bytes", 0, 3000, {{{head}, 1000}, {{}, 2000}}, false,
       kIOUSBTransactionTimeout, "<msg>hel", 3000},
      {"no-data time-out starts again with data", 100, 0,
       {{{head}, 99}, {{ReadStep{"lo", 0, false, true}}, 99}, {{}, 1}}, false, kIOUSBTransactionTimeout,
       "<msg>hello", 199},
      {"the earlier of the two", 100, 150, {{{head}, 99}, {{ReadStep{"lo", 0, false, true}}, 51}}, false,
       kIOUSBTransactionTimeout, "<msg>hello", 150},
      {"an error after bytes reports them", 0, 3000, {{{ReadStep{"abc", kIOReturnNotResponding}}, 0}}, false,
       kIOReturnNotResponding, "abc", 0},
      {"no limit: only the abort ends it", 0, 0, {{{head}, 1000000}}, true, kIOReturnAborted, "<msg>hel",
       1000000},
  };
  auto d = SimBus::instance().plug(DeviceConfig{});
  Opened o(d->service());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int completedBefore = d->readsCompleted();
    char buf[64] = {};
    UInt32 size = sizeof buf;
    IOReturn code = 0;
    const uint64_t start = drl_iokit::clockNowMs();
    std::thread reader([&] {
      code = (*o.intf)->ReadPipeTO(o.intf, 1, buf, &size, c.noDataMs, c.completionMs);
    });
    ASSERT_TRUE(d->waitReadsWaiting(1, 5000));
    size_t expected = d->bytesRead();
    for (const Phase& p : c.phases) {
      for (const ReadStep& step : p.steps) {
        expected += step.bytes.size();
        d->pushRead(step);
      }
      ASSERT_TRUE(d->waitBytesRead(expected, 5000));
      drl_iokit::advanceClock(p.advanceMs);
      // A read with a time-out takes each time in before the clock moves on, so that it ends
      // when it was due, not at a later time it woke up to (one without never looks).
      if (p.advanceMs > 0 && (c.noDataMs != 0 || c.completionMs != 0)) {
        ASSERT_TRUE(d->waitReadTook(drl_iokit::clockNowMs(), 5000));
      }
    }
    if (c.abortAtEnd) {
      EXPECT_EQ(completedBefore, d->readsCompleted());
      (*o.intf)->AbortPipe(o.intf, 1);
    }
    reader.join();
    EXPECT_EQ(c.code, code);
    EXPECT_EQ(c.bytes, std::string(buf, size));
    ASSERT_EQ(static_cast<size_t>(completedBefore + 1), d->readReturns().size());
    EXPECT_EQ(start + c.returnsAtMs, d->readReturns().back());
  }
}

// WritePipeTO sends what the device takes and waits at its limit with that part sent, until an
// abort or a time-out; DeviceRequestTO waits for a silent firmware until pipe zero is aborted or
// its time-out.
TEST_F(StandInClockTest, WritesAndControlRequestsBlockUntilAbortedOrTimedOut) {
  auto d = SimBus::instance().plug(DeviceConfig{});
  Opened o(d->service());
  d->limitOut(3);
  char text[] = "hello";
  IOReturn code = 0;
  std::thread writer([&] { code = (*o.intf)->WritePipeTO(o.intf, 2, text, 5, 0, 1000); });
  ASSERT_TRUE(d->waitWritesRefused(1, 5000));
  EXPECT_EQ("hel", d->received());
  (*o.intf)->AbortPipe(o.intf, 2);
  writer.join();
  EXPECT_EQ(kIOReturnAborted, code);

  writer = std::thread([&] { code = (*o.intf)->WritePipeTO(o.intf, 2, text, 5, 0, 1000); });
  ASSERT_TRUE(d->waitWritesRefused(1, 5000));
  drl_iokit::advanceClock(1000);
  writer.join();
  EXPECT_EQ(kIOUSBTransactionTimeout, code);
  d->limitOut(std::nullopt);
  EXPECT_EQ(kIOReturnSuccess, (*o.intf)->WritePipeTO(o.intf, 2, text, 5, 0, 1000));
  EXPECT_EQ("helhello", d->received());

  d->silenceRequests(2, true);
  auto shutdown = [&] {
    IOUSBDevRequestTO r{0x40, 2, 0, 0, 0, nullptr, 0, 0, 3000};
    return (*o.dev)->DeviceRequestTO(o.dev, &r);
  };
  std::thread requester([&] { code = shutdown(); });
  ASSERT_TRUE(d->waitRequestsUnanswered(1, 5000));
  (*o.dev)->USBDeviceAbortPipeZero(o.dev);
  requester.join();
  EXPECT_EQ(kIOReturnAborted, code);
  requester = std::thread([&] { code = shutdown(); });
  ASSERT_TRUE(d->waitRequestsUnanswered(1, 5000));
  drl_iokit::advanceClock(3000);
  requester.join();
  EXPECT_EQ(kIOUSBTransactionTimeout, code);
  EXPECT_EQ(0, d->shutdownCount());
  d->silenceRequests(2, false);
  EXPECT_EQ(kIOReturnSuccess, shutdown());
  EXPECT_EQ(1, d->shutdownCount());
}

}  // namespace
}  // namespace osxsim::test
