#ifndef DRL_BOLVI_XMLMSGQUEUE_H
#define DRL_BOLVI_XMLMSGQUEUE_H

#include <cstdint>
#include <memory>

#include "support/Event.h"
#include "support/cpCriticalSection.h"

// One message of the controller link. Whoever holds a record owns it (and its buffer): the
// producer until enqueue succeeds, the queue while it is queued, the consumer after dequeue.
struct _EI_MSG {
  uint32_t capacity = 0;   // allocated bytes of buffer (0 in outgoing records)
  uint32_t length = 0;     // received: text plus its zero byte; outgoing: bytes to write
  char* buffer = nullptr;  // array allocation, owned by the record
  int matchState = 0;      // tag matcher of the reader, 0 to 5
  int waitingForStart = 0; // 1 until the reader has seen the opening tag
  int closingTag = 0;      // 1 while the tag being matched began with a slash
  bool inlineText = false; // buffer lies in the record's own allocation (allocMsgText)
};

// A record with a buffer of `capacity` bytes (uninitialised), or null when either allocation
// fails.
_EI_MSG* allocMsg(uint32_t capacity);
// A record holding a copy of the `length` bytes of text in one allocation with it (capacity and
// length are both `length`), or null when the allocation fails. The reader hands out its
// messages so: one small allocation per message instead of a record and a 2048-byte buffer.
_EI_MSG* allocMsgText(const char* text, uint32_t length);
// Frees the buffer (when not null) and then the record; null is ignored.
void freeMsg(_EI_MSG* msg);

struct MsgDeleter {
  void operator()(_EI_MSG* msg) const { freeMsg(msg); }
};
// A record held by one owner, freed on every path.
using MsgPtr = std::unique_ptr<_EI_MSG, MsgDeleter>;

// Bounded FIFO of message records with open state, a waiters' event and health figures.
// Every operation takes the queue lock for its whole run (the lock is recursive), except the
// _noLock form and computeBps, which expect the caller to hold it.
class XmlMsgQueue {
 public:
  // Milliseconds on a wrapping 32-bit scale; mThread::getTimeStamp unless a test replaces it.
  using Clock = uint32_t (*)();

  explicit XmlMsgQueue(int capacity);
  ~XmlMsgQueue();
  XmlMsgQueue(const XmlMsgQueue&) = delete;
  XmlMsgQueue& operator=(const XmlMsgQueue&) = delete;

  void open();
  void close();
  void reset();
  void clear();

  int enqueue(_EI_MSG* msg);
  int enqueue(_EI_MSG* msg, int notify);
  // Enqueues msgs[0..n) in order under one lock, as many as fit; returns how many were taken
  // (the rest stay the caller's). Waiters are notified once.
  int enqueueMany(_EI_MSG* const* msgs, int n);
  _EI_MSG* dequeue();

  int isOpen();
  int isEmpty();
  int isFull();
  int getCount();
  int getCapacity();
  int getFree();
  int getHighestCount();
  int getLowestAfterHighest();
  int getDumpCount();
  int getBadMsgCount();
  void incDumpCount();
  void incBadMsgCount();
  int getAvgBytesPerSecIn();
  int getAvgBytesPerSecOut();
  int computeBps(unsigned bytes);

  void notifyWaiters_noLock();
  void notifyWaiters();

  // Waits on the waiters' event (set while the queue holds a record or is closed) up to ms
  // milliseconds, -1 without limit; 1 when it is set.
  int waitForEvent(int ms);

  void setClock(Clock clock);

 private:
  std::unique_ptr<_EI_MSG*[]> ring_;
  uint32_t capacity_ = 0;
  uint32_t count_ = 0;
  uint32_t head_ = 0;
  uint32_t tail_ = 0;
  uint32_t highestCount_ = 0;
  uint32_t lowestAfterHighest_ = 0;
  uint32_t dumpCount_ = 0;
  uint32_t badMsgCount_ = 0;
  uint32_t bytesIn_ = 0;
  uint32_t bytesOut_ = 0;
  uint32_t openTime_ = 0;
  uint32_t closeTime_ = 0;
  cpCriticalSection lock_;
  int open_ = 0;
  Event waiters_;
  Clock clock_;
};

#endif
