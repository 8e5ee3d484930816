#include "bolvi/BolviEnumList.h"

#include <cstring>

BolviEnumList::~BolviEnumList() { clear(); }

void BolviEnumList::rewind() { cursor_ = head_.get(); }

BolviEnumEntry* BolviEnumList::getFirst() {
  cursor_ = head_.get();
  return cursor_;
}

BolviEnumEntry* BolviEnumList::getNext() {
  if (!cursor_) return nullptr;
  cursor_ = cursor_->next_.get();
  return cursor_;
}

void BolviEnumList::add(const char* serial, const char* path, int driverId) {
  std::unique_ptr<BolviEnumEntry> entry(new BolviEnumEntry());
  if (serial) std::strncpy(entry->serialNum_, serial, BolviEnumEntry::kSerialNumSize - 1);
  entry->serialNum_[BolviEnumEntry::kSerialNumSize - 1] = 0;
  if (path) {
    const std::size_t size = std::strlen(path) + 1;
    entry->path_.reset(new char[size]);
    std::memcpy(entry->path_.get(), path, size);
  }
  entry->driverId_ = driverId;
  BolviEnumEntry* added = entry.get();
  // Entries after the insertion point are kept, so that an add after a rewind or after reading
  // past the end loses nothing.
  if (cursor_) {
    entry->next_ = std::move(cursor_->next_);
    cursor_->next_ = std::move(entry);
  } else {
    entry->next_ = std::move(head_);
    head_ = std::move(entry);
  }
  cursor_ = added;
  ++count_;
}

void BolviEnumList::clear() {
  // Unlinked one by one, so that a long list is not destroyed by deep recursion.
  std::unique_ptr<BolviEnumEntry> entry = std::move(head_);
  while (entry) entry = std::move(entry->next_);
  cursor_ = nullptr;
  count_ = 0;
}
