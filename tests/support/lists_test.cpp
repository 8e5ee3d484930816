/*
 * Pins down two growable lists: one of object pointers that refuses a pointer it already holds,
 * and one of ints that keeps duplicates unless told otherwise. Order, results for indexes out of
 * range and the exact capacity after growth are compared with literal values, so a changed growth
 * rule fails here even if the contents stay right.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/mList.h"

namespace {

// Copies the elements out through the raw array, with the length that getList stores in n, so that
// a whole list can be compared at once.
std::vector<int> values(IntList& list) {
  int n = 0;
  int* data = list.getList(&n);
  return std::vector<int>(data, data + n);
}

TEST(mList, KeepsPointersUniqueAndGrowsByDoublingPlusOne) {
  mClass a, b, c, d;
  mList list;
  EXPECT_EQ(list.capacity(), 0);
  std::vector<int> capacities;
  for (mClass* p : {&a, &b, &c, &d}) {
    list.add(p);
    capacities.push_back(list.capacity());
  }
  // The new capacity is 2n + 1, from 0 to 1 to 3 to 7; the third pointer still fits in 3.
  EXPECT_EQ(capacities, (std::vector<int>{1, 3, 3, 7}));
  list.add(&b);
  EXPECT_EQ(list.size(), 4);
  list.add(nullptr);
  list.add(nullptr);
  EXPECT_EQ(list.size(), 6) << "null is always appended";
  // Null is not found although two are stored, at indexes 4 and 5.
  EXPECT_EQ(list.indexOf(nullptr), -1);
  EXPECT_EQ(list.indexOf(&c), 2);
  EXPECT_TRUE(list.contains(&d));
}

TEST(mList, RemoveGetPop) {
  mClass a, b, c;
  mList list;
  list.add(&a);
  list.add(&b);
  list.add(&c);
  // An index out of range is ignored; the pointer form further down reports 1 or 0 instead.
  list.remove(5);
  list.remove(-1);
  EXPECT_EQ(list.size(), 3);
  EXPECT_EQ(list.remove(&b), 1);
  EXPECT_EQ(list.remove(&b), 0);
  // Removing b closed the gap, so c moved from index 2 to 1.
  EXPECT_EQ(list.get(1), &c);
  EXPECT_EQ(list.get(2), nullptr);
  EXPECT_EQ(list.get(-1), nullptr);
  // pop takes from the front, so the oldest pointer comes out first.
  EXPECT_EQ(list.pop(), &a);
  EXPECT_EQ(list.pop(), &c);
  EXPECT_EQ(list.pop(), nullptr);
  EXPECT_EQ(list.size(), 0);
}

TEST(IntList, CapacityRules) {
  IntList list(-1);
  // A capacity of -1 asks for the default. Growth is 2n + 2, so 10 becomes 22 and, below, 0
  // becomes 2.
  EXPECT_EQ(list.getCapacity(), 10);
  for (int i = 0; i < 10; ++i) list.append(i);
  EXPECT_EQ(list.getCapacity(), 10);
  list.append(10);
  EXPECT_EQ(list.getCapacity(), 22);
  EXPECT_EQ(list.getLength(), 11);

  IntList empty(0);
  EXPECT_EQ(empty.getCapacity(), 0);
  empty.append(7);
  EXPECT_EQ(empty.getCapacity(), 2);
  empty.ensureCapacity(9);
  EXPECT_EQ(empty.getCapacity(), 14);  // 2 -> 6 -> 14
  EXPECT_EQ(values(empty), std::vector<int>{7});
  // The address returned for the new elements lies right behind the one stored.
  int* place = empty.wantToAdd(3);
  EXPECT_EQ(place, empty.getList(nullptr) + 1);
}

TEST(IntList, ExclusiveAdds) {
  IntList list(2);
  const int some[] = {1, 2, 2, 3, 1};
  // The last argument 0 keeps duplicates; with 1, as below, a value already present is skipped.
  list.add(some, 5, 0);
  EXPECT_EQ(values(list), (std::vector<int>{1, 2, 2, 3, 1}));
  list.addExclusively(3);
  list.addExclusively(4);
  list.add(4, 1);
  list.add(4, 0);
  EXPECT_EQ(values(list), (std::vector<int>{1, 2, 2, 3, 1, 4, 4}));
  IntList unique(1);
  // Duplicates within the added array are dropped too, and the first occurrence sets the order.
  unique.addExclusively(some, 5);
  EXPECT_EQ(values(unique), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(unique.indexOf(3), 2);
  EXPECT_EQ(unique.indexOf(9), -1);
  EXPECT_TRUE(unique.contains(1));
}

TEST(IntList, RemoveSection) {
  struct Case {
    int start, count;
    std::vector<int> left;
  };
  // A count that runs past the end is cut: start 3, count 10 removes the last two. A start at the
  // length, or a count of zero or less, removes nothing.
  const Case cases[] = {
      {-2, 3, {3, 4}},  // start taken as 0, count not reduced
      {3, 10, {0, 1, 2}},
      {1, 2, {0, 3, 4}},
      {5, 1, {0, 1, 2, 3, 4}},
      {2, 0, {0, 1, 2, 3, 4}},
      {2, -3, {0, 1, 2, 3, 4}},
      {0, 5, {}},
  };
  for (const Case& c : cases) {
    IntList list(5);
    for (int i = 0; i < 5; ++i) list.append(i);
    list.removeSection(c.start, c.count);
    EXPECT_EQ(values(list), c.left) << c.start << "," << c.count;
  }
}

TEST(IntList, GetAllEmptiesTheList) {
  IntList list(3);
  int length = -1;
  auto none = list.getAll(length);
  EXPECT_EQ(length, 0);
  // An empty list still yields a non-null array, so the length and not the pointer tells that
  // there is nothing in it.
  EXPECT_NE(none.get(), nullptr);
  list.append(5);
  list.append(6);
  auto all = list.getAll(length);
  ASSERT_EQ(length, 2);
  EXPECT_EQ(all[0], 5);
  EXPECT_EQ(all[1], 6);
  EXPECT_EQ(list.getLength(), 0);
  list.append(7);
  EXPECT_EQ(values(list), std::vector<int>{7});
}

}  // namespace
