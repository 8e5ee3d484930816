// The macOS controller class and the macOS platform functions of Bolvi over the driver.

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "bolvi/BolviEnumList.h"
#include "bolvi/XmlMsgQueue.h"
#include "bolvi/osx_driver/Bolvi_osX.h"
#include "tests/bolvi_osx/osx_fixture.h"

namespace osxsim::test {
namespace {

// Deletes a controller once its reader and writer have given their references back: threads
// that an invalidation told to stop are not joined by closing the queues afterwards.
struct WhenUnreferenced {
  void operator()(Bolvi_osX* b) const {
    EXPECT_TRUE(waitUntil([b] { return b->getRefCount() == 1; }, 5000));
    delete b;
  }
};
using ControllerPtr = std::unique_ptr<Bolvi_osX, WhenUnreferenced>;

class BolviOsXTest : public OsxDriverTest {
 protected:
  ControllerPtr controller(const std::string& serial) {
    ControllerPtr b(new Bolvi_osX(1000));
    EXPECT_EQ(0, b->init(nullptr, static_cast<int>(handleOf(serial))));
    return b;
  }
  // The controller of the device with its queues open and its reader waiting in a read.
  ControllerPtr withOpenQueues(const std::shared_ptr<SimDevice>& d) {
    auto b = controller(d->config().serial);
    EXPECT_EQ(1, b->openQueues());
    EXPECT_TRUE(d->waitReadsWaiting(1, 5000));
    return b;
  }
  static bool readerStopped(Bolvi& b) {
    std::lock_guard<cpCriticalSection> guard(b.getLock());
    return b.getReader() == nullptr;
  }
  // Closes the queues while the reader waits in a read that nothing else would end: once it is
  // told to stop, the device answers, instead of the stop waiting out a join and aborting.
  static void closeQueues(Bolvi& b, SimDevice& d) {
    std::thread closer([&] { b.closeQueues(1); });
    ASSERT_TRUE(waitUntil([&] { return readerStopped(b); }, 5000));
    d.pushRead("");
    closer.join();
  }
  static std::string nextMessage(Bolvi& b) {
    if (!waitUntil([&] { return b.getMsgAvail() >= 1; }, 5000)) return "(none)";
    MsgPtr msg(b.getReadQueue().dequeue());
    return msg ? std::string(msg->buffer) : "(none)";
  }
};

TEST_F(BolviOsXTest, EnumerationListsTheDriversControllersInOrder) {
  BolviEnumList list;
  EXPECT_EQ(1, Bolvi::platEnumBolvis(&list));
  EXPECT_EQ(0, list.length());
  const std::string longest(32, 'S');
  plug("A");
  plug(longest);
  plug("C");
  EXPECT_EQ(1, Bolvi::platEnumBolvis(&list));
  ASSERT_EQ(3, list.length());
  std::vector<std::string> serials;
  for (BolviEnumEntry* e = list.getFirst(); e != nullptr; e = e->getNext()) {
    serials.emplace_back(e->getSerialNum());
    EXPECT_EQ(nullptr, e->getPath());
    EXPECT_EQ(static_cast<int>(handleOf(e->getSerialNum())), e->getDriverId());
  }
  EXPECT_EQ((std::vector<std::string>{"A", longest, "C"}), serials);
  // The whole 32 characters reach the controller object, so the registry recognises it.
  EXPECT_EQ(longest, controller(longest)->getSerialNum());
}

TEST_F(BolviOsXTest, InitOfAnUnlistedHandleFailsAndLeavesTheSerialNumber) {
  Bolvi_osX b(1000);
  EXPECT_EQ(kIOReturnNoDevice, b.init(nullptr, 999));
  EXPECT_STREQ("", b.getSerialNum());
  EXPECT_EQ(1, b.deviceIsRemoved());
}

TEST_F(BolviOsXTest, CountsOnSuccessAndFailure) {
  auto d = plug("A");
  auto b = controller("A");
  EXPECT_EQ(1024u, b->getDeviceDefaultReadSize());
  unsigned char buf[16];
  unsigned long count = 77;
  d->pushRead("abc");
  EXPECT_EQ(0, b->deviceRead(buf, sizeof buf, &count, 3000));
  EXPECT_EQ(3u, count);
  d->pushRead(ReadStep{"", kIOUSBTransactionTimeout});
  EXPECT_EQ(kIOUSBTransactionTimeout, b->deviceRead(buf, sizeof buf, &count, 3000));
  EXPECT_EQ(0u, count);
  // A read that fails after bytes arrived reports them: they are part of the stream.
  d->pushRead(ReadStep{"<msg", kIOReturnNotResponding});
  EXPECT_EQ(kIOReturnNotResponding, b->deviceRead(buf, sizeof buf, &count, 3000));
  EXPECT_EQ(4u, count);
  EXPECT_EQ("<msg", std::string(reinterpret_cast<char*>(buf), 4));
  count = 77;
  EXPECT_EQ(kIOReturnBadArgument, b->deviceRead(buf, 65536, &count, 3000));
  EXPECT_EQ(0u, count);
  unsigned char out[] = "hello";
  EXPECT_EQ(0, b->deviceWrite(out, 5, &count, 3000));
  EXPECT_EQ(5u, count);
  d->failNextWrite(kIOReturnNotResponding);
  EXPECT_EQ(kIOReturnNotResponding, b->deviceWrite(out, 5, &count, 3000));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0, b->deviceGetBolviStatus(buf, 4, &count, 3000));
  EXPECT_EQ(4u, count);
  EXPECT_EQ(kIOReturnBadArgument, b->deviceGetBolviStatus(buf, 3, &count, 3000));
  EXPECT_EQ(0u, count);

