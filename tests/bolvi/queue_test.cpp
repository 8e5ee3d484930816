// The bounded message queue: capacity, order across wrap, peaks, the waiters' event and the
// health figures.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "bolvi/XmlMsgQueue.h"
#include "tests/bolvi/test_support.h"

namespace {

using bolvi_test::FakeClock;

_EI_MSG* makeMsg(uint32_t length, int tag = 0) {
  _EI_MSG* msg = allocMsg(8);
  msg->length = length;
  std::memcpy(msg->buffer, &tag, sizeof tag);
  return msg;
}

int tagOf(const _EI_MSG* msg) {
  int tag = 0;
  std::memcpy(&tag, msg->buffer, sizeof tag);
  return tag;
}

class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeClock::now = 1000;
    queue.setClock(&FakeClock::read);
  }
  XmlMsgQueue queue{256};
};

TEST(QueueCapacity, AboveLimitFallsBackTo256) {
  struct Case {
    int asked;
    int slots;
  } cases[] = {{256, 256}, {512, 512}, {513, 256}, {1000, 256}, {-1, 256}, {3, 3}};
  for (const Case& c : cases) {
    XmlMsgQueue q(c.asked);
    EXPECT_EQ(q.getCapacity(), c.slots) << "asked " << c.asked;
    EXPECT_EQ(q.getFree(), c.slots);
    EXPECT_FALSE(q.isOpen());
  }
}

TEST_F(QueueTest, RefusesTheRecordAfterTheLastSlotAndKeepsOrderAcrossWrap) {
  queue.open();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(queue.enqueue(makeMsg(1, i)), 1);
  EXPECT_TRUE(queue.isFull());
  EXPECT_EQ(queue.getFree(), 0);
  _EI_MSG* extra = makeMsg(1, 999);
  EXPECT_EQ(queue.enqueue(extra), 0);  // still the caller's
  freeMsg(extra);

  // Cycle well past the end of the ring; FIFO order must hold throughout.
  int next = 0;
  int tag = 256;
  for (int round = 0; round < 700; ++round) {
    _EI_MSG* msg = queue.dequeue();
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(tagOf(msg), next++);
    freeMsg(msg);
    ASSERT_EQ(queue.enqueue(makeMsg(1, tag++)), 1);
  }
  while (_EI_MSG* msg = queue.dequeue()) {
    EXPECT_EQ(tagOf(msg), next++);
    freeMsg(msg);
  }
  EXPECT_EQ(next, tag);
  EXPECT_TRUE(queue.isEmpty());
  EXPECT_EQ(queue.dequeue(), nullptr);
}

TEST_F(QueueTest, HighestCountAndLowestAfterHighest) {
  queue.open();
  for (int i = 0; i < 5; ++i) queue.enqueue(makeMsg(1));
  for (int i = 0; i < 3; ++i) freeMsg(queue.dequeue());
  EXPECT_EQ(queue.getHighestCount(), 5);
  EXPECT_EQ(queue.getLowestAfterHighest(), 2);
  queue.enqueue(makeMsg(1));  // 3: below the peak, the low mark stays
  EXPECT_EQ(queue.getLowestAfterHighest(), 2);
  for (int i = 0; i < 4; ++i) queue.enqueue(makeMsg(1));  // 7: a new peak resets the low mark
  EXPECT_EQ(queue.getHighestCount(), 7);
  EXPECT_EQ(queue.getLowestAfterHighest(), 7);
  freeMsg(queue.dequeue());
  EXPECT_EQ(queue.getLowestAfterHighest(), 6);

  queue.close();  // frees the records
  queue.open();   // a new measuring period
  EXPECT_EQ(queue.getHighestCount(), 0);
  EXPECT_EQ(queue.getLowestAfterHighest(), 0);
  EXPECT_EQ(queue.getCount(), 0);
}

TEST_F(QueueTest, EventFollowsContentAndOpenState) {
  EXPECT_EQ(queue.waitForEvent(0), 1);  // closed: set
  queue.open();
  EXPECT_EQ(queue.waitForEvent(0), 0);  // open and empty: reset
  queue.enqueue(makeMsg(1));
  EXPECT_EQ(queue.waitForEvent(0), 1);
  queue.enqueue(makeMsg(1));
  freeMsg(queue.dequeue());
  EXPECT_EQ(queue.waitForEvent(0), 1);  // one left
  freeMsg(queue.dequeue());
  EXPECT_EQ(queue.waitForEvent(0), 0);
  // enqueue without notify leaves the event as it was
  queue.enqueue(makeMsg(1), 0);
  EXPECT_EQ(queue.waitForEvent(0), 0);
  queue.notifyWaiters();
  EXPECT_EQ(queue.waitForEvent(0), 1);
  queue.close();
  EXPECT_EQ(queue.waitForEvent(0), 1);
}

TEST_F(QueueTest, CloseWakesEveryWaiter) {
  queue.open();
  constexpr int kWaiters = 4;
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i) {
    waiters.emplace_back([&] { woken += queue.waitForEvent(10000); });
  }
  // Let them block, then close once.
  bolvi_test::waitUntil([&] { return false; }, 50);
  queue.close();
  for (std::thread& t : waiters) t.join();
  EXPECT_EQ(woken.load(), kWaiters);
}

