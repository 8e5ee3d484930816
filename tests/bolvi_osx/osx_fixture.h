#ifndef DRL_TESTS_BOLVI_OSX_OSX_FIXTURE_H
#define DRL_TESTS_BOLVI_OSX_OSX_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bolvi/osx_driver/bdv.h"
#include "bolvi/osx_driver/bdv_internal.h"
#include "tests/bolvi_osx/sim/SimBus.h"

namespace osxsim::test {

// A running driver over the simulated bus, with every level of the log going to a file of the
// test's own; the retry pauses of the opening cost nothing, and every pause is counted. The
// stand-in's clock is the test's: no time-out passes unless the test advances it. TearDown
// stops the driver and checks that nothing of IOKit was left held.
class OsxDriverTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static SimBus& bus() { return SimBus::instance(); }
  // Plugs a controller and waits until the driver has handled its arrival.
  std::shared_ptr<SimDevice> plug(const DeviceConfig& config);
  std::shared_ptr<SimDevice> plug(const std::string& serial, const std::u16string& owner = u"Owner");
  void unplug(const std::shared_ptr<SimDevice>& device);
  static void idle();

  static uint32_t handleOf(const std::string& serial);
  static std::vector<std::string> listedSerials();
  // Log lines written since the test began.
  std::vector<std::string> logLines() const;
  bool logHas(const std::string& line) const;

  // Pauses the driver took, in microseconds.
  static std::vector<unsigned> pauses();
  // Called on the pausing thread at every pause (replaces the default of returning at once).
  static void onPause(std::function<void(unsigned)> hook);

  bool startDriver_ = true;
  std::string logPath_;
  std::vector<std::shared_ptr<SimDevice>> plugged_;
};

// Polls pred until it holds or ms have passed.
bool waitUntil(const std::function<bool()>& pred, int ms);

}  // namespace osxsim::test

#endif
