// The device list, driver handles and the lookup entry points.

#include <cstring>

#include "tests/bolvi_osx/osx_fixture.h"

namespace osxsim::test {
namespace {

using ListTest = OsxDriverTest;

TEST_F(ListTest, HandlesCountFrom256AndAreNotReusedAfterAReplug) {
  auto a = plug("A");
  auto b = plug("B");
  EXPECT_EQ(256u, handleOf("A"));
  EXPECT_EQ(257u, handleOf("B"));
  unplug(a);
  EXPECT_EQ(0u, handleOf("A"));
  EXPECT_EQ(kIOReturnNoDevice, bdvTestHandle(256));
  plug("A");
  EXPECT_EQ(258u, handleOf("A"));
  EXPECT_EQ((std::vector<std::string>{"B", "A"}), listedSerials());
}

TEST_F(ListTest, AWrappedCounterSkipsHandlesStillInUse) {
  plug("A");  // 256
  pthread_mutex_lock(&gDevListLock);
  nextHandle = 0xFFFFFFFFu;
  pthread_mutex_unlock(&gDevListLock);
  plug("B");
  plug("C");
  EXPECT_EQ(0xFFFFFFFFu, handleOf("B"));
  EXPECT_EQ(257u, handleOf("C"));
}

TEST_F(ListTest, ListGrowsByDoublingAndKeepsOrderOnRemoval) {
  std::vector<std::shared_ptr<SimDevice>> d;
  for (const char* s : {"S1", "S2", "S3", "S4"}) d.push_back(plug(s));
  EXPECT_EQ(4, gDevListCapacity);
  d.push_back(plug("S5"));
  EXPECT_EQ(8, gDevListCapacity);
  EXPECT_EQ((std::vector<std::string>{"S1", "S2", "S3", "S4", "S5"}), listedSerials());

  const int mod = bdvGetListMod();
  unplug(d[1]);
  EXPECT_EQ(mod + 1, bdvGetListMod());
  EXPECT_EQ((std::vector<std::string>{"S1", "S3", "S4", "S5"}), listedSerials());
  EXPECT_EQ(8, gDevListCapacity);
}

TEST_F(ListTest, InfoByIndex) {
  plug("A");
  plug("B");
  BdvBolviInfo info;
  std::memset(&info, 0x55, sizeof info);
  EXPECT_EQ(1, bdvGetBolviInfo(1, &info));
  EXPECT_EQ(257u, info.handle);
  EXPECT_STREQ("B", info.serialNum);
  EXPECT_EQ(1, bdvGetBolviInfo(0, nullptr));
  EXPECT_EQ(0, bdvGetBolviInfo(2, &info));
  EXPECT_EQ(0, bdvGetBolviInfo(-1, &info));
}

TEST_F(ListTest, SerialNumberCopiesAreCutAndTerminated) {
  plug("SERIAL7");
  const int h = static_cast<int>(handleOf("SERIAL7"));
  char buf[40];
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(kIOReturnSuccess, bdvGetSerialNum(h, buf, 0));
  EXPECT_EQ('x', buf[0]);
  EXPECT_EQ(kIOReturnSuccess, bdvGetSerialNum(h, buf, 1));
  EXPECT_EQ(0, buf[0]);
  EXPECT_EQ('x', buf[1]);
  EXPECT_EQ(kIOReturnSuccess, bdvGetSerialNum(h, buf, 4));
  EXPECT_STREQ("SER", buf);
  EXPECT_EQ(kIOReturnSuccess, bdvGetSerialNum(h, buf, 8));
  EXPECT_STREQ("SERIAL7", buf);

  const std::string longest(32, 'L');
  plug(longest);
  EXPECT_EQ(kIOReturnSuccess, bdvGetSerialNum(static_cast<int>(handleOf(longest)), buf, 33));
  EXPECT_EQ(longest, buf);
}

TEST_F(ListTest, OwnerNameCopiesAreCutAndTerminated) {
  plug("A", u"Alice");
  const int h = static_cast<int>(handleOf("A"));
  uint16_t buf[40];
  std::fill(std::begin(buf), std::end(buf), 0x7777);
  EXPECT_EQ(kIOReturnSuccess, bdvGetOwnerName(h, buf, 0));
  EXPECT_EQ(0x7777, buf[0]);
  EXPECT_EQ(kIOReturnSuccess, bdvGetOwnerName(h, buf, 3));
  EXPECT_EQ((std::vector<uint16_t>{'A', 'l', 0, 0x7777}), std::vector<uint16_t>(buf, buf + 4));
  EXPECT_EQ(kIOReturnSuccess, bdvGetOwnerName(h, buf, 6));
  EXPECT_EQ((std::vector<uint16_t>{'A', 'l', 'i', 'c', 'e', 0}), std::vector<uint16_t>(buf, buf + 6));
}

TEST_F(ListTest, DriverVersion) {
  uint8_t ver[6] = {7, 7, 7, 7, 7, 7};
  uint32_t len = 3;
  EXPECT_EQ(kIOReturnBadArgument, bdvGetDriverVersion(ver, &len));
  EXPECT_EQ(3u, len);
  EXPECT_EQ(kIOReturnBadArgument, bdvGetDriverVersion(nullptr, &len));
  EXPECT_EQ(kIOReturnBadArgument, bdvGetDriverVersion(ver, nullptr));
  len = 6;
  EXPECT_EQ(kIOReturnSuccess, bdvGetDriverVersion(ver, &len));
  EXPECT_EQ(4u, len);
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 9, 0, 7}), std::vector<uint8_t>(ver, ver + 5));
}

