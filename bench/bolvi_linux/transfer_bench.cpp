// Cost of the driver's transfer path over the usbfs simulation: bdvWrite, a round trip (one
// message in, one out), and the bare submit, poll and reap loop on the same simulation, alone
// and interleaved with bdvWrite in one run. The simulation's device clock is held throughout:
// nothing here is timed, and awake it would contend for the simulation's lock at every
// completion, a cost of the simulation and not of the code measured.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/usbdevice_fs.h>
#include <poll.h>
#include <stdlib.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/console.h"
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
    UsbfsSim::instance().holdClock(true);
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

// A second controller that the driver does not know (attached without touching the devices
// file, so no scan finds it), claimed on a descriptor of the benchmark's own.
class BareDevice {
 public:
  BareDevice() {
    UsbfsSim& sim = UsbfsSim::instance();
    DeviceConfig c;
    c.serial = "BARE";
    c.periodicMs = 0;
    sim.setTouchOnChange(false);
    id_ = sim.attach(c);
    sim.setTouchOnChange(true);
    fd_ = open(sim.devicePath(id_).c_str(), O_RDWR);
    unsigned iface = 0;
    if (fd_ >= 0) ioctl(fd_, USBDEVFS_CLAIMINTERFACE, &iface);
    std::memcpy(msg_, kMsg, sizeof kMsg);
  }
  ~BareDevice() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  // The floor: one bulk OUT URB submitted, waited for with poll and reaped, straight on usbfs.
  bool write() { return submitPollReap(false); }
  // The same with the fixed steps of a driver of bdvWrite's shape around it: the deadline and
  // the time left read from the clock, a device list lock with the device's in-use count taken
  // and given back (three lock pairs), the URB lock taken before the submit and after the poll,
  // a reap pass that ends with EAGAIN, and the wake of other waiting transfers.
  bool driverShapedWrite() {
    struct timeval deadline;
    gettimeofday(&deadline, nullptr);
    lockPair(&list_);
    lockPair(&io_);
    pthread_mutex_lock(&urbLock_);
    const bool ok = submitPollReap(true);
    pthread_cond_broadcast(&urbCond_);
    pthread_mutex_unlock(&urbLock_);
    lockPair(&io_);
    return ok;
  }

 private:
  static void lockPair(pthread_mutex_t* m) {
    pthread_mutex_lock(m);
    pthread_mutex_unlock(m);
  }
  bool submitPollReap(bool driverShaped) {
    usbdevfs_urb urb;
    std::memset(&urb, 0, sizeof urb);
    urb.type = USBDEVFS_URB_TYPE_BULK;
    urb.endpoint = 0x01;
    urb.buffer = msg_;
    urb.buffer_length = sizeof kMsg - 1;
    if (ioctl(fd_, USBDEVFS_SUBMITURB, &urb) != 0) return false;
    if (driverShaped) {
      pthread_mutex_unlock(&urbLock_);
      struct timeval now;
      gettimeofday(&now, nullptr);
    }
    struct pollfd p = {fd_, POLLOUT, 0};
    poll(&p, 1, 3000);
    if (driverShaped) pthread_mutex_lock(&urbLock_);
    void* reaped = nullptr;
    const bool ok = ioctl(fd_, USBDEVFS_REAPURBNDELAY, &reaped) == 0 && reaped == &urb &&
                    urb.actual_length == sizeof kMsg - 1;
    if (driverShaped) {
      void* none = nullptr;
      if (ioctl(fd_, USBDEVFS_REAPURBNDELAY, &none) == 0) return false;
    }
    return ok;
  }

  int id_ = 0;
  int fd_ = -1;
  char msg_[sizeof kMsg];
  pthread_mutex_t list_ = PTHREAD_MUTEX_INITIALIZER;
  pthread_mutex_t io_ = PTHREAD_MUTEX_INITIALIZER;
  pthread_mutex_t urbLock_ = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t urbCond_ = PTHREAD_COND_INITIALIZER;
};

void BM_BareSubmitPollReap(benchmark::State& state) {
  Session s;
  BareDevice bare;
  if (!bare.ok()) state.SkipWithError("open failed");
  for (auto _ : state) {
    if (!bare.write()) state.SkipWithError("bare write failed");
  }
}
BENCHMARK(BM_BareSubmitPollReap);

// bdvWrite, the bare loop and the bare loop with a driver's fixed steps (driverShapedWrite), one
// after the other in every iteration, each timed on its own, so that all three see the same
// state of the machine. driver_ns, bare_ns and shaped_ns are the means per write; ratio is
// driver / bare, shaped_ratio shaped / bare (what those steps alone cost over the floor).
// Argument 0 wakes the simulation's clock again, to show what it adds.
void BM_bdvWriteVsBare(benchmark::State& state) {
  Session s;
  BareDevice bare;
  if (!bare.ok()) state.SkipWithError("open failed");
  if (state.range(0) == 0) UsbfsSim::instance().holdClock(false);
  using Clock = std::chrono::steady_clock;
  Clock::duration driver{}, floor{}, shaped{};
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    const int r = bdvWrite(s.handle, kMsg, sizeof kMsg - 1, 3000);
    const Clock::time_point t1 = Clock::now();
    const bool done = bare.write();
    const Clock::time_point t2 = Clock::now();
    const bool shapedDone = bare.driverShapedWrite();
    const Clock::time_point t3 = Clock::now();
    driver += t1 - t0;
    floor += t2 - t1;
    shaped += t3 - t2;
    if (r != static_cast<int>(sizeof kMsg - 1) || !done || !shapedDone) state.SkipWithError("write failed");
  }
  const double writes = static_cast<double>(state.iterations());
  auto mean = [&](Clock::duration d) { return static_cast<double>(std::chrono::nanoseconds(d).count()) / writes; };
  state.counters["driver_ns"] = mean(driver);
  state.counters["bare_ns"] = mean(floor);
  state.counters["shaped_ns"] = mean(shaped);
  state.counters["ratio"] = floor.count() > 0 ? mean(driver) / mean(floor) : 0.0;
  state.counters["shaped_ratio"] = floor.count() > 0 ? mean(shaped) / mean(floor) : 0.0;
}
BENCHMARK(BM_bdvWriteVsBare)->ArgName("clock_held")->Arg(1)->Arg(0)->Repetitions(5);

}  // namespace

DRL_BENCHMARK_MAIN()
