// Start and stop of the driver, the plug-and-play thread, and removals.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/bolvi_osx/osx_fixture.h"

namespace osxsim::test {
namespace {

class PnpTest : public OsxDriverTest {
 protected:
  PnpTest() { startDriver_ = false; }
  // A read of the handle waiting in the driver; once woken (by data, an abort or the removal)
  // it stays there until the test lets the device's reads return.
  static std::thread heldRead(SimDevice& d, int h, IOReturn* result) {
    std::thread reader([h, result] {
      uint8_t buf[16];
      uint32_t size = sizeof buf;
      *result = bdvRead(h, buf, &size, 3000);
    });
    EXPECT_TRUE(d.waitReadsWaiting(1, 5000));
    d.holdReadReturns(true);
    return reader;
  }
  long logCount(const std::string& line) const {
    const auto lines = logLines();
    return std::count(lines.begin(), lines.end(), line);
  }
  static long indexOf(const std::vector<std::string>& calls, const std::string& name) {
    auto it = std::find(calls.begin(), calls.end(), name);
    return it == calls.end() ? -1 : it - calls.begin();
  }
};

TEST_F(PnpTest, ControllersPresentAtStartAreListedBeforeTheStartReturns) {
  auto a = bus().plug(DeviceConfig{});
  plugged_.push_back(a);
  ASSERT_EQ(1, bdvStartup());
  EXPECT_EQ(1, bdvIsRunning());
  EXPECT_EQ(std::vector<std::string>{"SIM-0001"}, listedSerials());
  // Running already: nothing is started twice.
  bus().clearCalls();
  EXPECT_EQ(1, bdvStartup());
  EXPECT_TRUE(bus().calls().empty());
}

TEST_F(PnpTest, ShutdownStopsTheThreadFirstThenShutsEveryControllerDown) {
  ASSERT_EQ(1, bdvStartup());
  auto a = plug("A");
  auto b = plug("B");
  bus().clearCalls();
  bdvShutdown();
  EXPECT_EQ(0, bdvIsRunning());
  EXPECT_EQ(1, a->shutdownCount());
  EXPECT_EQ(1, b->shutdownCount());
  EXPECT_FALSE(a->deviceOpen());
  EXPECT_FALSE(b->interfaceOpen());
  const auto calls = bus().calls();
  const long stop = indexOf(calls, "CFRunLoopStop");
  const long firstRemoval = indexOf(calls, "DeviceRequestTO");
  ASSERT_GE(stop, 0);
  EXPECT_LT(stop, firstRemoval);
  EXPECT_EQ(0, bdvGetBolviInfo(0, nullptr));
  // Stopped: a second stop does nothing.
  bus().clearCalls();
  bdvShutdown();
  EXPECT_TRUE(bus().calls().empty());
  // And the driver starts again, finding both controllers still plugged in.
  ASSERT_EQ(1, bdvStartup());
  EXPECT_EQ((std::vector<std::string>{"A", "B"}), listedSerials());
}

TEST_F(PnpTest, AnUnplugRacingTheShutdownRemovesEachRecordOnce) {
  for (int round = 0; round < 20; ++round) {
    ASSERT_EQ(1, bdvStartup());
    auto a = plug("A");
    auto b = plug("B");
    bus().unplug(a);  // its removal callout may or may not run before the thread stops
    bdvShutdown();
    EXPECT_TRUE(a->waitClosed(5000));
    EXPECT_TRUE(b->waitClosed(5000));
    EXPECT_EQ(1, b->shutdownCount());
    bus().unplug(b);
    ASSERT_TRUE(drl_iokit::waitIdle(5000));
    const drl_iokit::Counters k = drl_iokit::counters();
    ASSERT_EQ(0, k.ioObjectRefs) << round;
    ASSERT_EQ(0, k.deviceInterfaces) << round;
  }
}

// Each allocation of the start that can fail (NULL on the real system, where passing it on
// crashes) and the registration fail the start with nothing held.
TEST_F(PnpTest, StartFailures) {
  struct Case {
    const char* call;
    int passes;  // calls of it that succeed first
    const char* line;
    int state;
  };
  const Case cases[] = {
      {"IOServiceMatching", 0, "Couldn't create a USB matching dictionary.", -1},
      {"CFNumberCreate", 0, "Couldn't create a USB matching dictionary.", -1},
      {"CFNumberCreate", 1, "Couldn't create a USB matching dictionary.", -1},
      {"IONotificationPortCreate", 0,
       "Error registering for DeviceAdded notification. Error code: 0xe00002bd", -2},
      {"IOServiceAddMatchingNotification", 0,
       "Error registering for DeviceAdded notification. Error code: 0xe00002bd", -2},
  };
  plugged_.push_back(bus().plug(DeviceConfig{}));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " after " + std::to_string(c.passes));
    if (c.passes > 0) bus().failNext(c.call, kIOReturnSuccess, c.passes);
    bus().failNext(c.call, kIOReturnNoMemory);
    bus().clearCalls();
    const std::string stateLine = "Error starting PNP thread. Error code: " + std::to_string(c.state);
    const long lines = logCount(c.line);
    const long stateLines = logCount(stateLine);
    EXPECT_EQ(0, bdvStartup()) << c.call;
    EXPECT_EQ(c.passes + 1, bus().callCount(c.call));
    EXPECT_EQ(0, bdvIsRunning());
    EXPECT_EQ(lines + 1, logCount(c.line)) << c.line;
    EXPECT_EQ(stateLines + 1, logCount(stateLine));
    EXPECT_EQ(0, bdvGetBolviInfo(0, nullptr));
    // Nothing of the failed start is held: the dictionary was consumed, the port destroyed.
    const drl_iokit::Counters k = drl_iokit::counters();
    EXPECT_EQ(0, k.cfObjects) << c.call;
    EXPECT_EQ(0, k.ioObjectRefs) << c.call;
    EXPECT_EQ(0, k.notificationPorts) << c.call;
    bdvShutdown();  // not running: nothing to do
  }
  ASSERT_EQ(1, bdvStartup());
  EXPECT_EQ(1, bdvGetBolviInfo(0, nullptr));
}