  count = 77;
  EXPECT_EQ(kIOReturnBadArgument, b->deviceGetDriverVersion(buf, 3, &count));
  EXPECT_EQ(77u, count);
  EXPECT_EQ(0, b->deviceGetDriverVersion(buf, 4, &count));
  EXPECT_EQ(4u, count);
  EXPECT_EQ((std::vector<unsigned char>{0, 0, 9, 0}), std::vector<unsigned char>(buf, buf + 4));
}

TEST_F(BolviOsXTest, RestartReplyBytes) {
  struct Case {
    std::optional<uint8_t> reply;
    int result;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {0xFF, 1}, {std::nullopt, 1}};
  int n = 0;
  for (const Case& c : cases) {
    DeviceConfig config;
    config.serial = "R" + std::to_string(n++);
    config.restartReply = c.reply;
    plug(config);
    EXPECT_EQ(c.result, controller(config.serial)->deviceRestartFirmware()) << config.serial;
  }
  EXPECT_TRUE(logHas("Bolvi_osX::deviceRestartFirmware - begin"));
  EXPECT_TRUE(logHas("Bolvi_osX::deviceRestartFirmware - end"));
}

TEST_F(BolviOsXTest, ShutdownBehaviourSendsTheModesLowByte) {
  auto d = plug("A");
  auto b = controller("A");
  EXPECT_EQ(0, b->deviceSetShutdownBehavior(0x101));
  EXPECT_EQ(0, b->deviceSetShutdownBehavior(256));
  EXPECT_EQ((std::vector<uint16_t>{1, 0}), d->shutdownBehaviors());
}

TEST_F(BolviOsXTest, OwnerNameSizesAreClampedToWhatTheDriverTakes) {
  plug("A", u"Ada Lab");
  auto b = controller("A");
  struct Case {
    unsigned long size;
    std::u16string name;
  };
  const Case cases[] = {{300, u"Ada Lab"}, {256, u"Ada Lab"}, {40, u"Ada Lab"}, {4, u"Ada"}};
  for (const Case& c : cases) {
    unsigned short buf[300];
    std::fill(std::begin(buf), std::end(buf), 0x7777);
    unsigned long len = 0;
    EXPECT_EQ(0, b->deviceGetOwnerName(buf, c.size, &len, 3000)) << c.size;
    EXPECT_EQ(c.size, len);
    EXPECT_EQ(c.name, std::u16string(reinterpret_cast<char16_t*>(buf), c.name.size())) << c.size;
    EXPECT_EQ(0, buf[c.name.size()]) << c.size;
  }
}

TEST_F(BolviOsXTest, UpdateStopsTheThreadsShutsDownAndSendsTheImage) {
  auto d = plug("A");
  auto b = controller("A");
  std::vector<unsigned char> image(2048, 1);
  unsigned long written = 0;
  EXPECT_EQ(0, b->deviceUpdateFirmware(image.data(), image.size(), &written, 120000));
  EXPECT_EQ(2048u, written);
  EXPECT_EQ(std::vector<uint16_t>{0}, d->shutdownBehaviors());
  EXPECT_EQ(1, d->shutdownCount());
  EXPECT_EQ((std::vector<std::pair<uint16_t, uint16_t>>{{0, 1024}, {0xFFFF, 1024}}),
            d->firmwareBlocks());
  EXPECT_TRUE(logHas("Bolvi_osX::deviceUpdateFirmware - end"));
  EXPECT_FALSE(logHas("Bolvi_osX::deviceUpdateFirmware - begin"));
}

// A part block, or more blocks than the 16-bit block numbers tell apart (block 65535 would go
// out as the last-block mark while more follow): refused before anything stops.
TEST_F(BolviOsXTest, AnImageTheDriverRefusesCostsTheFirmwareNothing) {
  DeviceConfig config;
  config.serial = "A";
  config.periodic = "<msg>tick</msg>";
  config.periodicMs = 10;  // the reader comes back often, so closing the queues is quick
  auto d = plug(config);
  auto b = controller("A");
  ASSERT_EQ(1, b->openQueues());
  struct Case {
    unsigned long size;
    IOReturn code;
  };
  const Case cases[] = {{1000, kIOReturnNotAligned}, {65536ul * 1024, kIOReturnBadArgument}};
  for (const Case& c : cases) {
    std::vector<unsigned char> image(c.size, 0x5A);
    unsigned long written = 77;
    EXPECT_EQ(c.code, b->deviceUpdateFirmware(image.data(), image.size(), &written, 120000)) << c.size;
    EXPECT_EQ(0u, written);
    EXPECT_EQ(c.code, bdvUpdateFirmware(b->getDriverHandle(), image.data(), static_cast<uint32_t>(c.size)));
    EXPECT_TRUE(d->shutdownBehaviors().empty());
    EXPECT_EQ(0, d->shutdownCount());
    EXPECT_TRUE(d->firmwareBlocks().empty());
    std::lock_guard<cpCriticalSection> guard(b->getLock());
    EXPECT_NE(nullptr, b->getReader());
    EXPECT_NE(nullptr, b->getWriter());
  }
  static_assert(bdvFirmwareSizeCheck(65535ul * 1024) == kIOReturnSuccess, "the longest image");
  b->closeQueues(1);
}

// A message whose first bytes came in a read that an abort meant for the writer cut: the
// reader frames them once (the text before the opening tag stays in front, and no bad message
// is counted), and the message arrives whole.
TEST_F(BolviOsXTest, AReadCutByAnAbortKeepsItsBytesForTheFramer) {
  auto d = plug("A");
  auto b = withOpenQueues(d);
  const std::string head = "\r\n<msg>hel";
  d->pushRead(ReadStep{head, kIOReturnSuccess, false, true});  // more to come
  ASSERT_TRUE(d->waitBytesRead(head.size(), 5000));
  b->abortIO();  // as stopping the writer does
  ASSERT_TRUE(waitUntil([&] { return d->readsCompleted() == 1 && d->readsWaiting() == 1; }, 5000))
      << "the reader reads again";
  d->pushRead("lo</msg>");
  EXPECT_EQ("\r\n<msg>hello</msg>", nextMessage(*b));
  EXPECT_EQ(0, b->getReadQueue().getBadMsgCount());
  EXPECT_EQ(1, b->isValid());
  closeQueues(*b, *d);
}

// An abort meant for the reader cuts a write that the device was refusing part-way. The write
// fails, and since WritePipeTO reports no count when it fails, the writer sends the message
// again whole: the device gets the part that went out before the cut twice, first alone, then at
// the front of the whole message. The controller stays valid. Framed as this link frames its
// input, the device's bytes would not give the message back in every row: a "<" that comes
// while a tag is partly matched opens nothing.
TEST_F(BolviOsXTest, AWriteBlockedAtTheDeviceIsCutByAnAbortAndSentAgain) {
  struct Case {
    const char* where;
    size_t cut;            // bytes the device takes before it refuses more
    std::string received;  // what the device gets in all
  };
  const std::string text = "<msg>hello</msg>";
  const Case cases[] = {
      // The closing tag comes before any opening tag: no message, one bad message.
      {"inside the opening tag", 3, "<ms<msg>hello</msg>"},
      // The second opening tag restarts the message: <msg>hello</msg>, one bad message.
      {"in the body", 8, "<msg>hel<msg>hello</msg>"},
      // Both copies run into one message, <msg>hello</m<msg>hello</msg>, and nothing is bad.
      {"inside the closing tag", 13, "<msg>hello</m<msg>hello</msg>"},
  };
  auto d = plug("A");
  auto b = withOpenQueues(d);
  int reads = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const size_t before = d->received().size();
    d->limitOut(c.cut);
    char* heap = std::make_unique<char[]>(text.size() + 1).release();
    std::memcpy(heap, text.c_str(), text.size() + 1);
    ASSERT_EQ(1, b->writeMsg(heap, static_cast<int>(text.size())));
    ASSERT_TRUE(d->waitWritesRefused(1, 5000));
    EXPECT_EQ(text.substr(0, c.cut), d->received().substr(before));
    b->abortIO();  // as stopping the reader does
    d->limitOut(std::nullopt);
    ASSERT_TRUE(d->waitReceived(before + c.received.size(), 5000));
    EXPECT_EQ(c.received, d->received().substr(before));
    EXPECT_EQ(1, b->isValid());
    // The reader's read was cut by the same abort and is reading again.
    ++reads;
    ASSERT_TRUE(
        waitUntil([&] { return d->readsCompleted() == reads && d->readsWaiting() == 1; }, 5000));
  }
  closeQueues(*b, *d);
}

