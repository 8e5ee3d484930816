// A descriptor of the simulation is forgotten before its number can be reused: a file that
// another thread opens meanwhile is never answered as the (unplugged) device.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "tests/bolvi_linux/sim_fixture.h"

namespace drl::usbsim::test {
namespace {

using CloseRaceTest = UsbSimTest;

TEST_F(CloseRaceTest, ConcurrentOpensDuringUnplugsReadTheirOwnFiles) {
  const std::string plain = root_ + "/plain.txt";
  {
    int fd = ::open(plain.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
  }
  std::atomic<bool> done{false};
  std::atomic<int> wrongReads{0};
  std::atomic<int> reads{0};
  std::thread reader([&] {
    while (!done.load()) {
      int fd = ::open(plain.c_str(), O_RDONLY);
      if (fd < 0) continue;
      char c = 0;
      if (::read(fd, &c, 1) != 1 || c != 'x') wrongReads.fetch_add(1);
      reads.fetch_add(1);
      ::close(fd);
    }
  });
  int id = attachQuiet("RACE");
  for (int cycle = 0; cycle < 2000; ++cycle) {
    int fd = ::open(sim().devicePath(id).c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    sim().unplug(id);
    ::close(fd);
    id = sim().replug(id);
  }
  done = true;
  reader.join();
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(wrongReads.load(), 0) << "of " << reads.load() << " reads of a plain file";
}

// A process cloned while another thread holds the simulation's lock (a death test's child, whose
// first act is to close descriptors) inherits the lock held for good: closing a descriptor that
// is not the simulation's must not wait for it.
TEST_F(CloseRaceTest, ForkedChildClosesWhileTheSimulationIsLocked) {
  const int id = attachQuiet("FORK");
  int device = ::open(sim().devicePath(id).c_str(), O_RDWR);
  ASSERT_GE(device, 0);
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  std::mutex m;
  std::condition_variable cv;
  bool locked = false, forked = false;
  std::thread holder([&] {
    sim().withFirmware(id, [&](SimFirmware&) {
      std::unique_lock<std::mutex> lock(m);
      locked = true;
      cv.notify_all();
      cv.wait(lock, [&] { return forked; });
    });
  });
  pid_t child;
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return locked; });
    child = ::fork();
    if (child == 0) {
      ::close(report[0]);
      const char ok = 'k';
      _exit(::write(report[1], &ok, 1) == 1 ? 0 : 2);
    }
    forked = true;
    cv.notify_all();
  }
  holder.join();
  ::close(report[1]);
  ASSERT_GT(child, 0);
  pollfd p{report[0], POLLIN, 0};
  const int ready = ::poll(&p, 1, 10000);
  char got = 0;
  const bool reported = ready == 1 && ::read(report[0], &got, 1) == 1 && got == 'k';
  if (!reported) ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(report[0]);
  ::close(device);
  EXPECT_TRUE(reported) << "the child hung in close";
}

}  // namespace
}  // namespace drl::usbsim::test
