#pragma once
#include "support/byte_buffer.h"
#include "support/jhandle.h"

class object_access;

// UTF-16 text owned by native code. A default-constructed string is null (no array); make(0) gives
// an empty, non-null one. Native text given to it is decoded as Java's modified UTF-8.
class java_string {
public:
    unsigned short* chars;  // owned; null for a null string
    int length;             // units in chars, no terminator stored

    // Byte copies compared by compare(); process-wide, so compare() is not thread-safe.
    static byte_buffer strOne;
    static byte_buffer strTwo;

    java_string();
    java_string(const char* text, int len);
    java_string(const unsigned short* chars, int len);
    // Copies a Java string's units; a null or unreadable string leaves this string null.
    java_string(object_access& access, jhandle jstring);
    ~java_string();
    java_string(const java_string&) = delete;
    java_string& operator=(const java_string&) = delete;

    int isNull() const;
    void make(int len);
    java_string& make(const unsigned short* chars, int len);
    java_string& make(const char* text, int len);
    static int checkChars(const unsigned short* chars, int& len);
    static int checkChars(const char* text, int& len);
    void expand(int n);
    java_string& cat(const unsigned short* chars, int len);
    java_string& catAndDelete(unsigned short* chars, int len);
    java_string& cat(const char* text, int len);
    java_string& catAndDelete(char* text, int len);
    java_string& operator<<(const char* text);
    java_string& operator<<(const unsigned short* chars);
    java_string& operator<<(java_string& other);

    // New terminated arrays (delete[]); null for a null string.
    char* toText() const;          // modified UTF-8
    char* toTextNoUtf8() const;    // low byte of each unit
    char* toNativeText(int max) const;  // toTextNoUtf8 cut to max when 0 <= max < length
    unsigned short* toUnicode() const;
    // Low byte of each unit into buf, no terminator; returns buf's data.
    unsigned char* toText(byte_buffer* buf) const;

    // -1, 0 or 1; a null pointer orders first. Uses strOne/strTwo.
    static int compare(java_string* a, java_string* b);
};
