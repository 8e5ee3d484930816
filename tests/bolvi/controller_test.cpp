// The controller object: references, invalidation, ghost state, status block, the read and
// write operations that need no Java VM, and waiting for messages.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "bolvi/Bolvi.h"
#include "tests/bolvi/bolvi_fixture.h"

namespace {

using bolvi_test::ControllerTest;
using bolvi_test::heapText;
using bolvi_test::LogCapture;
using bolvi_test::waitUntil;

// ref and unref both return the count after the change, so the two takes give 2 and 3 and the two
// releases give 2 and 1. The pairs must balance, because TearDown waits for the count to be back
// at 1.
TEST_F(ControllerTest, FreshObject) {
  EXPECT_EQ(bolvi->getHandle(), 4242);
  EXPECT_EQ(bolvi->getRefCount(), 1);
  EXPECT_EQ(bolvi->isValid(), 1);
  EXPECT_EQ(bolvi->getInvalidSource(), nullptr);
  EXPECT_EQ(bolvi->getInvalidCode(), 0);
  EXPECT_EQ(bolvi->getReadQueue().getCapacity(), 256);
  EXPECT_EQ(bolvi->getWriteQueue().getCapacity(), 256);
  EXPECT_FALSE(bolvi->getReadQueue().isOpen());
  EXPECT_EQ(bolvi->ref(), 2);
  EXPECT_EQ(bolvi->ref(), 3);
  EXPECT_EQ(bolvi->unref(), 2);
  EXPECT_EQ(bolvi->unref(), 1);
  EXPECT_EQ(bolvi->getRefCount(), 1);
}

// The first call decides what getInvalidSource and getInvalidCode report from then on. A later
// call still writes its log lines, with its own arguments, but leaves the stored pair alone.
TEST_F(ControllerTest, InvalidateOnceKeepsFirstSourceAndLogsEveryCall) {
  LogCapture log;
  bolvi->invalidate("Java", 0);
  device->detach();
  bolvi->invalidate("Msg Writer", -5);
  EXPECT_EQ(bolvi->isValid(), 0);
  EXPECT_STREQ(bolvi->getInvalidSource(), "Java");
  EXPECT_EQ(bolvi->getInvalidCode(), 0);
  EXPECT_TRUE(log.hasLine("Native Bolvi invalidated. Source = Java ErrCode = 0x00000000"));
  // The code is printed as an unsigned 32-bit number: -5 is 2^32 - 5, which is 0xfffffffb.
  EXPECT_TRUE(log.hasLine("Native Bolvi invalidated. Source = Msg Writer ErrCode = 0xfffffffb"));
  EXPECT_EQ(log.countLine("Bolvi::invalidate - begin"), 2);
  EXPECT_EQ(log.countLine("Bolvi::invalidate - end"), 2);
}

TEST_F(ControllerTest, InvalidateTakesTheGhostFlagFromTheDriver) {
  device->detach();
  bolvi->invalidate("Msg Boxer (Reader)", bolvi_sim::kErrNoDevice);
  // The counter is read before isGhost is called, so the one query it shows was made inside
  // invalidate.
  const long asked = device->isRemovedCalls();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(bolvi->isGhost(), 1);
  EXPECT_EQ(device->isRemovedCalls(), asked);  // already known: not asked again
}

TEST_F(ControllerTest, IsGhostAsksTheDriverUntilItReportsRemoval) {
  EXPECT_EQ(bolvi->isGhost(), 0);
  EXPECT_EQ(bolvi->isGhost(), 0);
  EXPECT_EQ(device->isRemovedCalls(), 2);
  device->detach();
  EXPECT_EQ(bolvi->isGhost(), 1);
  device->attach();  // the flag is never cleared again
  EXPECT_EQ(bolvi->isGhost(), 1);
  // Two queries found the device present and the third found it gone. The call after attach was
  // answered from the remembered flag and adds none.
  EXPECT_EQ(device->isRemovedCalls(), 3);
  EXPECT_EQ(bolvi->isValid(), 1);  // a ghost is not invalid by itself
}

// Byte 0 carries the firmware state: 0x82 differs from 0x83 in the lowest bit only and loses just
// "running", while 0x03 has that bit but lacks 0x80 and reports nothing. Shutdown behaviour comes
// from byte 2, where 0xFE gives 0, so a plain test for nonzero would not pass.
TEST_F(ControllerTest, StatusBlockOperations) {
  struct Case {
    std::vector<unsigned char> status;
    int code;
    int healthy, running, pulsing, shutdownBehavior;
  } cases[] = {
      {{0x83, 0, 1, 0}, 0, 1, 1, 1, 1},
      {{0x82, 0, 0, 0}, 0, 1, 0, 1, 0},
      {{0x03, 0, 0, 7}, 0, 0, 0, 0, 0},
      {{0xFF, 0, 0xFE, 0}, 0, 1, 1, 1, 0},
      {{0x83, 0, 1}, 0, 0, 0, 0, 0},     // three bytes: the read does not count
      {{0x83, 0, 1, 0}, -5, 0, 0, 0, 0}, // failed read
  };
  // All rows share one controller. The two failing reads come after rows full of ones, so a value
  // kept from an earlier read would show up here.
  for (const Case& c : cases) {
    device->setStatus(c.status, c.code);
    EXPECT_EQ(bolvi->isFirmwareHealthy(), c.healthy);
    EXPECT_EQ(bolvi->isFirmwareRunning(), c.running);
    EXPECT_EQ(bolvi->isFirmwarePulsing(), c.pulsing);
    EXPECT_EQ(bolvi->getShutdownBehavior(), c.shutdownBehavior);
  }
}

TEST_F(ControllerTest, ReadMsgBytesOfAnOverlongMessageInvalidates) {
  LogCapture log;
  EXPECT_EQ(bolvi->readMsgBytes(nullptr, 0), 0);  // nothing waiting
  _EI_MSG* msg = allocMsg(8194);
  std::memset(msg->buffer, 'a', 8193);
  msg->buffer[8193] = 0;
  // The length counts the closing zero byte, so the size in the log line is 8194 - 1 = 8193, one
  // more than the 8192 bytes a read can deliver.
  msg->length = 8194;  // 8193 text bytes
  // The queue has to be open before the message goes in, since opening throws away whatever was
  // stored while it was closed.
  bolvi->getReadQueue().open();
  bolvi->getReadQueue().enqueue(msg);
  // The result is the same 0 as for an empty queue. Only isValid tells the two apart.
  EXPECT_EQ(bolvi->readMsgBytes(nullptr, 0), 0);
  EXPECT_EQ(bolvi->isValid(), 0);
  EXPECT_STREQ(bolvi->getInvalidSource(), "Read Queue");
  EXPECT_TRUE(log.hasLine("Message from device too big. Size = 8193"));
  EXPECT_EQ(bolvi->getReadQueue().getCount(), 0);
}

TEST_F(ControllerTest, TheWriteQueueOverflowsWhileClosedAndNothingIsWritten) {
  LogCapture log;
  // A closed queue still stores records, so 256 texts fill every slot and the next one is refused.
  // An accepted text belongs to the controller and must not be deleted here.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(bolvi->writeMsg(heapText("<m/>"), 4), 1);
  char* refused = heapText("<x/>");
  EXPECT_EQ(bolvi->writeMsg(refused, 4), 0);
  delete[] refused;  // the refused text stays with the caller
  EXPECT_EQ(bolvi->isValid(), 0);
  EXPECT_STREQ(bolvi->getInvalidSource(), "Write Queue");
  EXPECT_TRUE(log.hasLine("Downstream queue full. Invalidating native Bolvi object"));
  EXPECT_TRUE(device->writes().empty());
}

TEST_F(ControllerTest, MessagesQueuedBeforeOpeningAreNeverWritten) {
  device->setSilence(bolvi_sim::Silence::ZeroBytes);
  ASSERT_EQ(bolvi->writeMsg(heapText("early"), 5), 1);
  ASSERT_EQ(bolvi->openQueues(), 1);
  ASSERT_EQ(bolvi->writeMsg(heapText("late"), 4), 1);
  // Closing frees records that are still queued, so the test waits for the write first; otherwise
  // "late" could be lost as well.
  ASSERT_TRUE(device->waitForWrites(1, 2000));
  bolvi->closeQueues();
  EXPECT_EQ(device->writes(), std::vector<std::string>{"late"});
}

TEST_F(ControllerTest, WaitForMsgAvail) {
  EXPECT_EQ(bolvi->waitForMsgAvail(5000), 0);  // closed: at once
  bolvi->getReadQueue().open();
  EXPECT_EQ(bolvi->waitForMsgAvail(0), 0);
  EXPECT_EQ(bolvi->waitForMsgAvail(20), 0);  // times out
  _EI_MSG* msg = allocMsg(1);
  msg->buffer[0] = 0;
  msg->length = 1;
  bolvi->getReadQueue().enqueue(msg);
  EXPECT_EQ(bolvi->getMsgAvail(), 1);
  EXPECT_EQ(bolvi->waitForMsgAvail(5000), 1);  // a message waits: at once
  freeMsg(bolvi->getReadQueue().dequeue());

  // Several Java threads waiting; closing the queues wakes every one of them.
  std::vector<std::thread> waiters;
  // Collects the return values, so a sum of 3 means that every waiter returned 1.
  std::atomic<int> results{0};
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&] { results += bolvi->waitForMsgAvail(5000); });
  }
  // The condition never holds, so this is a plain pause that lets the waiters block. One that
  // arrived after the close would return 0, as in the first check above, and the sum would fall
  // short.
  waitUntil([&] { return false; }, 30);
  bolvi->getReadQueue().close();
  for (std::thread& t : waiters) t.join();
  // A waiter woken by the close gets 1 although no message is there, so a caller has to check for
  // a message after waking.
  EXPECT_EQ(results.load(), 3);
  // The bound lies below the 5000 ms timeout, which separates being woken from timing out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4000));
  EXPECT_EQ(bolvi->getMsgAvail(), 0);
}