TEST_F(QueueTest, OpenAndCloseAreIdempotentAndClosedQueueStillAcceptsRecords) {
  queue.open();
  queue.enqueue(makeMsg(10));
  queue.open();  // already open: nothing changes
  EXPECT_EQ(queue.getCount(), 1);
  queue.close();
  EXPECT_EQ(queue.getCount(), 0);  // freed on close
  FakeClock::now += 100;
  queue.close();  // closed: nothing changes, not even the close time
  EXPECT_TRUE(queue.enqueue(makeMsg(5)));
  EXPECT_TRUE(queue.enqueue(makeMsg(5)));
  EXPECT_EQ(queue.getCount(), 2);  // stored while closed
  queue.open();
  EXPECT_EQ(queue.getCount(), 0);  // discarded by the next opening
  queue.enqueue(makeMsg(5));
  // The destructor frees what is left (checked by the leak checker).
}

TEST_F(QueueTest, DumpAndBadMessageCountsStartAtZeroWithEachOpening) {
  queue.open();
  queue.incDumpCount();
  queue.incDumpCount();
  queue.incBadMsgCount();
  EXPECT_EQ(queue.getDumpCount(), 2);
  EXPECT_EQ(queue.getBadMsgCount(), 1);
  queue.close();
  EXPECT_EQ(queue.getDumpCount(), 2);  // kept until the next opening
  queue.open();
  EXPECT_EQ(queue.getDumpCount(), 0);
  EXPECT_EQ(queue.getBadMsgCount(), 0);
}

TEST_F(QueueTest, AverageBytesPerSecond) {
  EXPECT_EQ(queue.getAvgBytesPerSecIn(), -1);  // never opened: no time passed
  queue.open();
  EXPECT_EQ(queue.getAvgBytesPerSecIn(), -1);  // same millisecond as the opening
  queue.enqueue(makeMsg(1000));
  queue.enqueue(makeMsg(500));
  freeMsg(queue.dequeue());
  FakeClock::now += 500;
  EXPECT_EQ(queue.getAvgBytesPerSecIn(), 3000);
  EXPECT_EQ(queue.getAvgBytesPerSecOut(), 2000);
  FakeClock::now += 500;
  queue.close();  // the waiting 500 bytes are freed and count as out
  EXPECT_EQ(queue.getAvgBytesPerSecIn(), 1500);
  EXPECT_EQ(queue.getAvgBytesPerSecOut(), 1500);
  FakeClock::now += 100000;  // fixed once closed
  EXPECT_EQ(queue.getAvgBytesPerSecIn(), 1500);
}

TEST_F(QueueTest, AverageSurvivesAWrappedClock) {
  FakeClock::now = 0xFFFFFF00u;
  queue.open();
  queue.enqueue(makeMsg(512));
  FakeClock::now = 0x100u;  // 512 ms later, across the wrap
  EXPECT_EQ(queue.getAvgBytesPerSecIn(), 1000);
}

TEST_F(QueueTest, AverageQuotientIsSinglePrecision) {
  // 2^24 + 1 bytes become 2^24 as a float; 16777216 / 1000 in single precision is
  // 16777.216796875, so the figure is 16777216 and not the 16777217 of double arithmetic.
  queue.open();
  queue.enqueue(makeMsg(16777217));
  FakeClock::now += 1000;
  EXPECT_EQ(queue.getAvgBytesPerSecIn(), 16777216);
  // Bytes in wrap at 32 bits.
  queue.enqueue(makeMsg(4278191079u));  // brings the sum to 2^32 + 1000
  EXPECT_EQ(queue.getAvgBytesPerSecIn(), 1000);
}

}  // namespace

// Load: a million records through one queue with four producers and four consumers at once;
// every record arrives exactly once. Bounded in time: a stall fails the test instead of
// hanging it.
TEST(QueueLoad, MillionRecordsConcurrentlyNoLossNoDuplicate) {
  constexpr int kProducers = 4;
  constexpr int kConsumers = 4;
  constexpr int kPerProducer = 250000;
  constexpr int kTotal = kProducers * kPerProducer;
  XmlMsgQueue queue(256);
  queue.open();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  auto late = [&] { return std::chrono::steady_clock::now() > deadline; };
  std::vector<std::atomic<uint8_t>> seen(kTotal);
  std::atomic<int> consumed{0};
  std::atomic<bool> gaveUp{false};
  std::vector<std::thread> threads;
  for (int p = 0; p < kProducers; ++p) {
    threads.emplace_back([&, p] {
      for (int i = 0; i < kPerProducer && !gaveUp.load(); ++i) {
        _EI_MSG* msg = makeMsg(8, p * kPerProducer + i);
        while (!queue.enqueue(msg, 1)) {
          if (late()) {
            gaveUp = true;
            freeMsg(msg);
            return;
          }
          std::this_thread::yield();
        }
      }
    });
  }
  for (int c = 0; c < kConsumers; ++c) {
    threads.emplace_back([&] {
      while (consumed.load() < kTotal && !gaveUp.load()) {
        MsgPtr msg(queue.dequeue());
        if (!msg) {
          if (late()) gaveUp = true;
          queue.waitForEvent(1);
          continue;
        }
        const int tag = tagOf(msg.get());
        if (tag >= 0 && tag < kTotal) seen[static_cast<std::size_t>(tag)].fetch_add(1);
        consumed.fetch_add(1);
      }
    });
  }
  for (auto& t : threads) t.join();
  ASSERT_FALSE(gaveUp.load()) << "not done in time: " << consumed.load() << " of " << kTotal;
  EXPECT_EQ(consumed.load(), kTotal);
  int wrong = 0;
  for (auto& s : seen) wrong += s.load() != 1;
  EXPECT_EQ(wrong, 0) << "records lost or seen twice";
  EXPECT_TRUE(queue.isEmpty());
}
