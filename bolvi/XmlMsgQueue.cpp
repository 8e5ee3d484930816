/*
 * Keeps message records in a fixed ring guarded by one recursive lock, so a method can call
 * another while holding it. Records enter at the tail and leave at the head, passing their
 * ownership along; clear() drains through dequeue(), so discarded records show in the outgoing
 * figures too. Each change of fill or open state keeps the event that waitForEvent() sleeps on in
 * step. open() starts a session with zeroed figures, and close() keeps them readable until the
 * next reset.
 */
#include "bolvi/XmlMsgQueue.h"

#include <cstring>
#include <mutex>
#include <new>

#include "support/mThread.h"

namespace {
constexpr uint32_t kMaxCapacity = 512;
constexpr uint32_t kDefaultCapacity = 256;
}  // namespace

_EI_MSG* allocMsg(uint32_t capacity) {
  std::unique_ptr<_EI_MSG> msg(new (std::nothrow) _EI_MSG());
  if (!msg) return nullptr;
  msg->buffer = new (std::nothrow) char[capacity];
  // On failure the unique_ptr frees the bare record; its default deleter is enough because no
  // buffer exists yet.
  if (!msg->buffer) return nullptr;
  msg->capacity = capacity;
  return msg.release();
}

_EI_MSG* allocMsgText(const char* text, uint32_t length) {
  void* block = ::operator new(sizeof(_EI_MSG) + length, std::nothrow);
  if (!block) return nullptr;
  _EI_MSG* msg = new (block) _EI_MSG();
  // The text starts right behind the record, so it must never be freed or replaced on its own.
  msg->buffer = reinterpret_cast<char*>(msg + 1);
  std::memcpy(msg->buffer, text, length);
  msg->capacity = msg->length = length;
  msg->inlineText = true;
  return msg;
}

void freeMsg(_EI_MSG* msg) {
  if (!msg) return;
  if (msg->inlineText) {
    // Built by placement new in raw storage, so the destructor is called by hand and one release
    // returns record and text together.
    msg->~_EI_MSG();
    ::operator delete(msg);
    return;
  }
  delete[] msg->buffer;
  delete msg;
}

XmlMsgQueue::XmlMsgQueue(int capacity) : clock_(&mThread::getTimeStamp) {
  uint32_t slots = static_cast<uint32_t>(capacity);
  // A negative capacity wraps to a huge unsigned value and lands here too: 512 stays 512, while
  // 513 and -1 both become 256.
  if (slots > kMaxCapacity) slots = kDefaultCapacity;
  // Capacity 0 still gets a one-slot array, but capacity_ stays 0: the queue is full and empty at
  // once, and both directions return before the modulo by zero.
  ring_.reset(new _EI_MSG*[slots ? slots : 1]());
  capacity_ = slots;
  count_ = 0;
  reset();
}

XmlMsgQueue::~XmlMsgQueue() {
  close();
  // A closed queue still accepts records; those are ours to free as well.
  clear();
}

void XmlMsgQueue::open() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  if (open_) return;
  reset();
  openTime_ = clock_();
  open_ = 1;
  notifyWaiters_noLock();
}

void XmlMsgQueue::close() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  if (!open_) return;
  // Cleared before the drain, so that emptying the ring does not reset the event and waiters are
  // released.
  open_ = 0;
  closeTime_ = clock_();
  clear();
  notifyWaiters_noLock();
}

void XmlMsgQueue::reset() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  clear();
  open_ = 0;
  head_ = tail_ = 0;
  highestCount_ = lowestAfterHighest_ = 0;
  dumpCount_ = badMsgCount_ = 0;
  bytesIn_ = bytesOut_ = 0;
  openTime_ = closeTime_ = 0;
  notifyWaiters_noLock();
}

void XmlMsgQueue::clear() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  while (_EI_MSG* msg = dequeue()) freeMsg(msg);
}

int XmlMsgQueue::enqueue(_EI_MSG* msg) { return enqueue(msg, 1); }

// Does not look at open_. On 0 the ring is full and the caller still owns msg. With notify 0 the
// event is left as it was.
int XmlMsgQueue::enqueue(_EI_MSG* msg, int notify) {
  std::lock_guard<cpCriticalSection> guard(lock_);
  if (count_ == capacity_) return 0;
  ring_[tail_] = msg;
  tail_ = (tail_ + 1) % capacity_;
  ++count_;
  if (count_ == 1 && notify) notifyWaiters_noLock();
  if (count_ > highestCount_) {
    highestCount_ = count_;
    lowestAfterHighest_ = count_;
  }
  bytesIn_ += msg->length;
  return 1;
}

