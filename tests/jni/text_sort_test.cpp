/*
 * Tests a sort that rearranges integers through a callback. The integers are positions in data
 * that only the callback understands, handed along in the untyped data pointer. A helper ties the
 * caller's vector and context into a sort_info, which points at both, so they must outlive the
 * call to sort.
 */
#include "support/text_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/java_string.h"

namespace {

struct Record {
    int key;
    int order;  // input position, to see stability
};

struct Context {
    std::vector<Record> records;
    int calls = 0;
    // Calls are numbered from 0, so -1 never matches.
    int failAt = -1;  // call number that reports an error
};

// The arguments a and b are the item values, used as indices into records, and not positions
// within items.
int compareKeys(sort_info* info, int a, int b, int* error) {
    auto* context = static_cast<Context*>(info->data);
    // The count rises even for the failing call, so failAt 3 leaves calls at 4.
    if (context->calls++ == context->failAt) {
        *error = 99;
        return 0;
    }
    return context->records[a].key - context->records[b].key;
}

sort_info infoFor(std::vector<int>& items, Context& context, int descending) {
    sort_info info{};
    info.items = items.data();
    info.count = static_cast<int>(items.size());
    info.descending = descending;
    info.compare = compareKeys;
    info.data = &context;
    return info;
}

std::vector<int> indices(int n) {
    std::vector<int> items(n);
    for (int i = 0; i < n; ++i) items[i] = i;
    return items;
}

TEST(Sort, NoneOrOneItemCallsNothing) {
    for (int n : {0, 1}) {
        Context context;
        context.records = {{3, 0}};
        std::vector<int> items = indices(n);
        sort_info info = infoFor(items, context, 0);
        EXPECT_EQ(sort(&info), 0);
        EXPECT_EQ(context.calls, 0);
    }
}

TEST(Sort, StableAscendingAndSwappedDescending) {
    Context context;
    const int keys[] = {5, 1, 3, 1, 5, 0, 3, 3, 9, 1, 2};
    for (int i = 0; i < 11; ++i) context.records.push_back({keys[i], i});

    // Each length from 2 to 11 is tried, which covers odd and even splits.
    for (int n = 2; n <= 11; ++n) {
        std::vector<int> items = indices(n);
        sort_info info = infoFor(items, context, 0);
        ASSERT_EQ(sort(&info), 0);
        std::vector<int> expected = indices(n);
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            return context.records[a].key < context.records[b].key;
        });
        EXPECT_EQ(items, expected) << n << " items ascending";

        std::vector<int> down = indices(n);
        // Descending order is the exact reverse of the stable ascending one: for key 1 and eleven
        // items, positions 1, 3, 9 come out as 9, 3, 1.
        sort_info downInfo = infoFor(down, context, 1);
        ASSERT_EQ(sort(&downInfo), 0);
        for (int i = 1; i < n; ++i) {
            const Record& prev = context.records[down[i - 1]];
            const Record& cur = context.records[down[i]];
            ASSERT_GE(prev.key, cur.key);
            if (prev.key == cur.key) {
                EXPECT_GT(prev.order, cur.order) << "equal keys swap";
            }
        }
    }
}

TEST(Sort, CallbackErrorStopsAndLosesNoItem) {
    for (int failAt = 0; failAt < 20; ++failAt) {
        Context context;
        // The keys (i * 7) % 9 are a permutation of 0 to 8, so no two are equal.
        for (int i = 0; i < 9; ++i) context.records.push_back({(i * 7) % 9, i});
        context.failAt = failAt;
        std::vector<int> items = indices(9);
        sort_info info = infoFor(items, context, 0);
        // This receives the callback's error value, not a number of calls. Getting 99 in every
        // round relies on nine items needing at least 20 comparisons.
        const int calls = sort(&info);
        EXPECT_EQ(calls, 99);
        EXPECT_EQ(context.calls, failAt + 1);
        // Sorting a copy back to 0 through 8 shows that each index is still present exactly once.
        std::vector<int> sorted = items;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, indices(9)) << "failing at call " << failAt;
    }
}

TEST(Sort, JavaStringsThroughTheReadyCallback) {
    java_string pear("pear", -1), apple("apple", -1), fig("fig", -1);
    java_string* strings[] = {&pear, &apple, &fig, nullptr};
    std::vector<int> items = {0, 1, 2, 3};
    sort_info info{};
    info.items = items.data();
    info.count = 4;
    info.compare = compareJavaString;
    info.data = strings;
    ASSERT_EQ(sort(&info), 0);
    // The null entry at index 3 orders before every string, followed by apple, fig and pear.
    EXPECT_EQ(items, (std::vector<int>{3, 1, 2, 0}));
}

}  // namespace
