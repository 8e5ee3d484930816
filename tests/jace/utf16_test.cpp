// UTF-8 on the native side, UTF-16 on the Java side: valid text round-trips, broken text becomes
// U+FFFD and never reaches the VM as invalid units.
#include <gtest/gtest.h>

#include <string>

#include "jace/JNIHelper.h"
#include "jace/Utf16.h"

namespace {

using jace::utf16ToUtf8;
using jace::utf8ToUtf16;

TEST(Utf16Test, ValidTextRoundTrips) {
  const std::string samples[] = {"", "plain", "gr\xC3\xBC\xC3\x9F", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                 "\xEF\xBF\xBF", "\xF4\x8F\xBF\xBF", std::string("a\0b", 3)};
  for (const std::string& s : samples) EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(s)), s);
  EXPECT_EQ(utf8ToUtf16("\xF0\x9F\x98\x80"), (std::u16string{0xD83D, 0xDE00}));
  EXPECT_EQ(utf8ToUtf16("\xC3\xBC"), std::u16string(1, 0x00FC));
}

TEST(Utf16Test, BrokenUtf8BecomesReplacements) {
  struct Case {
    std::string in;
    std::u16string out;
  } cases[] = {
      {"\xFF", u"\uFFFD"},                       // no lead byte
      {"\x80z", u"\uFFFDz"},                     // stray continuation
      {"\xC3", u"\uFFFD"},                       // cut short at the end
      {"\xE2\x82z", u"\uFFFDz"},                 // cut short before another character
      {"\xC0\xAF", u"\uFFFD"},                   // over-long form
      {"\xED\xA0\x80", u"\uFFFD"},               // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},           // beyond U+10FFFF
      {"a\xF0\x9F\x98", u"a\uFFFD"},             // cut four-byte sequence
  };
  for (const Case& c : cases) EXPECT_EQ(utf8ToUtf16(c.in), c.out) << c.in;
}

TEST(Utf16Test, UnpairedSurrogatesBecomeReplacements) {
  EXPECT_EQ(utf16ToUtf8(std::u16string{0xD800}), "\xEF\xBF\xBD");
  EXPECT_EQ(utf16ToUtf8(std::u16string{0xDC00, u'x'}), "\xEF\xBF\xBDx");
  EXPECT_EQ(utf16ToUtf8(std::u16string{0xD83D, 0xD83D, 0xDE00}), "\xEF\xBF\xBD\xF0\x9F\x98\x80");
}

TEST(ReleaseTest, AFailedReleaseIsPrintedNotThrown) {
  // No VM in this process: the release cannot attach.
  testing::internal::CaptureStdout();
  jace::helper::releaseGlobalRef(reinterpret_cast<jobject>(0x10));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "JObject::~JObject - Unable to delete the global ref.\nJNIHelper::attach\nNo Java VM has been created.\n");
  testing::internal::CaptureStdout();
  jace::helper::releaseGlobalRef(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
