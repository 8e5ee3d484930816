/*
 * Checks how the driver's string readers turn raw device replies into UTF-16 units or 7-bit text,
 * including replies that are too short, cut or absent. Each test gives openWith a map from string
 * index to exact reply bytes, then reads through the descriptor it opened. Positive results count
 * the terminating zero.
 */
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "bolvi/linux_driver/usbfs_internal.h"
#include "tests/bolvi_linux/sim_fixture.h"

namespace drl::usbsim::test {
namespace {

std::vector<uint8_t> stringReply(const std::u16string& text, size_t extraBytes = 0) {
  // The length byte covers the header and two bytes per unit, so "AB" gives 6. Extra bytes are
  // appended without being counted in it.
  std::vector<uint8_t> d = {static_cast<uint8_t>(2 + 2 * text.size()), 3};
  for (char16_t u : text) {
    d.push_back(static_cast<uint8_t>(u & 0xFF));
    d.push_back(static_cast<uint8_t>(u >> 8));
  }
  for (size_t i = 0; i < extraBytes; ++i) d.push_back(0x41);
  return d;
}

class StringDescriptorTest : public UsbSimTest {
 protected:
  int openWith(std::map<int, std::vector<uint8_t>> raw) {
    DeviceConfig c = quietConfig("S1");
    c.rawStrings = std::move(raw);
    id_ = sim().attach(c);
    fd_ = open(sim().devicePath(id_).c_str(), O_RDWR);
    return fd_;
  }
  void TearDown() override {
    // Closed before the base class stops the simulation behind this descriptor.
    if (fd_ >= 0) close(fd_);
    UsbSimTest::TearDown();
  }
  int fd_ = -1;
  int id_ = 0;
};

TEST_F(StringDescriptorTest, ShortRepliesAreRefused) {
  // Index 7 is a bare header and index 8 adds half a unit, so neither holds one whole character.
  ASSERT_GE(openWith({{7, {2, 3}}, {8, {3, 3, 0x41}}}), 0);
  uint16_t buf[33];
  EXPECT_EQ(readStringDescriptorUnicode(fd_, 7, buf, 33), -ENOMSG);
  EXPECT_EQ(readStringDescriptorUnicode(fd_, 8, buf, 33), -ENOMSG);
  EXPECT_EQ(readStringDescriptorUnicode(fd_, 9, buf, 33), -EPIPE) << "absent index stalls";
}

TEST_F(StringDescriptorTest, UnicodeLengthsAndCuts) {
  ASSERT_GE(openWith({{7, stringReply(u"AB", 1)}, {8, stringReply(u"ABCDEFGH")}}), 0);
  uint16_t buf[33];
  ASSERT_EQ(readStringDescriptorUnicode(fd_, 7, buf, 33), 3) << "odd length drops its last byte";
  EXPECT_EQ(buf[0], u'A');
  EXPECT_EQ(buf[1], u'B');
  EXPECT_EQ(buf[2], 0);
  // Room for 4 units means three characters and the zero, so eight are cut to "ABC".
  ASSERT_EQ(readStringDescriptorUnicode(fd_, 8, buf, 4), 4);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(buf)), u"ABC");
  buf[0] = 0x55;
  EXPECT_EQ(readStringDescriptorUnicode(fd_, 8, buf, 1), 1);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(readStringDescriptorUnicode(fd_, 8, buf, 0), 0);
  EXPECT_EQ(readStringDescriptorUnicode(fd_, 8, nullptr, 5), -EINVAL);
  // The two requests are the reads with sizes 33 and 4; the null buffer is also refused without
  // asking the device.
  EXPECT_EQ(sim().stats(id_).controls, 2) << "size 0 and 1 ask the device nothing";
}

TEST_F(StringDescriptorTest, SevenBitConversion) {
  // The expected text keeps the low seven bits and puts '@' where they give 0x7F: 0xE9 becomes
  // 0x69, 'i', while 0x7F and 0xFF both become '@'.
  ASSERT_GE(openWith({{7, stringReply(u"a\u00e9\u007f\u00ffz")}, {8, stringReply(u"ab\u0100cd")}}), 0);
  char text[33];
  ASSERT_EQ(readStringDescriptorAscii(fd_, 7, text, 33), 6);
  EXPECT_STREQ(text, "ai@@z");
  ASSERT_EQ(readStringDescriptorAscii(fd_, 8, text, 33), 3) << "a unit whose low byte is 0 ends the text";
  EXPECT_STREQ(text, "ab");
  ASSERT_EQ(readStringDescriptorAscii(fd_, 7, text, 3), 3);
  EXPECT_STREQ(text, "ai");
  EXPECT_EQ(readStringDescriptorAscii(fd_, 7, text, 1), 1);
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(readStringDescriptorAscii(fd_, 7, text, 0), 0);
  EXPECT_EQ(readStringDescriptorAscii(fd_, 7, nullptr, 4), -EINVAL);
}

}  // namespace
}  // namespace drl::usbsim::test