// Every entry point checks its arguments before it looks at the handle, and an unlisted handle
// fails without touching a device.
TEST_F(ListTest, ArgumentChecksComeBeforeTheHandle) {
  auto d = plug("A");
  const int listed = static_cast<int>(handleOf("A"));
  const int unlisted = 999;
  uint8_t buf[8] = {};
  uint32_t len4 = 4;
  uint32_t len3 = 3;
  uint16_t units[4];
  char text[4];
  uint8_t image[1024] = {};
  struct Case {
    const char* what;
    std::function<IOReturn(int)> call;
    IOReturn unlistedResult;
  };
  const Case cases[] = {
      {"serial, NULL", [&](int h) { return bdvGetSerialNum(h, nullptr, 4); }, kIOReturnBadArgument},
      {"serial, size -1", [&](int h) { return bdvGetSerialNum(h, text, -1); }, kIOReturnBadArgument},
      {"owner, NULL", [&](int h) { return bdvGetOwnerName(h, nullptr, 4); }, kIOReturnBadArgument},
      {"status, NULL buffer", [&](int h) { return bdvGetBolviStatus(h, nullptr, &len4); }, kIOReturnBadArgument},
      {"status, NULL length", [&](int h) { return bdvGetBolviStatus(h, buf, nullptr); }, kIOReturnBadArgument},
      {"status, length 3", [&](int h) { return bdvGetBolviStatus(h, buf, &len3); }, kIOReturnBadArgument},
      {"update, NULL", [&](int h) { return bdvUpdateFirmware(h, nullptr, 1024); }, kIOReturnBadArgument},
      {"update, 1000 bytes", [&](int h) { return bdvUpdateFirmware(h, image, 1000); }, kIOReturnNotAligned},
      // A refused read reports 0 bytes read, so each call gets its size afresh.
      {"read, NULL buffer", [&](int h) { uint32_t max = 65535; return bdvRead(h, nullptr, &max, 10); },
       kIOReturnBadArgument},
      {"read, NULL size", [&](int h) { return bdvRead(h, buf, nullptr, 10); }, kIOReturnBadArgument},
      {"read, 65536", [&](int h) { uint32_t big = 65536; return bdvRead(h, buf, &big, 10); },
       kIOReturnBadArgument},
      {"write, NULL", [&](int h) { return bdvWrite(h, nullptr, 4, 10); }, kIOReturnBadArgument},
      {"serial", [&](int h) { return bdvGetSerialNum(h, text, 4); }, kIOReturnNoDevice},
      {"owner", [&](int h) { return bdvGetOwnerName(h, units, 4); }, kIOReturnNoDevice},
      {"test", [&](int h) { return bdvTestHandle(h); }, kIOReturnNoDevice},
      {"restart", [&](int h) { return bdvRestartFirmware(h, nullptr); }, kIOReturnNoDevice},
      {"shutdown", [&](int h) { return bdvShutdownFirmware(h); }, kIOReturnNoDevice},
      {"behaviour", [&](int h) { return bdvSetShutdownBehavior(h, 1); }, kIOReturnNoDevice},
      {"abort", [&](int h) { return bdvAbortIO(h); }, kIOReturnNoDevice},
      {"reset", [&](int h) { return bdvResetDevice(h); }, kIOReturnNoDevice},
      {"write", [&](int h) { return bdvWrite(h, buf, 4, 10); }, kIOReturnNoDevice},
  };
  bus().clearCalls();
  for (const Case& c : cases) {
    EXPECT_EQ(c.unlistedResult, c.call(unlisted)) << c.what;
    if (c.unlistedResult == kIOReturnBadArgument) {
      EXPECT_EQ(kIOReturnBadArgument, c.call(listed)) << c.what;
    }
  }
  EXPECT_TRUE(bus().calls().empty()) << bus().calls().front();
  EXPECT_EQ(0, d->readsCompleted());
  uint32_t handle = 0;
  EXPECT_EQ(kIOReturnBadArgument, bdvGetBolviHandle(nullptr, &handle));
  EXPECT_EQ(kIOReturnBadArgument, bdvGetBolviHandle("A", nullptr));
  EXPECT_EQ(kIOReturnNoDevice, bdvGetBolviHandle("Z", &handle));
}

}  // namespace
}  // namespace osxsim::test
