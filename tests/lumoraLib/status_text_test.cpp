// Status messages, the text-return rule and the library calls that work without a VM.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lumoraLib/StatusCodes.h"
#include "lumoraLib/TextReturn.h"
#include "lumoraLib/include/drlLumoraLib.h"

namespace {

using drl::lumora::fillClientString;

// Checks each message through the internal lookup and through the exported call. The texts are
// compared byte for byte, so any rewording or respelling in the library must be matched here.
TEST(StatusMessages, EveryCodeHasItsExactMessage) {
  struct Row {
    int code;
    const char* message;
  };
  const Row rows[] = {
      {0, "The operation was successful."},
      {1000, "A general exception error occurred."},
      {1001, "An error occurred while allocating memory."},
      {1002, "The specified file cannot be found."},
      {1003, "Access to the specified file is denied."},
      {1004, "A required library was not found or failed to load."},
      {1005, "A required function was not found in the library."},
      {1015, "The specified pod handle is invalid."},
      {1022, "The specified servo ID is invalid."},
      {1023, "The specified servo property is invalid."},
      {1032, "An inappropriate NULL pointer was encountered."},
      {1033, "Administrative privileges are required to perform the operation."},
      {2000, "The function is not yet implemented."},
      {2001, "An error occurred while unloading the library."},
      {2002, "An error occurred while initializing the JVM."},
      {2003, "The specified host could not be found."},
      {2004, "An unexpected IO error occurred."},
      {2005, "An unsuppored version was encountered."},
      {2006, "The specified function cannot be performed at this time."},
      {2007, "An illegal argument was passed to the function."},
      {2008, "Buffer size too small to hold all data."},
      {2009, "The specified morvek handle is invalid."},
      {2010, "The specified bolvi handle is invalid."},
      {2011, "The specified pod ID is invalid."},
      {2012, "The specified digout ID is invalid."},
      {2013, "The specified sensor ID is invalid."},
      {2014, "The JVM has not been initialzed."},
      {2015, "A suitable JVM could not be found in the system."},
  };
  for (const Row& row : rows) {
    EXPECT_STREQ(row.message, drl::lumora::getErrMsg(row.code)) << row.code;
    char buffer[128];
    // With the buffer full of 'x' and length at -7, neither the terminator nor the length can look
    // right unless the call wrote it.
    std::memset(buffer, 'x', sizeof buffer);
    int length = -7;
    ASSERT_EQ(0, drlLib_getErrMsg(row.code, buffer, sizeof buffer, &length)) << row.code;
    EXPECT_STREQ(row.message, buffer);
    // The reported length counts the terminator, hence the + 1.
    EXPECT_EQ(static_cast<int>(std::strlen(row.message)) + 1, length);
  }
  // Codes next to the table's have no message.
  for (int code : {1, -1, 999, 1006, 1999, 2016, 3000, -2014}) {
    // EXPECT_STREQ tells an empty string from a null pointer, so an unknown code must give a real,
    // empty string.
    EXPECT_STREQ("", drl::lumora::getErrMsg(code)) << code;
  }
}

// An unknown code is no error for the exported call: it returns 0, writes a lone terminator and
// reports length 1. The second byte must stay 'x'.
TEST(StatusMessages, UnknownCodeGivesTheEmptyText) {
  for (int code : {1, -1, 1999}) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    int length = -7;
    EXPECT_EQ(0, drlLib_getErrMsg(code, buffer, sizeof buffer, &length));
    EXPECT_EQ('\0', buffer[0]);
    EXPECT_EQ('x', buffer[1]);
    EXPECT_EQ(1, length);
  }
}

TEST(StatusMessages, ErrMsgFollowsTheTextRule) {
  int length = 0;
  // A null buffer works as a size query: the result is 2008, and length gets the full need of 32
  // characters plus the terminator, 33.
  EXPECT_EQ(2008, drlLib_getErrMsg(2014, nullptr, 0, &length));
  EXPECT_EQ(33, length);
  char small[8];
  // Eight bytes hold the seven characters of "The JVM" and a terminator. With a real but short
  // buffer, length reports the bytes written (8), not the 33 needed.
  EXPECT_EQ(2008, drlLib_getErrMsg(2014, small, sizeof small, &length));
  EXPECT_STREQ("The JVM", small);
  EXPECT_EQ(8, length);
  char buffer[64];
  // The length pointer is optional; the text is still copied in full.
  EXPECT_EQ(0, drlLib_getErrMsg(2014, buffer, sizeof buffer, nullptr));
  EXPECT_STREQ("The JVM has not been initialzed.", buffer);
}

