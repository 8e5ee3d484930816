// Bulk transfers with stall recovery, vendor requests, string descriptors and the firmware
// download on a listed controller.

#include <cstring>
#include <functional>
#include <thread>

#include "tests/bolvi_osx/osx_fixture.h"

namespace osxsim::test {
namespace {

// Lists one controller with the serial "T" for each test; h_ is its driver handle, and 0 would
// mean it was not found.
class TransferTest : public OsxDriverTest {
 protected:
  void SetUp() override {
    OsxDriverTest::SetUp();
    dev_ = plug("T");
    h_ = static_cast<int>(handleOf("T"));
    ASSERT_NE(0, h_);
  }
  // size goes in as the room in buf and comes back as the bytes read. out is assigned on failure
  // too, so a test can see that a failed read reports no bytes.
  IOReturn read(std::string* out, uint32_t want = 64) {
    std::vector<uint8_t> buf(want);
    uint32_t size = want;
    IOReturn kr = bdvRead(h_, buf.data(), &size, 3000);
    out->assign(reinterpret_cast<char*>(buf.data()), size);
    return kr;
  }
  std::shared_ptr<SimDevice> dev_;
  int h_ = 0;
};

TEST_F(TransferTest, ReadsAndWrites) {
  dev_->pushRead("<msg>hello</msg>");
  std::string got;
  EXPECT_EQ(kIOReturnSuccess, read(&got));
  EXPECT_EQ("<msg>hello</msg>", got);
  dev_->pushRead("abcdef");
  // Four of the six queued bytes fit; "ef" stays queued for the next read rather than being lost.
  EXPECT_EQ(kIOReturnSuccess, read(&got, 4));
  EXPECT_EQ("abcd", got);
  EXPECT_EQ(kIOReturnSuccess, read(&got, 4));
  EXPECT_EQ("ef", got);

  uint8_t out[] = "<msg>to</msg>";
  EXPECT_EQ(kIOReturnSuccess, bdvWrite(h_, out, 13, 3000));
  // A write of no bytes succeeds and adds nothing: received() still holds the 13 characters once.
  // The 13 leaves out the array's closing NUL.
  EXPECT_EQ(kIOReturnSuccess, bdvWrite(h_, out, 0, 3000));
  EXPECT_EQ("<msg>to</msg>", dev_->received());

  std::vector<uint8_t> big(65535);
  uint32_t size = 65535;
  dev_->pushRead(std::string(70000, 'z'));
  EXPECT_EQ(kIOReturnSuccess, bdvRead(h_, big.data(), &size, 100));
  EXPECT_EQ(65535u, size);
}

TEST_F(TransferTest, AFailedReadIsReturnedUnchangedAndClearsOnlyAStall) {
  dev_->pushRead(ReadStep{"", kIOUSBTransactionTimeout});
  std::string got = "junk";
  EXPECT_EQ(kIOUSBTransactionTimeout, read(&got));
  EXPECT_EQ("", got);
  EXPECT_EQ(0, dev_->stallClears(1));
  EXPECT_EQ(0, bus().callCount("ClearPipeStallBothEnds"));

  // The step's code is success, so the failure comes from the stall flag alone. The pipe stays
  // stalled until cleared, so the next read can deliver "after" only because the driver cleared
  // it, and "after" is still there only because the driver did not read again by itself.
  dev_->pushRead(ReadStep{"", kIOReturnSuccess, true});
  dev_->pushRead("after");
  EXPECT_EQ(kIOUSBPipeStalled, read(&got));
  EXPECT_EQ(1, dev_->stallClears(1));
  EXPECT_TRUE(logHas("bdv-pipeErrorHandler(): Pipe1 stalled. Clearing stall both ends."));
  EXPECT_EQ(kIOReturnSuccess, read(&got));
  EXPECT_EQ("after", got);
}

TEST_F(TransferTest, AStalledWriteIsClearedAndNotRepeated) {
  dev_->failNextWrite(kIOUSBPipeStalled, true);
  uint8_t out[] = "one";
  EXPECT_EQ(kIOUSBPipeStalled, bdvWrite(h_, out, 3, 3000));
  EXPECT_EQ(1, dev_->stallClears(2));
  EXPECT_TRUE(logHas("bdv-pipeErrorHandler(): Pipe2 stalled. Clearing stall both ends."));
  // Nothing of the stalled write arrived. Sending it again is the caller's job, and the single
  // "one" below shows the driver did not do so as well.
  EXPECT_EQ("", dev_->received());
  EXPECT_EQ(kIOReturnSuccess, bdvWrite(h_, out, 3, 3000));
  EXPECT_EQ("one", dev_->received());
}

TEST_F(TransferTest, AbortReturnsAPendingReadAndReportsSuccess) {
  IOReturn result = 0;
  std::thread reader([&] {
    std::string got;
    result = read(&got);
  });
  // The abort must find the read already pending; one that came earlier would have nothing to
  // return, and the read would go on waiting.
  ASSERT_TRUE(dev_->waitReadsWaiting(1, 5000));
  EXPECT_EQ(kIOReturnSuccess, bdvAbortIO(h_));
  reader.join();
  EXPECT_EQ(kIOReturnAborted, result);
  // Pipe 0 is the control pipe; 1 and 2 are the IN and OUT pipes in the order of DeviceConfig's
  // default list.
  EXPECT_EQ(1, dev_->aborts(0));
  EXPECT_EQ(1, dev_->aborts(1));
  EXPECT_EQ(1, dev_->aborts(2));
}

// The result is pipe zero's code, else the IN pipe's, else the OUT pipe's; the three aborts are
// made whatever the others give.
TEST_F(TransferTest, AbortResultPrefersPipeZeroThenIn) {
  struct Case {
    IOReturn zero, out, in;  // faults of the three calls (OUT is aborted before IN)
    IOReturn result;
  };
  const Case cases[] = {
      {kIOReturnNotResponding, kIOReturnNoMemory, kIOReturnSuccess, kIOReturnNotResponding},
      {kIOReturnSuccess, kIOReturnNoMemory, kIOReturnSuccess, kIOReturnNoMemory},
      {kIOReturnSuccess, kIOReturnSuccess, kIOReturnNotResponding, kIOReturnNotResponding},
      {kIOReturnSuccess, kIOReturnNoMemory, kIOReturnNotResponding, kIOReturnNotResponding},
      {kIOReturnNoMemory, kIOReturnNotResponding, kIOReturnExclusiveAccess, kIOReturnNoMemory},
  };
  for (const Case& c : cases) {
    bus().failNext("USBDeviceAbortPipeZero", c.zero);
    bus().failNext("AbortPipe", c.out);
    bus().failNext("AbortPipe", c.in);
    bus().clearCalls();
    EXPECT_EQ(c.result, bdvAbortIO(h_)) << std::hex << c.zero << " " << c.out << " " << c.in;
    EXPECT_EQ(1, bus().callCount("USBDeviceAbortPipeZero"));
    EXPECT_EQ(2, bus().callCount("AbortPipe"));
  }
}

// A write the device refuses part-way waits inside WritePipeTO with that part sent; an abort or
// the time-out ends it, nothing is cleared (the pipe is not stalled), and the next write goes.
TEST_F(TransferTest, AWriteTheDeviceRefusesEndsByAnAbortOrItsTimeOut) {
  uint8_t text[] = "hello";
  struct Case {
    const char* how;
    std::function<void()> end;
    IOReturn code;
  };
  const Case cases[] = {
      {"abort", [&] { EXPECT_EQ(kIOReturnSuccess, bdvAbortIO(h_)); }, kIOReturnAborted},
      {"time-out", [] { drl_iokit::advanceClock(3000); }, kIOUSBTransactionTimeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const std::string before = dev_->received();
    dev_->limitOut(3);
    IOReturn kr = 0;
    std::thread writer([&] { kr = bdvWrite(h_, text, 5, 3000); });
    ASSERT_TRUE(dev_->waitWritesRefused(1, 5000));
    EXPECT_EQ(before + "hel", dev_->received());
    c.end();
    writer.join();
    EXPECT_EQ(c.code, kr);
    EXPECT_EQ(0, dev_->stallClears(2));
    dev_->limitOut(std::nullopt);
    EXPECT_EQ(kIOReturnSuccess, bdvWrite(h_, text, 5, 3000));
    EXPECT_EQ(before + "helhello", dev_->received());
  }
}

TEST_F(TransferTest, Status) {
  uint8_t buf[6] = {9, 9, 9, 9, 9, 9};
  uint32_t len = 6;
  EXPECT_EQ(kIOReturnSuccess, bdvGetBolviStatus(h_, buf, &len));
  EXPECT_EQ(4u, len);
  // len went in as 6 and came back as 4. The fifth byte still holds its 9, so nothing was written
  // past the reply.
  EXPECT_EQ((std::vector<uint8_t>{0x83, 0, 0, 0, 9}), std::vector<uint8_t>(buf, buf + 5));
}

TEST_F(TransferTest, AShortStatusReplyIsAnInternalError) {
  DeviceConfig config;
  config.serial = "SHORT";
  config.statusReplyLength = 3;
  plug(config);
  uint8_t buf[4];
  uint32_t len = 4;
  EXPECT_EQ(kIOReturnInternalError, bdvGetBolviStatus(static_cast<int>(handleOf("SHORT")), buf, &len));
  EXPECT_TRUE(logHas("BOLVI_STATUS_SIZE mismatch. Requested: 4, Received: 3"));
}

TEST_F(TransferTest, RestartShutdownAndBehaviourRequests) {
  // Starts as a nonzero value so that the 0 below can only have come from the device's reply.
  uint8_t reply = 0x55;
  EXPECT_EQ(kIOReturnSuccess, bdvRestartFirmware(h_, &reply));
  EXPECT_EQ(0, reply);
  EXPECT_EQ(kIOReturnSuccess, bdvRestartFirmware(h_, nullptr));
  EXPECT_EQ(2, dev_->restartCount());
  EXPECT_EQ(kIOReturnSuccess, bdvShutdownFirmware(h_));
  EXPECT_EQ(1, dev_->shutdownCount());
  // The value travels in a 16-bit field, so just the low half arrives: 0x12345 becomes 0x2345.
  EXPECT_EQ(kIOReturnSuccess, bdvSetShutdownBehavior(h_, 0x12345));
  EXPECT_EQ(std::vector<uint16_t>{0x2345}, dev_->shutdownBehaviors());
  dev_->failNextRequest(2, kIOReturnNotResponding);
  EXPECT_EQ(kIOReturnNotResponding, bdvShutdownFirmware(h_));
}

TEST_F(TransferTest, ARestartWithoutReplyReadsAsFailure) {
  DeviceConfig config;
  config.serial = "MUTE";
  config.restartReply = std::nullopt;
  plug(config);
  // Starts at 0, which would read as success, so the driver has to change it. The call itself
  // still returns success: a caller must look at the reply as well as the result.
  uint8_t reply = 0;
  EXPECT_EQ(kIOReturnSuccess, bdvRestartFirmware(static_cast<int>(handleOf("MUTE")), &reply));
  EXPECT_NE(0, reply);
}

TEST_F(TransferTest, FirmwareBlocksAreNumberedAndTheLastIsMarked) {
  struct Case {
    uint32_t size;
    std::vector<std::pair<uint16_t, uint16_t>> blocks;
  };
  // Blocks are 1024 bytes, numbered from 0, except that the last carries 0xFFFF in place of its
  // number. So 3072 bytes go out as 0, 1, 0xFFFF, a single block is just 0xFFFF, and an empty
  // image succeeds without sending any.
  const Case cases[] = {
      {0, {}},
      {1024, {{0xFFFF, 1024}}},
      {3072, {{0, 1024}, {1, 1024}, {0xFFFF, 1024}}},
  };
  std::vector<uint8_t> image(3072, 0xA5);
  for (const Case& c : cases) {
    // The device's list grows over all the cases, so each compares only what it added: the third
    // starts at 1, after the one block of the second.
    const size_t before = dev_->firmwareBlocks().size();
    EXPECT_EQ(kIOReturnSuccess, bdvUpdateFirmware(h_, image.data(), c.size)) << c.size;
    auto all = dev_->firmwareBlocks();
    EXPECT_EQ(c.blocks, decltype(all)(all.begin() + static_cast<long>(before), all.end())) << c.size;
  }
  EXPECT_TRUE(logHas("Updating firmware...Sending Block: 2"));
  EXPECT_TRUE(logHas("Updating firmware...Done. Bytes sent: 3072"));
}

TEST_F(TransferTest, AFailedBlockEndsTheUpdate) {
  // Request 3 carries a firmware block. The first of the two blocks fails, and the empty list
  // below shows that the second was not tried.
  dev_->failNextRequest(3, kIOReturnNotResponding);
  std::vector<uint8_t> image(2048);
  EXPECT_EQ(kIOReturnNotResponding, bdvUpdateFirmware(h_, image.data(), 2048));
  EXPECT_TRUE(dev_->firmwareBlocks().empty());
  EXPECT_TRUE(logHas("Updating firmware...Error: 0xe00002ed"));
}

TEST_F(TransferTest, AnUnplugDuringTheUpdateStopsBeforeTheNextBlock) {
  // The hook runs on the thread that called bdvUpdateFirmware, inside the request for a block. The
  // update therefore stands still here while the removal is handled on another thread.
  dev_->setOnFirmwareBlock([this](uint16_t index) {
    if (index != 1) return;
    bus().unplug(dev_);
    // The removal has begun once it aborts: the flag the update looks at is set by then.
    ASSERT_TRUE(dev_->waitAborts(0, 1, 5000));
  });
  // Four blocks, which would be 0, 1, 2 and 0xFFFF if the device stayed.
  std::vector<uint8_t> image(4096);
  EXPECT_EQ(kIOReturnNoDevice, bdvUpdateFirmware(h_, image.data(), 4096));
  // Block 1 was under way when the device left and completed; block 2 was never sent.
  const auto blocks = dev_->firmwareBlocks();
  ASSERT_EQ(2u, blocks.size());
  EXPECT_EQ(1, blocks[1].first);
  EXPECT_TRUE(logHas("Updating firmware...Device removed during firmware update"));
  // The removal was only known to have begun; it has to finish before the device can be expected
  // closed.
  idle();
  EXPECT_FALSE(dev_->deviceOpen());
}

TEST_F(TransferTest, ResetEnumeratesAgainUnderANewHandle) {
  EXPECT_EQ(kIOReturnSuccess, bdvResetDevice(h_));
  idle();
  // A handle is not carried over a reset: the old one answers as a removed device, and callers
  // must look the controller up again by serial number.
  EXPECT_EQ(kIOReturnNoDevice, bdvTestHandle(h_));
  const uint32_t again = handleOf("T");
  EXPECT_NE(0u, again);
  EXPECT_NE(static_cast<uint32_t>(h_), again);
  // This arrival did not come through plug(), so it is looked up and added by hand.
  plugged_.push_back(bus().find("T"));
}

}  // namespace
}  // namespace osxsim::test
