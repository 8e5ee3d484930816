// The reader and writer threads against the simulated driver: both roads, every invalidation
// source of the threads, stopping (also from the thread itself and with I/O that must be
// aborted), stale threads of an earlier session, and the 3000 ms silence.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "bolvi/Bolvi.h"
#include "tests/bolvi/bolvi_fixture.h"

namespace {

using bolvi_sim::Silence;
using bolvi_test::ControllerTest;
using bolvi_test::heapText;
using bolvi_test::LogCapture;
using bolvi_test::waitUntil;

class ThreadsTest : public ControllerTest {
 protected:
  bool waitForMessages(int n, int ms = 2000) {
    return waitUntil([&] { return bolvi->getMsgAvail() >= n; }, ms);
  }
  bool waitForInvalid(int ms = 2000) {
    return waitUntil([&] { return bolvi->isValid() == 0; }, ms);
  }
  bool waitForThreadsGone(int ms = 2000) {
    return waitUntil([&] { return bolvi->getRefCount() == 1; }, ms);
  }
  // Both threads run, the reader's read pending until a step, an abort or the stop.
  bool openWithReadPending() {
    device->setSilence(Silence::Block);
    return bolvi->openQueues() == 1 && device->waitForReadsWaiting(1, 2000);
  }
  // After the aborts: the reader still reads, and nothing invalidated the controller.
  void expectReadingAndValid(int messages) {
    device->pushChunk("<msg>two</msg>");
    EXPECT_TRUE(waitForMessages(messages));
    EXPECT_EQ(bolvi->isValid(), 1) << "invalidated by "
                                   << (bolvi->getInvalidSource() ? bolvi->getInvalidSource() : "-");
  }
  // The reader has dealt with the read that was its readCall-th: read again, or invalidated.
  void awaitReaderPast(long readCall) {
    waitUntil([&] {
      return bolvi->isValid() == 0 ||
             (device->readCalls() > readCall && device->readsWaiting() == 1);
    }, 10000);
  }
  // A pending read ends with data and the reader starts its next one.
  void awaitNextRead(const std::string& chunk) {
    const long before = device->readCalls();
    device->pushChunk(chunk);
    waitUntil([&] { return device->readCalls() > before && device->readsWaiting() == 1; }, 10000);
  }
};

TEST_F(ThreadsTest, IncomingChunksBecomeMessagesInOrder) {
  device->setSilence(Silence::ZeroBytes);
  // Tags are split across reads: the first message is put together from "\r\n<ms", "g>one</m" and
  // "sg>". Its leading line break is kept, while the space before the second message is not. The
  // stray "junk</msg>" has no opening tag and is the one bad message counted below.
  device->pushChunks({"\r\n<ms", "g>one</m", "sg> <msg>two</msg>junk</msg>", "<msg>three</msg>"});
  ASSERT_EQ(bolvi->openQueues(), 1);
  ASSERT_TRUE(waitForMessages(3));
  EXPECT_EQ(takeMessage(), "\r\n<msg>one</msg>");
  EXPECT_EQ(takeMessage(), "<msg>two</msg>");
  EXPECT_EQ(takeMessage(), "<msg>three</msg>");
  EXPECT_EQ(bolvi->getReadQueue().getBadMsgCount(), 1);
}

TEST_F(ThreadsTest, OneBytePerReadGivesTheSameMessages) {
  device->setSilence(Silence::ZeroBytes);
  // With one byte per read every tag is cut at every position, so the result may not depend on how
  // the driver divides the data.
  device->setReadSize(1);
  device->pushChunk("ab<msg x=1>body</msg>  <msg>2</msg>");
  ASSERT_EQ(bolvi->openQueues(), 1);
  ASSERT_TRUE(waitForMessages(2));
  EXPECT_EQ(takeMessage(), "ab<msg x=1>body</msg>");
  EXPECT_EQ(takeMessage(), "<msg>2</msg>");
}

TEST_F(ThreadsTest, ZeroByteReadsAreNotErrors) {
  LogCapture log;
  // A blocking device makes the exact count below possible: the reader gets the two zero reads and
  // the chunk, then waits. With ZeroBytes it would go on logging empty reads.
  device->setSilence(Silence::Block);
  device->pushZeroRead();
  device->pushZeroRead();
  device->pushChunk("<msg>after</msg>");
  ASSERT_EQ(bolvi->openQueues(), 1);
  ASSERT_TRUE(waitForMessages(1));
  EXPECT_EQ(takeMessage(), "<msg>after</msg>");
  EXPECT_EQ(log.countLine("READ returned 0 bytes"), 2);
  EXPECT_EQ(bolvi->isValid(), 1);
  device->setSilence(Silence::ZeroBytes);  // lets the reader notice the stop at once
}

TEST_F(ThreadsTest, OutgoingMessagesAreWrittenExactlyAndInOrder) {
  device->setSilence(Silence::ZeroBytes);
  ASSERT_EQ(bolvi->openQueues(), 1);
  std::vector<std::string> sent;
  for (int i = 0; i < 100; ++i) {
    sent.push_back("<cmd n=" + std::to_string(i) + "/>");
    ASSERT_EQ(bolvi->writeMsg(heapText(sent.back()), static_cast<int>(sent.back().size())), 1);
  }
  // writeMsg only queues, and the writer thread does the writing, so the test waits for all 100
  // writes before it compares them.
  ASSERT_TRUE(device->waitForWrites(sent.size(), 2000));
  EXPECT_EQ(device->writes(), sent);
}

// No silence mode is set and nothing is pushed, so the three messages can only be the simulated
// device's own heartbeats.
TEST_F(ThreadsTest, DefaultSimulatedControllerSendsHeartbeats) {
  ASSERT_EQ(bolvi->openQueues(), 1);
  ASSERT_TRUE(waitForMessages(3));
  EXPECT_EQ(takeMessage(), "<msg>hb</msg>");
  EXPECT_EQ(bolvi->isValid(), 1);
}

// One way to make a thread fail, with everything the controller must report afterwards. The table
// lets all failures go through the same checks.
struct FailureCase {
  const char* name;
  // Runs once the queues are open, so the failure meets threads that have already been started.
  std::function<void(bolvi_sim::SimDevice&, Bolvi&)> provoke;
  const char* source;
  // The driver's error code where a transfer failed, and 0 where the cause is not a driver code:
  // an overlong message or an exception.
  int code;
  // Must equal a whole log line. Driver codes are logged as unsigned 32-bit numbers, so -71
  // appears as 4294967296 - 71 = 4294967225.
  const char* logLine;
  // Expected isGhost() result: 1 for the detached device alone, since after the other failures the
  // device is still present.
  int ghost;
};

TEST_F(ThreadsTest, EveryThreadFailureInvalidatesOnceAndEndsBothThreads) {
  const std::vector<FailureCase> cases = {
      {"read error", [](bolvi_sim::SimDevice& d, Bolvi&) { d.pushReadError(-71); },
       "Msg Boxer (Reader)", -71, "XmlMsgBoxer::run: Unexpected Read Err: 4294967225", 0},
      {"removal", [](bolvi_sim::SimDevice& d, Bolvi&) { d.detach(); }, "Msg Boxer (Reader)",
       bolvi_sim::kErrNoDevice, "XmlMsgBoxer::run: Unexpected Read Err: 4294967277", 1},
      {"write error",
       [](bolvi_sim::SimDevice& d, Bolvi& b) {
         // The failure is armed before the message is queued; in the other order the writer could
         // finish the write successfully first.
         d.failNextWrites(-32, 1);
         b.writeMsg(heapText("w"), 1);
       },
       "Msg Writer", -32, "XmlMsgWriter::run: Unexpected IO Err: 4294967264", 0},
      {"message too long",
       [](bolvi_sim::SimDevice& d, Bolvi&) { d.pushChunk("<msg>" + std::string(70000, 'a')); },
       "g Boxer (Reader)", 0, "XmlMsgBoxer::process_new_data() Failed", 0},
      {"exception in the driver's read",
       [](bolvi_sim::SimDevice& d, Bolvi&) {
         // The exception is thrown inside the reader thread. It has to end as an invalidation
         // there, because an exception that leaves a thread's function terminates the whole
         // process.
         d.setOnRead([] { throw std::runtime_error("driver bug"); });
       },
       "Msg Boxer (Reader)", 0, "Bolvi::invalidate - end", 0},
      {"exception in the driver's write",
       [](bolvi_sim::SimDevice& d, Bolvi& b) {
         d.setOnWrite([](const std::string&) { throw std::runtime_error("driver bug"); });
         b.writeMsg(heapText("w"), 1);
       },
       "Msg Writer", 0, "Bolvi::invalidate - end", 0},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // GoogleTest sets the fixture up once per test, not once per table entry. Rebuilding it by
    // hand gives each case a controller that has not been invalidated yet.
    TearDown();
    SetUp();
    // Declared inside the loop so that each case has a log file of its own; lines from an earlier
    // case would spoil the count of invalidations.
    LogCapture log;
    device->setSilence(Silence::ZeroBytes);
    ASSERT_EQ(bolvi->openQueues(), 1);
    c.provoke(*device, *bolvi);
    ASSERT_TRUE(waitForInvalid());
    EXPECT_STREQ(bolvi->getInvalidSource(), c.source);
    EXPECT_EQ(bolvi->getInvalidCode(), c.code);
    EXPECT_EQ(bolvi->isGhost(), c.ghost);
    // The controller turns invalid before its threads have finished, so the checks on reader,
    // writer and queues have to wait until both references are given back.
    ASSERT_TRUE(waitForThreadsGone());
    EXPECT_EQ(bolvi->getReader(), nullptr);
    EXPECT_EQ(bolvi->getWriter(), nullptr);
    EXPECT_FALSE(bolvi->getReadQueue().isOpen());
    EXPECT_FALSE(bolvi->getWriteQueue().isOpen());
    EXPECT_TRUE(log.hasLine(c.logLine));
    const std::string invalidated = std::string("Native Bolvi invalidated. Source = ") + c.source;
    int lines = 0;
    // rfind with position 0 tests whether the line starts with the text, so whatever follows the
    // source is ignored. The comparison adds 0 or 1.
    for (const std::string& line : log.lines()) lines += line.rfind(invalidated, 0) == 0;
    // Both threads end in every case, yet only the one that failed first may report an
    // invalidation.
    EXPECT_EQ(lines, 1);
    device->setOnRead(nullptr);
    device->setOnWrite(nullptr);
  }
}

TEST_F(ThreadsTest, ReaderStoppingItselfDoesNotJoin) {
  LogCapture log;
  device->setSilence(Silence::ZeroBytes);
  std::atomic<int> reads{0};
  Bolvi* b = bolvi.get();
  device->setOnRead([&reads, b] {
    // The hook runs in the reader thread, so this is the reader stopping itself; waiting for its
    // own end could never succeed. ZeroBytes brings it to a second read without any data, and the
    // comparison with 2 makes the stop happen once.
    if (++reads == 2) b->stopMsgBoxer(1);
  });
  ASSERT_EQ(bolvi->openQueues(), 1);
  ASSERT_TRUE(waitUntil([&] { return bolvi->getRefCount() == 2; }));  // ours and the writer's
  EXPECT_EQ(bolvi->getReader(), nullptr);
  EXPECT_NE(bolvi->getWriter(), nullptr);
  EXPECT_FALSE(bolvi->getReadQueue().isOpen());
  // The abort line is logged when a join times out, so its absence shows that no join was tried.
  EXPECT_FALSE(log.hasLine("Trying to shut down MsgBoxer. Aborting IO."));
  EXPECT_EQ(bolvi->isValid(), 1);
  device->setOnRead(nullptr);
}

TEST_F(ThreadsTest, ClosingAnIdleReaderAbortsItsReadWithoutInvalidating) {
  LogCapture log;
  device->setSilence(Silence::Block);
  ASSERT_EQ(bolvi->openQueues(), 1);
  // The read must already be pending when the queues are closed; otherwise the reader could see
  // the stop before it blocks and no abort would be needed.
  ASSERT_TRUE(device->waitForReadsWaiting(1, 2000));
  bolvi->closeQueues(1);  // the join times out once, the abort makes the read fail
  EXPECT_EQ(bolvi->isValid(), 1);
  EXPECT_EQ(log.countLine("Trying to shut down MsgBoxer. Aborting IO."), 1);
  EXPECT_FALSE(log.hasLine("Failed to shut down MsgBoxer"));
  EXPECT_EQ(device->abortCalls(), 1);
  ASSERT_TRUE(waitForThreadsGone());

  // The controller is still usable.
  device->setSilence(Silence::ZeroBytes);
  device->pushChunk("<msg>again</msg>");
  ASSERT_EQ(bolvi->openQueues(), 1);
  ASSERT_TRUE(waitForMessages(1));
  EXPECT_EQ(takeMessage(), "<msg>again</msg>");
}

TEST_F(ThreadsTest, StoppingAWriterStuckInAWriteAbortsItWithoutInvalidating) {
  LogCapture log;
  // The closed gate holds the write inside the driver. Only the writer is started here, so the
  // abort has no reader to disturb.
  device->setWriteGate(true);
  ASSERT_EQ(bolvi->startMsgWriter(), 1);
  ASSERT_EQ(bolvi->writeMsg(heapText("stuck"), 5), 1);
  // Waits until the writer is inside the driver's write, since a message that is still queued
  // would let it stop without an abort.
  ASSERT_TRUE(waitUntil([&] { return device->writesWaiting() == 1; }));
  bolvi->stopMsgWriter(1);
  EXPECT_EQ(bolvi->isValid(), 1);
  EXPECT_EQ(log.countLine("Trying to shut down MsgWriter. Aborting IO."), 1);
  EXPECT_FALSE(log.hasLine("Failed to shut down MsgWriter"));
  ASSERT_TRUE(waitForThreadsGone());
  // The aborted write must not be recorded as data that reached the device.
  EXPECT_TRUE(device->writes().empty());
  device->setWriteGate(false);
}

// Stopping a writer stuck in a write aborts every transfer of the device, the reader's pending
// read too, although nobody asked the reader to stop: the reader reads again.
TEST_F(ThreadsTest, AbortForTheWriterDoesNotInvalidateThroughTheReader) {
  LogCapture log;
  device->setSilence(Silence::Block);  // the reader's read is pending when the abort comes
  device->setWriteGate(true);
  ASSERT_EQ(bolvi->openQueues(), 1);
  ASSERT_EQ(bolvi->writeMsg(heapText("stuck"), 5), 1);
  ASSERT_TRUE(waitUntil([&] { return device->writesWaiting() == 1; }));
  ASSERT_TRUE(device->waitForReadsWaiting(1, 2000));
  // The gate stays shut long enough for the writer's join to time out and the abort to go out. It
  // then opens so that the update itself can be written.
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    device->setWriteGate(false);
  });
  char* update = heapText("update");
  bolvi->writeUpdateMsg(update, 6);  // stops the writer alone
  opener.join();
  // The buffer given to writeUpdateMsg still belongs to the caller, whereas the tests do not free
  // those handed to writeMsg.
  delete[] update;
  EXPECT_EQ(log.countLine("Trying to shut down MsgWriter. Aborting IO."), 1);
  // Only a reader that has started another read after the abort can deliver this message.
  device->pushChunk("<msg>still here</msg>");
  EXPECT_TRUE(waitForMessages(1));
  EXPECT_EQ(bolvi->isValid(), 1) << "invalidated by "
                                 << (bolvi->getInvalidSource() ? bolvi->getInvalidSource() : "-");
}

