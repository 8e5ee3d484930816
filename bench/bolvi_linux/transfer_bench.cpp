// Cost of the driver's transfer path over the usbfs simulation: bdvWrite, a round trip (one
// message in, one out), and the bare submit, poll and reap loop on the same simulation.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/usbdevice_fs.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "bolvi/linux_driver/bdv.h"
#include "tests/bolvi_linux/sim/UsbfsSim.h"

namespace {

using drl::usbsim::DeviceConfig;
using drl::usbsim::UsbfsSim;

struct Session {
  Session() {
    char tmpl[] = "/tmp/bolvi-bench-XXXXXX";
    root = mkdtemp(tmpl);
    UsbfsSim::instance().start(root);
    DeviceConfig c;
    c.serial = "BENCH";
    c.periodicMs = 0;
    id = UsbfsSim::instance().attach(c);
    setenv("USBFS_PATH", root.c_str(), 1);
    bdvStartup();
    bdvGetBolviHandle("BENCH", &handle);
  }
  ~Session() {
    bdvShutdown();
    UsbfsSim::instance().stop();
    std::filesystem::remove_all(root);
  }
  std::string root;
  int id = 0;
  uint32_t handle = 0;
};

const char kMsg[] = "<msg>servo 3 1500</msg>";

void BM_bdvWrite(benchmark::State& state) {
  Session s;
  for (auto _ : state) {
    int r = bdvWrite(s.handle, kMsg, sizeof kMsg - 1, 3000);
    if (r != static_cast<int>(sizeof kMsg - 1)) state.SkipWithError("write failed");
  }
  UsbfsSim::instance().withFirmware(s.id, [](drl::usbsim::SimFirmware& fw) { fw.outStream.clear(); });
}
BENCHMARK(BM_bdvWrite);

void BM_RoundTrip(benchmark::State& state) {
  Session s;
  unsigned char buf[1024];
  for (auto _ : state) {
    UsbfsSim::instance().queueIn(s.id, kMsg);
    if (bdvRead(s.handle, buf, sizeof buf, 3000) <= 0) state.SkipWithError("read failed");
    if (bdvWrite(s.handle, kMsg, sizeof kMsg - 1, 3000) <= 0) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_RoundTrip);

// The floor: one bulk OUT URB submitted, waited for with poll and reaped, straight on usbfs.
void BM_BareSubmitPollReap(benchmark::State& state) {
  Session s;
  bdvShutdown();  // the driver holds the interface; take the device file ourselves
  int fd = open(UsbfsSim::instance().devicePath(s.id).c_str(), O_RDWR);
  unsigned iface = 0;
  ioctl(fd, USBDEVFS_CLAIMINTERFACE, &iface);
  char msg[sizeof kMsg];
  std::memcpy(msg, kMsg, sizeof kMsg);
  for (auto _ : state) {
    usbdevfs_urb urb;
    std::memset(&urb, 0, sizeof urb);
    urb.type = USBDEVFS_URB_TYPE_BULK;
    urb.endpoint = 0x01;
    urb.buffer = msg;
    urb.buffer_length = sizeof kMsg - 1;
    if (ioctl(fd, USBDEVFS_SUBMITURB, &urb) != 0) state.SkipWithError("submit failed");
    struct pollfd p = {fd, POLLOUT, 0};
    poll(&p, 1, 3000);
    void* reaped = nullptr;
    if (ioctl(fd, USBDEVFS_REAPURBNDELAY, &reaped) != 0) state.SkipWithError("reap failed");
  }
  close(fd);
}
BENCHMARK(BM_BareSubmitPollReap);

}  // namespace

BENCHMARK_MAIN();
