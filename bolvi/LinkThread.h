#ifndef DRL_BOLVI_LINKTHREAD_H
#define DRL_BOLVI_LINKTHREAD_H

#include <atomic>
#include <mutex>

#include "bolvi/Bolvi.h"
#include "bolvi/BolviManager.h"
#include "bolvi/XmlMsgQueue.h"
#include "support/drl_log.h"

// The frame shared by the reader and the writer thread of a controller.
namespace bolvi_link {

// Runs action on the thread's queue only while the controller still records the thread: a
// thread left over from an earlier session (its joins timed out) must not open or close the
// queue of the current one.
template <typename Recorded, typename Action>
void ifRecorded(Bolvi* controller, Recorded recorded, Action action) {
  std::lock_guard<cpCriticalSection> guard(controller->getLock());
  if (recorded()) action();
}

// Traces, runs the body, and on the way out closes the queue (when still recorded) and gives
// the controller reference back. Nothing leaves the thread: an exception of the body counts as
// a failure of the thread's I/O and invalidates with failSource, unless the thread had been
// told to stop already.
template <typename Recorded, typename Body>
void runLinkThread(const char* traceName, const char* failSource, std::atomic<int>& stop,
                   Bolvi* controller, XmlMsgQueue* queue, Recorded recorded, Body body) {
  if (g_logLevel >= 4) drl_log("%s - begin", traceName);
  try {
    body();
  } catch (...) {
    if (!stop.exchange(1)) {
      try {
        controller->invalidate(failSource, 0);
      } catch (...) {
      }
    }
  }
  try {
    ifRecorded(controller, recorded, [queue] { queue->close(); });
  } catch (...) {
  }
  gBolviMgr.releaseBolvi(controller);
  if (g_logLevel >= 4) drl_log("%s - end", traceName);
}

}  // namespace bolvi_link

#endif
