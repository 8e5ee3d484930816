#include "bolvi/XmlMsgWriter.h"

#include <mutex>

#include "bolvi/Bolvi.h"
#include "bolvi/LinkThread.h"
#include "support/drl_log.h"

namespace {

const char kWriteSource[] = "Msg Writer";

}  // namespace

XmlMsgWriter::XmlMsgWriter(Bolvi* controller, XmlMsgQueue* queue)
    : mThread(nullptr, 5), controller_(controller), queue_(queue) {
  setPriority(7);
  controller_->ref();
}

XmlMsgWriter::~XmlMsgWriter() = default;

void XmlMsgWriter::run(void*) {
  bolvi_link::runLinkThread("XmlMsgWriter::run", kWriteSource, stop_, controller_, queue_,
                            [this] { return controller_->getWriter() == this; },
                            [this] { body(); });
}

void XmlMsgWriter::body() {
  bolvi_link::ifRecorded(controller_, [this] { return controller_->getWriter() == this; },
                         [this] { queue_->open(); });
  for (;;) {
    if (queue_->isEmpty()) {
      if (stop_.load() || controller_->isGhost()) return;
      if (queue_->isOpen()) queue_->waitForEvent(kBolviWriterIdleWaitMs);
      continue;
    }
    MsgPtr msg;
    {
      // Checked and taken as one step under the controller lock, where the stop flag is set:
      // a writer told to stop never takes a message of a later session.
      std::lock_guard<cpCriticalSection> guard(controller_->getLock());
      if (stop_.load() || controller_->isGhost()) return;
      msg.reset(queue_->dequeue());
    }
    if (msg) {
      const int code = controller_->writeWhole(reinterpret_cast<unsigned char*>(msg->buffer),
                                               msg->length, kBolviWriteTimeoutMs, &stop_);
      msg.reset();
      // An error seen after the stop request (an aborted write, a closed device) is no reason
      // to invalidate.
      if (code != 0 && !stop_.exchange(1)) {
        if (g_logLevel >= 3) {
          drl_log("%s: Unexpected IO Err: %u", "XmlMsgWriter::run", static_cast<unsigned>(code));
        }
        controller_->invalidate(kWriteSource, code);
      }
    }
    if (stop_.load()) return;
  }
}