// A read that starts while an abort is on its way (the abort counted, the transfers not cut
// yet) is cut by that abort too: the reader must still see it as the abort's doing, also when
// the cut read is back before the abort has ended.
TEST_F(ThreadsTest, ReadStartedDuringAnAbortIsNotADeviceFailure) {
  ASSERT_TRUE(openWithReadPending());
  long cutRead = 0;
  device->setOnAbort([&] {
    // The pending read ends with data; the reader reads again before the abort cuts anything.
    awaitNextRead("<msg>one</msg>");
    cutRead = device->readCalls();
  });
  device->setAfterAbort([&] { awaitReaderPast(cutRead); });  // a slow abort
  bolvi->abortIO();
  device->setOnAbort(nullptr);
  device->setAfterAbort(nullptr);
  expectReadingAndValid(2);
}

// Two aborts that overlap (two threads stopping at once): a read begun while both are counted
// and cut by the first is the aborts' doing while the second still runs.
TEST_F(ThreadsTest, OverlappingAbortsAreNotADeviceFailure) {
  ASSERT_TRUE(openWithReadPending());
  std::atomic<int> started{0};
  std::atomic<int> ended{0};
  std::atomic<bool> secondMayCut{false};
  long cutRead = 0;
  std::thread second;
  device->setOnAbort([&] {
    if (++started == 2) {  // the second abort, counted, waits before it cuts anything
      waitUntil([&] { return secondMayCut.load(); }, 10000);
      return;
    }
    second = std::thread([&] { bolvi->abortIO(); });
    waitUntil([&] { return started.load() == 2; }, 10000);
    awaitNextRead("<msg>one</msg>");  // the read the first abort cuts begins now
    cutRead = device->readCalls();
  });
  device->setAfterAbort([&] {
    if (++ended > 1) return;
    awaitReaderPast(cutRead);
    secondMayCut = true;
  });
  bolvi->abortIO();
  second.join();
  device->setOnAbort(nullptr);
  device->setAfterAbort(nullptr);
  EXPECT_EQ(device->abortCalls(), 2);
  expectReadingAndValid(2);
}

