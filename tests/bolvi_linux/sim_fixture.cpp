#include "tests/bolvi_linux/sim_fixture.h"

#include <stdlib.h>

#include <filesystem>

namespace drl::usbsim::test {

void UsbSimTest::SetUp() {
  char tmpl[] = "/tmp/bolvi-usbfs-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  root_ = tmpl;
  sim().start(root_);
  setenv("USBFS_PATH", root_.c_str(), 1);
}

void UsbSimTest::TearDown() {
  sim().releaseClock();  // the shutdown's requests have deadlines
  bdvShutdown();
  sim().stop();
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

DeviceConfig UsbSimTest::quietConfig(const std::string& serial, const std::u16string& owner) {
  DeviceConfig c;
  c.serial = serial;
  c.ownerName = owner;
  c.periodicMs = 0;
  return c;
}

int UsbSimTest::attachQuiet(const std::string& serial, const std::u16string& owner) {
  return sim().attach(quietConfig(serial, owner));
}

uint32_t UsbSimTest::handleOf(const std::string& serial) {
  uint32_t h = 0;
  return bdvGetBolviHandle(serial.c_str(), &h) == 0 ? h : 0;
}

std::vector<uint32_t> UsbSimTest::listedHandles() {
  std::vector<uint32_t> out;
  BdvBolviInfo info;
  // The index climbs from 0 until bdvGetBolviInfo returns 0, which marks the end of the list.
  for (int i = 0; bdvGetBolviInfo(i, &info); ++i) out.push_back(info.handle);
  return out;
}

std::vector<std::string> UsbSimTest::listedSerials() {
  std::vector<std::string> out;
  BdvBolviInfo info;
  for (int i = 0; bdvGetBolviInfo(i, &info); ++i) out.push_back(info.serial);
  return out;
}

}  // namespace drl::usbsim::test
