#ifndef DRL_TESTS_BOLVI_LINUX_SIM_FIXTURE_H
#define DRL_TESTS_BOLVI_LINUX_SIM_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bolvi/linux_driver/bdv.h"
#include "tests/bolvi_linux/sim/UsbfsSim.h"

namespace drl::usbsim::test {

// A fresh simulated usbfs tree per test, named by USBFS_PATH; the driver is stopped afterwards.
class UsbSimTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static UsbfsSim& sim() { return UsbfsSim::instance(); }
  // A controller without periodic traffic, so that reads see only what the test queues.
  static DeviceConfig quietConfig(const std::string& serial, const std::u16string& owner = u"Owner");
  int attachQuiet(const std::string& serial, const std::u16string& owner = u"Owner");
  // Handle of the listed controller with that serial number, 0 when none.
  static uint32_t handleOf(const std::string& serial);
  static std::vector<uint32_t> listedHandles();
  static std::vector<std::string> listedSerials();

  std::string root_;
};

}  // namespace drl::usbsim::test

#endif
