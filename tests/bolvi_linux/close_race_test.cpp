// A descriptor of the simulation is forgotten before its number can be reused: a file that
// another thread opens meanwhile is never answered as the (unplugged) device.

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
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

}  // namespace
}  // namespace drl::usbsim::test
