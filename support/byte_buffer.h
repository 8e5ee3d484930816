#pragma once
// A growable byte buffer for fillers that first report the size they need.
class byte_buffer {
public:
    unsigned char* data;  // owned
    int size;
    int capacity;   // bytes of data
    int count;      // the number of units a filler asks for
    int isText;     // one unit more is needed for a terminator
    int unitBytes;  // bytes per unit

    explicit byte_buffer(int n);
    ~byte_buffer();
    byte_buffer(const byte_buffer&) = delete;
    byte_buffer& operator=(const byte_buffer&) = delete;

    // When n exceeds the capacity, replaces data by n new bytes (old contents dropped). Returns data.
    unsigned char* need(int n);
    // Stores both; count := capacity / unitBytes (unitBytes -1: count := -capacity). Returns &count.
    int* getSize(int isText, int unitBytes);
    int* getTextCharSize(int unitBytes);
    int* getByteSize();
    int* getEmptySize();
    // size := count; grows data when the count needs more than the capacity and returns 1 (fill
    // again), else 0.
    int checkSize();
};