// The thread takes longer than the start waits (another program holds a controller): the start
// fails, and the thread, once free, undoes its own work and ends.
TEST_F(PnpTest, AStartThatTimesOutAbandonsTheThreadCleanly) {
  DeviceConfig config;
  config.busyDeviceOpens = 1;
  auto d = bus().plug(config);
  plugged_.push_back(d);
  std::mutex m;
  std::condition_variable cv;
  bool released = false;
  onPause([&](unsigned micros) {
    if (micros < 1000000) return;  // the start's polls pass at once
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return released; });
  });
  EXPECT_EQ(0, bdvStartup());
  EXPECT_TRUE(logHas("Error starting PNP thread. Error code: -5"));
  EXPECT_EQ(0, bdvIsRunning());
  // While the abandoned thread lives, no second one is started beside it.
  EXPECT_EQ(0, bdvStartup());
  {
    std::lock_guard<std::mutex> lock(m);
    released = true;
  }
  cv.notify_all();
  // It opens the controller, finds itself abandoned and releases everything.
  EXPECT_TRUE(waitUntil(
      [] {
        const drl_iokit::Counters k = drl_iokit::counters();
        return k.cfObjects == 0 && k.ioObjectRefs == 0 && k.notificationPorts == 0 &&
               k.deviceInterfaces == 0 && k.interfaceInterfaces == 0;
      },
      5000));
  EXPECT_TRUE(d->waitClosed(5000));
  onPause(nullptr);
  EXPECT_TRUE(waitUntil([] { return bdvStartup() == 1; }, 5000));
  EXPECT_EQ(1, bdvGetBolviInfo(0, nullptr));
}

TEST_F(PnpTest, AnUnplugDuringABlockedReadFreesTheRecordOnlyAfterTheReadLeft) {
  ASSERT_EQ(1, bdvStartup());
  auto d = plug("R");
  const int h = static_cast<int>(handleOf("R"));
  IOReturn result = 0;
  std::thread reader = heldRead(*d, h, &result);
  bus().unplug(d);
  ASSERT_TRUE(d->waitAborts(1, 1, 5000));
  EXPECT_EQ(kIOReturnNoDevice, bdvTestHandle(h));
  uint8_t buf[4];
  uint32_t size = sizeof buf;
  EXPECT_EQ(kIOReturnNoDevice, bdvRead(h, buf, &size, 10));
  // The removal waits, aborting again, and releases nothing while the read is inside.
  ASSERT_TRUE(d->waitAborts(1, 3, 5000));
  EXPECT_TRUE(d->interfaceOpen());
  EXPECT_EQ(1, drl_iokit::counters().interfaceInterfaces);
  d->holdReadReturns(false);
  reader.join();
  EXPECT_NE(kIOReturnSuccess, result);
  idle();
  EXPECT_FALSE(d->interfaceOpen());
  EXPECT_FALSE(d->deviceOpen());
  EXPECT_EQ(0, drl_iokit::counters().interfaceInterfaces);
}