// Once an abort has ended, a failing read is the device's again and invalidates.
TEST_F(ThreadsTest, ReadErrorAfterAnAbortStillInvalidates) {
  ASSERT_TRUE(openWithReadPending());
  bolvi->abortIO();
  // The cut read is read again and gets the chunk; the read after it begins after the abort.
  device->pushChunk("<msg>after</msg>");
  device->pushReadError(-71);
  ASSERT_TRUE(waitForInvalid());
  EXPECT_STREQ(bolvi->getInvalidSource(), "Msg Boxer (Reader)");
  EXPECT_EQ(bolvi->getInvalidCode(), -71);
}

// Closing an idle reader ends in an abort, which cuts an update write in progress too: the
// write goes on, goes out once and succeeds, and the controller stays valid.
TEST_F(ThreadsTest, UpdateWriteCutByAnAbortGoesOn) {
  ASSERT_TRUE(openWithReadPending());
  device->setWriteGate(true);
  std::atomic<int> code{1};
  std::thread updater([&] {
    char update[] = "update";
    code = bolvi->writeUpdateMsg(update, 6);
  });
  ASSERT_TRUE(waitUntil([&] { return device->writesWaiting() == 1; }));
  const long aborts = device->abortCalls();
  bolvi->stopMsgBoxer(1);  // the join times out; the abort cuts the update write
  EXPECT_GT(device->abortCalls(), aborts);
  EXPECT_TRUE(waitUntil([&] { return device->writesWaiting() == 1; })) << "written again";
  device->setWriteGate(false);
  updater.join();
  EXPECT_EQ(code.load(), 0);
  EXPECT_EQ(device->writes(), std::vector<std::string>{"update"});
  EXPECT_EQ(bolvi->isValid(), 1);
}

