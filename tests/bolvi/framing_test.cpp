// Framing of the incoming byte stream: every case gives the same result in one chunk, one byte
// per chunk and random chunkings.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bolvi/XmlMsgBoxer.h"
#include "tests/bolvi/bolvi_fixture.h"

namespace {

using bolvi_test::ControllerTest;
using bolvi_test::LogCapture;

// One input stream and everything it must leave behind: the completed messages in order, the
// number of discarded ones, and the unfinished rest.
struct FrameCase {
  const char* name;
  std::string input;
  std::vector<std::string> messages;
  int badMessages;
  std::string pending;  // bytes of the message still being assembled
};

// Sets bit 7 of each byte, so '<' (0x3C) becomes 0xBC. The boxer has to undo this and deliver the
// plain text.
std::string highBits(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) | 0x80);
  return out;
}

const std::vector<FrameCase>& frameCases() {
  // A bare literal would end at its first NUL, so the row with an embedded one passes its length:
  // 5 + 3 + 6 = 14. Two similar rows differ in one point: in "<ms<msg>" the second '<' only
  // cancels the partial tag, so no message opens and the closing tag counts as bad, whereas in "<m
  // x<msg>" the x has already cancelled it and the '<' starts a new tag.
  static const std::vector<FrameCase> cases = {
      {"plain", "<msg>hello</msg>", {"<msg>hello</msg>"}, 0, ""},
      {"text before the tag stays", "abc<msg>x</msg>", {"abc<msg>x</msg>"}, 0, ""},
      {"spaces before the tag are dropped", "  a b <msg>x</msg>", {"ab<msg>x</msg>"}, 0, ""},
      {"spaces in tag and body stay", "<msg a='1' >x y </msg >", {"<msg a='1' >x y </msg >"}, 0,
       ""},
      {"CR LF before the tag stay", "\r\n<msg>a</msg>", {"\r\n<msg>a</msg>"}, 0, ""},
      {"attributes", "<msg id=\"3\" t=x>body</msg foo>", {"<msg id=\"3\" t=x>body</msg foo>"}, 0,
       ""},
      {"longer tag name", "<msgbox>x</msgs>", {"<msgbox>x</msgs>"}, 0, ""},
      {"repeated slashes close", "<msg>a<//msg>", {"<msg>a<//msg>"}, 0, ""},
      {"slash in an opening position", "<msg>a</b>c</msg>", {"<msg>a</b>c</msg>"}, 0, ""},
      {"second opening tag restarts", "<msg>a<msg>b</msg>", {"<msg>b</msg>"}, 1, ""},
      {"restart drops the new tag's attributes", "<msg>a<msg x=1>b</msg>", {"<msg>b</msg>"}, 1,
       ""},
      {"closing before opening", "junk</msg><msg>ok</msg>", {"<msg>ok</msg>"}, 1, ""},
      {"two < do not open", "<<msg>a</msg><msg>z</msg>", {"<msg>z</msg>"}, 1, ""},
      {"< in state 3 returns to 0", "<ms<msg>x</msg>", {}, 1, ""},
      {"< after <msg restarts the tag", "<msgabc<msg>x</msg>", {"<msgabc<msg>x</msg>"}, 0, ""},
      {"space after < stays and breaks the tag", "< msg>x</msg>", {}, 1, ""},
      {"0xBC is <", "\xBCmsg>a\xBC/msg>", {"<msg>a</msg>"}, 0, ""},
      {"0x80 is NUL", "<msg>a\x80" "b</msg>", {std::string("<msg>a\0b</msg>", 14)}, 0, ""},
      {"high bits are cleared", highBits("<msg>Hi</msg>"), {"<msg>Hi</msg>"}, 0, ""},
      {"upper case is no tag", "<MSG>x</MSG>", {}, 0, "<MSG>x</MSG>"},
      {"several in one stream", "<msg>1</msg> <msg>2</msg>\n<msg>3</msg>",
       {"<msg>1</msg>", "<msg>2</msg>", "\n<msg>3</msg>"}, 0, ""},
      {"unfinished message waits", "<msg>abc", {}, 0, "<msg>abc"},
      {"spaces after the opening tag stay", "<msg>  </msg>", {"<msg>  </msg>"}, 0, ""},
      {"space after a partial tag stays", "<m x<msg>y</msg>", {"<m x<msg>y</msg>"}, 0, ""},
  };
  return cases;
}