// One row of the text-return rule for the 10-character text "0123456789".
struct TextCase {
  bool nullBuffer;
  int size;
  int result;
  // The bytes needed (11) when the buffer is null or large enough, the bytes written when the text
  // is cut, and 0 when a real buffer has size zero or less.
  int outLength;
  const char* contents;  // what the buffer holds afterwards, null: untouched
};

// Carries no state of its own; it only binds the TextCase rows to the test body.
class TextRule : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextRule, FillsBufferAndLengthExactly) {
  const TextCase& c = GetParam();
  constexpr char kSentinel = '#';
  char buffer[32];
  std::memset(buffer, kSentinel, sizeof buffer);
  char* target = c.nullBuffer ? nullptr : buffer;
  int length = -12345;
  EXPECT_EQ(c.result, fillClientString(target, "0123456789", c.size, &length));
  EXPECT_EQ(c.outLength, length);
  size_t touched = 0;
  if (c.contents != nullptr) {
    // Counts the terminator too, so the comparison below also proves that a cut text is
    // terminated.
    touched = std::strlen(c.contents) + 1;
    EXPECT_EQ(0, std::memcmp(buffer, c.contents, touched)) << std::string(buffer, touched);
  }
  // Each byte after the expected contents must still be the sentinel. This catches padding as well
  // as writes past the given size, since the real array has 32 bytes whatever size the row claims.
  for (size_t i = touched; i < sizeof buffer; ++i) ASSERT_EQ(kSentinel, buffer[i]) << "byte " << i;

  // The same call without outLength gives the same result and the same bytes.
  char again[32];
  std::memset(again, kSentinel, sizeof again);
  EXPECT_EQ(c.result, fillClientString(c.nullBuffer ? nullptr : again, "0123456789", c.size, nullptr));
  // For null-buffer rows neither array is passed on, so both must still hold only sentinels.
  EXPECT_EQ(0, std::memcmp(buffer, again, sizeof buffer));
}

// The sizes sit around the limit for ten characters: 11 fits exactly, 10 keeps nine characters and
// a terminator, and 1 keeps the terminator alone. Zero and negative sizes must leave the buffer
// untouched. The last row is the smallest int, written as a subtraction because 2147483648 does
// not fit an int.
INSTANTIATE_TEST_SUITE_P(
    TenCharacters, TextRule,
    ::testing::Values(TextCase{true, 0, 2008, 11, nullptr}, TextCase{true, 64, 2008, 11, nullptr},
                      TextCase{true, -5, 2008, 11, nullptr}, TextCase{false, 32, 0, 11, "0123456789"},
                      TextCase{false, 11, 0, 11, "0123456789"}, TextCase{false, 10, 2008, 10, "012345678"},
                      TextCase{false, 2, 2008, 2, "0"}, TextCase{false, 1, 2008, 1, ""},
                      TextCase{false, 0, 2008, 0, nullptr}, TextCase{false, -5, 2008, 0, nullptr},
                      TextCase{false, -2147483647 - 1, 2008, 0, nullptr}));

TEST(TextRuleEdges, NullAndEmptyTextsAreTheEmptyText) {
  char buffer[4] = {'a', 'b', 'c', 'd'};
  int length = 0;
  // A null source is treated as "": only the first byte changes, and 'b' stays in the second.
  EXPECT_EQ(0, fillClientString(buffer, nullptr, sizeof buffer, &length));
  EXPECT_EQ(1, length);
  EXPECT_EQ('\0', buffer[0]);
  EXPECT_EQ('b', buffer[1]);
  EXPECT_EQ(0, fillClientString(buffer, "", 1, &length));
  EXPECT_EQ(1, length);
  // Even the empty text needs one byte, so a null buffer still gives 2008 with length 1.
  EXPECT_EQ(2008, fillClientString(nullptr, "", 0, &length));
  EXPECT_EQ(1, length);
}

TEST(LibraryVersion, NeedsItsPointerAndWorksBeforeTheStart) {
  // A null out pointer is refused with 1032, and the valid call after it is unaffected.
  EXPECT_EQ(1032, drlLib_getVersion(nullptr));
  int version = 0;
  EXPECT_EQ(0, drlLib_getVersion(&version));
  EXPECT_EQ(16777216, version);
}

}  // namespace
