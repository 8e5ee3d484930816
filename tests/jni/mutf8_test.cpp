/*
 * Checks the modified UTF-8 functions in both directions, units to bytes and bytes to units. Two
 * helpers carry the tests: each asks the size function first, allocates just that much, converts,
 * and expects the count written to equal the size announced. Tables fix the exact bytes and units
 * of chosen inputs, while loops over single units and short byte strings look for the size
 * function and its converter drifting apart.
 */
#include "support/mutf8.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using Units = std::vector<unsigned short>;

Bytes encode(const Units& units) {
    const long long size = sizeofEncodedJavaUtf8String(units.data(), static_cast<int>(units.size()));
    Bytes out(static_cast<std::size_t>(size));
    const long long written =
        encodeJavaUtf8String(units.data(), static_cast<int>(units.size()), out.data());
    EXPECT_EQ(written, size);
    return out;
}

// Decodes from a heap block of exactly the input's size, so that ASan sees any read beyond it.
Units decode(const Bytes& bytes) {
    const int len = static_cast<int>(bytes.size());
    std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    const int count = sizeofJavaUtf8String(exact.get(), len);
    // No spare unit is allocated, so a decoder that writes more than the size function counted
    // runs past the heap block.
    std::unique_ptr<unsigned short[]> out(new unsigned short[static_cast<std::size_t>(count)]);
    const int written = javaUtf8ToStringData(exact.get(), len, out.get());
    EXPECT_EQ(written, count) << "size and decoder disagree";
    return Units(out.get(), out.get() + written);
}

TEST(Mutf8Encode, UnitsOfEveryWidth) {
    struct Case {
        Units units;
        Bytes bytes;
    };
    // The width changes at 0x80 and 0x800: 0x00E9 splits into 00011 and 101001 and becomes C3 A9,
    // while 0x20AC needs three bytes. Zero is the exception and takes two bytes, C0 80.
    const Case cases[] = {
        {{0x0041, 0x0000, 0x00E9, 0x20AC}, {0x41, 0xC0, 0x80, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}},
        {{0x0001, 0x007F, 0x0080, 0x07FF, 0x0800}, {0x01, 0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80}},
        {{0xFFFF}, {0xEF, 0xBF, 0xBF}},
        // A surrogate pair stays two three-byte sequences; lone surrogates encode the same way.
        {{0xD83D, 0xDE00}, {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}},
        {{0xDC00, 0x0041, 0xD800}, {0xED, 0xB0, 0x80, 0x41, 0xED, 0xA0, 0x80}},
    };
    for (const Case& c : cases) {
        // Each direction is held against the table by itself, because in a mere round trip
        // matching errors in encoder and decoder would cancel out.
        EXPECT_EQ(encode(c.units), c.bytes);
        EXPECT_EQ(decode(c.bytes), c.units);
    }
    const Units mixed = {0x0041, 0x0000, 0x00E9, 0x20AC};
    // The widths add up to 1 + 2 + 2 + 3, the zero unit counting as two bytes.
    EXPECT_EQ(sizeofEncodedJavaUtf8String(mixed.data(), 4), 8);
}

TEST(Mutf8Encode, NullOrEmptyGivesNothing) {
    unsigned char out[4] = {9, 9, 9, 9};
    const unsigned short unit = 0x41;
    EXPECT_EQ(sizeofEncodedJavaUtf8String(nullptr, 3), 0);
    EXPECT_EQ(sizeofEncodedJavaUtf8String(&unit, 0), 0);
    EXPECT_EQ(sizeofEncodedJavaUtf8String(&unit, -1), 0);
    EXPECT_EQ(encodeJavaUtf8String(nullptr, 3, out), 0);
    EXPECT_EQ(encodeJavaUtf8String(&unit, -5, out), 0);
    // The 9 stored beforehand shows that not even a terminator was written.
    EXPECT_EQ(out[0], 9);
}

