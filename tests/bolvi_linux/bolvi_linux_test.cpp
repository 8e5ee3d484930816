#include <errno.h>

#include <chrono>
#include <memory>
#include <cstring>
#include <thread>

#include "bolvi/BolviEnumList.h"
#include "bolvi/BolviManager.h"
#include "bolvi/linux_driver/Bolvi_linux.h"
#include "tests/bolvi_linux/sim_fixture.h"

namespace drl::usbsim::test {
namespace {

class BolviLinuxTest : public UsbSimTest {
 protected:
  void SetUp() override {
    UsbSimTest::SetUp();
    id_ = attachQuiet("0123456789ABCDEF0123456789ABCDEF", u"Owner Name");
    ASSERT_EQ(Bolvi::platInitLibrary(), 1);
    BolviEnumList list;
    ASSERT_EQ(Bolvi::platEnumBolvis(&list), 1);
    ASSERT_EQ(list.length(), 1);
    BolviEnumEntry* e = list.getFirst();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getPath(), nullptr);
    bolvi_.reset(static_cast<Bolvi_linux*>(Bolvi::createBolvi(300)));
    ASSERT_EQ(bolvi_->init(nullptr, e->getDriverId()), 0);
  }
  void TearDown() override {
    bolvi_.reset();
    Bolvi::platShutdownLibrary();
    UsbSimTest::TearDown();
  }
  std::vector<ControlRecord> requests() {
    std::vector<ControlRecord> out;
    sim().withFirmware(id_, [&](SimFirmware& fw) { out = fw.vendorRequests; });
    return out;
  }
  int id_ = 0;
  std::unique_ptr<Bolvi_linux> bolvi_;
};

TEST_F(BolviLinuxTest, IdentityAndSimpleOperations) {
  EXPECT_STREQ(bolvi_->getSerialNum(), "0123456789ABCDEF0123456789ABCDEF") << "all 32 characters";
  EXPECT_EQ(bolvi_->getHandle(), 300);
  EXPECT_EQ(Bolvi::platGetLibraryVer32(), 0x01010000);
  EXPECT_EQ(bolvi_->getDeviceDefaultReadSize(), 1024u);
  EXPECT_EQ(bolvi_->deviceResetBolvi(), -EOPNOTSUPP);
  unsigned char ver[4];
  unsigned long length = 77;
  EXPECT_EQ(bolvi_->deviceGetDriverVersion(ver, 3, &length), -EINVAL);
  EXPECT_EQ(length, 77u);
  EXPECT_EQ(bolvi_->deviceGetDriverVersion(ver, 4, &length), 0);
  EXPECT_EQ(length, 4u);
  unsigned short owner[40];
  EXPECT_EQ(bolvi_->deviceGetOwnerName(owner, 40, &length, 3000), 0);
  EXPECT_EQ(length, 10u);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(owner)), u"Owner Name");
  unsigned char status[4];
  EXPECT_EQ(bolvi_->deviceGetBolviStatus(status, 4, &length, 1), 0);
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(bolvi_->isFirmwareRunning(), 1);
  EXPECT_EQ(bolvi_->deviceRestartFirmware(), 0);
  sim().withFirmware(id_, [](SimFirmware& fw) { fw.status[0] = 0x80; });
  EXPECT_EQ(bolvi_->isFirmwareRunning(), 0);
  EXPECT_EQ(bolvi_->isFirmwarePulsing(), 1);
  EXPECT_EQ(bolvi_->deviceSetShutdownBehavior(5), 0);
  EXPECT_EQ(bolvi_->getShutdownBehavior(), 1);
  EXPECT_EQ(bolvi_->deviceShutdownFirmware(), 0);
}

TEST_F(BolviLinuxTest, RestartReplyIsTheResult) {
  DeviceConfig c = quietConfig("R3");
  c.restartReply = 3;
  sim().attach(c);
  BolviEnumList list;
  Bolvi::platEnumBolvis(&list);
  ASSERT_EQ(list.length(), 2);
  std::unique_ptr<Bolvi> b(Bolvi::createBolvi(301));
  ASSERT_EQ(b->init(nullptr, list.getFirst()->getDriverId()), 0);
  EXPECT_STREQ(b->getSerialNum(), "R3");
  EXPECT_EQ(b->deviceRestartFirmware(), 3);
}

