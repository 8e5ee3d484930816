/*
 * Lends a filler a buffer and a count to overwrite, then checks whether the reported count fits.
 * The order is getSize or a variant, fill, checkSize, and a second fill when that returns 1.
 */
#include "support/byte_buffer.h"

#include <climits>
#include <new>

byte_buffer::byte_buffer(int n)
    : data(new unsigned char[n > 0 ? static_cast<unsigned>(n) : 0u]),
      size(n > 0 ? n : 0),
      capacity(n > 0 ? n : 0),
      count(0),
      isText(0),
      unitBytes(1) {}

byte_buffer::~byte_buffer() { delete[] data; }

unsigned char* byte_buffer::need(int n) {
    if (n > capacity) {
        // Allocated before the old block is deleted, so a failed allocation leaves the buffer as
        // it was.
        unsigned char* bigger = new unsigned char[static_cast<unsigned>(n)];
        delete[] data;
        data = bigger;
        capacity = n;
    }
    return data;
}

int* byte_buffer::getSize(int text, int bytesPerUnit) {
    isText = text;
    unitBytes = bytesPerUnit;
    count = bytesPerUnit == -1 ? -capacity : capacity / bytesPerUnit;
    return &count;
}

int* byte_buffer::getTextCharSize(int bytesPerUnit) { return getSize(1, bytesPerUnit); }

int* byte_buffer::getByteSize() { return getSize(0, 1); }

int* byte_buffer::getEmptySize() {
    getByteSize();
    count = 0;
    return &count;
}

int byte_buffer::checkSize() {
    size = count;
    // A filler may report any count: work in 64 bits so that a large one cannot wrap to a small size.
    const long long units = isText ? static_cast<long long>(count) + 1 : count;
    // With capacity 10, text and two-byte units, a count of 5 needs (5 + 1) * 2 = 12 bytes, so
    // data grows.
    const long long needed = units * unitBytes;
    if (needed > capacity) {
        if (needed > INT_MAX) throw std::bad_alloc();
        need(static_cast<int>(needed));
        return 1;
    }
    return 0;
}
