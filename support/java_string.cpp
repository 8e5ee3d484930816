/*
 * Builds, joins, converts and compares UTF-16 strings held in one owned array. Appending ends in
 * the cat overload for units, which grows the array through expand and fills the new tail; native
 * text is decoded first and then takes the same path. Each growth replaces the array, so a pointer
 * taken from chars is stale after it.
 */
#include "support/java_string.h"

#include <climits>
#include <cstring>
#include <new>

#include "support/object_access.h"
#include "support/text_convert.h"

byte_buffer java_string::strOne(0);
byte_buffer java_string::strTwo(0);

java_string::java_string() : chars(nullptr), length(0) {}

java_string::java_string(const char* text, int len) : chars(nullptr), length(0) { cat(text, len); }

java_string::java_string(const unsigned short* units, int len) : chars(nullptr), length(0) {
    cat(units, len);
}

java_string::java_string(object_access& access, jhandle jstring) : chars(nullptr), length(0) {
    access.objectToJavaString(*this, jstring);
}

java_string::~java_string() { delete[] chars; }

int java_string::isNull() const { return chars == nullptr ? 1 : 0; }

// The new array is allocated before the old one is freed, so a failed allocation leaves the string
// as it was. The units are not initialized; the caller fills them.
void java_string::make(int len) {
    if (len < 0) len = 0;
    unsigned short* fresh = new unsigned short[static_cast<std::size_t>(len)];
    delete[] chars;
    chars = fresh;
    length = len;
}

// The old array is freed first, so units must not point into this string. Null units leave the
// string empty, not null.
java_string& java_string::make(const unsigned short* units, int len) {
    make(0);
    return cat(units, len);
}

java_string& java_string::make(const char* text, int len) {
    make(0);
    return cat(text, len);
}

// A negative len means "up to the terminator" and is replaced in place by the measured length. A 0
// result makes cat do nothing, so a null string stays null.
int java_string::checkChars(const unsigned short* units, int& len) {
    if (units == nullptr) return 0;
    if (len < 0) len = stringLength(units);
    return 1;
}

int java_string::checkChars(const char* text, int& len) {
    if (text == nullptr) return 0;
    if (len < 0) len = textLength(text);
    return 1;
}

// Only the old units are copied: growing 3 units by 2 allocates 5 and leaves the last 2 for the
// caller to set. Growing a null string by 0 makes it empty and non-null.
void java_string::expand(int n) {
    if (n < 0) n = 0;
    // The length is an int: a string that would pass INT_MAX units cannot be held.
    if (n > INT_MAX - length) throw std::bad_alloc();
    const std::size_t newLength = static_cast<std::size_t>(length) + static_cast<std::size_t>(n);
    unsigned short* grown = new unsigned short[newLength];
    if (length > 0) std::memcpy(grown, chars, static_cast<std::size_t>(length) * sizeof(unsigned short));
    delete[] chars;
    chars = grown;
    length = static_cast<int>(newLength);
}

java_string& java_string::cat(const unsigned short* units, int len) {
    if (!checkChars(units, len)) return *this;
    // expand changes length, so the write position must be saved before the call.
    const int old = length;
    expand(len);
    if (len > 0) std::memcpy(chars + old, units, static_cast<std::size_t>(len) * sizeof(unsigned short));
    return *this;
}

java_string& java_string::catAndDelete(unsigned short* units, int len) {
    cat(units, len);
    delete[] units;
    return *this;
}

java_string& java_string::cat(const char* text, int len) {
    if (!checkChars(text, len)) return *this;
    // len counts bytes, not units, so it cannot be reused after decoding: the two bytes C3 A9
    // become one unit. Passing -1 measures the decoded array instead.
    return catAndDelete(::toUnicode(text, len), -1);
}

java_string& java_string::catAndDelete(char* text, int len) {
    cat(text, len);
    delete[] text;
    return *this;
}

java_string& java_string::operator<<(const char* text) { return cat(text, -1); }

java_string& java_string::operator<<(const unsigned short* units) { return cat(units, -1); }

java_string& java_string::operator<<(java_string& other) {
    if (other.chars == nullptr) return *this;
    // Up to the first zero unit of other, never beyond its length.
    int n = 0;
    while (n < other.length && other.chars[n] != 0) ++n;
    // Appending to itself needs a copy, because expand frees the array that cat would still read
    // from. With units a, b, 0, c, n is 2 and the result has 6 units.
    if (&other == this) {
        unsigned short* copy = ::toUnicode(other.chars, n);
        return catAndDelete(copy, n);
    }
    return cat(other.chars, n);
}

char* java_string::toText() const {
    return chars == nullptr ? nullptr : toTextUtf8(chars, length);
}

char* java_string::toTextNoUtf8() const {
    return chars == nullptr ? nullptr : ::toText(chars, length);
}

char* java_string::toNativeText(int max) const {
    char* text = toTextNoUtf8();
    // With 5 units and max 3, the terminator goes to index 3 and three characters remain. A
    // negative max, or one of at least length, cuts nothing.
    if (text != nullptr && max >= 0 && max < length) text[max] = 0;
    return text;
}

unsigned short* java_string::toUnicode() const {
    return chars == nullptr ? nullptr : ::toUnicode(chars, length);
}

unsigned char* java_string::toText(byte_buffer* buf) const {
    unsigned char* out = buf->need(length);
    for (int i = 0; i < length; ++i) out[i] = static_cast<unsigned char>(chars[i] & 0xFF);
    return out;
}

// The identity test comes first so that two null pointers are equal. Both byte copies must exist
// at once, hence two buffers.
int java_string::compare(java_string* a, java_string* b) {
    if (a == b) return 0;
    if (a == nullptr) return -1;
    if (b == nullptr) return 1;
    const auto* bytesA = reinterpret_cast<const char*>(a->toText(&strOne));
    const auto* bytesB = reinterpret_cast<const char*>(b->toText(&strTwo));
    const int flags = a->length == b->length ? 2 : 3;
    const int r = CompareString(0, flags, bytesA, a->length, bytesB, b->length);
    if (r == 0) return 0;
    return r == -1 ? -1 : 1;
}