TEST_F(ThreadsTest, StaleReaderOfAnEarlierSessionLeavesTheNewSessionAlone) {
  LogCapture log;
  device->setSilence(Silence::Block);
  // Makes one read ignore aborts, so the first session's reader cannot be stopped and outlives
  // closeQueues.
  device->setStuckReads(1);
  ASSERT_EQ(bolvi->openQueues(), 1);
  ASSERT_TRUE(device->waitForReadsWaiting(1, 2000));
  bolvi->closeQueues(1);  // three joins of 1000 ms, each followed by an abort that is ignored
  EXPECT_EQ(log.countLine("Trying to shut down MsgBoxer. Aborting IO."), 3);
  EXPECT_EQ(log.countLine("Failed to shut down MsgBoxer"), 1);
  EXPECT_EQ(device->abortCalls(), 3);
  EXPECT_EQ(bolvi->getRefCount(), 2);  // the stale reader still holds its reference

  ASSERT_EQ(bolvi->openQueues(), 1);  // a new session
  // Two reads are pending now: the stale one and that of the new session's reader.
  ASSERT_TRUE(device->waitForReadsWaiting(2, 2000));
  // The stale read comes back with data (and, had it failed, with an error): the old thread
  // must neither feed nor close the new session's queue, nor invalidate.
  device->releaseStuck("<msg>stale</msg>", 0);
  // Before the release there are four references: the fixture's, the stale reader's and those of
  // the new reader and writer. Three means that the stale thread has ended.
  ASSERT_TRUE(waitUntil([&] { return bolvi->getRefCount() == 3; }));
  EXPECT_EQ(bolvi->isValid(), 1);
  EXPECT_TRUE(bolvi->getReadQueue().isOpen());
  EXPECT_EQ(bolvi->getMsgAvail(), 0);
  EXPECT_EQ(bolvi->getReadQueue().getBadMsgCount(), 0);

  device->pushChunk("<msg>new</msg>");
  ASSERT_TRUE(waitForMessages(1));
  EXPECT_EQ(takeMessage(), "<msg>new</msg>");
  device->setSilence(Silence::ZeroBytes);
}

