#pragma once
// A stable bottom-up merge sort of 32-bit values over a comparison callback.

struct sort_info;
using sort_compare_fn = int (*)(sort_info* info, int a, int b, int* error);

struct sort_info {
    int* items;   // the caller's values, sorted in place
    int* src;     // working pointers set during the passes
    int* dst;
    int count;
    int descending;
    sort_compare_fn compare;  // may set *error nonzero to stop the sort
    void* data;               // the caller's, passed through
};

// 0 on success, else the error a callback reported. After an error the items still hold every
// value once (in the order of the last completed pass).
int sort(sort_info* info);

// java_string::compare of data[a] and data[b], data being a java_string* array; never sets error.
int compareJavaString(sort_info* info, int a, int b, int* error);
