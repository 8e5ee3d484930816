#include "support/text_sort.h"

#include <algorithm>
#include <memory>

#include "support/java_string.h"

namespace {

// Merges src[lo, mid) and src[mid, hi) into dst[lo, hi). Returns a callback's error or 0.
int mergeRuns(sort_info* info, const int* src, int* dst, int lo, int mid, int hi) {
    int l = lo;
    int r = mid;
    int out = lo;
    while (l < mid && r < hi) {
        int error = 0;
        const int c = info->compare(info, src[l], src[r], &error);
        if (error != 0) return error;
        const bool takeLeft = info->descending ? c > 0 : c <= 0;
        dst[out++] = takeLeft ? src[l++] : src[r++];
    }
    while (l < mid) dst[out++] = src[l++];
    while (r < hi) dst[out++] = src[r++];
    return 0;
}

}  // namespace

int sort(sort_info* info) {
    const int n = info->count;
    std::unique_ptr<int[]> work(new int[n > 0 ? static_cast<std::size_t>(n) : 0u]);
    int* src = info->items;
    int* dst = work.get();
    int error = 0;
    for (long long width = 1;; width *= 2) {
        info->src = src;
        info->dst = dst;
        bool merged = false;
        bool sorted = false;
        for (long long i = 0; i < n; i += 2 * width) {
            if (i + width >= n && !merged) {
                sorted = true;  // the whole array is one run
                break;
            }
            const int lo = static_cast<int>(i);
            const int mid = static_cast<int>(std::min<long long>(i + width, n));
            const int hi = static_cast<int>(std::min<long long>(i + 2 * width, n));
            error = mergeRuns(info, src, dst, lo, mid, hi);
            if (error != 0) break;
            merged = true;
        }
        if (error != 0 || sorted || !merged) break;
        std::swap(src, dst);
    }
    // src holds a complete permutation: the sorted run, or after an error the last whole pass (a
    // merge stopped half-way only ever spoils dst).
    if (src != info->items) std::copy(src, src + n, info->items);
    return error;
}

int compareJavaString(sort_info* info, int a, int b, int* /*error*/) {
    auto** strings = static_cast<java_string**>(info->data);
    return java_string::compare(strings[a], strings[b]);
}
