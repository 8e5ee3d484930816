#include <errno.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <thread>

#include "tests/bolvi_linux/sim_fixture.h"

namespace drl::usbsim::test {
namespace {

class TransferTest : public UsbSimTest {
 protected:
  void SetUp() override {
    UsbSimTest::SetUp();
    id_ = attachQuiet("T1");
    ASSERT_EQ(bdvStartup(), 1);
    h_ = handleOf("T1");
    ASSERT_NE(h_, 0u);
  }
  std::vector<uint8_t> received() {
    std::vector<uint8_t> out;
    sim().withFirmware(id_, [&](SimFirmware& fw) { out = fw.outStream; });
    return out;
  }
  void setIn(InMode mode) {
    sim().withFirmware(id_, [&](SimFirmware& fw) { fw.inMode = mode; });
  }
  void setOut(OutMode mode, int limit = 1) {
    sim().withFirmware(id_, [&](SimFirmware& fw) {
      fw.outMode = mode;
      fw.partialLimit = limit;
    });
  }
  // Polls pred for up to 2 s; its last answer.
  static bool eventually(const std::function<bool()>& pred) {
    for (int i = 0; i < 2000 && !pred(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
  }
  // Waits until the device holds n URBs of the driver.
  void awaitKernelUrbs(int n) {
    eventually([&] { return sim().kernelUrbs(id_) == n; });
    ASSERT_EQ(sim().kernelUrbs(id_), n);
  }
  int id_ = 0;
  uint32_t h_ = 0;
};

TEST_F(TransferTest, BytesBothWaysExactly) {
  // Control bytes and bytes above 0x7F show that the payload is passed on as raw data, not as
  // text.
  std::string text = "<msg>hello \x01\x7f\x80\xff</msg>";
  EXPECT_EQ(bdvWrite(h_, text.data(), static_cast<uint32_t>(text.size()), 1000),
            static_cast<int>(text.size()));
  EXPECT_EQ(received(), std::vector<uint8_t>(text.begin(), text.end()));
  std::vector<uint8_t> chunk = {0, 1, 2, 0x80, 0xFE, 0xFF, '<'};
  sim().queueIn(id_, chunk);
  uint8_t buf[64];
  ASSERT_EQ(bdvRead(h_, buf, sizeof buf, 1000), 7);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 7), chunk);
  EXPECT_EQ(sim().kernelUrbs(id_), 0);
  EXPECT_EQ(bdvRead(h_, nullptr, 8, 10), -EINVAL);
  EXPECT_EQ(bdvWrite(h_, nullptr, 8, 10), -EINVAL);
}

TEST_F(TransferTest, DeviceModesOfTheBulkEndpoints) {
  uint8_t buf[16];
  setIn(InMode::ZeroLength);
  EXPECT_EQ(bdvRead(h_, buf, sizeof buf, 1000), 0) << "a zero-length read is no failure";
  setIn(InMode::Stall);
  EXPECT_EQ(bdvRead(h_, buf, sizeof buf, 1000), -EPIPE);
  // A mode stays until it is changed, so Stall has to be lifted before queued data can be read.
  setIn(InMode::Normal);
  // Twenty bytes arrive as one packet for a buffer of 16.
  sim().queueIn(id_, std::string(20, 'x'));
  EXPECT_EQ(bdvRead(h_, buf, sizeof buf, 1000), -EOVERFLOW);
  setOut(OutMode::Partial, 3);
  EXPECT_EQ(bdvWrite(h_, "abcdef", 6, 1000), 3) << "a short write reports what went out";
  setOut(OutMode::Stall);
  EXPECT_EQ(bdvWrite(h_, "abcdef", 6, 1000), -EPIPE);
  EXPECT_EQ(sim().kernelUrbs(id_), 0);
}

TEST_F(TransferTest, TimeOutDiscardsOnce) {
  uint8_t buf[16];
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(bdvRead(h_, buf, sizeof buf, 30), -ETIMEDOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
  EXPECT_EQ(sim().stats(id_).discards, 1);
  EXPECT_EQ(sim().kernelUrbs(id_), 0);
  // The device now accepts no data, so the write can end only by its time-out.
  setOut(OutMode::Nak);
  EXPECT_EQ(bdvWrite(h_, "abc", 3, 20), -ETIMEDOUT);
  // The counter runs on from the read above, so this is one discard for each call.
  EXPECT_EQ(sim().stats(id_).discards, 2);
  // The data that arrives afterwards is not lost to the time-out.
  sim().queueIn(id_, "late");
  ASSERT_EQ(bdvRead(h_, buf, sizeof buf, 1000), 4);
  EXPECT_EQ(std::memcmp(buf, "late", 4), 0);
}

// A URB that completes just before its discard (a time-out or an abort racing the device) reaps
// with its own status and data: the transfer reports what the device did, not the discard.
TEST_F(TransferTest, CompletionJustBeforeTheDiscardIsReportedAsItCame) {
  // A write whose time-out races its completion went out whole.
  setOut(OutMode::Nak);
  sim().setCompleteBeforeDiscard(id_, 1);
  EXPECT_EQ(bdvWrite(h_, "whole", 5, 20), 5);
  EXPECT_EQ(received(), (std::vector<uint8_t>{'w', 'h', 'o', 'l', 'e'}));
  setOut(OutMode::Normal);
  // A read whose data comes as its time-out runs out keeps the data.
  sim().setLatencyMs(id_, 60000);
  sim().queueIn(id_, "data");
  sim().setCompleteBeforeDiscard(id_, 1);
  uint8_t buf[16] = {};
  EXPECT_EQ(bdvRead(h_, buf, sizeof buf, 20), 4);
  EXPECT_EQ(std::memcmp(buf, "data", 4), 0);
  sim().setLatencyMs(id_, 0);
  EXPECT_EQ(sim().stats(id_).discards, 2);

  // A status read and a firmware block answered just before an abort reaches them.
  uint8_t status[4] = {};
  std::vector<uint8_t> image(1024, 0x5A);
  struct Case {
    const char* name;
    std::function<int()> request;
    int expected;
  };
  const Case cases[] = {
      {"status", [&] { return bdvGetBolviStatus(h_, status, sizeof status); }, 4},
      {"firmware block", [&] { return bdvUpdateFirmware(h_, image.data(), 1024); }, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim().resetStats(id_);
    sim().setLateControl(id_, 1, 60000);
    std::atomic<int> result{1};
    std::thread requester([&] { result = c.request(); });
    awaitKernelUrbs(1);
    sim().setCompleteBeforeDiscard(id_, 1);
    bdvAbortIO(h_);  // -EINVAL: the one URB had completed
    requester.join();
    EXPECT_EQ(result.load(), c.expected);
    EXPECT_EQ(sim().stats(id_).discards, 1);
    EXPECT_EQ(sim().kernelUrbs(id_), 0);
  }
  EXPECT_EQ(std::vector<uint8_t>(status, status + 4), (std::vector<uint8_t>{0x83, 0, 0, 0}));
  std::vector<FirmwareBlock> blocks;
  sim().withFirmware(id_, [&](SimFirmware& fw) { blocks = fw.firmwareBlocks; });
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].index, 0xFFFF);
  EXPECT_EQ(blocks[0].data, image);
}

TEST_F(TransferTest, NoTimeOutWaitsUntilAbort) {
  uint8_t buf[16];
  // Starts at 1, which this read cannot return because no data is queued; a 1 later on means that
  // the call has not come back.
  std::atomic<int> result{1};
  std::thread reader([&] { result = bdvRead(h_, buf, sizeof buf, 0); });
  awaitKernelUrbs(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(result.load(), 1) << "still waiting";
  EXPECT_EQ(bdvAbortIO(h_), 0);
  reader.join();
  EXPECT_EQ(result.load(), -EIO);
  EXPECT_EQ(sim().kernelUrbs(id_), 0);
  EXPECT_EQ(bdvAbortIO(h_), 0) << "nothing pending";
}

TEST_F(TransferTest, UnplugDuringBlockedRead) {
  uint8_t buf[16];
  std::atomic<int> result{1};
  std::thread reader([&] { result = bdvRead(h_, buf, sizeof buf, 0); });
  awaitKernelUrbs(1);
  sim().unplug(id_);
  reader.join();
  // The dead URB comes back in the same pass as the reap's ENODEV, which the read reports.
  EXPECT_EQ(result.load(), -ENODEV);
  EXPECT_EQ(bdvRead(h_, buf, sizeof buf, 0), -ENODEV) << "submission refused";
  // Until this refresh the device is still listed and the read fails on submission; afterwards the
  // list is empty, and the same handle still gives -ENODEV.
  bdvRefreshList();
  EXPECT_TRUE(listedSerials().empty());
  EXPECT_EQ(bdvRead(h_, buf, sizeof buf, 0), -ENODEV);
}

// After an unplug the kernel reports ENODEV to the reaper as soon as nothing has completed,
// while the dead URB is still on its way back. The transfer must wait for it: its frame is where
// the kernel writes when the URB is reaped (ASan's stack-use-after-return check watches this).
TEST_F(TransferTest, UnplugReturnsOnlyOnceTheUrbIsBack) {
  std::atomic<int> result{1};
  std::atomic<int> urbsAtReturn{-1};
  std::thread reader([&] {
    uint8_t buf[16];
    result = bdvRead(h_, buf, sizeof buf, 0);
    // Sampled on the reading thread right after the call returns; a later look from the main
    // thread could find the URB already back and miss an early return.
    urbsAtReturn = sim().kernelUrbs(id_);
  });
  awaitKernelUrbs(1);
  UnplugOptions slow;
  // Widens the gap between the first ENODEV and the return of the dead URB to 40 ms, so that a
  // transfer that does not wait is caught.
  slow.completionDelayMs = 40;
  sim().unplug(id_, slow);
  reader.join();
  EXPECT_EQ(result.load(), -ENODEV);
  EXPECT_EQ(urbsAtReturn.load(), 0) << "returned while the kernel still held its URB";
  EXPECT_GE(sim().stats(id_).reaps, 1);
}

// A read and a write in flight while the device is aborted, shut down or removed: each way ends
// both, the removal waits for the calls in progress before it closes the device, and no URB is
// left with the kernel.
TEST_F(TransferTest, TransfersInFlightAtAbortShutdownAndRemoval) {
  enum class End { Abort, Shutdown, RemovalBeforeTheUrbsAreBack, RemovalAfterUnplug };
  for (End end : {End::Abort, End::Shutdown, End::RemovalBeforeTheUrbsAreBack,
                  End::RemovalAfterUnplug}) {
    SCOPED_TRACE(static_cast<int>(end));
    if (end != End::Abort) {
      bdvShutdown();
      if (!sim().connected(id_)) id_ = sim().replug(id_);
      ASSERT_EQ(bdvStartup(), 1);
      h_ = handleOf("T1");
      ASSERT_NE(h_, 0u);
    }
    std::atomic<int> readResult{1}, writeResult{1};
    std::thread reader([&] {
      uint8_t buf[64];
      readResult = bdvRead(h_, buf, sizeof buf, 0);
    });
    awaitKernelUrbs(1);
    setOut(OutMode::Nak);
    std::thread writer([&] { writeResult = bdvWrite(h_, "stuck", 5, 0); });
    awaitKernelUrbs(2);
    std::set<int> readExpected, writeExpected;
    switch (end) {
      case End::Abort:
        EXPECT_EQ(bdvAbortIO(h_), 0);
        readExpected = writeExpected = {-EIO};
        break;
      case End::Shutdown:
        bdvShutdown();
        EXPECT_EQ(sim().kernelUrbs(id_), 0) << "shutdown returned before the transfers";
        // The abort of the removal, or the removed flag seen by the reaper first.
        readExpected = writeExpected = {-EIO, -ECONNABORTED};
        break;
      case End::RemovalBeforeTheUrbsAreBack: {
        // The host controller gives the dead URBs back only once the removal has aborted them,
        // and the abort's discards find the device gone (ENODEV). The write, given up by that
        // abort, reports it; the read, whose thread reaps, reports the reap's ENODEV.
        struct HeldClock {
          HeldClock() { sim().holdClock(true); }
          ~HeldClock() { sim().holdClock(false); }
        };
        const int discardsBefore = sim().stats(id_).discards;
        std::thread remover;
        bool discarded = false;
        {
          HeldClock held;
          sim().unplug(id_, {-EPROTO, 1});
          remover = std::thread([] { bdvRefreshList(); });
          // The reaper's discard of its own URB and the abort's of both.
          discarded = eventually([&] { return sim().stats(id_).discards - discardsBefore >= 3; });
        }
        remover.join();
        EXPECT_TRUE(discarded);
        EXPECT_EQ(sim().stats(id_).discards - discardsBefore, 3);
        EXPECT_EQ(sim().kernelUrbs(id_), 0) << "the refresh returned before the transfers";
        readExpected = {-ENODEV};
        writeExpected = {-EIO};
        break;
      }
      case End::RemovalAfterUnplug:
        sim().unplug(id_, {-EPROTO, 200});
        bdvRefreshList();
        EXPECT_EQ(sim().kernelUrbs(id_), 0) << "the refresh returned before the transfers";
        readExpected = writeExpected = {-EIO, -ECONNABORTED, -ENODEV, -EPROTO};
        break;
    }
    reader.join();
    writer.join();
    EXPECT_EQ(readExpected.count(readResult.load()), 1u) << readResult.load();
    EXPECT_EQ(writeExpected.count(writeResult.load()), 1u) << writeResult.load();
    EXPECT_EQ(sim().kernelUrbs(id_), 0);
    setOut(OutMode::Normal);
    if (end == End::Abort) {
      EXPECT_EQ(bdvWrite(h_, "after", 5, 1000), 5) << "an abort leaves the device usable";
    } else {
      uint8_t buf[4];
      EXPECT_EQ(bdvRead(h_, buf, sizeof buf, 10), -ENODEV) << "the record is gone";
    }
  }
}

TEST_F(TransferTest, WaiterTimesOutWhileAnotherReaps) {
  std::atomic<int> longRead{1};
  uint8_t longBuf[16];
  std::thread reaper([&] { longRead = bdvRead(h_, longBuf, sizeof longBuf, 0); });
  awaitKernelUrbs(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the first reader now reaps
  uint8_t buf[16];
  // This call is not the one that reaps, so its 30 ms limit has to work while it waits for the
  // other thread.
  EXPECT_EQ(bdvRead(h_, buf, sizeof buf, 30), -ETIMEDOUT);
  // Just the URB that timed out is discarded; the one of the long read stays with the device.
  EXPECT_EQ(sim().stats(id_).discards, 1);
  EXPECT_EQ(longRead.load(), 1) << "the other transfer goes on";
  sim().queueIn(id_, "data");
  reaper.join();
  ASSERT_EQ(longRead.load(), 4);
  EXPECT_EQ(std::memcmp(longBuf, "data", 4), 0);
}

TEST_F(TransferTest, ThreadsShareOneReaper) {
  std::atomic<int> readResult{1};
  uint8_t readBuf[32];
  std::thread reader([&] { readResult = bdvRead(h_, readBuf, sizeof readBuf, 0); });
  awaitKernelUrbs(1);
  // Gives the device a latency of a millisecond, so that writes from the three threads overlap
  // while the read stays pending.
  sim().setLatencyMs(id_, 1);
  std::vector<std::thread> writers;
  std::atomic<int> failures{0};
  for (int t = 0; t < 3; ++t) {
    writers.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        char msg[16];
        int n = snprintf(msg, sizeof msg, "w%d-%02d;", t, i);
        if (bdvWrite(h_, msg, static_cast<uint32_t>(n), 2000) != n) ++failures;
      }
    });
  }
  for (auto& w : writers) w.join();
  EXPECT_EQ(failures.load(), 0);
  // Each message is six bytes long, such as "w2-07;", so three writers with 20 messages each give
  // 360 bytes.
  EXPECT_EQ(received().size(), 3u * 20u * 6u);
  EXPECT_EQ(readResult.load(), 1) << "the read is still pending";
  sim().queueIn(id_, "in");
  reader.join();
  EXPECT_EQ(readResult.load(), 2);
  EXPECT_EQ(sim().stats(id_).discards, 0);
  EXPECT_EQ(sim().kernelUrbs(id_), 0);
}

TEST_F(TransferTest, EintrOnEveryTransferCall) {
  uint8_t buf[16];
  // Interrupts each kind of call once, first for a read and then for a write; the transfer has to
  // repeat the call and still deliver its full length.
  for (Call c : {Call::Submit, Call::Reap, Call::Poll}) {
    sim().injectEintr(c, 1);
    sim().queueIn(id_, "abc");
    EXPECT_EQ(bdvRead(h_, buf, sizeof buf, 1000), 3) << static_cast<int>(c);
    sim().injectEintr(c, 1);
    EXPECT_EQ(bdvWrite(h_, "xy", 2, 1000), 2) << static_cast<int>(c);
  }
  // A discard happens only after a time-out, so it gets its own read with nothing queued and a
  // limit of 10 ms.
  sim().injectEintr(Call::Discard, 1);
  EXPECT_EQ(bdvRead(h_, buf, sizeof buf, 10), -ETIMEDOUT);
  EXPECT_EQ(sim().stats(id_).discards, 1) << "the interrupted discard is repeated";
  EXPECT_EQ(sim().kernelUrbs(id_), 0);
}

}  // namespace
}  // namespace drl::usbsim::test
