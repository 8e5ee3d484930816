#ifndef DRL_BOLVI_XMLMSGBOXER_H
#define DRL_BOLVI_XMLMSGBOXER_H

#include <atomic>

#include "bolvi/XmlMsgQueue.h"
#include "support/mThread.h"

class Bolvi;

// Limits of the incoming road.
constexpr unsigned long kBolviReadTimeoutMs = 3000;
constexpr int kBolviEmptyReadNapMs = 5;
constexpr uint32_t kBolviFirstMsgBuffer = 2048;
constexpr uint32_t kBolviLargestMsgBuffer = 65536;

// The reader thread of one controller: reads the device in chunks, cuts the byte stream into
// "<msg ...> ... </msg>" messages and puts each on the controller's read queue. Holds one
// reference on its controller from construction until its body ends.
class XmlMsgBoxer : public mThread {
 public:
  XmlMsgBoxer(Bolvi* controller, XmlMsgQueue* queue);
  ~XmlMsgBoxer() override;

  void run(void* arg) override;

  // Feeds bytes into the framing state machine; 1 go on, 0 fatal (message too long, or a buffer
  // could not be allocated).
  int process_new_data(char* data, int length);

  // Set by the controller (under its lock) or by the thread itself; ends the loop.
  void requestStop() { stop_.store(1); }
  int isStopRequested() const { return stop_.load(); }

  // The message being assembled, for tests; null between messages.
  const _EI_MSG* currentMessage() const { return current_; }

 private:
  // Completed messages handed to the queue together, under one lock.
  static constexpr int kBatch = 64;

  int frame(char* data, int length);
  int startMessage();
  int growMessage();
  int completedTag();
  int afterTag();
  int complete(_EI_MSG* msg);
  void flush();
  void countBadMessage();
  void body();

  std::atomic<int> stop_{0};
  // The reader assembles every message in one working record that it keeps (it grows like a
  // message would, and is never queued); a completed message leaves as a right-sized copy.
  MsgPtr work_;
  _EI_MSG* current_ = nullptr;  // work_ while a message is being assembled
  _EI_MSG* pending_[kBatch] = {};
  int pendingCount_ = 0;
  Bolvi* controller_;
  XmlMsgQueue* queue_;
};

#endif
