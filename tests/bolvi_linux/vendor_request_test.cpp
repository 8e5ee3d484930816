#include <errno.h>

#include <chrono>

#include "bolvi/linux_driver/usbfs_internal.h"
#include "tests/bolvi_linux/sim_fixture.h"

namespace drl::usbsim::test {
namespace {

class VendorRequestTest : public UsbSimTest {
 protected:
  void SetUp() override {
    UsbSimTest::SetUp();
    id_ = attachQuiet("V1");
    ASSERT_EQ(bdvStartup(), 1);
    h_ = handleOf("V1");
    ASSERT_NE(h_, 0u);
  }
  std::vector<ControlRecord> requests() {
    std::vector<ControlRecord> out;
    sim().withFirmware(id_, [&](SimFirmware& fw) { out = fw.vendorRequests; });
    return out;
  }
  std::vector<FirmwareBlock> blocks() {
    std::vector<FirmwareBlock> out;
    sim().withFirmware(id_, [&](SimFirmware& fw) { out = fw.firmwareBlocks; });
    return out;
  }
  void clear() {
    sim().withFirmware(id_, [&](SimFirmware& fw) {
      fw.vendorRequests.clear();
      fw.firmwareBlocks.clear();
    });
  }
  int id_ = 0;
  uint32_t h_ = 0;
};

TEST_F(VendorRequestTest, WireFormat) {
  unsigned char status[4];
  uint32_t reply = 99;
  ASSERT_EQ(bdvGetBolviStatus(h_, status, 4), 4);
  ASSERT_EQ(bdvRestartFirmware(h_, &reply), 1);
  ASSERT_EQ(bdvShutdownFirmware(h_), 0);
  ASSERT_EQ(bdvSetShutdownBehavior(h_, 7), 0);
  ASSERT_EQ(bdvSetShutdownBehavior(h_, 0), 0);
  std::vector<uint8_t> image(1024);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7);
  ASSERT_EQ(bdvUpdateFirmware(h_, image.data(), 1024), 1024);
  struct Expect {
    uint8_t type, request;
    uint16_t value, index, length;
  };
  const Expect expected[] = {{0xC0, 0, 0, 0, 4},      {0xC0, 1, 0, 0, 1},      {0x40, 2, 0, 0, 0},
                             {0x40, 4, 1, 0, 0},      {0x40, 4, 0, 0, 0},      {0x40, 3, 0, 0xFFFF, 1024}};
  std::vector<ControlRecord> got = requests();
  ASSERT_EQ(got.size(), std::size(expected));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].setup.requestType, expected[i].type) << i;
    EXPECT_EQ(got[i].setup.request, expected[i].request) << i;
    EXPECT_EQ(got[i].setup.value, expected[i].value) << i;
    EXPECT_EQ(got[i].setup.index, expected[i].index) << i;
    EXPECT_EQ(got[i].setup.length, expected[i].length) << i;
  }
  EXPECT_EQ(got.back().out, image);
  EXPECT_EQ(std::vector<uint8_t>(status, status + 4), (std::vector<uint8_t>{0x83, 0, 0, 0}));
  EXPECT_EQ(reply, 0u);
}

TEST_F(VendorRequestTest, StatusAndRestartReplies) {
  unsigned char status[4];
  EXPECT_EQ(bdvGetBolviStatus(h_, status, 3), -EINVAL);
  EXPECT_EQ(bdvGetBolviStatus(h_, nullptr, 4), -EINVAL);
  EXPECT_TRUE(requests().empty()) << "nothing on the bus";
  sim().withFirmware(id_, [](SimFirmware& fw) {
    fw.statusReplyLength = 2;
    fw.config();
  });
  EXPECT_EQ(bdvGetBolviStatus(h_, status, 4), -EBADMSG);
  uint32_t reply = 0;
  EXPECT_EQ(bdvRestartFirmware(h_, nullptr), 0);
  DeviceConfig c = quietConfig("V3");
  c.restartReply = 3;
  int id3 = sim().attach(c);
  bdvRefreshList();
  EXPECT_EQ(bdvRestartFirmware(handleOf("V3"), &reply), 1);
  EXPECT_EQ(reply, 3u);
  sim().withFirmware(id3, [](SimFirmware& fw) { fw.controlMode = ControlMode::Stall; });
  EXPECT_EQ(bdvShutdownFirmware(handleOf("V3")), -EPIPE);
  uint8_t ver[4] = {9, 9, 9, 9};
  EXPECT_EQ(bdvGetDriverVersion(ver, 3), -EINVAL);
  EXPECT_EQ(bdvGetDriverVersion(nullptr, 4), -EINVAL);
  EXPECT_EQ(bdvGetDriverVersion(ver, 4), 4);
  EXPECT_EQ(std::vector<uint8_t>(ver, ver + 4), (std::vector<uint8_t>{0, 0, 0x10, 0}));
}

