#pragma once
// Java's modified UTF-8 (the encoding of JNI's UTF functions and of class files).
//
// Encoding: U+0001..U+007F take one byte; U+0000 and U+0080..U+07FF two bytes (U+0000 is C0 80, so
// encoded text never holds a zero byte); everything else three bytes. Surrogates are encoded one
// unit at a time (a supplementary character becomes six bytes), never as four-byte sequences.
//
// Decoding never reads a byte at or beyond len. One unit is produced per step:
//   - lead byte below 0x80: that byte (a zero byte gives U+0000), 1 byte;
//   - 110xxxxx + 1 byte, 1110xxxx + 2 bytes: the usual value; the top bits of the following bytes are
//     not checked and over-long forms are accepted (C0 80 gives U+0000);
//   - a lead byte 0x80..0xBF or 0xF0..0xFF: one unit holding the byte's own value (U+0080..U+00FF,
//     i.e. the byte read as Latin-1), 1 byte;
//   - a two- or three-byte lead whose sequence is cut short by len: one unit holding the lead byte's
//     own value (U+00C0..U+00EF), and every remaining byte is consumed.
// sizeofJavaUtf8String counts exactly these steps, so it always equals what javaUtf8ToStringData
// writes for the same input.

// Bytes needed to encode len units; 0 for null chars or len <= 0. 64-bit: three bytes per unit of a
// maximal Java string do not fit in an int.
long long sizeofEncodedJavaUtf8String(const unsigned short* chars, int len);

// Writes the encoding of len units to out (no terminator) and returns the bytes written (always
// sizeofEncodedJavaUtf8String(chars, len)); 0 for null chars or len <= 0.
long long encodeJavaUtf8String(const unsigned short* chars, int len, unsigned char* out);

// Number of units that decoding len bytes gives; 0 for null bytes or len <= 0.
int sizeofJavaUtf8String(const unsigned char* bytes, int len);

// Decodes len bytes into out (no terminator); out needs sizeofJavaUtf8String(bytes, len) units.
// Returns the units written; 0 for null bytes or len <= 0.
int javaUtf8ToStringData(const unsigned char* bytes, int len, unsigned short* out);
