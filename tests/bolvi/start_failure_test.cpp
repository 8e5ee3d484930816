// A reader or writer thread that cannot be started: openQueues fails, the queues are closed and
// the thread's controller reference is given back, so the controller can still be dropped.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>

#include <gtest/gtest.h>

#include "bolvi/Bolvi.h"
#include "bolvi/BolviManager.h"
#include "tests/bolvi/sim/SimDriver.h"
#include "tests/bolvi/test_support.h"

namespace {
std::atomic<int> gCreatesToPass{0};
std::atomic<int> gCreatesToFail{0};
}  // namespace

// Stands in front of the C library's thread creation in this test program only.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                              void* (*start)(void*), void* arg) noexcept {
  if (gCreatesToPass.load() > 0) {
    --gCreatesToPass;
  } else if (gCreatesToFail.load() > 0) {
    --gCreatesToFail;
    return EAGAIN;
  }
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  return real(thread, attr, start, arg);
}

namespace {

using bolvi_sim::SimDriver;
using bolvi_test::waitUntil;

class StartFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SimDriver::instance().removeAllDevices();
    device = SimDriver::instance().addDevice("F1");
    device->setSilence(bolvi_sim::Silence::ZeroBytes);
    mgr.reset(new BolviManager());
    mgr->refresh();
    ASSERT_EQ(mgr->getNumBolvis(), 1);
    bolvi = mgr->getBolvi(0);
  }
  void TearDown() override {
    gCreatesToPass = 0;
    gCreatesToFail = 0;
    mgr.reset();
    SimDriver::instance().removeAllDevices();
  }
  void expectDroppable() {
    ASSERT_TRUE(waitUntil([&] { return bolvi->getRefCount() == 1; }));
    const int live = SimDriver::instance().liveObjects();
    bolvi->invalidate("Java", 0);
    device->detach();
    mgr->refresh();
    EXPECT_EQ(mgr->getNumBolvis(), 0);
    EXPECT_EQ(SimDriver::instance().liveObjects(), live - 1);
  }

  std::shared_ptr<bolvi_sim::SimDevice> device;
  std::unique_ptr<BolviManager> mgr;
  Bolvi* bolvi = nullptr;
};

TEST_F(StartFailureTest, ReaderThatCannotStart) {
  gCreatesToFail = 1;
  EXPECT_EQ(bolvi->startMsgBoxer(), 0);
  EXPECT_EQ(bolvi->getReader(), nullptr);
  EXPECT_FALSE(bolvi->getReadQueue().isOpen());
  EXPECT_EQ(bolvi->getRefCount(), 1);

  gCreatesToFail = 1;
  EXPECT_EQ(bolvi->openQueues(), 0);
  EXPECT_EQ(bolvi->getReader(), nullptr);
  EXPECT_EQ(bolvi->getWriter(), nullptr);
  EXPECT_FALSE(bolvi->getWriteQueue().isOpen());
  EXPECT_EQ(bolvi->isValid(), 1);

  // Once threads can be created again the queues open as usual.
  EXPECT_EQ(bolvi->openQueues(), 1);
  bolvi->closeQueues();
  expectDroppable();
}

TEST_F(StartFailureTest, WriterThatCannotStart) {
  gCreatesToPass = 1;
  gCreatesToFail = 1;
  EXPECT_EQ(bolvi->openQueues(), 0);
  EXPECT_EQ(bolvi->getReader(), nullptr);  // the started reader is stopped again
  EXPECT_EQ(bolvi->getWriter(), nullptr);
  EXPECT_FALSE(bolvi->getReadQueue().isOpen());
  EXPECT_FALSE(bolvi->getWriteQueue().isOpen());
  expectDroppable();
}

}  // namespace