TEST_F(BolviLinuxTest, ReadAndWrite) {
  unsigned char buf[1024];
  unsigned long count = 0;
  sim().queueIn(id_, "<msg>in</msg>");
  ASSERT_EQ(bolvi_->deviceRead(buf, sizeof buf, &count, 3000), 0);
  EXPECT_EQ(count, 13u);
  unsigned char out[] = "<msg>out</msg>";
  ASSERT_EQ(bolvi_->deviceWrite(out, 14, &count, 3000), 0);
  EXPECT_EQ(count, 14u);
  count = 5;
  EXPECT_EQ(bolvi_->deviceRead(buf, sizeof buf, &count, 10), -ETIMEDOUT);
  EXPECT_EQ(count, 5u) << "untouched on failure";
}

TEST_F(BolviLinuxTest, BadFirmwareLengthLeavesFirmwareRunning) {
  std::vector<unsigned char> image(1000, 1);
  unsigned long written = 0;
  EXPECT_EQ(bolvi_->deviceUpdateFirmware(image.data(), 1000, &written, 120000), -EINVAL);
  EXPECT_TRUE(requests().empty()) << "no shutdown behaviour, no shutdown, no block";
}

TEST_F(BolviLinuxTest, FirmwareUpdateOrder) {
  std::vector<unsigned char> image(2048, 0x11);
  unsigned long written = 0;
  ASSERT_EQ(bolvi_->deviceUpdateFirmware(image.data(), image.size(), &written, 120000), 0);
  EXPECT_EQ(written, 2048u);
  std::vector<ControlRecord> r = requests();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].setup.request, 4);
  EXPECT_EQ(r[0].setup.value, 0);
  EXPECT_EQ(r[1].setup.request, 2);
  EXPECT_EQ(r[2].setup.index, 0);
  EXPECT_EQ(r[3].setup.index, 0xFFFF);
}

TEST_F(BolviLinuxTest, RemovedController) {
  EXPECT_EQ(bolvi_->deviceIsRemoved(), 0);
  EXPECT_EQ(bolvi_->isGhost(), 0);
  sim().unplug(id_);
  EXPECT_EQ(bolvi_->deviceIsRemoved(), 1) << "the probe fails at once";
  BolviEnumList list;
  EXPECT_EQ(Bolvi::platEnumBolvis(&list), 1);
  EXPECT_EQ(list.length(), 0);
  EXPECT_EQ(list.getFirst(), nullptr);
  EXPECT_EQ(bolvi_->deviceIsRemoved(), 1);
  unsigned char buf[8];
  unsigned long count;
  EXPECT_EQ(bolvi_->deviceRead(buf, 8, &count, 10), -ENODEV);
  std::unique_ptr<Bolvi> late(Bolvi::createBolvi(302));
  EXPECT_EQ(late->init(nullptr, static_cast<int>(bolvi_->getDriverHandle())), -ENODEV);
}

TEST_F(BolviLinuxTest, MessagesThroughTheQueues) {
  ASSERT_EQ(bolvi_->openQueues(), 1);
  sim().queueIn(id_, "<msg>one</msg>");
  EXPECT_EQ(bolvi_->waitForMsgAvail(3000), 1);
  EXPECT_EQ(bolvi_->getMsgAvail(), 1);
  // The queue takes the buffer over and frees it once written.
  char* text = std::make_unique<char[]>(15).release();
  std::memcpy(text, "<msg>two</msg>", 15);
  EXPECT_EQ(bolvi_->writeMsg(text, 14), 1);
  std::vector<uint8_t> got;
  for (int i = 0; i < 2000 && got.size() < 14; ++i) {
    sim().withFirmware(id_, [&](SimFirmware& fw) { got = fw.outStream; });
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(std::string(got.begin(), got.end()), "<msg>two</msg>");
  // Unplugged with the queues open: the reader's failing read invalidates the controller.
  sim().unplug(id_);
  for (int i = 0; i < 2000 && bolvi_->isValid(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(bolvi_->isValid(), 0);
  EXPECT_STREQ(bolvi_->getInvalidSource(), "Msg Boxer (Reader)");
  EXPECT_EQ(bolvi_->isGhost(), 1);
  bolvi_->closeQueues(1);
  // The threads were told to stop by the invalidation itself; each gives its reference back as
  // it ends, and only then may the object go.
  for (int i = 0; i < 5000 && bolvi_->getRefCount() != 1; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(bolvi_->getRefCount(), 1);
  // Each thread gave its reference back under the registry lock; meet them there, so that the
  // lock's destruction at exit comes after their use of it.
  gBolviMgr.getNumBolvis();
}

}  // namespace
}  // namespace drl::usbsim::test