TEST_F(VendorRequestTest, FirmwareBlockNumbers) {
  struct Case {
    uint32_t size;
    int result;
    std::vector<uint16_t> indices;
  };
  const Case cases[] = {{0, 0, {}},
                        {1024, 1024, {0xFFFF}},
                        {2048, 2048, {0, 0xFFFF}},
                        {3072, 3072, {0, 1, 0xFFFF}},
                        {1000, -EINVAL, {}},
                        {2047, -EINVAL, {}}};
  std::vector<uint8_t> image(3072);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i ^ (i >> 8));
  for (const Case& c : cases) {
    clear();
    EXPECT_EQ(bdvUpdateFirmware(h_, image.data(), c.size), c.result) << c.size;
    std::vector<FirmwareBlock> b = blocks();
    ASSERT_EQ(b.size(), c.indices.size()) << c.size;
    for (size_t i = 0; i < b.size(); ++i) {
      EXPECT_EQ(b[i].index, c.indices[i]) << c.size;
      EXPECT_EQ(b[i].data, std::vector<uint8_t>(image.begin() + 1024 * i, image.begin() + 1024 * (i + 1)));
    }
  }
}

TEST_F(VendorRequestTest, ManyBlocksAndPartialBlocks) {
  // 0, 1, ... up to the last block, which carries 0xFFFF.
  std::vector<uint8_t> image(1024 * 70, 0x5A);
  ASSERT_EQ(bdvUpdateFirmware(h_, image.data(), static_cast<uint32_t>(image.size())),
            static_cast<int>(image.size()));
  std::vector<FirmwareBlock> b = blocks();
  ASSERT_EQ(b.size(), 70u);
  for (int i = 0; i < 69; ++i) EXPECT_EQ(b[i].index, i);
  EXPECT_EQ(b[69].index, 0xFFFF);

  // The inner download with a rest: the rest goes out last, marked.
  clear();
  BdvDevice* dev = gDevList;
  ASSERT_NE(dev, nullptr);
  EXPECT_EQ(updateFirmware(dev, image.data(), 1500, 1024, 5, 0xFFFF), 1500);
  b = blocks();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].index, 5);
  EXPECT_EQ(b[1].index, 0xFFFF);
  EXPECT_EQ(b[1].data.size(), 476u);

  clear();
  sim().withFirmware(id_, [](SimFirmware& fw) {
    fw.partialFirmwareBlocks = true;
    fw.partialLimit = 100;
  });
  EXPECT_EQ(bdvUpdateFirmware(h_, image.data(), 2048), -EIO);
  EXPECT_EQ(blocks().size(), 1u) << "a block taken in part ends the download";
}

// The only test that waits out a vendor request's fixed 3000-ms time-out.
TEST_F(VendorRequestTest, UnansweredRequestTimesOut) {
  sim().withFirmware(id_, [](SimFirmware& fw) { fw.controlMode = ControlMode::NoAnswer; });
  unsigned char status[4];
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(bdvGetBolviStatus(h_, status, 4), -ETIMEDOUT);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(3000));
  EXPECT_LT(took, std::chrono::milliseconds(4500));
  EXPECT_EQ(sim().stats(id_).discards, 1);
  sim().withFirmware(id_, [](SimFirmware& fw) { fw.controlMode = ControlMode::Normal; });
  EXPECT_EQ(bdvGetBolviStatus(h_, status, 4), 4) << "the next request works";
}

}  // namespace
}  // namespace drl::usbsim::test
