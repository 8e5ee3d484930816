#include <errno.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <cstring>
#include <filesystem>
#include <thread>

#include "bolvi/BolviEnumList.h"
#include "bolvi/BolviManager.h"
#include "bolvi/linux_driver/Bolvi_linux.h"
#include "bolvi/linux_driver/bdv.h"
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
  std::vector<uint8_t> outStream() {
    std::vector<uint8_t> out;
    sim().withFirmware(id_, [&](SimFirmware& fw) { out = fw.outStream; });
    return out;
  }
  // The next OUT transfer moves n bytes, then the device NAKs the rest until a discard.
  void holdOutAfter(int n) {
    sim().withFirmware(id_, [n](SimFirmware& fw) {
      fw.outMode = OutMode::Hold;
      fw.partialLimit = n;
    });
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
  EXPECT_EQ(count, 0u) << "nothing arrived";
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

// Waits up to ms for cond, checking every millisecond.
template <typename F>
bool waitFor(F cond, int ms = 3000) {
  for (int i = 0; i < ms; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return cond();
}

std::string framed(size_t length, char fill) {
  std::string body(length - 11, fill);
  for (size_t i = 0; i < body.size(); i += 61) body[i] = static_cast<char>('A' + (i / 61) % 26);
  return "<msg>" + body + "</msg>";
}

// Messages that span several URBs arrive whole through the reader, with both packet sizes, and a
// message of exactly one packet ends its URB with the zero-length packet.
TEST_F(BolviLinuxTest, LongMessagesArriveWholeThroughTheReader) {
  struct Case {
    int maxPacket;
    size_t length;
    bool zlp;
  };
  for (const Case& c : {Case{512, 3000, false}, Case{64, 3000, false}, Case{512, 8192, true},
                        Case{64, 8192, false}, Case{512, 512, true}}) {
    SCOPED_TRACE(std::to_string(c.maxPacket) + "-byte packets, " + std::to_string(c.length) + " bytes");
    DeviceConfig config = quietConfig("L" + std::to_string(c.maxPacket) + "-" + std::to_string(c.length));
    config.maxPacket = c.maxPacket;
    int id = sim().attach(config);
    BolviEnumList list;
    Bolvi::platEnumBolvis(&list);
    std::unique_ptr<Bolvi> b;
    for (BolviEnumEntry* e = list.getFirst(); e != nullptr; e = list.getNext()) {
      if (config.serial == e->getSerialNum()) {
        b.reset(Bolvi::createBolvi(400));
        ASSERT_EQ(b->init(nullptr, e->getDriverId()), 0);
      }
    }
    ASSERT_TRUE(b);
    ASSERT_EQ(b->openQueues(), 1);
    std::string text = framed(c.length, 'x');
    sim().withFirmware(id, [&](SimFirmware& fw) { fw.queueIn(text, c.zlp); });
    sim().queueIn(id, "<msg>next</msg>");
    ASSERT_TRUE(waitFor([&] { return b->getMsgAvail() >= 2; }));
    MsgPtr first(b->getReadQueue().dequeue());
    MsgPtr second(b->getReadQueue().dequeue());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(std::string(first->buffer), text);
    EXPECT_EQ(std::string(second->buffer), "<msg>next</msg>");
    EXPECT_EQ(b->isValid(), 1);
    b->closeQueues(1);
    ASSERT_TRUE(waitFor([&] { return b->getRefCount() == 1; }));
    sim().unplug(id, {-71, 0});
  }
  gBolviMgr.getNumBolvis();
}

// A removal shows through the reader whatever status the host controller gives the pending URB,
// and only after the URB has come back.
TEST_F(BolviLinuxTest, UnplugWithEachStatusInvalidatesThroughTheReader) {
  for (int status : {-EPROTO, -ENODEV, -ESHUTDOWN}) {
    SCOPED_TRACE(status);
    std::string serial = "U" + std::to_string(-status);
    int id = attachQuiet(serial);
    BolviEnumList list;
    Bolvi::platEnumBolvis(&list);
    std::unique_ptr<Bolvi> b;
    for (BolviEnumEntry* e = list.getFirst(); e != nullptr; e = list.getNext()) {
      if (serial == e->getSerialNum()) {
        b.reset(Bolvi::createBolvi(500));
        ASSERT_EQ(b->init(nullptr, e->getDriverId()), 0);
      }
    }
    ASSERT_TRUE(b);
    ASSERT_EQ(b->openQueues(), 1);
    ASSERT_TRUE(waitFor([&] { return sim().kernelUrbs(id) == 1; })) << "the reader's URB is pending";
    sim().unplug(id, {status, 120});
    ASSERT_TRUE(waitFor([&] { return b->isValid() == 0; }));
    EXPECT_STREQ(b->getInvalidSource(), "Msg Boxer (Reader)");
    EXPECT_EQ(b->isGhost(), 1);
    EXPECT_EQ(sim().kernelUrbs(id), 0) << "no URB left with the kernel";
    b->closeQueues(1);
    ASSERT_TRUE(waitFor([&] { return b->getRefCount() == 1; }));
  }
  gBolviMgr.getNumBolvis();
}

// A status request that the device answers after the time-out fails; the next one waits for
// the device to finish the old request and then succeeds.
TEST_F(BolviLinuxTest, ControlRequestAfterALateReply) {
  sim().setLateControl(id_, 1, 3300);
  unsigned char status[4];
  unsigned long length = 0;
  EXPECT_EQ(bolvi_->deviceGetBolviStatus(status, 4, &length, 3000), -ETIMEDOUT);
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(bolvi_->deviceGetBolviStatus(status, 4, &length, 3000), 0);
  EXPECT_EQ(length, 4u);
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count(), 200);
}

// An abort meant for the reader fails the writer's transfer part-way: the rest of the message
// goes out, and the device sees every byte exactly once, in order.
TEST_F(BolviLinuxTest, WriteCutOffByAnAbortIsResumedNotRepeated) {
  ASSERT_EQ(bolvi_->openQueues(), 1);
  ASSERT_TRUE(waitFor([&] { return sim().kernelUrbs(id_) == 1; }));
  std::string text = framed(1000, 'w');
  sim().withFirmware(id_, [](SimFirmware& fw) {
    fw.outMode = OutMode::Hold;
    fw.partialLimit = 192;  // three 64-byte packets, then NAK
  });
  char* heap = std::make_unique<char[]>(text.size() + 1).release();
  std::memcpy(heap, text.c_str(), text.size() + 1);
  ASSERT_EQ(bolvi_->writeMsg(heap, static_cast<int>(text.size())), 1);
  std::vector<uint8_t> got;
  ASSERT_TRUE(waitFor([&] {
    sim().withFirmware(id_, [&](SimFirmware& fw) { got = fw.outStream; });
    return got.size() == 192;
  }));
  bolvi_->abortIO();  // as stopping a reader does
  ASSERT_TRUE(waitFor([&] {
    sim().withFirmware(id_, [&](SimFirmware& fw) { got = fw.outStream; });
    return got.size() >= text.size();
  }));
  EXPECT_EQ(std::string(got.begin(), got.end()), text);
  EXPECT_EQ(bolvi_->isValid(), 1);
  bolvi_->closeQueues(1);
  ASSERT_TRUE(waitFor([&] { return bolvi_->getRefCount() == 1; }));
  gBolviMgr.getNumBolvis();
}

// An update write cut part-way by an abort (closing an idle reader ends in one) goes on from the
// cut: it succeeds, and the device sees every byte once, so that Java has nothing to repeat.
TEST_F(BolviLinuxTest, UpdateWriteCutOffByAnAbortIsResumedNotRepeated) {
  ASSERT_EQ(bolvi_->openQueues(), 1);
  ASSERT_TRUE(waitFor([&] { return sim().kernelUrbs(id_) == 1; }));
  std::string update = framed(1000, 'u');
  holdOutAfter(192);  // three 64-byte packets
  std::atomic<int> code{1};
  std::thread updater([&] { code = bolvi_->writeUpdateMsg(update.data(), static_cast<int>(update.size())); });
  ASSERT_TRUE(waitFor([&] { return outStream().size() == 192; }));
  bolvi_->abortIO();  // as stopping the reader does
  updater.join();
  EXPECT_EQ(code.load(), 0);
  const std::vector<uint8_t> got = outStream();
  EXPECT_EQ(std::string(got.begin(), got.end()), update);
  EXPECT_EQ(bolvi_->isValid(), 1);
  bolvi_->closeQueues(1);
  ASSERT_TRUE(waitFor([&] { return bolvi_->getRefCount() == 1; }));
  gBolviMgr.getNumBolvis();
}

int entriesOf(const char* dir) {
  int n = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    ++n;
  }
  return n;
}

