#pragma once
// Conversions between 8-bit text, modified UTF-8 and UTF-16, and small text helpers.
//
// Every function that returns new text returns an array made with new[]; the caller releases it with
// delete[]. A null source gives a null result. A negative len means "up to the source's terminating
// zero".

// Modified UTF-8 of the units plus one zero byte; a zero unit becomes C0 80, so the only zero byte of
// the result is its terminator.
char* toTextUtf8(const unsigned short* chars, int len);
// One byte per unit (the unit's low 8 bits) plus a zero byte.
char* toText(const unsigned short* chars, int len);
// The len bytes as they are plus a zero byte.
char* toText(const char* text, int len);
// len + 1 bytes: the text up to its first zero byte (at most len bytes; the rest are zero), then a
// zero byte. Never reads past the first zero byte.
char* copyString(const char* text, int len);
// The len units plus a zero unit.
unsigned short* toUnicode(const unsigned short* chars, int len);
// The units decoded from len bytes of modified UTF-8 (see support/mutf8.h) plus a zero unit.
unsigned short* utf8ToUnicode(const char* text, int len);
// utf8ToUnicode(text, len).
unsigned short* toUnicode(const char* text, int len);
// One unit per byte (0..255) plus a zero unit.
unsigned short* asciiToUnicode(const char* text, int len);

// Units before the first zero unit; 0 for null.
int stringLength(const unsigned short* chars);
int uniLength(const unsigned short* chars);
int lengthOf(const unsigned short* chars);
// Bytes before the first zero byte; 0 for null.
int textLength(const char* text);
// Bytes before the first zero byte; text must not be null.
int lengthOf(const char* text);

// Copies src up to its zero byte but at most max characters (negative max: no limit), then writes a
// zero byte, so dst needs max + 1 bytes. A null src counts as empty. Returns dst.
char* txtcpy(char* dst, const char* src, int max);
// Widens each byte of src (0..255) up to its zero byte into dst; writes no terminator.
void toCharArray(unsigned short* dst, const char* src);
// Copies the units of src up to its zero unit but at most max units (negative max: no limit);
// writes no terminator.
void toCharArray(unsigned short* dst, const unsigned short* src, int max);

// Byte-wise comparison: -1, 0 or 1. Bytes compare as signed 8-bit values (0x80..0xFF before
// 0x00..0x7F); flags bit 0 folds both sides with toupper of the current locale; other bits and the
// locale are ignored. A proper prefix compares as less.
int CompareString(int locale, int flags, const char* a, int lenA, const char* b, int lenB);
