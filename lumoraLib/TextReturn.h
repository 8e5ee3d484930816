// How every text result reaches the caller's (buffer, size, outLength).
#pragma once

namespace drl::lumora {

// Copies `text` (null counts as the empty text) into the caller's buffer:
//  - buffer null: nothing copied, 2008, *outLength = length + 1 (the size needed);
//  - size >= length + 1: the whole text with its zero byte, 0, *outLength = length + 1;
//  - 0 < size < length + 1: size - 1 characters and a zero byte, 2008, *outLength = size;
//  - size <= 0: buffer untouched, 2008, *outLength = 0.
// outLength is written only when not null. A needed size beyond int range is reported as
// INT_MAX.
int fillClientString(char* buffer, const char* text, int size, int* outLength) noexcept;

}  // namespace drl::lumora
