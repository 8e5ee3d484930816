/*
 * Converts between 8-bit text, modified UTF-8 and UTF-16, and measures, copies and compares such
 * text. The converters follow one path: reject null, turn a negative length into a measured one,
 * allocate one element more than needed, fill, and terminate. The two UTF-8 directions first ask
 * the codec for the exact output size and then run it over the same input. No state is kept
 * between calls, apart from the C locale that case folding consults.
 */
#include "support/text_convert.h"

#include <cctype>
#include <cstring>

#include "support/mutf8.h"

char* toTextUtf8(const unsigned short* chars, int len) {
    if (chars == nullptr) return nullptr;
    if (len < 0) len = stringLength(chars);
    // A unit can take up to three bytes, so the size is held in 64 bits. The units 0x41 and 0
    // encode as 41 C0 80: size is 3 and four bytes are allocated.
    const long long size = sizeofEncodedJavaUtf8String(chars, len);
    char* out = new char[static_cast<std::size_t>(size) + 1];
    encodeJavaUtf8String(chars, len, reinterpret_cast<unsigned char*>(out));
    out[size] = 0;
    return out;
}

char* toText(const unsigned short* chars, int len) {
    if (chars == nullptr) return nullptr;
    if (len < 0) len = stringLength(chars);
    char* out = new char[static_cast<std::size_t>(len) + 1];
    // Keeping the low byte loses information above 0xFF: 0x20AC becomes 0xAC, and 0x0100 becomes a
    // zero byte that ends the text early for strlen-style readers.
    for (int i = 0; i < len; ++i) out[i] = static_cast<char>(chars[i] & 0xFF);
    out[len] = 0;
    return out;
}

char* toText(const char* text, int len) {
    if (text == nullptr) return nullptr;
    if (len < 0) len = textLength(text);
    char* out = new char[static_cast<std::size_t>(len) + 1];
    if (len > 0) std::memcpy(out, text, static_cast<std::size_t>(len));
    out[len] = 0;
    return out;
}

char* copyString(const char* text, int len) {
    if (text == nullptr) return nullptr;
    if (len < 0) len = textLength(text);
    // The trailing parentheses zero the whole array, which provides both the padding and the
    // terminator. For "ab" with len 5 the result is the two letters and four zero bytes.
    char* out = new char[static_cast<std::size_t>(len) + 1]();
    for (int i = 0; i < len && text[i] != 0; ++i) out[i] = text[i];
    return out;
}

unsigned short* toUnicode(const unsigned short* chars, int len) {
    if (chars == nullptr) return nullptr;
    if (len < 0) len = stringLength(chars);
    unsigned short* out = new unsigned short[static_cast<std::size_t>(len) + 1];
    // memcpy counts bytes, hence the factor for the unit size.
    if (len > 0) std::memcpy(out, chars, static_cast<std::size_t>(len) * sizeof(unsigned short));
    out[len] = 0;
    return out;
}

unsigned short* utf8ToUnicode(const char* text, int len) {
    if (text == nullptr) return nullptr;
    if (len < 0) len = textLength(text);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // Sizing and decoding must see the same bytes and len, since the buffer has room for exactly
    // this many units plus the terminator.
    const int units = sizeofJavaUtf8String(bytes, len);
    unsigned short* out = new unsigned short[static_cast<std::size_t>(units) + 1];
    javaUtf8ToStringData(bytes, len, out);
    out[units] = 0;
    return out;
}

// Plain char text is taken as modified UTF-8 here; for one unit per byte call asciiToUnicode.
unsigned short* toUnicode(const char* text, int len) { return utf8ToUnicode(text, len); }

unsigned short* asciiToUnicode(const char* text, int len) {
    if (text == nullptr) return nullptr;
    if (len < 0) len = textLength(text);
    unsigned short* out = new unsigned short[static_cast<std::size_t>(len) + 1];
    // Where char is signed, the byte 0xE9 would widen to 0xFFE9 without this cast; with it the
    // unit is 0x00E9.
    for (int i = 0; i < len; ++i) out[i] = static_cast<unsigned char>(text[i]);
    out[len] = 0;
    return out;
}

int stringLength(const unsigned short* chars) {
    if (chars == nullptr) return 0;
    int n = 0;
    while (chars[n] != 0) ++n;
    return n;
}

int uniLength(const unsigned short* chars) { return stringLength(chars); }

int lengthOf(const unsigned short* chars) { return stringLength(chars); }

int textLength(const char* text) {
    return text == nullptr ? 0 : static_cast<int>(std::strlen(text));
}

int lengthOf(const char* text) { return static_cast<int>(std::strlen(text)); }

char* txtcpy(char* dst, const char* src, int max) {
    if (dst == nullptr) return nullptr;
    int n = 0;
    if (src != nullptr) {
        for (; (max < 0 || n < max) && src[n] != 0; ++n) dst[n] = src[n];
    }
    // n is at most max when a limit is given: "hello" with max 3 stores "hel" and puts the zero at
    // index 3, the fourth byte.
    dst[n] = 0;
    return dst;
}

void toCharArray(unsigned short* dst, const char* src) {
    if (dst == nullptr || src == nullptr) return;
    for (int i = 0; src[i] != 0; ++i) dst[i] = static_cast<unsigned char>(src[i]);
}

void toCharArray(unsigned short* dst, const unsigned short* src, int max) {
    if (dst == nullptr || src == nullptr) return;
    for (int i = 0; (max < 0 || i < max) && src[i] != 0; ++i) dst[i] = src[i];
}

namespace {

int signedByte(char c, bool foldCase) {
    if (foldCase) {
        // toupper takes the byte as unsigned char; its result is read as a signed byte again.
        return static_cast<signed char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // The explicit cast makes the order the same on platforms where plain char is unsigned.
    return static_cast<signed char>(c);
}

}  // namespace

// Both lengths must be real counts; a negative one is not replaced by a measured length, and zero
// bytes are compared like others.
int CompareString(int /*locale*/, int flags, const char* a, int lenA, const char* b, int lenB) {
    const bool foldCase = (flags & 1) != 0;
    for (int i = 0; i < lenA; ++i) {
        // b ran out while all earlier bytes matched, so a is longer and sorts after it: "abc"
        // against "ab" gives 1 at i = 2.
        if (i >= lenB) return 1;
        const int ca = signedByte(a[i], foldCase);
        const int cb = signedByte(b[i], foldCase);
        if (ca > cb) return 1;
        if (ca < cb) return -1;
    }
    return lenA < lenB ? -1 : 0;
}