TEST_F(ThreadsTest, WriteUpdateMsgStopsTheWriterAlone) {
  device->setSilence(Silence::ZeroBytes);
  ASSERT_EQ(bolvi->openQueues(), 1);
  char update[] = {1, 2, 3};
  EXPECT_EQ(bolvi->writeUpdateMsg(update, 3), 0);
  // Compared without waiting, so the update has to be written by the time writeUpdateMsg returns.
  EXPECT_EQ(device->writes(), std::vector<std::string>{std::string("\1\2\3", 3)});
  EXPECT_EQ(bolvi->getWriter(), nullptr);
  EXPECT_FALSE(bolvi->getWriteQueue().isOpen());
  EXPECT_NE(bolvi->getReader(), nullptr);

  ASSERT_EQ(bolvi->writeMsg(heapText("held"), 4), 1);  // waits, never written
  device->pushChunk("<msg>still reading</msg>");
  ASSERT_TRUE(waitForMessages(1));
  EXPECT_EQ(takeMessage(), "<msg>still reading</msg>");
  EXPECT_EQ(device->writes().size(), 1u);

  ASSERT_EQ(bolvi->openQueues(), 1);  // the writer again; the held message is discarded
  ASSERT_EQ(bolvi->writeMsg(heapText("next"), 4), 1);
  ASSERT_TRUE(device->waitForWrites(2, 2000));
  EXPECT_EQ(device->writes().back(), "next");
  // The update and "next" make two writes; a third would mean that "held" had survived the
  // reopening.
  EXPECT_EQ(device->writes().size(), 2u);
}

