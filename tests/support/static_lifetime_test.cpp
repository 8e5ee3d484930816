// The controller registry is a global of another translation unit: it starts threads, logs and
// takes kit locks from its static constructor and destructor. This global does the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "support/Event.h"
#include "support/drl_log.h"
#include "support/mLock.h"
#include "support/mThread.h"

namespace {

class Worker : public mThread {
 public:
  Event go;
  void run(void*) override { go.wait(-1); }
};

std::string logPath() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/drl-static-lifetime-" + std::to_string(getpid()) +
         ".log";
}

struct Registry {
  Worker* worker;
  mLock lock;
  Registry() {
    set_default_log_file(logPath().c_str());
    drl_log("constructed");
    worker = new Worker;
    worker->startRunning(0);
  }
  ~Registry() {
    // Runs after the main thread's thread-local state is gone.
    lock.lock();
    drl_log("destroying, current %s", mThread::getCurrentThread() ? "known" : "unknown");
    lock.unlock();
    worker->go.set();
    int ended = worker->join(5000);
    worker->unref();
    drl_log("worker joined %d", ended);
    std::FILE* f = std::fopen(logPath().c_str(), "r");
    char text[256] = {};
    size_t n = f ? std::fread(text, 1, sizeof text - 1, f) : 0;
    if (f) std::fclose(f);
    std::remove(logPath().c_str());
    text[n] = '\0';
    // gtest is done by now: report through the exit status.
    if (std::string(text) != "constructed\nin main\ndestroying, current known\nworker joined 1\n") {
      std::fprintf(stderr, "unexpected log at exit:\n%s", text);
      std::_Exit(3);
    }
  }
} gRegistry;

TEST(StaticLifetime, KitAndLogWorkFromStaticConstructionOnwards) {
  EXPECT_EQ(gRegistry.worker->isStarted(), 1);
  EXPECT_NE(mThread::getCurrentThread(), nullptr);
  drl_log("in main");
}

}  // namespace
