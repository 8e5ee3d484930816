#pragma once
#include "support/jhandle.h"

// One argument or result cell of a Java call, laid out as JNI's jvalue: every member starts at the
// first byte. A reference goes into l (never into i).
union JValue {
    unsigned char z;  // boolean
    signed char b;    // byte
    unsigned short c; // char
    short s;
    int i;
    long long j;
    float f;
    double d;
    jhandle l;        // reference
};
static_assert(sizeof(JValue) == 8, "JValue must be one 8-byte cell");
