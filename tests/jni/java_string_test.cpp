/*
 * Checks a string of 16-bit units that converts to and from native text, and the growing byte
 * buffer it can write into. The string tests separate null from empty, follow how zero units are
 * treated on the way in and out, and cover appending, ownership and ordering. The buffer test
 * follows the protocol in which a filler receives a size cell, writes the size it needs and asks
 * whether it must fill again.
 */
#include "support/java_string.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/byte_buffer.h"

namespace {

// Copies by length and not up to a zero, so embedded zero units stay visible to the comparison.
std::vector<unsigned short> unitsOf(const java_string& s) {
    return std::vector<unsigned short>(s.chars, s.chars + s.length);
}

// Takes over the array and frees it with delete[]. A null result becomes "<null>", which keeps it
// distinct from empty text.
std::string text(char* owned) {
    std::unique_ptr<char[]> guard(owned);
    return owned != nullptr ? std::string(owned) : std::string("<null>");
}

TEST(JavaString, NullEmptyAndMake) {
    java_string s;
    EXPECT_TRUE(s.isNull());
    EXPECT_EQ(s.length, 0);
    EXPECT_EQ(s.toText(), nullptr);
    EXPECT_EQ(s.toTextNoUtf8(), nullptr);
    EXPECT_EQ(s.toUnicode(), nullptr);
    s.cat(static_cast<const unsigned short*>(nullptr), 3);
    EXPECT_TRUE(s.isNull());

    // make(0) turns the null string into an empty one, and from here on toText gives "" where it
    // gave null before.
    s.make(0);
    EXPECT_FALSE(s.isNull());
    EXPECT_EQ(s.length, 0);
    s.cat(static_cast<const unsigned short*>(nullptr), -1);
    s.cat(static_cast<const char*>(nullptr), -1);
    EXPECT_FALSE(s.isNull());
    EXPECT_EQ(s.length, 0);
    EXPECT_EQ(text(s.toText()), "");

    s.make("xyz", -1);
    EXPECT_EQ(text(s.toText()), "xyz");
    s.make(5);
    EXPECT_EQ(s.length, 5);
}

TEST(JavaString, NativeTextIsDecodedAsModifiedUtf8UpToItsFirstZeroUnit) {
    java_string accented("caf\xC3\xA9", -1);
    EXPECT_EQ(unitsOf(accented), (std::vector<unsigned short>{'c', 'a', 'f', 0xE9}));

    // The count of 3 covers the B, yet decoding stops at the zero byte after A.
    java_string cut("A\0B", 3);
    EXPECT_EQ(unitsOf(cut), (std::vector<unsigned short>{'A'}));

    // An encoded zero unit also ends the appended text.
    java_string encodedZero("A\xC0\x80" "B", -1);
    EXPECT_EQ(unitsOf(encodedZero), (std::vector<unsigned short>{'A'}));

    // Units given as units keep their zero units.
    const unsigned short withZero[] = {'A', 0, 'B'};
    java_string units(withZero, 3);
    EXPECT_EQ(units.length, 3);
    // Modified UTF-8 writes a zero unit as the bytes C0 80, so the text holds no zero byte that
    // would cut it short.
    EXPECT_EQ(text(units.toText()), "A\xC0\x80" "B");
}

TEST(JavaString, CatAppendsAndOperators) {
    java_string s("ab", -1);
    // Used twice: cat with count 1 takes only 'c', giving "abc", while the operator reads up to
    // the zero and adds "cd" after the "e", giving "abcecd".
    const unsigned short more[] = {'c', 'd', 0};
    s.cat(more, 1);
    s << "e" << more;
    EXPECT_EQ(text(s.toText()), "abcecd");
    java_string other("xy", -1);
    s << other;
    EXPECT_EQ(text(s.toText()), "abcecdxy");
    s << s;  // appending itself appends a copy
    EXPECT_EQ(text(s.toText()), "abcecdxyabcecdxy");

    java_string grown("ab", -1);
    // The argument is added to the length, 2 + 2 = 4, and the units already there are kept.
    grown.expand(2);
    EXPECT_EQ(grown.length, 4);
    EXPECT_EQ(grown.chars[1], 'b');

    java_string deleted;
    // Both arrays pass to the string, which frees them, so they must come from new[] and not be
    // deleted here.
    deleted.catAndDelete(new char[3]{'h', 'i', 0}, -1);
    unsigned short* units = new unsigned short[2]{'!', 0};
    deleted.catAndDelete(units, -1);
    EXPECT_EQ(text(deleted.toText()), "hi!");
}

TEST(JavaString, NativeTextConversions) {
    const unsigned short units[] = {'a', 0x20AC, 'c'};
    java_string s(units, 3);
    // Without UTF-8 a unit keeps only its low byte, so 0x20AC becomes 0xAC; toText writes the same
    // unit as three bytes. The toNativeText argument caps the units taken: -1 and 10 give all of
    // them, 0 gives empty text.
    EXPECT_EQ(text(s.toTextNoUtf8()), "a\xAC" "c");
    EXPECT_EQ(text(s.toNativeText(-1)), "a\xAC" "c");
    EXPECT_EQ(text(s.toNativeText(3)), "a\xAC" "c");
    EXPECT_EQ(text(s.toNativeText(10)), "a\xAC" "c");
    EXPECT_EQ(text(s.toNativeText(1)), "a");
    EXPECT_EQ(text(s.toNativeText(0)), "");
    EXPECT_EQ(text(s.toText()), "a\xE2\x82\xAC" "c");

    std::unique_ptr<unsigned short[]> copy(s.toUnicode());
    EXPECT_EQ(copy[1], 0x20AC);
    EXPECT_EQ(copy[3], 0);

    byte_buffer buf(1);
    unsigned char* bytes = s.toText(&buf);
    EXPECT_EQ(bytes, buf.data);
    EXPECT_GE(buf.capacity, 3);
    // The bytes belong to the buffer, so nothing is freed here, and the length is given outright
    // instead of relying on a terminator.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 3), "a\xAC" "c");
}

TEST(JavaString, Compare) {
    java_string abc("abc", -1), abd("abd", -1), ABC("ABC", -1), ab("ab", -1), ABCD("ABCD", -1);
    EXPECT_EQ(java_string::compare(&abc, &abc), 0);
    EXPECT_EQ(java_string::compare(nullptr, &abc), -1);
    EXPECT_EQ(java_string::compare(&abc, nullptr), 1);
    EXPECT_EQ(java_string::compare(&abc, &abd), -1);
    EXPECT_EQ(java_string::compare(&abd, &abc), 1);
    // Equal lengths compare with case, different lengths without.
    EXPECT_EQ(java_string::compare(&abc, &ABC), 1);
    // Without case, "abc" is a prefix of "ABCD" and sorts first. With case, 'a' (97) against 'A'
    // (65) would give 1, as it does for "ABC" above.
    EXPECT_EQ(java_string::compare(&abc, &ABCD), -1);
    EXPECT_EQ(java_string::compare(&ab, &abc), -1);
    java_string copy("abc", -1);
    EXPECT_EQ(java_string::compare(&abc, &copy), 0);
}

TEST(ByteBuffer, NeedAndSizes) {
    byte_buffer buf(4);
    EXPECT_EQ(buf.size, 4);
    EXPECT_EQ(buf.capacity, 4);
    buf.data[0] = 0x5A;
    unsigned char* before = buf.data;
    EXPECT_EQ(buf.need(4), before);
    EXPECT_EQ(buf.data[0], 0x5A);
    EXPECT_EQ(buf.need(2), before);
    // Exceeds the capacity of 4, so the block may move; the pointer saved in before must not be
    // used from here on.
    unsigned char* bigger = buf.need(10);
    EXPECT_EQ(buf.capacity, 10);
    EXPECT_EQ(bigger, buf.data);

    // The cell offers the capacity in the caller's unit: 10 bytes are 5 two-byte units, 10 bytes,
    // or -10 for the negative scale.
    EXPECT_EQ(*buf.getTextCharSize(2), 5);
    EXPECT_EQ(*buf.getByteSize(), 10);
    EXPECT_EQ(*buf.getSize(0, -1), -10);
    int* count = buf.getEmptySize();
    EXPECT_EQ(*count, 0);

    // Text of 9 two-byte units needs 20 bytes: the filler must fill again.
    buf.getTextCharSize(2);
    *buf.getTextCharSize(2) = 9;
    // Nine units and a terminator take (9 + 1) * 2 = 20 bytes, more than the 10 available, so the
    // buffer grows and 1 asks for another fill.
    EXPECT_EQ(buf.checkSize(), 1);
    EXPECT_EQ(buf.size, 9);
    EXPECT_EQ(buf.capacity, 20);
    *buf.getByteSize() = 20;
    EXPECT_EQ(buf.checkSize(), 0);
    // A huge count does not wrap into a small size.
    *buf.getTextCharSize(4) = 0x7FFFFFFF;
    // Four times 0x7FFFFFFF does not fit in 32 bits, so the request must end in bad_alloc and not
    // in a small block.
    EXPECT_THROW(buf.checkSize(), std::bad_alloc);
}

}  // namespace
