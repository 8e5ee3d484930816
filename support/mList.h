#ifndef DRL_SUPPORT_MLIST_H
#define DRL_SUPPORT_MLIST_H

#include <cstddef>

#include <memory>

// Empty root type of the objects an mList holds.
class mClass {};

// Growable list of object pointers; never holds the same non-null pointer twice. Owns its array,
// not the objects. Its operations do not throw: a failed growth leaves the list unchanged.
class mList {
 public:
  constexpr mList() = default;
  ~mList();
  mList(const mList&) = delete;
  mList& operator=(const mList&) = delete;

  // Appends p unless it is already present (a null p is always appended); grows to
  // capacity * 2 + 1. Returns 1 when p is in the list afterwards, 0 when the growth failed.
  int add(mClass* p) noexcept;
  int indexOf(mClass* p) const noexcept;  // -1 for null or absent
  int contains(mClass* p) const noexcept { return indexOf(p) >= 0; }
  void remove(int index) noexcept;        // out of range: nothing
  int remove(mClass* p) noexcept;         // 1 when found and removed
  mClass* get(int index) const noexcept;  // null when out of range
  mClass* pop() noexcept;                 // first item, null when empty
  int size() const noexcept { return count_; }
  int capacity() const noexcept { return capacity_; }
  // Grows (as add does) until n entries fit; 1 when they do, 0 when the growth failed.
  int reserve(int n) noexcept;

  // The allocator every list grows with (std::realloc); tests swap it to make growth fail.
  using GrowFn = void* (*)(void* old, size_t bytes);
  static GrowFn setGrowFunction(GrowFn f) noexcept;

 private:
  mClass** items_ = nullptr;
  int count_ = 0;
  int capacity_ = 0;
};

// Growable list of ints. A failed allocation throws std::bad_alloc.
class IntList {
 public:
  explicit IntList(int capacity = 10);  // a negative capacity gives 10
  ~IntList();
  IntList(const IntList&) = delete;
  IntList& operator=(const IntList&) = delete;

  // capacity := capacity * 2 + 2 until it reaches n; contents kept.
  void ensureCapacity(int n);
  // Room for k more values; returns the place of the next value.
  int* wantToAdd(int k);
  void append(int v);
  void add(int v, int exclusive);
  void addExclusively(int v) { add(v, 1); }
  void add(const int* values, int count, int exclusive);
  void addExclusively(const int* values, int count) { add(values, count, 1); }
  // The array itself (may be null while the capacity is 0).
  int* getList(int* lengthOut);
  int getLength() const { return length_; }
  int getCapacity() const { return capacity_; }
  int indexOf(int v) const;
  int contains(int v) const { return indexOf(v) >= 0; }
  // start below 0 counts as 0; count is cut at the end; later values move down.
  void removeSection(int start, int count);
  // Takes every value out: a new array of at least one entry; length receives the old length.
  std::unique_ptr<int[]> getAll(int& length);

 private:
  int* data_ = nullptr;
  int length_ = 0;
  int capacity_ = 0;
};

#endif