TEST(Mutf8Encode, EverySingleUnitRoundTrips) {
    // The counter is wider than a unit, since an unsigned short would wrap from 0xFFFF to 0 and
    // never end the loop.
    for (unsigned u = 0; u <= 0xFFFF; ++u) {
        const Units units = {static_cast<unsigned short>(u)};
        const Bytes bytes = encode(units);
        ASSERT_EQ(decode(bytes), units) << "unit " << u;
        for (unsigned char b : bytes) ASSERT_NE(b, 0) << "zero byte in encoding of " << u;
    }
}

TEST(Mutf8Decode, Table) {
    struct Case {
        const char* what;
        Bytes bytes;
        Units units;
    };
    // Malformed bytes are not rejected: a byte that starts no complete sequence becomes a unit of
    // its own value. C3 29 gives (3 << 6) | 0x29 = 0x00E9, as just the low six bits of the second
    // byte count. A three-byte lead with one byte missing swallows the byte after it, so 41 E2 82
    // yields two units.
    const Case cases[] = {
        {"ascii", {0x41, 0x42}, {0x41, 0x42}},
        {"zero byte inside len", {0x41, 0x00, 0x42}, {0x41, 0x0000, 0x42}},
        {"C0 80 is the zero unit", {0xC0, 0x80}, {0x0000}},
        {"over-long three-byte zero", {0xE0, 0x80, 0x80}, {0x0000}},
        {"top bits of following bytes ignored", {0xC3, 0x29}, {0x00E9}},
        {"lone continuation byte", {0x80, 0x41}, {0x0080, 0x41}},
        {"continuation BF", {0xBF}, {0x00BF}},
        {"four-byte lead F0", {0xF0, 0x9F, 0x98, 0x80}, {0x00F0, 0x009F, 0x0098, 0x0080}},
        {"lead FF", {0xFF, 0x41}, {0x00FF, 0x41}},
        {"two-byte lead cut short", {0x41, 0xC3}, {0x41, 0x00C3}},
        {"three-byte lead cut after one", {0xE2}, {0x00E2}},
        {"three-byte lead cut after two", {0x41, 0xE2, 0x82}, {0x41, 0x00E2}},
        {"surrogate pair", {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}, {0xD83D, 0xDE00}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.units) << c.what;
}

TEST(Mutf8Decode, NullOrEmptyGivesNothing) {
    const unsigned char byte = 0x41;
    unsigned short out = 7;
    EXPECT_EQ(sizeofJavaUtf8String(nullptr, 4), 0);
    EXPECT_EQ(sizeofJavaUtf8String(&byte, 0), 0);
    EXPECT_EQ(sizeofJavaUtf8String(&byte, -3), 0);
    EXPECT_EQ(javaUtf8ToStringData(&byte, 0, &out), 0);
    EXPECT_EQ(javaUtf8ToStringData(nullptr, 2, &out), 0);
    EXPECT_EQ(out, 7);
}

TEST(Mutf8Decode, SizeAgreesWithDecoderOnEveryShortInput) {
    // Every input of one and two bytes, and random longer ones biased towards lead bytes.
    for (unsigned a = 0; a < 256; ++a) {
        // The result is dropped because the check is the expectation inside decode.
        decode({static_cast<unsigned char>(a)});
        for (unsigned b = 0; b < 256; ++b) {
            decode({static_cast<unsigned char>(a), static_cast<unsigned char>(b)});
        }
    }
    // The fixed seed repeats the same inputs on every run, so a failure can be reproduced.
    std::mt19937 rng(12345);
    const unsigned char interesting[] = {0x00, 0x41, 0x7F, 0x80, 0xBF, 0xC0, 0xC3, 0xDF,
                                         0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xFF};
    for (int round = 0; round < 20000; ++round) {
        Bytes bytes(rng() % 9 + 1);
        for (auto& b : bytes) b = interesting[rng() % sizeof interesting];
        decode(bytes);
    }
}

}  // namespace
