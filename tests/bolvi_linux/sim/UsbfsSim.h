#ifndef DRL_TESTS_BOLVI_LINUX_SIM_USBFSSIM_H
#define DRL_TESTS_BOLVI_LINUX_SIM_USBFSSIM_H

// A simulated usbfs: a real temporary tree (devices file, bus directories, device files with
// their descriptors) and, behind the descriptors opened on simulated device files, the kernel's
// usbfs semantics for ioctl, poll/select and read. The interposer (interpose.cpp) routes the
// libc calls here; the controllers behind it are SimFirmware models.

#include <poll.h>
#include <sys/time.h>
#include <time.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/bolvi_linux/sim/SimFirmware.h"

struct usbdevfs_urb;

namespace drl::usbsim {

enum class Call { Open, Close, Read, Poll, Submit, Reap, Discard, Control, Claim, Release, ConnectInfo, Count };

struct DeviceStats {
  int opens = 0;
  int opensReadWrite = 0;
  int connectInfo = 0;
  int claims = 0;
  int releases = 0;
  int submits = 0;
  int discards = 0;
  int reaps = 0;
  int controls = 0;
  int reads = 0;
};

// What a host controller does with the URBs pending at an unplug. Measured: they complete
// 66-170 ms later, mostly with -EPROTO, sometimes -ENODEV or -ESHUTDOWN.
struct UnplugOptions {
  int urbStatus = -71;          // -EPROTO, as dummy_hcd reports it
  int completionDelayMs = -1;   // pending URBs complete this long after the unplug; -1: 66-170
};

// How the devices file's modification time follows a change of the device list.
enum class TouchMode {
  FreshSecond,  // a fresh past second per change: every change is seen
  WallClock,    // the coarse clock's second, as the kernel does: two changes in one second share
                // it, and so can a change just after the precise clock began the next second
};

class UsbfsSim {
 public:
  static UsbfsSim& instance();

  // Builds the tree under root (an existing, empty directory) and starts the device clock.
  void start(const std::string& root);
  // Forgets every device and descriptor, stops the clock and removes the tree's contents.
  void stop();
  bool running() const { return active_; }
  std::string root() const;
  std::string devicesPath() const;

  // Attaches a controller on the bus (a directory "%03d" under the root); returns its id.
  int attach(const DeviceConfig& config, int bus = 1);
  // Attaches a controller whose device file lies at relPath under the root, wherever that is
  // (for paths a scan must not take).
  int attachAt(const DeviceConfig& config, const std::string& relPath);
  void unplug(int id, UnplugOptions options = {});
  // A new device (new number and path) with the same configuration; returns its id.
  int replug(int id);
  std::string devicePath(int id) const;
  bool connected(int id) const;

  // The devices file's modification time moves to a fresh past second (or to now).
  void touchDevices(bool now = false);
  // The clock that the process's gettimeofday reads, held at sec.usec until released (for
  // decisions taken at the edge of a second). The kernel's coarse clock, with which
  // TouchMode::WallClock stamps, lags it by coarseLagMs meanwhile (measured: up to 7 ms).
  // Only for tests without timed transfers: every deadline of the process reads this clock.
  // stop() releases it.
  void pinClock(time_t sec, long usec, int coarseLagMs = 0);
  void releaseClock();
  // For the interposer: true, with the pinned time in *tv, while the clock is pinned.
  static bool pinnedTime(struct timeval* tv);
  // By default attach and unplug touch the devices file.
  void setTouchOnChange(bool touch);
  void setTouchMode(TouchMode mode);
  // A change updates the device files at once and the devices file's time this much later.
  void setTouchDelayMs(int ms);
  // The next count control requests of the device (URB or synchronous) are answered lateMs
  // after the device gets to them; endpoint 0 stays busy until then, also for a request whose
  // caller has given up.
  void setLateControl(int id, int count, int lateMs);
  // Opens of the tree's root directory fail with error (times -1: until cleared with 0).
  void failRootOpen(int error, int times = -1);
  int beforeOpendir(const char* path);

  // Runs f on the device's firmware with the simulation locked; completes IN transfers that
  // can complete afterwards.
  void withFirmware(int id, const std::function<void(SimFirmware&)>& f);
  void queueIn(int id, const std::string& text);
  void queueIn(int id, std::vector<uint8_t> bytes);
  DeviceStats stats(int id) const;
  void resetStats(int id);
  // URBs of the device that the "kernel" holds: submitted and not yet reaped.
  int kernelUrbs(int id) const;
  // Delay of every completion of the device (0: at once).
  void setLatencyMs(int id, int ms);
  // The next count discards of a pending URB of the device find that it completed just before
  // (the discard then gives EINVAL, and the URB reaps with status 0): a URB due later completes
  // as it would have, a bulk OUT URB the device NAKs with all of its bytes taken.
  void setCompleteBeforeDiscard(int id, int count);
  // While held, the device clock sleeps apart from the other waiters, so that completions do not
  // wake it to contend for the simulation's lock: for benchmarks of the transfer path. Nothing
  // timed (latencies, periodic messages) happens meanwhile.
  void holdClock(bool held);

