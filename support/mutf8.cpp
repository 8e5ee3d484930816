/*
 * Converts between UTF-16 units and Java's modified UTF-8, in each direction with one pass that
 * measures and one that writes, so that the caller can allocate in between. Both encoding
 * functions sort units by the same ranges and both decoding functions advance by stepSize, which
 * is what makes a measured buffer fit.
 */
#include "support/mutf8.h"

namespace {

int encodedSize(unsigned short u) {
    if (u >= 0x0001 && u <= 0x007F) return 1;
    // These ranges must stay equal to the branches in encodeJavaUtf8String, or the measured size
    // and the bytes written drift apart.
    if (u <= 0x07FF) return 2;  // includes U+0000 as C0 80
    return 3;
}

// Bytes of one decoding step starting at a lead byte with `remaining` bytes left (>= 1). A lead
// byte whose sequence does not fit consumes everything that is left; a bad lead byte one byte.
int stepSize(unsigned char lead, int remaining) {
    int want = 1;
    if ((lead & 0xE0) == 0xC0) {
        want = 2;
    } else if ((lead & 0xF0) == 0xE0) {
        want = 3;
    }
    // Lead E2 with two bytes left wants 3 and gets 2, so the loops land exactly on len. The result
    // is at least 1, so they also advance.
    return want <= remaining ? want : remaining;
}

}  // namespace

long long sizeofEncodedJavaUtf8String(const unsigned short* chars, int len) {
    if (chars == nullptr || len <= 0) return 0;
    long long total = 0;
    for (int i = 0; i < len; ++i) total += encodedSize(chars[i]);
    return total;
}

long long encodeJavaUtf8String(const unsigned short* chars, int len, unsigned char* out) {
    if (chars == nullptr || len <= 0) return 0;
    unsigned char* p = out;
    for (int i = 0; i < len; ++i) {
        const unsigned short u = chars[i];
        // U+0000 fails this test and falls into the two-byte branch. U+20AC takes the last one: E2
        // 82 AC.
        if (u >= 0x0001 && u <= 0x007F) {
            *p++ = static_cast<unsigned char>(u);
        } else if (u <= 0x07FF) {
            *p++ = static_cast<unsigned char>(0xC0 | (u >> 6));
            *p++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        } else {
            *p++ = static_cast<unsigned char>(0xE0 | (u >> 12));
            *p++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        }
    }
    return p - out;
}

int sizeofJavaUtf8String(const unsigned char* bytes, int len) {
    if (bytes == nullptr || len <= 0) return 0;
    int units = 0;
    for (int i = 0; i < len; i += stepSize(bytes[i], len - i)) ++units;
    return units;
}

int javaUtf8ToStringData(const unsigned char* bytes, int len, unsigned short* out) {
    if (bytes == nullptr || len <= 0) return 0;
    int units = 0;
    int i = 0;
    while (i < len) {
        const unsigned char b = bytes[i];
        int step = stepSize(b, len - i);
        unsigned short u = b;  // one-byte units, bad lead bytes and cut-short sequences
        // The step test keeps the reads below len. E2 82 AC gives 0x2000 | 0x80 | 0x2C = U+20AC.
        if ((b & 0xE0) == 0xC0 && step == 2) {
            u = static_cast<unsigned short>(((b & 0x1F) << 6) | (bytes[i + 1] & 0x3F));
        } else if ((b & 0xF0) == 0xE0 && step == 3) {
            u = static_cast<unsigned short>(((b & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) |
                                            (bytes[i + 2] & 0x3F));
        }
        out[units++] = u;
        i += step;
    }
    return units;
}