TEST_F(ControllerTest, StartingAThreadTwiceLogsAndStartsNothing) {
  LogCapture log;
  device->setSilence(bolvi_sim::Silence::ZeroBytes);
  ASSERT_EQ(bolvi->openQueues(), 1);
  const int refs = bolvi->getRefCount();
  EXPECT_EQ(refs, 3);  // ours and one per thread
  EXPECT_EQ(bolvi->startMsgBoxer(), 1);
  EXPECT_EQ(bolvi->startMsgWriter(), 1);
  EXPECT_EQ(bolvi->openQueues(), 1);
  EXPECT_EQ(bolvi->getRefCount(), refs);
  // The direct call logs once and the second openQueues logs once more. The first openQueues logs
  // nothing.
  EXPECT_EQ(log.countLine("Multiple startMsgBoxer() calls"), 2);
  EXPECT_EQ(log.countLine("Multiple startMsgWriter() calls"), 2);
}

TEST_F(ControllerTest, ShutdownClosesTheQueuesAndThenShutsTheFirmwareDown) {
  device->setSilence(bolvi_sim::Silence::ZeroBytes);
  ASSERT_EQ(bolvi->openQueues(), 1);
  bolvi->shutdown();
  EXPECT_EQ(bolvi->getReader(), nullptr);
  EXPECT_EQ(bolvi->getWriter(), nullptr);
  EXPECT_FALSE(bolvi->getReadQueue().isOpen());
  EXPECT_FALSE(bolvi->getWriteQueue().isOpen());
  EXPECT_EQ(device->shutdownCalls(), 1);
  // The thread pointers are already null, but each thread returns its reference only as it exits,
  // so the count can lag behind and has to be awaited.
  EXPECT_TRUE(waitUntil([&] { return bolvi->getRefCount() == 1; }));
}

}  // namespace