// A boxer that is never started, fed directly.
class FramingTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    bolvi->getReadQueue().open();
    newBoxer();
  }
  void TearDown() override {
    // The boxer goes first because it works on the controller's queue and accounts for one
    // reference, and the base TearDown expects the count to be down to 1.
    dropBoxer();
    ControllerTest::TearDown();
  }
  // Gives each run a boxer without a half-assembled message. The old one is dropped explicitly,
  // since a bare reset would leave its reference on the controller.
  void newBoxer() {
    dropBoxer();
    boxer.reset(new XmlMsgBoxer(bolvi.get(), &bolvi->getReadQueue()));
  }
  void dropBoxer() {
    // Makes a repeated call harmless: without a boxer there is no reference to return, and a
    // second unref would take the fixture's own.
    if (!boxer) return;
    boxer.reset();
    bolvi->unref();  // the reference the never-started reader took
  }
  // The cuts must not add up to more than the text. Feeding stops at the first failure and returns
  // 0, leaving the remaining chunks unread.
  int feed(const std::string& bytes, const std::vector<size_t>& cuts) {
    // process_new_data takes a pointer to writable bytes, so it gets a copy and the caller's text
    // stays intact.
    std::string copy = bytes;
    size_t at = 0;
    for (size_t len : cuts) {
      if (!boxer->process_new_data(&copy[at], static_cast<int>(len))) return 0;
      at += len;
    }
    return 1;
  }
  std::vector<std::string> drain() {
    // The drain loop goes by the queue's count and not by an empty result, because takeMessage
    // also returns an empty string for a message that holds only its zero byte.
    std::vector<std::string> out;
    while (bolvi->getReadQueue().getCount() > 0) out.push_back(takeMessage());
    return out;
  }
  std::string pending() const {
    const _EI_MSG* msg = boxer->currentMessage();
    return msg ? std::string(msg->buffer, msg->length) : std::string();
  }

  std::unique_ptr<XmlMsgBoxer> boxer;
};

std::vector<size_t> wholeChunk(size_t n) { return {n}; }
std::vector<size_t> byteChunks(size_t n) { return std::vector<size_t>(n, 1); }
// Draws sizes from 1 to 7 and cuts the last one to fit: with 10 bytes, draws of 7 and 5 give
// chunks of 7 and 3. Tags are thus split at varying places.
std::vector<size_t> randomChunks(size_t n, std::mt19937& rng) {
  std::vector<size_t> cuts;
  std::uniform_int_distribution<size_t> len(1, 7);
  for (size_t left = n; left > 0;) {
    size_t take = std::min(left, len(rng));
    cuts.push_back(take);
    left -= take;
  }
  return cuts;
}

TEST_F(FramingTest, TableOfCasesUnderEveryChunking) {
  // The fixed seed repeats the same chunkings on every run, so a chunking number in a failure
  // trace can be reproduced.
  std::mt19937 rng(20240611);
  for (const FrameCase& c : frameCases()) {
    std::vector<std::vector<size_t>> chunkings = {wholeChunk(c.input.size()),
                                                  byteChunks(c.input.size())};
    for (int i = 0; i < 20; ++i) chunkings.push_back(randomChunks(c.input.size(), rng));
    for (size_t k = 0; k < chunkings.size(); ++k) {
      SCOPED_TRACE(std::string(c.name) + ", chunking " + std::to_string(k));
      // Opening resets the bad-message count only if the queue was closed, so both calls are
      // needed to keep one run's figures out of the next.
      bolvi->getReadQueue().close();
      bolvi->getReadQueue().open();
      newBoxer();
      ASSERT_EQ(feed(c.input, chunkings[k]), 1);
      EXPECT_EQ(drain(), c.messages);
      EXPECT_EQ(bolvi->getReadQueue().getBadMsgCount(), c.badMessages);
      EXPECT_EQ(pending(), c.pending);
    }
  }
}

