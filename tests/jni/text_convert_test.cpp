/*
 * Exercises the conversions between C text and 16-bit units, with the length, copy and compare
 * helpers beside them. Converted results are arrays that the caller owns, so the tests put them in
 * unique_ptr for delete[]. Two rules recur: a negative length means up to the terminator, and a
 * null source converts to null. The inputs sit where the variants differ, such as zero units,
 * bytes from 0x80 up and limits beyond the text.
 */
#include "support/text_convert.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <memory>
#include <string>

namespace {

using Text = std::unique_ptr<char[]>;
using Wide = std::unique_ptr<unsigned short[]>;

TEST(TextConvert, ToTextUtf8KeepsZeroUnitsOutOfTheBytes) {
    const unsigned short units[] = {0x41, 0x0000, 0x20AC, 0};
    Text text(toTextUtf8(units, 3));
    ASSERT_TRUE(text);
    // Building the string from a bare pointer stops at the first zero byte, so equality also
    // proves the terminator and that the zero unit did not end the text.
    EXPECT_EQ(std::string(text.get()), std::string("A\xC0\x80\xE2\x82\xAC"));
    // A negative length stops at the first zero unit.
    Text cut(toTextUtf8(units, -1));
    EXPECT_STREQ(cut.get(), "A");
    EXPECT_EQ(toTextUtf8(nullptr, 3), nullptr);
}

TEST(TextConvert, LowBytesAndCopies) {
    const unsigned short euro[] = {0x20AC, 0x41};
    Text low(toText(euro, 2));
    // Just the low byte of 0x20AC survives. The cast is needed because 0xAC is negative where char
    // is signed.
    EXPECT_EQ(static_cast<unsigned char>(low[0]), 0xAC);
    EXPECT_EQ(low[1], 'A');
    EXPECT_EQ(low[2], 0);

    const char raw[] = {'a', 0, 'b'};
    Text asIs(toText(raw, 3));
    EXPECT_EQ(std::memcmp(asIs.get(), "a\0b\0", 4), 0);

    // Unlike toText, copyString stops at the zero after 'a' and leaves the rest of the three
    // characters zero, so the 'b' is lost.
    Text copied(copyString(raw, 3));
    EXPECT_EQ(std::memcmp(copied.get(), "a\0\0\0", 4), 0);
    Text whole(copyString("hello", -1));
    EXPECT_STREQ(whole.get(), "hello");
    EXPECT_EQ(copyString(nullptr, 3), nullptr);
    // The cast picks an overload, as a bare nullptr would fit both the char and the unit version.
    EXPECT_EQ(toText(static_cast<const char*>(nullptr), 1), nullptr);
}

TEST(TextConvert, ToUnicodeFamilies) {
    Wide decoded(utf8ToUnicode("A\xC3\xA9", -1));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded[0], 0x41);
    EXPECT_EQ(decoded[1], 0xE9);
    EXPECT_EQ(decoded[2], 0);

    Wide same(toUnicode("A\xC3\xA9", 3));
    EXPECT_EQ(same[1], 0xE9);

    // Bytes are widened without sign extension, so E9 becomes 0x00E9 and not 0xFFE9.
    Wide latin(asciiToUnicode("\xE9\x41", -1));
    EXPECT_EQ(latin[0], 0xE9);
    EXPECT_EQ(latin[1], 0x41);
    EXPECT_EQ(latin[2], 0);

    const unsigned short units[] = {1, 2, 3};
    Wide copy(toUnicode(units, 3));
    EXPECT_EQ(copy[2], 3);
    EXPECT_EQ(copy[3], 0);
    EXPECT_EQ(utf8ToUnicode(nullptr, 2), nullptr);
    EXPECT_EQ(asciiToUnicode(nullptr, 2), nullptr);
}

TEST(TextConvert, Lengths) {
    const unsigned short units[] = {5, 6, 0, 7};
    EXPECT_EQ(stringLength(units), 2);
    EXPECT_EQ(uniLength(units), 2);
    EXPECT_EQ(lengthOf(units), 2);
    EXPECT_EQ(stringLength(nullptr), 0);
    EXPECT_EQ(textLength("abc"), 3);
    EXPECT_EQ(textLength(nullptr), 0);
    EXPECT_EQ(lengthOf("abcd"), 4);
}

TEST(TextConvert, TxtcpyLimits) {
    char dst[8];
    std::memset(dst, 'x', sizeof dst);
    // The limit excludes the terminator: three characters take four bytes of the destination, and
    // a limit of 0 still writes one.
    txtcpy(dst, "abcdef", 3);
    EXPECT_EQ(std::memcmp(dst, "abc\0xxxx", 8), 0);
    std::memset(dst, 'x', sizeof dst);
    txtcpy(dst, "abcdef", 0);
    EXPECT_EQ(std::memcmp(dst, "\0xxxxxxx", 8), 0);
    txtcpy(dst, "abcdef", -1);
    EXPECT_STREQ(dst, "abcdef");
    txtcpy(dst, "ab", 5);
    EXPECT_STREQ(dst, "ab");
    txtcpy(dst, nullptr, 5);
    EXPECT_STREQ(dst, "");
}

TEST(TextConvert, ToCharArray) {
    unsigned short dst[6] = {9, 9, 9, 9, 9, 9};
    toCharArray(dst, "\xE9" "b");
    EXPECT_EQ(dst[0], 0xE9);
    EXPECT_EQ(dst[1], 'b');
    EXPECT_EQ(dst[2], 9);  // no terminator

    const unsigned short src[] = {1, 2, 3, 0};
    unsigned short out[5] = {9, 9, 9, 9, 9};
    toCharArray(out, src, 2);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 9);
    // A negative count copies up to the zero unit but not the zero itself, so out[3] keeps its 9.
    toCharArray(out, src, -1);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(out[3], 9);
    unsigned short untouched[2] = {9, 9};
    toCharArray(untouched, src, 0);
    EXPECT_EQ(untouched[0], 9);
}

TEST(CompareStringTest, Table) {
    std::setlocale(LC_CTYPE, "C");
    struct Case {
        int flags;
        const char* a;
        const char* b;
        int expected;
    };
    // Bit 0 of the flags ignores case: 1 and 3 call abc and ABC equal, 0 and 2 do not. A prefix
    // orders before the longer text.
    const Case cases[] = {
        {1, "abc", "ABC", 0},   {0, "abc", "ABC", 1},  {0, "ABC", "abc", -1},
        {0, "ab", "abc", -1},   {0, "abc", "ab", 1},   {0, "", "", 0},
        {0, "abc", "abc", 0},   {2, "abc", "ABC", 1},  {3, "abc", "ABC", 0},
        // Bytes from 0x80 order before ASCII: they compare as negative values.
        {0, "\x80", "A", -1},   {0, "\xFF", "\x01", -1}, {0, "A", "\xC3", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareString(0, c.flags, c.a, static_cast<int>(std::strlen(c.a)), c.b,
                                static_cast<int>(std::strlen(c.b))),
                  c.expected)
            << c.flags << " '" << c.a << "' '" << c.b << "'";
    }
}

}  // namespace
