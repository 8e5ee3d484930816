#ifndef DRL_CAMERA_BAYERTORGB24_H
#define DRL_CAMERA_BAYERTORGB24_H

#include <cstdint>

// Converts a blue-green / green-red Bayer frame (BA81: row 0 starts with blue) of width x height
// samples, one byte each, into width x height pixels of red, green, blue. Each missing colour is
// the truncated mean of its nearest samples of that colour; on the border, where some of them
// lie outside, the nearest inside sample (or the mean of the two inside) stands in, so nothing
// outside the frame is read. On x86 CPUs with SSSE3 the inside of each row is converted 16
// pixels at a time, with the same results.
//
// Writes nothing and returns false unless width and height are both even and positive (odd
// sizes would make the border rules read past the frame).
bool bayerToRgb24(uint8_t* dst, const uint8_t* src, int width, int height);

#endif