// A controller that sends nothing: the reader's read ends at its 3000 ms completion time-out
// (on the stand-in's clock, so no wall time passes), and the reader invalidates the controller
// with that code.
TEST_F(BolviOsXTest, ASilentControllerIsInvalidatedAfterThreeSeconds) {
  auto d = plug("A");
  auto b = withOpenQueues(d);
  const uint64_t start = drl_iokit::clockNowMs();
  drl_iokit::advanceClock(2999);
  // Before the last millisecond the read has seen the new time and waits on: any shorter
  // time-out has ended it by now.
  ASSERT_TRUE(d->waitReadTook(start + 2999, 5000));
  EXPECT_EQ(0, d->readsCompleted());
  drl_iokit::advanceClock(1);
  ASSERT_TRUE(waitUntil([&] { return b->isValid() == 0; }, 5000));
  EXPECT_EQ(std::vector<uint64_t>{start + 3000}, d->readReturns());
  EXPECT_EQ(static_cast<int>(kIOUSBTransactionTimeout), b->getInvalidCode());
  EXPECT_STREQ("Msg Boxer (Reader)", b->getInvalidSource());
  EXPECT_EQ(0, b->isGhost());
  EXPECT_EQ(0, d->stallClears(1));
  b->closeQueues(1);
}

// The update stops the writer and then the reader, waiting for both, before the first block:
// the reader's read, which nothing but the stop's abort ends, is no longer pending then.
TEST_F(BolviOsXTest, UpdateStopsTheReaderAndWriterBeforeTheFirstBlock) {
  auto d = plug("A");
  auto b = withOpenQueues(d);
  std::atomic<int> readsAtFirstBlock{-1};
  d->setOnFirmwareBlock([&](uint16_t) {
    int expected = -1;
    readsAtFirstBlock.compare_exchange_strong(expected, d->readsWaiting());
  });
  std::vector<unsigned char> image(2048, 1);
  unsigned long written = 0;
  EXPECT_EQ(0, b->deviceUpdateFirmware(image.data(), image.size(), &written, 120000));
  EXPECT_EQ(0, readsAtFirstBlock.load());
  std::lock_guard<cpCriticalSection> guard(b->getLock());
  EXPECT_EQ(nullptr, b->getReader());
  EXPECT_EQ(nullptr, b->getWriter());
  EXPECT_EQ(0, b->getWriteQueue().isOpen());
  EXPECT_EQ(0, b->getReadQueue().isOpen());
}

TEST_F(BolviOsXTest, RemovalAndReset) {
  auto d = plug("A");
  auto b = controller("A");
  EXPECT_EQ(0, b->deviceIsRemoved());
  EXPECT_EQ(0, b->deviceResetBolvi());
  idle();
  EXPECT_EQ(1, b->deviceIsRemoved());
  EXPECT_EQ(kIOReturnNoDevice, b->deviceAbortIO());
  unsigned char buf[4];
  unsigned long count = 5;
  EXPECT_EQ(kIOReturnNoDevice, b->deviceRead(buf, 4, &count, 10));
  EXPECT_EQ(0u, count);
  // Enumerated again under a new driver handle.
  EXPECT_NE(0u, handleOf("A"));
  EXPECT_NE(b->getDriverHandle(), static_cast<int>(handleOf("A")));
  plugged_.push_back(bus().find("A"));
}

}  // namespace
}  // namespace osxsim::test
