/*
 * Implements two growable arrays: mList for object pointers, which reports failed growth by its
 * return value, and IntList for ints, which throws. Both grow by a little more than doubling, so a
 * capacity of 0 can still grow. Removal shifts later entries down, which keeps their order but
 * changes their indexes.
 */
#include "support/mList.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<mList::GrowFn> gGrow{&std::realloc};

}  // namespace

mList::GrowFn mList::setGrowFunction(GrowFn f) noexcept {
  return gGrow.exchange(f != nullptr ? f : &std::realloc);
}

mList::~mList() { std::free(items_); }

int mList::reserve(int n) noexcept {
  while (capacity_ < n) {
    // Stops before capacity * 2 + 1 could overflow an int. From 0 the capacities run 1, 3, 7, 15.
    if (capacity_ > (INT_MAX - 1) / 2) return 0;
    int grown = capacity_ * 2 + 1;
    // The result goes to a separate variable because a failed realloc leaves the old block valid
    // and still owned by items_.
    void* bigger = gGrow.load()(items_, sizeof(mClass*) * static_cast<size_t>(grown));
    if (bigger == nullptr) return 0;
    items_ = static_cast<mClass**>(bigger);
    capacity_ = grown;
  }
  return 1;
}

int mList::add(mClass* p) noexcept {
  if (p != nullptr && indexOf(p) >= 0) return 1;
  if (count_ == capacity_ && !reserve(count_ + 1)) return 0;
  items_[count_++] = p;
  return 1;
}

int mList::indexOf(mClass* p) const noexcept {
  if (p == nullptr) return -1;
  for (int i = 0; i < count_; ++i)
    if (items_[i] == p) return i;
  return -1;
}

void mList::remove(int index) noexcept {
  if (index < 0 || index >= count_) return;
  // With 5 entries and index 1, the 3 entries after it move down. The ranges overlap, so memcpy
  // would not do.
  std::memmove(items_ + index, items_ + index + 1,
               sizeof(mClass*) * static_cast<size_t>(count_ - index - 1));
  --count_;
}

int mList::remove(mClass* p) noexcept {
  int index = indexOf(p);
  if (index < 0) return 0;
  remove(index);
  return 1;
}

mClass* mList::get(int index) const noexcept {
  if (index < 0 || index >= count_) return nullptr;
  return items_[index];
}

// Takes from the front, so add and pop together form a first-in, first-out queue, as mLock uses
// it.
mClass* mList::pop() noexcept {
  if (count_ == 0) return nullptr;
  mClass* first = items_[0];
  remove(0);
  return first;
}

IntList::IntList(int capacity) {
  if (capacity < 0) capacity = 10;
  if (capacity > 0) data_ = new int[static_cast<size_t>(capacity)];
  capacity_ = capacity;
}

IntList::~IntList() { delete[] data_; }

// From 10, a request for 30 goes through 22 to 46. Once doubling could overflow, the capacity
// becomes exactly n.
void IntList::ensureCapacity(int n) {
  if (n <= capacity_) return;
  int grown = capacity_;
  while (grown < n) grown = grown > (INT_MAX - 2) / 2 ? n : grown * 2 + 2;
  int* bigger = new int[static_cast<size_t>(grown)];
  if (length_ > 0) std::memcpy(bigger, data_, sizeof(int) * static_cast<size_t>(length_));
  delete[] data_;
  data_ = bigger;
  capacity_ = grown;
}

// Does not change length_; the caller must write the value and then count it, as append does. The
// pointer is stale after the next growth.
int* IntList::wantToAdd(int k) {
  if (k > 0) ensureCapacity(length_ + k);
  return data_ + length_;
}

void IntList::append(int v) {
  *wantToAdd(1) = v;
  ++length_;
}

void IntList::add(int v, int exclusive) {
  if (exclusive && indexOf(v) >= 0) return;
  append(v);
}

void IntList::add(const int* values, int count, int exclusive) {
  for (int i = 0; i < count; ++i) add(values[i], exclusive);
}

int* IntList::getList(int* lengthOut) {
  if (lengthOut != nullptr) *lengthOut = length_;
  return data_;
}

int IntList::indexOf(int v) const {
  for (int i = 0; i < length_; ++i)
    if (data_[i] == v) return i;
  return -1;
}

void IntList::removeSection(int start, int count) {
  if (start < 0) start = 0;
  if (start >= length_) return;
  // Compared by subtraction so that a huge count cannot overflow start + count. With length 5,
  // start 3 and count 9, count becomes 2.
  if (count > length_ - start) count = length_ - start;
  if (count < 1) return;
  std::memmove(data_ + start, data_ + start + count,
               sizeof(int) * static_cast<size_t>(length_ - start - count));
  length_ -= count;
}

std::unique_ptr<int[]> IntList::getAll(int& length) {
  length = length_;
  std::unique_ptr<int[]> all(new int[static_cast<size_t>(length_ > 0 ? length_ : 1)]());
  if (length_ > 0) std::memcpy(all.get(), data_, sizeof(int) * static_cast<size_t>(length_));
  // Emptied only after the copy exists, so a failed allocation loses no values. The capacity is
  // kept for reuse.
  length_ = 0;
  return all;
}
