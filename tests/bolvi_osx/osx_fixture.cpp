#include "tests/bolvi_osx/osx_fixture.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include "support/drl_log.h"

namespace osxsim::test {

namespace {

std::mutex gPauseMutex;
std::vector<unsigned> gPauses;
std::function<void(unsigned)> gPauseHook;

// Copies the hook under the lock but calls it without: a hook may block for long, and pauses() and
// onPause() need the same mutex meanwhile.
void pauseHook(unsigned micros) {
  std::function<void(unsigned)> hook;
  {
    std::lock_guard<std::mutex> lock(gPauseMutex);
    gPauses.push_back(micros);
    hook = gPauseHook;
  }
  // With no hook set, a pause of 1000000 or more returns at once, while one of 999999 really
  // sleeps.
  if (hook) {
    hook(micros);
  } else if (micros < 1000000) {
    // The start's polls for the thread's state: kept, so that a start does not time out.
    usleep(micros);
  }
}

}  // namespace

// The predicate is tested before the clock, so it runs at least once and a condition that already
// holds succeeds even with ms at 0.
bool waitUntil(const std::function<bool()>& pred, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void OsxDriverTest::SetUp() {
  // Named by the process too: copies of the suite run at once must not share a log.
  logPath_ = ::testing::TempDir() + "bolvi_osx_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
  // Gone until the first line of this test: what an earlier run left is not this test's.
  std::remove(logPath_.c_str());
  set_default_log_file(logPath_.c_str());
  set_log_level(4);
  {
    std::lock_guard<std::mutex> lock(gPauseMutex);
    gPauses.clear();
    gPauseHook = nullptr;
  }
  bdvSetPauseHook(pauseHook);
  // No time-out passes unless the test moves the stand-in's clock.
  drl_iokit::setManualClock(true);
  bus().clearFaults();
  bus().clearCalls();
  // Handles count on across starts in one process; each test begins where a fresh load does.
  pthread_mutex_lock(&gDevListLock);
  nextHandle = 256;
  pthread_mutex_unlock(&gDevListLock);
  if (startDriver_) {
    ASSERT_EQ(1, bdvStartup());
  }
}

void OsxDriverTest::TearDown() {
  bdvShutdown();
  bus().unplugAll();
  EXPECT_TRUE(drl_iokit::waitIdle(5000));
  bus().clearFaults();
  for (auto& d : plugged_) {
    EXPECT_FALSE(d->deviceOpen()) << d->config().serial;
    EXPECT_FALSE(d->interfaceOpen()) << d->config().serial;
  }
  const drl_iokit::Counters c = drl_iokit::counters();
  EXPECT_EQ(0, c.ioObjectRefs);
  EXPECT_EQ(0, c.cfObjects);
  EXPECT_EQ(0, c.plugIns);
  EXPECT_EQ(0, c.deviceInterfaces);
  EXPECT_EQ(0, c.interfaceInterfaces);
  EXPECT_EQ(0, c.notificationPorts);
  EXPECT_EQ(0, bdvGetBolviInfo(0, nullptr));
  bdvSetPauseHook(nullptr);
  onPause(nullptr);
  drl_iokit::setManualClock(false);
  set_log_level(0);
  std::remove(logPath_.c_str());
}

std::shared_ptr<SimDevice> OsxDriverTest::plug(const DeviceConfig& config) {
  auto d = bus().plug(config);
  plugged_.push_back(d);
  idle();
  return d;
}

std::shared_ptr<SimDevice> OsxDriverTest::plug(const std::string& serial, const std::u16string& owner) {
  DeviceConfig c;
  c.serial = serial;
  c.owner = owner;
  return plug(c);
}

void OsxDriverTest::unplug(const std::shared_ptr<SimDevice>& device) {
  bus().unplug(device);
  idle();
}

void OsxDriverTest::idle() { ASSERT_TRUE(drl_iokit::waitIdle(10000)); }

// Returns 0 when the lookup fails, so a test can compare against 0 for a serial that is not
// listed.
uint32_t OsxDriverTest::handleOf(const std::string& serial) {
  uint32_t h = 0;
  return bdvGetBolviHandle(serial.c_str(), &h) == kIOReturnSuccess ? h : 0;
}

std::vector<std::string> OsxDriverTest::listedSerials() {
  std::vector<std::string> out;
  BdvBolviInfo info;
  for (int i = 0; bdvGetBolviInfo(i, &info) == 1; ++i) out.emplace_back(info.serialNum);
  return out;
}

std::vector<std::string> OsxDriverTest::logLines() const {
  std::vector<std::string> lines;
  std::ifstream in(logPath_);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Matches whole lines only, and reads the file afresh on each call.
bool OsxDriverTest::logHas(const std::string& line) const {
  for (const auto& l : logLines()) {
    if (l == line) return true;
  }
  return false;
}

std::vector<unsigned> OsxDriverTest::pauses() {
  std::lock_guard<std::mutex> lock(gPauseMutex);
  return gPauses;
}

void OsxDriverTest::onPause(std::function<void(unsigned)> hook) {
  std::lock_guard<std::mutex> lock(gPauseMutex);
  gPauseHook = std::move(hook);
}

}  // namespace osxsim::test