TEST_F(ThreadsTest, OpenCloseCyclesWithTrafficFromSeveralThreads) {
  device->setHeartbeat("<msg>hb</msg>", 1);
  std::atomic<bool> done{false};
  // Calls the query methods without pause while the queues open and close, so that they overlap
  // with threads starting and stopping.
  std::thread prober([&] {
    while (!done) {
      bolvi->isGhost();
      bolvi->getMsgAvail();
      bolvi->getReadQueue().getAvgBytesPerSecIn();
      bolvi->waitForMsgAvail(1);
    }
  });
  for (int cycle = 0; cycle < 15; ++cycle) {
    ASSERT_EQ(bolvi->openQueues(), 1);
    std::thread writerA([&] {
      for (int i = 0; i < 20; ++i) bolvi->writeMsg(heapText("a"), 1);
    });
    std::thread writerB([&] {
      for (int i = 0; i < 20; ++i) bolvi->writeMsg(heapText("b"), 1);
    });
    device->pushChunk("<msg>data</msg><msg>more</msg>");
    // The result is ignored on purpose: the wait only gives traffic up to 200 ms to build up
    // before the cycle closes the queues.
    waitForMessages(2, 200);
    while (bolvi->getMsgAvail() > 0) takeMessage();
    writerA.join();
    writerB.join();
    bolvi->closeQueues(1);
  }
  // Has to be set before the join, because the prober's loop ends on nothing else.
  done = true;
  prober.join();
  EXPECT_EQ(bolvi->isValid(), 1);
  EXPECT_TRUE(waitForThreadsGone());
}

TEST_F(ThreadsTest, ControllerSilentFor3000MsIsInvalidated) {
  device->setSilence(Silence::TimeOut);  // the caller's own time-out: 3000 ms
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(bolvi->openQueues(), 1);
  // The default wait of 2000 ms would give up before the 3000 ms time-out can occur.
  ASSERT_TRUE(waitForInvalid(6000));
  const auto waited = std::chrono::steady_clock::now() - start;
  // The lower bound leaves 100 ms for timer inaccuracy but still rules out an invalidation that
  // comes clearly too early.
  EXPECT_GE(waited, std::chrono::milliseconds(2900));
  EXPECT_STREQ(bolvi->getInvalidSource(), "Msg Boxer (Reader)");
  EXPECT_EQ(bolvi->getInvalidCode(), bolvi_sim::kErrTimedOut);
  EXPECT_TRUE(waitForThreadsGone());
}

}  // namespace
