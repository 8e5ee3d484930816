#ifndef DRL_BOLVI_BOLVIENUMLIST_H
#define DRL_BOLVI_BOLVIENUMLIST_H

#include <memory>

// One enumerated controller.
class BolviEnumEntry {
 public:
  static constexpr int kSerialNumSize = 129;  // at most 128 characters and a zero byte

  const char* getSerialNum() const { return serialNum_; }
  const char* getPath() const { return path_.get(); }  // null when the driver gave none
  int getDriverId() const { return driverId_; }
  BolviEnumEntry* getNext() const { return next_.get(); }

 private:
  friend class BolviEnumList;
  char serialNum_[kSerialNumSize] = {};
  std::unique_ptr<char[]> path_;
  int driverId_ = 0;
  std::unique_ptr<BolviEnumEntry> next_;
};

// The controllers that the driver reports, filled by Bolvi::platEnumBolvis with clear() and then
// add() per controller, and read with getFirst()/getNext(). One cursor serves reading and
// appending.
class BolviEnumList {
 public:
  BolviEnumList() = default;
  ~BolviEnumList();
  BolviEnumList(const BolviEnumList&) = delete;
  BolviEnumList& operator=(const BolviEnumList&) = delete;

  int length() const { return count_; }
  void rewind();
  BolviEnumEntry* getFirst();
  BolviEnumEntry* getNext();
  // Copies serial (at most 128 characters; null gives an empty one) and path (when not null);
  // links the entry after the cursor and makes it the cursor.
  void add(const char* serial, const char* path, int driverId);
  void clear();

 private:
  std::unique_ptr<BolviEnumEntry> head_;
  BolviEnumEntry* cursor_ = nullptr;
  int count_ = 0;
};

#endif