int XmlMsgQueue::enqueueMany(_EI_MSG* const* msgs, int n) {
  std::lock_guard<cpCriticalSection> guard(lock_);
  const uint32_t before = count_;
  int taken = 0;
  while (taken < n && count_ < capacity_) {
    _EI_MSG* msg = msgs[taken++];
    ring_[tail_] = msg;
    tail_ = (tail_ + 1) % capacity_;
    ++count_;
    bytesIn_ += msg->length;
  }
  // The count only climbs in the loop, so one check at the end finds the same peak as a check per
  // record.
  if (count_ > highestCount_) {
    highestCount_ = count_;
    lowestAfterHighest_ = count_;
  }
  if (before == 0 && count_ > 0) notifyWaiters_noLock();
  return taken;
}

_EI_MSG* XmlMsgQueue::dequeue() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  if (count_ == 0) return nullptr;
  _EI_MSG* msg = ring_[head_];
  ring_[head_] = nullptr;
  --count_;
  head_ = (head_ + 1) % capacity_;
  if (count_ == 0) notifyWaiters_noLock();
  // After a peak of 5, draining to 2 makes this 2, and refilling to 4 leaves it; a new peak of 6
  // restarts it at 6.
  if (count_ < lowestAfterHighest_) lowestAfterHighest_ = count_;
  bytesOut_ += msg->length;
  return msg;
}

int XmlMsgQueue::isOpen() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  return open_;
}

int XmlMsgQueue::isEmpty() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  return count_ == 0;
}

int XmlMsgQueue::isFull() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  return count_ == capacity_;
}

int XmlMsgQueue::getCount() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  return static_cast<int>(count_);
}

int XmlMsgQueue::getCapacity() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  return static_cast<int>(capacity_);
}

int XmlMsgQueue::getFree() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  return static_cast<int>(capacity_ - count_);
}

int XmlMsgQueue::getHighestCount() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  return static_cast<int>(highestCount_);
}

int XmlMsgQueue::getLowestAfterHighest() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  return static_cast<int>(lowestAfterHighest_);
}

int XmlMsgQueue::getDumpCount() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  return static_cast<int>(dumpCount_);
}

int XmlMsgQueue::getBadMsgCount() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  return static_cast<int>(badMsgCount_);
}

// A refused enqueue does not count itself; the producer that drops the record does.
void XmlMsgQueue::incDumpCount() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  ++dumpCount_;
}

void XmlMsgQueue::incBadMsgCount() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  ++badMsgCount_;
}

int XmlMsgQueue::getAvgBytesPerSecIn() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  return computeBps(bytesIn_);
}

int XmlMsgQueue::getAvgBytesPerSecOut() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  return computeBps(bytesOut_);
}

int XmlMsgQueue::computeBps(unsigned bytes) {
  // Unsigned subtraction survives a clock wrap: from 0xFFFFFF00 to 0x100 is 512 ms. A queue that
  // was never opened has both times 0 and yields -1.
  const uint32_t elapsed = open_ ? clock_() - openTime_ : closeTime_ - openTime_;
  if (elapsed == 0) return -1;
  // The quotient is taken in single precision on purpose: the figure Java has always seen is
  // rounded to 24 significant bits before it is scaled.
  const float perMs = static_cast<float>(bytes) / static_cast<float>(elapsed);
  const double perSec = static_cast<double>(perMs) * 1000.0;
  // Through 64 bits, so that a figure beyond 32 bits keeps its low bits instead of being undefined.
  return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(perSec)));
}

void XmlMsgQueue::notifyWaiters_noLock() {
  if (count_ > 0 || !open_) {
    waiters_.set();
  } else {
    waiters_.reset();
  }
}

void XmlMsgQueue::notifyWaiters() {
  std::lock_guard<cpCriticalSection> guard(lock_);
  notifyWaiters_noLock();
}

// Waits without the queue lock, or no producer could enqueue and set the event. Another consumer
// may get there first, so dequeue() can still return null afterwards.
int XmlMsgQueue::waitForEvent(int ms) { return waiters_.wait(ms); }

// Replace the clock before open(): a start time taken from the old clock would be subtracted from
// the new one's.
void XmlMsgQueue::setClock(Clock clock) {
  std::lock_guard<cpCriticalSection> guard(lock_);
  clock_ = clock ? clock : &mThread::getTimeStamp;
}