TEST_F(FramingTest, ZeroLengthChunkChangesNothing) {
  // Gives the call a valid address even though no byte may be read from it.
  char none = 0;
  EXPECT_EQ(boxer->process_new_data(&none, 0), 1);
  EXPECT_EQ(boxer->currentMessage(), nullptr);
}

TEST_F(FramingTest, LongestMessageCompletesAndOneByteMoreFails) {
  // The tags take 5 + 6 = 11 bytes, which leaves 65524 for the body.
  const std::string body(65535 - 11, 'a');
  const std::string longest = "<msg>" + body + "</msg>";
  ASSERT_EQ(longest.size(), 65535u);
  for (const auto& cuts : {wholeChunk(longest.size()), byteChunks(longest.size())}) {
    newBoxer();
    ASSERT_EQ(feed(longest, cuts), 1);
    ASSERT_EQ(bolvi->getReadQueue().getCount(), 1);
    _EI_MSG* msg = bolvi->getReadQueue().dequeue();
    // The completed message also holds its zero byte, so 65535 text bytes fill the largest buffer
    // exactly.
    EXPECT_EQ(msg->length, 65536u);
    EXPECT_EQ(msg->capacity, 65536u);
    EXPECT_EQ(std::string(msg->buffer, 65535), longest);
    freeMsg(msg);
  }

  LogCapture log;
  newBoxer();
  const std::string overlong = "<msg>" + std::string(65530, 'b');  // 65535 bytes, no end
  ASSERT_EQ(feed(overlong, wholeChunk(overlong.size())), 1);
  char one = 'c';
  EXPECT_EQ(boxer->process_new_data(&one, 1), 0);  // the 65536th byte
  // The figure is twice the full 65536-byte buffer, not the number of bytes received.
  EXPECT_TRUE(log.hasLine("Message from device is too long. (131072 bytes)"));
  EXPECT_EQ(bolvi->getReadQueue().getCount(), 0);
}

TEST_F(FramingTest, BytesBeforeTheTagCountTowardsTheLimit) {
  const std::string prefix(65531, 'x');  // with "<msg>" the 65536th byte
  ASSERT_EQ(feed(prefix, wholeChunk(prefix.size())), 1);
  std::string tail = "<msg>";
  // The first four bytes of the tag still fit, 65531 + 4 = 65535, and the '>' goes over the limit,
  // so the chunk as a whole fails.
  EXPECT_EQ(feed(tail, wholeChunk(tail.size())), 0);
}

TEST_F(FramingTest, FullReadQueueDropsAndCountsTheMessage) {
  std::string stream;
  // All 257 messages arrive in one chunk with no drain in between. The last one finds the 256
  // slots taken and is dropped, while the oldest stays at the front. Unlike a full write queue,
  // this leaves the controller valid.
  for (int i = 0; i < 257; ++i) stream += "<msg>" + std::to_string(i) + "</msg>";
  ASSERT_EQ(feed(stream, wholeChunk(stream.size())), 1);
  EXPECT_EQ(bolvi->getReadQueue().getCount(), 256);
  EXPECT_EQ(bolvi->getReadQueue().getDumpCount(), 1);
  EXPECT_EQ(takeMessage(), "<msg>0</msg>");
  EXPECT_EQ(bolvi->isValid(), 1);
}

TEST_F(FramingTest, StoppedReaderDeliversNothing) {
  boxer->requestStop();
  // Holds a stray closing tag and a complete message, so both the bad-message count and the
  // delivery would show a reader that ignored the stop.
  std::string stream = "x</msg><msg>a</msg>";
  ASSERT_EQ(feed(stream, wholeChunk(stream.size())), 1);
  EXPECT_EQ(bolvi->getReadQueue().getCount(), 0);
  EXPECT_EQ(bolvi->getReadQueue().getBadMsgCount(), 0);
}

}  // namespace
