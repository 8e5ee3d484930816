#ifndef DRL_BOLVI_XMLMSGWRITER_H
#define DRL_BOLVI_XMLMSGWRITER_H

#include <atomic>

#include "bolvi/XmlMsgQueue.h"
#include "support/mThread.h"

class Bolvi;

constexpr unsigned long kBolviWriteTimeoutMs = 3000;
constexpr int kBolviWriterIdleWaitMs = 5000;

// The writer thread of one controller: takes messages off the write queue and writes each to
// the device exactly as it stands. Holds one reference on its controller from construction
// until its body ends.
class XmlMsgWriter : public mThread {
 public:
  XmlMsgWriter(Bolvi* controller, XmlMsgQueue* queue);
  ~XmlMsgWriter() override;

  void run(void* arg) override;

  void requestStop() { stop_.store(1); }
  int isStopRequested() const { return stop_.load(); }

 private:
  void body();

  std::atomic<int> stop_{0};
  Bolvi* controller_;
  XmlMsgQueue* queue_;
};

#endif
