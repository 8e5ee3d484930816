/*
 * Tests the text log by the file it leaves on disk: each test starts with a log file holding one
 * stale line, writes through the log calls and compares the whole contents. Name, level and a
 * single pending truncation are global to the process. Setting a name makes the truncation pending
 * and the next attempt to write uses it up, whichever call makes it. The fixture therefore sets
 * the name before each test and puts name and level back afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/drl_log.h"
#include "tests/support/log_test_util.h"

namespace {

using drl::test::readFile;
using drl::test::writeFile;

class LogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("drl.log");
    // The stale line tells truncating from appending: if it survives a write, the file was not
    // emptied.
    writeFile(path_, "stale\n");
    ASSERT_EQ(set_default_log_file(path_.c_str()), 1);
  }
  void TearDown() override {
    // The directory is removed when dir_ is destroyed, after this call, so the global name must
    // not keep pointing into it.
    set_default_log_file("drlLog.txt");
    set_log_level(0);
  }
  std::string contents() const { return readFile(path_); }

  drl::test::TempDir dir_;
  std::string path_;
};

TEST_F(LogFile, FirstLineTruncatesLaterLinesAppend) {
  drl_log("one %s %u", "two", 3u);
  EXPECT_EQ(contents(), "one two 3\n");
  drl_log("four");
  EXPECT_EQ(contents(), "one two 3\nfour\n");
  // The same name again truncates again.
  ASSERT_EQ(set_default_log_file(path_.c_str()), 1);
  drl_log("five");
  EXPECT_EQ(contents(), "five\n");
}

TEST_F(LogFile, NullFormatWritesNothingAndKeepsTheTruncation) {
  // Returns before the pending truncation is touched, so the next real line still empties the
  // file.
  drl_log(nullptr);
  EXPECT_EQ(contents(), "stale\n");
  drl_log("fresh");
  EXPECT_EQ(contents(), "fresh\n");
}

TEST_F(LogFile, NullNameDropsLinesAndUsesUpTheTruncation) {
  std::string other = dir_.file("other.log");
  writeFile(other, "kept\n");
  ASSERT_EQ(set_default_log_file(nullptr), 1);
  drl_log("dropped");
  // The truncation is shared with the named-file writer and already used.
  fdrl_log(other.c_str(), "appended");
  EXPECT_EQ(readFile(other), "kept\nappended\n");
  EXPECT_EQ(contents(), "stale\n");
  // A new name restores the truncation.
  ASSERT_EQ(set_default_log_file(path_.c_str()), 1);
  drl_log("after");
  EXPECT_EQ(contents(), "after\n");
}

TEST_F(LogFile, UnopenableFileLosesTheLineAndTheTruncation) {
  std::string missing = dir_.file("no-such-dir/x.log");
  ASSERT_EQ(set_default_log_file(missing.c_str()), 1);
  // The failed open loses the text but still uses up the truncation, so the named-file call below
  // appends behind the stale line.
  drl_log("lost");
  fdrl_log(path_.c_str(), "appended");
  EXPECT_EQ(contents(), "stale\nappended\n");
}

TEST_F(LogFile, LineFormatsAndSilentOperations) {
  drl_log("a\nb");
  log_location("Bolvi.cpp", 42u, "Bolvi::init");
  flog_location(path_.c_str(), "x.cpp", 7u, "f");
  fdrl_log(nullptr, "nowhere");
  log_time();
  flog_time(path_.c_str());
  log_win_err(1, 2);
  flog_win_err(path_.c_str(), 1, 2);
  drl_log("%s", "");
  // A line break inside the text passes through unchanged, and an empty text still produces one.
  // The calls with a null name, the time calls and the system error calls leave no trace.
  EXPECT_EQ(contents(), "a\nb\nBolvi.cpp(42) : Bolvi::init()\nx.cpp(7) : f()\n\n");
}

TEST_F(LogFile, AllocationFailureLinesFollowTheLevel) {
  // One failure gives two lines, the place and the message. Level 0 lets them through, level -1
  // suppresses them.
  log_alloc_failure("q.cpp", 9u, "XmlMsgQueue::add");
  EXPECT_EQ(contents(), "q.cpp(9) : XmlMsgQueue::add()\nError allocating memory\n");
  set_log_level(-1);
  DRL_LOG_ALLOC_FAILURE();
  EXPECT_EQ(contents(), "q.cpp(9) : XmlMsgQueue::add()\nError allocating memory\n");
  set_log_level(4);
  EXPECT_EQ(g_logLevel.load(), 4);
}

TEST_F(LogFile, LongLinesAreWrittenWhole) {
  std::string big(100000, 'z');
  drl_log("%s|", big.c_str());
  EXPECT_EQ(contents(), big + "|\n");
}

TEST_F(LogFile, OverlongPathIsRefusedNotCut) {
  // Exactly this many characters leave no room for the terminator; one fewer is the longest name
  // accepted, as tested at the end.
  std::string tooLong(DRL_LOG_PATH_SIZE, 'p');
  EXPECT_EQ(set_default_log_file(tooLong.c_str()), 0);
  std::string longer(DRL_LOG_PATH_SIZE + 100, 'p');
  EXPECT_EQ(set_default_log_file(longer.c_str()), 0);
  // Larger than the library's limit, so that logFileName has no reason to shorten what it reports.
  std::vector<char> name(DRL_LOG_PATH_SIZE + 200);
  drl::logFileName(name.data(), name.size());
  EXPECT_EQ(std::string(name.data()), path_);
  // Still the old file, and its truncation is still pending.
  drl_log("still here");
  EXPECT_EQ(contents(), "still here\n");

  std::string longest(DRL_LOG_PATH_SIZE - 1, 'p');
  EXPECT_EQ(set_default_log_file(longest.c_str()), 1);
  drl::logFileName(name.data(), name.size());
  EXPECT_EQ(std::string(name.data()), longest);
}

TEST_F(LogFile, ConcurrentLinesStayWholeAndInOrderPerThread) {
  constexpr int kThreads = 8;
  constexpr int kLines = 150;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // Longer than the writer's stack buffer for some lines.
      std::string body(t % 2 ? 3000 : 40, static_cast<char>('a' + t));
      // The prefix has a fixed width: "T3 0042 " is 8 characters, with the number at positions 3
      // to 6. The checks below rely on this, and on a thread number of one digit.
      for (int i = 0; i < kLines; ++i) drl_log("T%d %04d %s", t, i, body.c_str());
    });
  }
  for (auto& th : threads) th.join();

  std::string all = contents();
  // The number expected next from each thread. Threads may interleave in the file, but each one's
  // own lines must count up without gaps.
  std::vector<int> next(kThreads, 0);
  size_t pos = 0;
  int lines = 0;
  while (pos < all.size()) {
    size_t end = all.find('\n', pos);
    ASSERT_NE(end, std::string::npos);
    std::string line = all.substr(pos, end - pos);
    pos = end + 1;
    ++lines;
    // Checked before the line is taken apart, because substr(8) would throw on a shorter one.
    ASSERT_GE(line.size(), 8u);
    ASSERT_EQ(line[0], 'T');
    int t = line[1] - '0';
    ASSERT_TRUE(t >= 0 && t < kThreads) << line.substr(0, 20);
    int i = std::stoi(line.substr(3, 4));
    EXPECT_EQ(i, next[t]++) << "thread " << t;
    std::string body(t % 2 ? 3000 : 40, static_cast<char>('a' + t));
    EXPECT_EQ(line.substr(8), body) << "line of thread " << t << " cut or mixed";
  }
  // 8 threads with 150 lines make 1200. The count catches lines lost at the end of a thread, which
  // the order check cannot see.
  EXPECT_EQ(lines, kThreads * kLines);
}

}  // namespace