// Load: 1000 unplug and replug cycles with the queues open. Each unplug invalidates the
// controller through its reader; afterwards neither descriptors nor threads have grown (leaks
// show under ASan at exit). Bounded in time.
TEST_F(BolviLinuxTest, ThousandUnplugReplugCyclesWithOpenQueues) {
  bolvi_.reset();
  sim().unplug(id_, {-EPROTO, 0});
  int id = sim().attach(quietConfig("CYCLE"));
  int fdsBefore = -1, threadsBefore = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  int cycles = 0;
  for (; cycles < 1000 && std::chrono::steady_clock::now() < deadline; ++cycles) {
    BolviEnumList list;
    ASSERT_EQ(Bolvi::platEnumBolvis(&list), 1);
    ASSERT_EQ(list.length(), 1) << "cycle " << cycles;
    std::unique_ptr<Bolvi> b(Bolvi::createBolvi(600));
    ASSERT_EQ(b->init(nullptr, list.getFirst()->getDriverId()), 0);
    ASSERT_EQ(b->openQueues(), 1);
    ASSERT_TRUE(waitFor([&] { return sim().kernelUrbs(id) == 1; })) << "cycle " << cycles;
    const int statuses[] = {-EPROTO, -ENODEV, -ESHUTDOWN};
    sim().unplug(id, {statuses[cycles % 3], 0});
    ASSERT_TRUE(waitFor([&] { return b->isValid() == 0; })) << "cycle " << cycles;
    b->closeQueues(1);
    ASSERT_TRUE(waitFor([&] { return b->getRefCount() == 1; })) << "cycle " << cycles;
    b.reset();
    id = sim().replug(id);
    if (cycles == 0) {
      fdsBefore = entriesOf("/proc/self/fd");
      threadsBefore = entriesOf("/proc/self/task");
    }
  }
  EXPECT_EQ(cycles, 1000) << "not done in time";
  BolviEnumList list;
  Bolvi::platEnumBolvis(&list);
  EXPECT_EQ(entriesOf("/proc/self/fd"), fdsBefore) << "descriptors grew";
  EXPECT_TRUE(waitFor([&] { return entriesOf("/proc/self/task") <= threadsBefore; }))
      << entriesOf("/proc/self/task") << " threads, " << threadsBefore << " before";
  gBolviMgr.getNumBolvis();
}