  // Fault injection.
  void injectEintr(Call call, int times = 1);
  void failOpen(int id, int error, int times = -1);  // read-write opens of the device file
  void failClaim(int id, int error, int times = -1);
  int closes() const;
  int failedCloses() const;  // closes that found no open descriptor (a double close)

  // ---- entry points of the interposer; results are >= 0 or -errno ----
  static bool inSim();
  bool isSimPath(const char* path) const;
  // After the real open: returns -errno to refuse (the caller closes realFd) or 0.
  int onOpen(const char* path, int flags, int realFd);
  // Before the real open: an injected failure (-errno) or 0.
  int beforeOpen(const char* path, int flags);
  bool ownsFd(int fd) const;
  int ioctl(int fd, unsigned long request, void* arg);
  // -errno to fail the read before it runs, 0 to let it run.
  int beforeRead(int fd);
  // Called instead of poll when fds holds a simulated descriptor.
  int poll(struct pollfd* fds, nfds_t n, int timeoutMs,
           const std::function<int(struct pollfd*, nfds_t, int)>& realPoll);
  // Before the real close: forgets the descriptor; returns an injected EINTR (-EINTR; the
  // descriptor is closed all the same) or 0.
  int beforeClose(int fd);
  // After a real close of a descriptor the simulation did not own: counts double closes.
  void afterClose(int fd, int realResult, int realErrno);

 private:
  struct Urb;
  struct FdState;
  struct Device;
  using Clock = std::chrono::steady_clock;

  UsbfsSim();
  ~UsbfsSim();
  bool takeEintr(Call call);
  Device* deviceByPath(const std::string& path);
  Device& device(int id);
  const Device& device(int id) const;
  void writeDeviceFile(Device& d);
  void touchLocked(bool now);
  void complete(FdState& fs, std::shared_ptr<Urb> urb);
  void scheduleOrComplete(Device& d, FdState& fs, std::shared_ptr<Urb> urb);
  void feedInUrbs(Device& d);
  int submit(int fd, FdState& fs, Device& d, usbdevfs_urb* user);
  int reap(FdState& fs, Device& d, void* arg, bool block, std::unique_lock<std::mutex>& lock);
  int discard(FdState& fs, Device& d, usbdevfs_urb* user);
  bool finishBeforeDiscard(Device& d, FdState& fs, const std::shared_ptr<Urb>& u);
  int syncControl(Device& d, void* arg, std::unique_lock<std::mutex>& lock);
  short revents(int fd) const;
  void clockLoop();
  void changed();
  Clock::time_point controlAnswerAt(Device& d);

  mutable std::mutex m_;
  std::condition_variable cv_;
  std::condition_variable clockCv_;  // the held clock's own
  bool clockHeld_ = false;
  std::thread clock_;
  std::atomic<bool> active_{false};
  bool stopping_ = false;
  std::string root_;
  int nextId_ = 1;
  std::map<int, int> nextDevnum_;
  std::map<int, std::unique_ptr<Device>> devices_;
  std::map<int, std::unique_ptr<FdState>> fds_;
  // Which of the low descriptor numbers fds_ holds, readable without m_: a process cloned while
  // another thread holds m_ (a death test's child) must still close its own descriptors.
  static constexpr int kFdMarks = 4096;
  std::array<std::atomic<bool>, kFdMarks> fdMarks_{};
  void markFd(int fd, bool simulated);
  void forgetAllFds();
  int eintr_[static_cast<int>(Call::Count)] = {};
  bool touchOnChange_ = true;
  long fakeMtime_ = 0;
  TouchMode touchMode_ = TouchMode::FreshSecond;
  // Seconds of the kernel's clock that stamps files, and its precise clock (both pinned, or the
  // real ones).
  static time_t coarseSecond();
  static struct timespec preciseNow();
  int touchDelayMs_ = 0;
  bool touchDue_ = false;
  Clock::time_point touchAt_;
  int rootOpenError_ = 0;
  int rootOpenTimes_ = 0;
  int closes_ = 0;
  int failedCloses_ = 0;
  uint64_t urbSeq_ = 0;
};

}  // namespace drl::usbsim

#endif