// A control request to a firmware that does not answer is in flight when the controller is
// unplugged: the removal's pipe-zero abort ends it (its own 3000 ms time-out never passes on the
// test's clock, and the removal alone does not end it), and the record goes only after it left.
TEST_F(PnpTest, AnUnplugDuringAControlRequestAbortsItAndWaitsForIt) {
  ASSERT_EQ(1, bdvStartup());
  auto d = plug("C");
  const int h = static_cast<int>(handleOf("C"));
  d->silenceRequests(0, true);  // status
  std::atomic<bool> done{false};
  IOReturn result = 0;
  std::thread requester([&] {
    uint8_t status[4];
    uint32_t len = sizeof status;
    result = bdvGetBolviStatus(h, status, &len);
    done = true;
  });
  ASSERT_TRUE(d->waitRequestsUnanswered(1, 5000));
  bus().unplug(d);
  const bool ended = waitUntil([&] { return done.load(); }, 5000);
  if (!ended) drl_iokit::advanceClock(3000);  // so that the test ends
  requester.join();
  EXPECT_TRUE(ended) << "the removal did not end the request";
  EXPECT_EQ(kIOReturnAborted, result);
  EXPECT_GE(d->aborts(0), 1);
  idle();
  EXPECT_TRUE(d->waitClosed(5000));
  EXPECT_EQ(kIOReturnNoDevice, bdvTestHandle(h));
}

// A message queued for a controller before its removal released the notification is still
// dispatched after the record is gone, with the record as its reference: the callback must not
// touch it (a sanitizer build sees it if it does).
TEST_F(PnpTest, AMessageDispatchedAfterTheRemovalLeavesTheFreedRecordAlone) {
  ASSERT_EQ(1, bdvStartup());
  auto d = plug("Q");
  const int h = static_cast<int>(handleOf("Q"));
  IOReturn result = 0;
  std::thread reader = heldRead(*d, h, &result);  // the removal waits for it
  bus().unplug(d);
  ASSERT_TRUE(d->waitAborts(1, 1, 5000));
  bus().messageAttemptingOpen(d);  // queued behind the running removal
  d->holdReadReturns(false);
  reader.join();
  EXPECT_EQ(kIOReturnNoDevice, result);
  idle();
  EXPECT_TRUE(d->waitClosed(5000));
  EXPECT_TRUE(logHas("Another app is trying to access our device. Ignoring..."));
}

TEST_F(PnpTest, ACallCountedBeforeItsTransferIsWaitedFor) {
  // The read has its count but reaches its transfer only after the removal's first abort: an
  // abort that is not repeated would leave the removal waiting for good.
  ASSERT_EQ(1, bdvStartup());
  auto d = plug("L");
  const int h = static_cast<int>(handleOf("L"));
  bus().setOnCall([&](const char* name) {
    if (std::string(name) == "ReadPipeTO") {
      bus().unplug(d);
      ASSERT_TRUE(d->waitAborts(1, 1, 5000));
    }
  });
  uint8_t buf[16];
  uint32_t size = sizeof buf;
  EXPECT_EQ(kIOReturnNoDevice, bdvRead(h, buf, &size, 3000));
  bus().setOnCall(nullptr);
  idle();
  EXPECT_TRUE(d->waitClosed(5000));
}

}  // namespace
}  // namespace osxsim::test

namespace osxsim::test {
namespace {

// On the real system a run-loop stop that comes before the thread has entered its run is lost:
// a shutdown right after the start must still end the thread.
TEST_F(PnpTest, AShutdownBeforeTheThreadRunsItsLoopStillEndsIt) {
  drl_iokit::setStopsStick(false);
  std::mutex m;
  std::condition_variable cv;
  bool stopSent = false;
  bool stopLost = false;
  CFRunLoopRef loop = nullptr;
  bus().setOnCall([&](const char* name) {
    const std::string call(name);
    if (call == "CFRunLoopRun") {
      // The thread has reported itself running but waits here until a stop was sent and lost.
      CFRunLoopRef current = CFRunLoopGetCurrent();
      std::unique_lock<std::mutex> lock(m);
      loop = current;
      cv.notify_all();
      cv.wait_for(lock, std::chrono::seconds(5), [&] { return stopLost; });
    } else if (call == "CFRunLoopStop") {
      std::lock_guard<std::mutex> lock(m);
      stopSent = true;
    }
  });
  onPause([&](unsigned micros) {
    {
      std::lock_guard<std::mutex> lock(m);
      if (stopSent) stopLost = true;
    }
    cv.notify_all();
    std::this_thread::sleep_for(std::chrono::microseconds(micros));
  });
  ASSERT_EQ(1, bdvStartup());
  {
    std::unique_lock<std::mutex> lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return loop != nullptr; }));
  }
  std::atomic<bool> done{false};
  std::thread stopper([&] {
    bdvShutdown();
    done = true;
  });
  EXPECT_TRUE(waitUntil([&] { return done.load(); }, 5000));
  if (!done) {
    // Rescue the thread, so that the test ends.
    {
      std::lock_guard<std::mutex> lock(m);
      stopLost = true;
    }
    cv.notify_all();
    while (!done) {
      CFRunLoopStop(loop);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  stopper.join();
  bus().setOnCall(nullptr);
  onPause(nullptr);
  drl_iokit::setStopsStick(true);
  EXPECT_EQ(0, bdvIsRunning());
}

}  // namespace
}  // namespace osxsim::test