// A message whose first part arrived in a read that an abort meant for the writer cut off: the
// part is kept, framed once (the text before the opening tag stays in front, and no bad message
// is counted), and the message arrives whole.
TEST_F(BolviLinuxTest, ReadCutOffByAnAbortKeepsWhatArrived) {
  ASSERT_EQ(bolvi_->openQueues(), 1);
  ASSERT_TRUE(waitFor([&] { return sim().kernelUrbs(id_) == 1; }));
  const std::string text = "\r\n" + framed(98, 'r');
  // 64 bytes, one full packet and no zero-length packet: the host waits for more in the URB.
  sim().queueIn(id_, text.substr(0, 64));
  ASSERT_TRUE(waitFor([&] {
    bool left = true;
    sim().withFirmware(id_, [&](SimFirmware& fw) { left = fw.hasInData(); });
    return !left;
  }));
  bolvi_->abortIO();  // as stopping a writer does
  ASSERT_TRUE(waitFor([&] { return sim().kernelUrbs(id_) == 1; })) << "the reader reads again";
  sim().queueIn(id_, text.substr(64));
  ASSERT_TRUE(waitFor([&] { return bolvi_->getMsgAvail() >= 1; }));
  MsgPtr msg(bolvi_->getReadQueue().dequeue());
  ASSERT_TRUE(msg);
  EXPECT_EQ(std::string(msg->buffer), text);
  EXPECT_EQ(bolvi_->getReadQueue().getBadMsgCount(), 0);
  EXPECT_EQ(bolvi_->isValid(), 1);
  bolvi_->closeQueues(1);
  ASSERT_TRUE(waitFor([&] { return bolvi_->getRefCount() == 1; }));
  gBolviMgr.getNumBolvis();
}

// Block numbers are 16 bits with 0xFFFF for the last block: an image of more than 65535 blocks
// is refused before anything reaches the controller.
TEST_F(BolviLinuxTest, FirmwareOfMoreThan65535BlocksIsRefusedUpFront) {
  ASSERT_EQ(bolvi_->openQueues(), 1);
  const unsigned long tooLong = 65536ul * 1024;
  std::vector<unsigned char> image(tooLong, 0x5A);
  unsigned long written = 0;
  EXPECT_EQ(bolvi_->deviceUpdateFirmware(image.data(), tooLong, &written, 120000), -EINVAL);
  EXPECT_TRUE(requests().empty()) << "no shutdown behaviour, no shutdown, no block";
  EXPECT_NE(bolvi_->getReader(), nullptr) << "the threads still run";
  EXPECT_NE(bolvi_->getWriter(), nullptr);
  EXPECT_EQ(bdvUpdateFirmware(bolvi_->getDriverHandle(), image.data(), static_cast<uint32_t>(tooLong)), -EINVAL);
  EXPECT_TRUE(bdvFirmwareSizeValid(65535ul * 1024));
  bolvi_->closeQueues(1);
  ASSERT_TRUE(waitFor([&] { return bolvi_->getRefCount() == 1; }));
  gBolviMgr.getNumBolvis();
}

}  // namespace
}  // namespace drl::usbsim::test
