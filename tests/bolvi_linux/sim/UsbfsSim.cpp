#include "tests/bolvi_linux/sim/UsbfsSim.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <list>
#include <random>

namespace drl::usbsim {

namespace {

// A depth and not a flag, because scopes nest: start holds one while attach opens another, and the
// inner end must not unmark the thread.
thread_local int tSimDepth = 0;

// Marks the calling thread as inside the simulation, so that libc calls the simulation makes
// itself pass the interposer untouched.
struct SimScope {
  SimScope() { ++tSimDepth; }
  ~SimScope() { --tSimDepth; }
};

constexpr int kSetup = 8;

// The pinned clock in microseconds since the epoch (-1: not pinned) and the coarse clock's lag.
// Plain atomics, constant-initialised: the interposer asks from the first gettimeofday of the
// process on, also before the simulation exists.
std::atomic<long long> gPinnedUs{-1};
std::atomic<long long> gCoarseLagUs{0};

}  // namespace

// The simulation's own record of one submitted URB. The caller's structure is read at submit and
// written in reap; until then results gather here. The user pointer also identifies the URB to
// discard.
struct UsbfsSim::Urb {
  usbdevfs_urb* user = nullptr;
  unsigned char type = 0;
  unsigned char endpoint = 0;
  unsigned char* buffer = nullptr;
  int length = 0;
  bool in = false;
  std::vector<uint8_t> inData;
  int status = 0;
  int actual = 0;
  uint64_t seq = 0;
  bool waitingData = false;  // bulk IN with nothing to send yet
  bool noAnswer = false;     // the device never answers
  // Set while the clock thread has to complete the URB at dueAt.
  bool due = false;
  Clock::time_point dueAt;
  int maxPacket = 64;
};

// One open descriptor. An URB is in pending until complete moves it to completed, and leaves that
// list when reaped.
struct UsbfsSim::FdState {
  int devId = 0;
  std::list<std::shared_ptr<Urb>> pending;
  std::deque<std::shared_ptr<Urb>> completed;
};

struct UsbfsSim::Device {
  Device(int i, DeviceConfig c) : id(i), fw(std::move(c)) {}
  int id;
  int bus = 1;
  int devnum = 0;
  std::string path;
  SimFirmware fw;
  bool connected = true;
  int claimedBy = -1;
  DeviceStats stats;
  int latencyMs = 0;
  int openError = 0;
  int openErrorTimes = 0;
  int claimError = 0;
  int claimErrorTimes = 0;
  Clock::time_point nextPeriodic;
  Clock::time_point ep0FreeAt;  // endpoint 0 is busy with an earlier request until then
  int lateControls = 0;
  int lateControlMs = 0;
  int completeBeforeDiscard = 0;
};

UsbfsSim& UsbfsSim::instance() {
  // Never destroyed: descriptors may still be closed by exit handlers after static destruction.
  static UsbfsSim* sim = new UsbfsSim();
  return *sim;
}

UsbfsSim::UsbfsSim() = default;
UsbfsSim::~UsbfsSim() = default;

bool UsbfsSim::inSim() { return tSimDepth > 0; }

void UsbfsSim::start(const std::string& root) {
  SimScope scope;
  std::unique_lock<std::mutex> lock(m_);
  root_ = root;
  std::filesystem::create_directories(root_);
  { std::ofstream(root_ + "/devices").put('\n'); }
  devices_.clear();
  // Clears the descriptor marks along with the map, so numbers from an earlier run are not taken
  // for devices.
  forgetAllFds();
  nextDevnum_.clear();
  std::fill(std::begin(eintr_), std::end(eintr_), 0);
  touchOnChange_ = true;
  touchMode_ = TouchMode::FreshSecond;
  touchDelayMs_ = 0;
  touchDue_ = false;
  rootOpenError_ = rootOpenTimes_ = 0;
  clockHeld_ = false;
  closes_ = failedCloses_ = 0;
  // Starts 100000 seconds in the past, which leaves room for as many one-second steps before the
  // wall clock is reached.
  fakeMtime_ = static_cast<long>(time(nullptr)) - 100000;
  touchLocked(false);
  active_ = true;
  stopping_ = false;
  // attach takes the same non-recursive mutex, so holding it here would deadlock.
  lock.unlock();
  // A root hub on bus 1, as every real tree has: a foreign device the scan must pass over.
  DeviceConfig hub;
  hub.vendor = 0x1D6B;
  hub.product = 0x0002;
  hub.periodicMs = 0;
  int hubId = attach(hub, 1);
  (void)hubId;
  clock_ = std::thread([this] { clockLoop(); });
}

void UsbfsSim::stop() {
  SimScope scope;
  {
    std::lock_guard<std::mutex> lock(m_);
    if (!active_) return;
    stopping_ = true;
    active_ = false;
  }
  cv_.notify_all();
  clockCv_.notify_all();
  if (clock_.joinable()) clock_.join();
  releaseClock();
  std::lock_guard<std::mutex> lock(m_);
  devices_.clear();
  forgetAllFds();
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(root_, ec)) std::filesystem::remove_all(e.path(), ec);
}

void UsbfsSim::holdClock(bool held) {
  {
    std::lock_guard<std::mutex> lock(m_);
    clockHeld_ = held;
  }
  // A held clock sleeps on clockCv_ and is released here; a running one notices the hold when it
  // next wakes.
  clockCv_.notify_all();
}

std::string UsbfsSim::root() const {
  std::lock_guard<std::mutex> lock(m_);
  return root_;
}

std::string UsbfsSim::devicesPath() const { return root() + "/devices"; }

// Throws std::out_of_range for an unknown id. An unplugged device keeps its entry, so its id stays
// usable until the next start or stop.
UsbfsSim::Device& UsbfsSim::device(int id) { return *devices_.at(id); }
const UsbfsSim::Device& UsbfsSim::device(int id) const { return *devices_.at(id); }

void UsbfsSim::writeDeviceFile(Device& d) {
  char dir[64];
  snprintf(dir, sizeof dir, "/%03d", d.bus);
  std::filesystem::create_directories(root_ + dir);
  char name[64];
  snprintf(name, sizeof name, "/%03d/%03d", d.bus, d.devnum);
  d.path = root_ + name;
  std::vector<uint8_t> bytes = d.fw.deviceFile();
  std::ofstream out(d.path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void UsbfsSim::pinClock(time_t sec, long usec, int coarseLagMs) {
  gCoarseLagUs.store(static_cast<long long>(coarseLagMs) * 1000);
  gPinnedUs.store(static_cast<long long>(sec) * 1000000 + usec);
}

void UsbfsSim::releaseClock() { gPinnedUs.store(-1); }

bool UsbfsSim::pinnedTime(struct timeval* tv) {
  const long long us = gPinnedUs.load();
  if (us < 0) return false;
  tv->tv_sec = static_cast<time_t>(us / 1000000);
  tv->tv_usec = static_cast<suseconds_t>(us % 1000000);
  return true;
}

time_t UsbfsSim::coarseSecond() {
  const long long us = gPinnedUs.load();
  if (us < 0) return time(nullptr);  // the kernel's coarse clock itself
  return static_cast<time_t>((us - gCoarseLagUs.load()) / 1000000);
}

struct timespec UsbfsSim::preciseNow() {
  struct timespec ts;
  const long long us = gPinnedUs.load();
  if (us < 0) {
    clock_gettime(CLOCK_REALTIME, &ts);
  } else {
    ts.tv_sec = static_cast<time_t>(us / 1000000);
    ts.tv_nsec = static_cast<long>(us % 1000000) * 1000;
  }
  return ts;
}

void UsbfsSim::touchLocked(bool now) {
  struct timespec times[2];
  if (now) {
    times[0] = preciseNow();
  } else if (touchMode_ == TouchMode::WallClock) {
    times[0].tv_sec = coarseSecond();
    times[0].tv_nsec = 0;
  } else {
    times[0].tv_sec = ++fakeMtime_;
    times[0].tv_nsec = 0;
  }
  times[1] = times[0];
  utimensat(AT_FDCWD, (root_ + "/devices").c_str(), times, 0);
}

void UsbfsSim::touchDevices(bool now) {
  SimScope scope;
  std::lock_guard<std::mutex> lock(m_);
  touchLocked(now);
}

void UsbfsSim::setTouchOnChange(bool touch) {
  std::lock_guard<std::mutex> lock(m_);
  touchOnChange_ = touch;
}

void UsbfsSim::setTouchMode(TouchMode mode) {
  std::lock_guard<std::mutex> lock(m_);
  touchMode_ = mode;
}

void UsbfsSim::setTouchDelayMs(int ms) {
  std::lock_guard<std::mutex> lock(m_);
  touchDelayMs_ = ms;
}

// A change of the device list: the devices file's time follows at once or after the delay.
void UsbfsSim::changed() {
  if (!touchOnChange_) return;
  if (touchDelayMs_ <= 0) {
    touchLocked(false);
    return;
  }
  // A change while a touch is outstanding joins it: with a delay of 50 ms, changes at 0 and 30 ms
  // give one touch at 50.
  if (!touchDue_) {
    touchDue_ = true;
    touchAt_ = Clock::now() + std::chrono::milliseconds(touchDelayMs_);
    cv_.notify_all();
  }
}

void UsbfsSim::setLateControl(int id, int count, int lateMs) {
  std::lock_guard<std::mutex> lock(m_);
  device(id).lateControls = count;
  device(id).lateControlMs = lateMs;
}

void UsbfsSim::failRootOpen(int error, int times) {
  std::lock_guard<std::mutex> lock(m_);
  rootOpenError_ = error;
  rootOpenTimes_ = times;
}

// Fails an open of the root directory while failRootOpen has failures left; other paths pass with
// 0.
int UsbfsSim::beforeOpendir(const char* path) {
  SimScope scope;
  std::lock_guard<std::mutex> lock(m_);
  if (rootOpenError_ == 0 || rootOpenTimes_ == 0 || path == nullptr) return 0;
  std::string p(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p != root_) return 0;
  if (rootOpenTimes_ > 0) --rootOpenTimes_;
  return -rootOpenError_;
}

// When the device answers a control request submitted now: after the requests before it, and
// late when so configured.
UsbfsSim::Clock::time_point UsbfsSim::controlAnswerAt(Device& d) {
  // Requests queue behind each other on endpoint 0: with a latency of 10 ms, two submitted at 0
  // are answered at 10 and 20. If the first is also 100 ms late, they come at 110 and 120.
  Clock::time_point at = std::max(Clock::now(), d.ep0FreeAt);
  if (d.lateControls > 0) {
    --d.lateControls;
    at += std::chrono::milliseconds(d.lateControlMs);
  }
  at += std::chrono::milliseconds(d.latencyMs);
  d.ep0FreeAt = at;
  return at;
}

int UsbfsSim::attach(const DeviceConfig& config, int bus) {
  SimScope scope;
  std::lock_guard<std::mutex> lock(m_);
  int id = nextId_++;
  auto d = std::make_unique<Device>(id, config);
  d->bus = bus;
  int& num = nextDevnum_[bus];
  // A new map entry is 0, so numbering starts at 1. Numbers are not reused within a run, which
  // gives a replugged device a new path.
  if (num == 0) num = 1;
  d->devnum = num++;
  d->nextPeriodic = Clock::now() + std::chrono::milliseconds(config.periodicMs);
  writeDeviceFile(*d);
  devices_[id] = std::move(d);
  changed();
  cv_.notify_all();
  return id;
}

// Places the device file at a chosen path under the root, outside the bus numbering. Unlike attach
// it does not go through changed, so the devices file keeps its time.
int UsbfsSim::attachAt(const DeviceConfig& config, const std::string& relPath) {
  SimScope scope;
  std::lock_guard<std::mutex> lock(m_);
  int id = nextId_++;
  auto d = std::make_unique<Device>(id, config);
  d->bus = 0;
  d->devnum = 900 + id;
  d->path = root_ + "/" + relPath;
  std::filesystem::create_directories(std::filesystem::path(d->path).parent_path());
  std::vector<uint8_t> bytes = d->fw.deviceFile();
  std::ofstream(d->path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  d->nextPeriodic = Clock::now() + std::chrono::milliseconds(config.periodicMs);
  devices_[id] = std::move(d);
  return id;
}

void UsbfsSim::unplug(int id, UnplugOptions options) {
  SimScope scope;
  std::lock_guard<std::mutex> lock(m_);
  Device& d = device(id);
  if (!d.connected) return;
  d.connected = false;
  d.claimedBy = -1;
  // Removed before the devices file is touched, so a scan set off by the new time no longer finds
  // it.
  std::filesystem::remove(d.path);
  changed();
  int delayMs = options.completionDelayMs;
  if (delayMs < 0) {
    static std::minstd_rand rng(12345);
    // 66 to 170 ms, since the remainder lies between 0 and 104. The fixed seed repeats the
    // sequence of delays in each process.
    delayMs = 66 + static_cast<int>(rng() % 105);
  }
  Clock::time_point at = Clock::now() + std::chrono::milliseconds(delayMs);
  for (auto& [fd, fs] : fds_) {
    if (fs->devId != id) continue;
    // A copy, because complete erases from the pending list that would be iterated.
    std::vector<std::shared_ptr<Urb>> dead(fs->pending.begin(), fs->pending.end());
    for (auto& u : dead) {
      // What already moved stays counted; nothing more will.
      u->status = options.urbStatus;
      u->waitingData = false;
      u->noAnswer = false;
      if (delayMs > 0) {
        u->due = true;
        u->dueAt = at;
      } else {
        complete(*fs, u);
      }
    }
  }
  cv_.notify_all();
}

int UsbfsSim::replug(int id) {
  DeviceConfig config;
  int bus;
  {
    // Just the copy is made under the lock; unplug and attach take it themselves.
    std::lock_guard<std::mutex> lock(m_);
    config = device(id).fw.config();
    bus = device(id).bus;
  }
  unplug(id);
  return attach(config, bus);
}

std::string UsbfsSim::devicePath(int id) const {
  std::lock_guard<std::mutex> lock(m_);
  return device(id).path;
}

bool UsbfsSim::connected(int id) const {
  std::lock_guard<std::mutex> lock(m_);
  return device(id).connected;
}

// Runs f with the lock held, so f must not call methods here that take it, such as root. Data that
// f queued is handed to waiting IN URBs before the lock is released.
void UsbfsSim::withFirmware(int id, const std::function<void(SimFirmware&)>& f) {
  SimScope scope;
  std::lock_guard<std::mutex> lock(m_);
  Device& d = device(id);
  f(d.fw);
  feedInUrbs(d);
  cv_.notify_all();
}

void UsbfsSim::queueIn(int id, const std::string& text) {
  withFirmware(id, [&](SimFirmware& fw) { fw.queueIn(text); });
}

void UsbfsSim::queueIn(int id, std::vector<uint8_t> bytes) {
  withFirmware(id, [&](SimFirmware& fw) { fw.queueIn(std::move(bytes)); });
}

DeviceStats UsbfsSim::stats(int id) const {
  std::lock_guard<std::mutex> lock(m_);
  return device(id).stats;
}

void UsbfsSim::resetStats(int id) {
  std::lock_guard<std::mutex> lock(m_);
  device(id).stats = DeviceStats();
}

int UsbfsSim::kernelUrbs(int id) const {
  std::lock_guard<std::mutex> lock(m_);
  int n = 0;
  for (auto& [fd, fs] : fds_) {
    // Both lists count: an URB belongs to the kernel until it is reaped.
    if (fs->devId == id) n += static_cast<int>(fs->pending.size() + fs->completed.size());
  }
  return n;
}

void UsbfsSim::setLatencyMs(int id, int ms) {
  std::lock_guard<std::mutex> lock(m_);
  device(id).latencyMs = ms;
}

void UsbfsSim::setCompleteBeforeDiscard(int id, int count) {
  std::lock_guard<std::mutex> lock(m_);
  device(id).completeBeforeDiscard = count;
}

void UsbfsSim::injectEintr(Call call, int times) {
  std::lock_guard<std::mutex> lock(m_);
  eintr_[static_cast<int>(call)] = times;
}

void UsbfsSim::failOpen(int id, int error, int times) {
  std::lock_guard<std::mutex> lock(m_);
  device(id).openError = error;
  device(id).openErrorTimes = times;
}

void UsbfsSim::failClaim(int id, int error, int times) {
  std::lock_guard<std::mutex> lock(m_);
  device(id).claimError = error;
  device(id).claimErrorTimes = times;
}

int UsbfsSim::closes() const {
  std::lock_guard<std::mutex> lock(m_);
  return closes_;
}

int UsbfsSim::failedCloses() const {
  std::lock_guard<std::mutex> lock(m_);
  return failedCloses_;
}

bool UsbfsSim::takeEintr(Call call) {
  int& n = eintr_[static_cast<int>(call)];
  // Zero injects nothing, 3 interrupts the next three calls, a negative value interrupts all until
  // it is changed.
  if (n == 0) return false;
  if (n > 0) --n;
  return true;
}

// ---- interposer side ----

bool UsbfsSim::isSimPath(const char* path) const {
  if (!active_ || path == nullptr) return false;
  std::lock_guard<std::mutex> lock(m_);
  size_t n = root_.size();
  // The prefix has to end at a path separator: a root "/tmp/a" matches "/tmp/a/devices" but not
  // "/tmp/ab".
  return std::strncmp(path, root_.c_str(), n) == 0 && (path[n] == '/' || path[n] == 0);
}

UsbfsSim::Device* UsbfsSim::deviceByPath(const std::string& path) {
  for (auto& [id, d] : devices_) {
    if (d->connected && d->path == path) return d.get();
  }
  return nullptr;
}

int UsbfsSim::beforeOpen(const char* path, int flags) {
  SimScope scope;
  std::lock_guard<std::mutex> lock(m_);
  Device* d = deviceByPath(path);
  if (d == nullptr) return 0;
  // Interrupted before counting, so stats hold opens that got past the injected EINTR.
  if (takeEintr(Call::Open)) return -EINTR;
  ++d->stats.opens;
  if ((flags & O_ACCMODE) == O_RDWR) {
    ++d->stats.opensReadWrite;
    // The configured error hits read-write opens alone; a read-only open still succeeds here.
    if (d->openError != 0 && d->openErrorTimes != 0) {
      if (d->openErrorTimes > 0) --d->openErrorTimes;
      return -d->openError;
    }
  }
  return 0;
}

// Ties the real descriptor of a device file to its device. A path that is no connected device
// registers nothing, and its descriptor stays an ordinary one.
int UsbfsSim::onOpen(const char* path, int /*flags*/, int realFd) {
  SimScope scope;
  std::lock_guard<std::mutex> lock(m_);
  Device* d = deviceByPath(path);
  if (d == nullptr) return 0;
  auto fs = std::make_unique<FdState>();
  fs->devId = d->id;
  fds_[realFd] = std::move(fs);
  markFd(realFd, true);
  return 0;
}

void UsbfsSim::markFd(int fd, bool simulated) {
  // Numbers beyond the table have no mark; ownsFd looks those up in the map under the lock.
  if (fd >= 0 && fd < kFdMarks) fdMarks_[static_cast<size_t>(fd)].store(simulated);
}

void UsbfsSim::forgetAllFds() {
  for (const auto& entry : fds_) markFd(entry.first, false);
  fds_.clear();
}

bool UsbfsSim::ownsFd(int fd) const {
  if (!active_) return false;
  if (fd >= 0 && fd < kFdMarks) return fdMarks_[static_cast<size_t>(fd)].load();
  std::lock_guard<std::mutex> lock(m_);
  return fds_.count(fd) != 0;
}

int UsbfsSim::beforeRead(int fd) {
  SimScope scope;
  std::lock_guard<std::mutex> lock(m_);
  auto it = fds_.find(fd);
  if (it == fds_.end()) return 0;
  Device& d = device(it->second->devId);
  if (takeEintr(Call::Read)) return -EINTR;
  ++d.stats.reads;
  if (!d.connected) return -ENODEV;
  return 0;
}

int UsbfsSim::beforeClose(int fd) {
  SimScope scope;
  std::lock_guard<std::mutex> lock(m_);
  auto it = fds_.find(fd);
  if (it == fds_.end()) return 0;
  // Forgotten before the real close: once the number is free, another thread's open may get it,
  // and that file must not be answered as this device.
  ++closes_;
  // The kernel kills every URB of the descriptor and releases its interfaces; nothing is
  // written to user memory any more.
  Device& d = device(it->second->devId);
  if (d.claimedBy == fd) d.claimedBy = -1;
  fds_.erase(it);
  markFd(fd, false);
  // The descriptor is already forgotten when EINTR is reported, as on Linux, where an interrupted
  // close has released the number.
  return takeEintr(Call::Close) ? -EINTR : 0;
}

void UsbfsSim::afterClose(int fd, int realResult, int realErrno) {
  (void)fd;
  SimScope scope;
  std::lock_guard<std::mutex> lock(m_);
  if (realResult < 0 && realErrno == EBADF && active_) ++failedCloses_;
}

// Moves an URB from pending to completed and wakes waiters. One that already left pending is
// ignored, so a second call does not deliver it twice.
void UsbfsSim::complete(FdState& fs, std::shared_ptr<Urb> urb) {
  auto it = std::find(fs.pending.begin(), fs.pending.end(), urb);
  if (it == fs.pending.end()) return;
  fs.pending.erase(it);
  urb->due = false;
  fs.completed.push_back(std::move(urb));
  cv_.notify_all();
}

// With a latency the URB stays pending until the clock thread finds it due; the wake-up makes that
// thread shorten its sleep.
void UsbfsSim::scheduleOrComplete(Device& d, FdState& fs, std::shared_ptr<Urb> urb) {
  if (d.latencyMs > 0) {
    urb->due = true;
    urb->dueAt = Clock::now() + std::chrono::milliseconds(d.latencyMs);
    cv_.notify_all();
  } else {
    complete(fs, std::move(urb));
  }
}

// Hands the firmware's IN data to the waiting bulk IN URBs of the device, oldest first.
void UsbfsSim::feedInUrbs(Device& d) {
  if (!d.connected) return;
  for (;;) {
    FdState* owner = nullptr;
    std::shared_ptr<Urb> oldest;
    for (auto& [fd, fs] : fds_) {
      if (fs->devId != d.id) continue;
      for (auto& u : fs->pending) {
        if (u->waitingData && (!oldest || u->seq < oldest->seq)) {
          oldest = u;
          owner = fs.get();
        }
      }
    }
    if (!oldest) return;
    // Packet by packet, as the host controller fills a URB: a short or zero-length packet ends
    // it, so does a full buffer; a packet larger than the room left overflows the URB.
    bool done = false;
    while (!done) {
      const int room = oldest->length - static_cast<int>(oldest->inData.size());
      if (room == 0) break;
      std::vector<uint8_t> packet;
      SimFirmware::InResult r = d.fw.nextInPacket(&packet);
      if (r == SimFirmware::InResult::Nak) break;
      done = true;
      if (r == SimFirmware::InResult::Stall) {
        oldest->status = -EPIPE;
      } else if (r == SimFirmware::InResult::Chunk) {
        const int n = static_cast<int>(packet.size());
        // With 36 bytes left of a 100-byte buffer, a 64-byte packet delivers 36 and the URB ends
        // with EOVERFLOW.
        if (n > room) {
          packet.resize(static_cast<size_t>(room));  // the rest of the packet is lost
          oldest->status = -EOVERFLOW;
        } else {
          // A full packet leaves done false, so the loop goes on to the next one.
          done = n < oldest->maxPacket;
        }
        oldest->inData.insert(oldest->inData.end(), packet.begin(), packet.end());
      }
    }
    oldest->actual = static_cast<int>(oldest->inData.size());
    // The firmware ran dry. The URB stays waiting with what it has, and a later feed appends to
    // it.
    if (!done && oldest->actual < oldest->length) return;  // waits for more packets
    oldest->waitingData = false;
    scheduleOrComplete(d, *owner, oldest);
  }
}

int UsbfsSim::submit(int fd, FdState& fs, Device& d, usbdevfs_urb* user) {
  ++d.stats.submits;
  if (!d.connected) return -ENODEV;
  auto u = std::make_shared<Urb>();
  u->user = user;
  u->type = user->type;
  u->endpoint = user->endpoint;
  u->buffer = static_cast<unsigned char*>(user->buffer);
  u->length = user->buffer_length;
  u->seq = ++urbSeq_;
  u->maxPacket = std::max(1, d.fw.config().maxPacket);
  if (u->length < 0 || (u->length > 0 && u->buffer == nullptr)) return -EFAULT;
  if (u->type == USBDEVFS_URB_TYPE_CONTROL) {
    if (u->endpoint != 0) return -ENOENT;
    if (u->length < kSetup) return -EINVAL;
    SetupPacket s;
    s.requestType = u->buffer[0];
    s.request = u->buffer[1];
    // Setup fields are little-endian: bytes 0x09 0x04 give 0x0409.
    s.value = static_cast<uint16_t>(u->buffer[2] | (u->buffer[3] << 8));
    s.index = static_cast<uint16_t>(u->buffer[4] | (u->buffer[5] << 8));
    s.length = static_cast<uint16_t>(u->buffer[6] | (u->buffer[7] << 8));
    // A wLength of 4 needs a buffer of at least 12, as the data stage follows the 8 setup bytes.
    if (kSetup + s.length > u->length) return -EINVAL;
    u->in = (s.requestType & 0x80) != 0;
    // The firmware acts at submission; latency delays just the moment the caller sees the answer.
    ControlReply reply = d.fw.control(s, u->in ? nullptr : u->buffer + kSetup);
    // Queued before completing, since complete ignores an URB that is not pending.
    fs.pending.push_back(u);
    if (reply.kind == ControlReply::NoAnswer) {
      u->noAnswer = true;
      return 0;
    }
    if (reply.kind == ControlReply::Stall) {
      u->status = -EPIPE;
    } else if (u->in) {
      u->inData = std::move(reply.in);
      u->actual = static_cast<int>(u->inData.size());
    } else {
      u->actual = reply.outAccepted;
    }
    Clock::time_point at = controlAnswerAt(d);
    if (at > Clock::now()) {
      u->due = true;
      u->dueAt = at;
      cv_.notify_all();
    } else {
      complete(fs, u);
    }
    (void)fd;
    return 0;
  }
  if (u->type != USBDEVFS_URB_TYPE_BULK) return -EINVAL;
  if (u->endpoint == 0x81) {
    u->in = true;
    u->waitingData = true;
    fs.pending.push_back(u);
    feedInUrbs(d);
    return 0;
  }
  if (u->endpoint != 0x01) return -ENOENT;
  bool held = false;
  int taken = d.fw.bulkOut(u->buffer, u->length, &held);
  fs.pending.push_back(u);
  if (held) {
    u->actual = taken;  // moved; the rest waits for a device that NAKs it
    u->noAnswer = true;
    return 0;
  }
  if (taken == -1) {
    // A NAK leaves the URB pending with no due time; discard, unplug or close ends it.
    u->noAnswer = true;
    return 0;
  }
  if (taken == -2) {
    u->status = -EPIPE;
  } else {
    u->actual = taken;
  }
  scheduleOrComplete(d, fs, u);
  return 0;
}

int UsbfsSim::reap(FdState& fs, Device& d, void* arg, bool block, std::unique_lock<std::mutex>& lock) {
  for (;;) {
    // Completed URBs come first, so those finished by an unplug can still be collected before
    // ENODEV shows.
    if (!fs.completed.empty()) break;
    if (!d.connected) return -ENODEV;
    if (!block) return -EAGAIN;
    cv_.wait(lock);
    // stop clears the descriptor map once active_ is false, so fs and d must not be touched after
    // this.
    if (!active_) return -ENODEV;
  }
  std::shared_ptr<Urb> u = fs.completed.front();
  fs.completed.pop_front();
  ++d.stats.reaps;
  // Like the kernel: status, length and IN data reach the caller's memory only now.
  u->user->status = u->status;
  u->user->actual_length = u->actual;
  u->user->error_count = 0;
  if (u->in && !u->inData.empty()) {
    // Control data goes behind the 8 setup bytes of the caller's buffer.
    unsigned char* dst = u->type == USBDEVFS_URB_TYPE_CONTROL ? u->buffer + kSetup : u->buffer;
    std::memcpy(dst, u->inData.data(), u->inData.size());
  }
  *static_cast<void**>(arg) = u->user;
  return 0;
}

int UsbfsSim::discard(FdState& fs, Device& d, usbdevfs_urb* user) {
  ++d.stats.discards;
  if (!d.connected) return -ENODEV;
  for (auto& u : fs.pending) {
    if (u->user == user) {
      if (d.completeBeforeDiscard > 0 && finishBeforeDiscard(d, fs, u)) {
        --d.completeBeforeDiscard;
        return -EINVAL;  // completed, not yet reaped
      }
      // What the URB moved before the discard stays counted (and an IN URB's data delivered).
      std::shared_ptr<Urb> keep = u;
      keep->status = -ENOENT;
      keep->due = false;
      keep->waitingData = false;
      keep->noAnswer = false;
      complete(fs, keep);
      return 0;
    }
  }
  return -EINVAL;
}

// The device finishes the URB just before its discard arrives; false when it cannot (an IN
// URB still waiting for data, a request the device never answers).
bool UsbfsSim::finishBeforeDiscard(Device& d, FdState& fs, const std::shared_ptr<Urb>& u) {
  if (u->due) {
    // Endpoint 0 is free once the device has answered, not when the answer was due.
    if (u->type == USBDEVFS_URB_TYPE_CONTROL && d.ep0FreeAt == u->dueAt) d.ep0FreeAt = Clock::now();
    complete(fs, u);
    return true;
  }
  if (u->noAnswer && u->type == USBDEVFS_URB_TYPE_BULK && !u->in) {
    d.fw.acceptOut(u->buffer + u->actual, u->length - u->actual);
    u->actual = u->length;
    u->noAnswer = false;
    complete(fs, u);
    return true;
  }
  return false;
}

int UsbfsSim::syncControl(Device& d, void* arg, std::unique_lock<std::mutex>& lock) {
  ++d.stats.controls;
  if (!d.connected) return -ENODEV;
  auto* c = static_cast<usbdevfs_ctrltransfer*>(arg);
  SetupPacket s;
  s.requestType = c->bRequestType;
  s.request = c->bRequest;
  s.value = c->wValue;
  s.index = c->wIndex;
  s.length = c->wLength;
  bool in = (s.requestType & 0x80) != 0;
  ControlReply reply = d.fw.control(s, in ? nullptr : static_cast<const uint8_t*>(c->data));
  if (reply.kind == ControlReply::NoAnswer) {
    cv_.wait_for(lock, std::chrono::milliseconds(c->timeout));
    return -ETIMEDOUT;
  }
  // The ioctl gives up after its time-out; the device still finishes the request, and endpoint 0
  // stays busy with it until then.
  Clock::time_point at = controlAnswerAt(d);
  Clock::time_point giveUp = Clock::now() + std::chrono::milliseconds(c->timeout);
  // Waiting releases the lock, so the device may be gone afterwards. It is looked up again by id
  // and d is not used any more.
  const int devId = d.id;
  while (Clock::now() < at) {
    // A time-out of 0 waits without limit. With a latency of 500 ms and a time-out of 100, the
    // call fails after 100 and endpoint 0 stays busy for 400 more.
    if (c->timeout != 0 && Clock::now() >= giveUp) return -ETIMEDOUT;
    cv_.wait_until(lock, c->timeout != 0 ? std::min(at, giveUp) : at);
    if (!active_ || devices_.count(devId) == 0) return -ENODEV;
    if (!device(devId).connected) return -EPROTO;
  }
  if (reply.kind == ControlReply::Stall) return -EPIPE;
  if (in) {
    std::memcpy(c->data, reply.in.data(), reply.in.size());
    return static_cast<int>(reply.in.size());
  }
  return reply.outAccepted;
}

int UsbfsSim::ioctl(int fd, unsigned long request, void* arg) {
  SimScope scope;
  std::unique_lock<std::mutex> lock(m_);
  auto it = fds_.find(fd);
  if (it == fds_.end()) return -EBADF;
  FdState& fs = *it->second;
  Device& d = device(fs.devId);
  switch (request) {
    case USBDEVFS_SUBMITURB:
      // An injected EINTR returns before the request has any effect, so the caller can repeat it.
      if (takeEintr(Call::Submit)) return -EINTR;
      return submit(fd, fs, d, static_cast<usbdevfs_urb*>(arg));
    case USBDEVFS_REAPURBNDELAY:
      if (takeEintr(Call::Reap)) return -EINTR;
      return reap(fs, d, arg, false, lock);
    case USBDEVFS_REAPURB:
      if (takeEintr(Call::Reap)) return -EINTR;
      return reap(fs, d, arg, true, lock);
    case USBDEVFS_DISCARDURB:
      if (takeEintr(Call::Discard)) return -EINTR;
      return discard(fs, d, static_cast<usbdevfs_urb*>(arg));
    case USBDEVFS_CONTROL:
      if (takeEintr(Call::Control)) return -EINTR;
      return syncControl(d, arg, lock);
    case USBDEVFS_CLAIMINTERFACE: {
      if (takeEintr(Call::Claim)) return -EINTR;
      ++d.stats.claims;
      if (!d.connected) return -ENODEV;
      unsigned iface = *static_cast<unsigned*>(arg);
      if (iface != 0) return -ENOENT;
      if (d.claimError != 0 && d.claimErrorTimes != 0) {
        if (d.claimErrorTimes > 0) --d.claimErrorTimes;
        return -d.claimError;
      }
      // A repeated claim by the holder succeeds; another descriptor gets EBUSY until the interface
      // is released or the holder closes.
      if (d.claimedBy == fd) return 0;
      if (d.claimedBy >= 0) return -EBUSY;
      d.claimedBy = fd;
      return 0;
    }
    case USBDEVFS_RELEASEINTERFACE: {
      if (takeEintr(Call::Release)) return -EINTR;
      ++d.stats.releases;
      if (!d.connected) return -ENODEV;
      if (*static_cast<unsigned*>(arg) != 0 || d.claimedBy != fd) return -EINVAL;
      d.claimedBy = -1;
      return 0;
    }
    case USBDEVFS_CONNECTINFO: {
      if (takeEintr(Call::ConnectInfo)) return -EINTR;
      ++d.stats.connectInfo;
      if (!d.connected) return -ENODEV;
      auto* info = static_cast<usbdevfs_connectinfo*>(arg);
      info->devnum = static_cast<unsigned>(d.devnum);
      info->slow = 0;
      return 0;
    }
    default:
      return -ENOTTY;
  }
}

short UsbfsSim::revents(int fd) const {
  auto it = fds_.find(fd);
  if (it == fds_.end()) return POLLNVAL;
  const FdState& fs = *it->second;
  const Device& d = device(fs.devId);
  short r = 0;
  // A completed URB shows as writable, which is how usbfs signals one ready to reap.
  if (!fs.completed.empty()) r |= POLLOUT | POLLWRNORM;
  if (!d.connected) {
    r |= POLLHUP;
    if (fs.completed.empty()) r |= POLLERR;
  }
  return r;
}

int UsbfsSim::poll(struct pollfd* fds, nfds_t n, int timeoutMs,
                   const std::function<int(struct pollfd*, nfds_t, int)>& realPoll) {
  SimScope scope;
  std::unique_lock<std::mutex> lock(m_);
  if (takeEintr(Call::Poll)) return -EINTR;
  bool hasReal = false;
  for (nfds_t i = 0; i < n; ++i) {
    // Negative descriptors are ignored by poll; any other unknown one belongs to the real kernel.
    if (fds[i].fd >= 0 && fds_.count(fds[i].fd) == 0) hasReal = true;
  }
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    int ready = 0;
    for (nfds_t i = 0; i < n; ++i) {
      struct pollfd& p = fds[i];
      p.revents = 0;
      if (p.fd < 0) continue;
      if (fds_.count(p.fd) != 0) {
        short r = revents(p.fd);
        // Hang-up and error bits pass even if the caller did not ask for them, as poll defines.
        p.revents = static_cast<short>(r & (p.events | POLLHUP | POLLERR | POLLNVAL));
      } else {
        // The real poll runs without the lock and with no wait, so other threads can change the
        // simulation meanwhile.
        lock.unlock();
        struct pollfd one = p;
        if (realPoll(&one, 1, 0) > 0) p.revents = one.revents;
        lock.lock();
      }
      if (p.revents != 0) ++ready;
    }
    if (ready > 0 || timeoutMs == 0) return ready;
    if (!active_) return -EINTR;
    // Real descriptors do not signal cv_, so with one in the set the wait is cut into 5 ms slices
    // and all are asked again.
    auto slice = std::chrono::milliseconds(5);
    if (timeoutMs < 0) {
      if (hasReal) {
        cv_.wait_for(lock, slice);
      } else {
        cv_.wait(lock);
      }
    } else {
      Clock::time_point now = Clock::now();
      if (now >= deadline) return 0;
      Clock::time_point until = hasReal ? std::min(deadline, now + slice) : deadline;
      cv_.wait_until(lock, until);
    }
  }
}

void UsbfsSim::clockLoop() {
  SimScope scope;
  std::unique_lock<std::mutex> lock(m_);
  while (!stopping_) {
    if (clockHeld_) {
      // While held, delayed touches, periodic messages and delayed completions stand still.
      clockCv_.wait(lock);
      continue;
    }
    Clock::time_point now = Clock::now();
    Clock::time_point next = now + std::chrono::seconds(1);
    if (touchDue_) {
      if (touchAt_ <= now) {
        touchDue_ = false;
        touchLocked(false);
      } else {
        next = std::min(next, touchAt_);
      }
    }
    for (auto& [id, d] : devices_) {
      int period = d->fw.config().periodicMs;
      if (period <= 0 || !d->connected) continue;
      if (now >= d->nextPeriodic) {
        d->fw.tickPeriodic();
        // Comes before the URB scan below, so a due time set here still counts towards this
        // round's sleep.
        feedInUrbs(*d);
        // Set from now and not from the missed time: after a pause of 350 ms with a period of 100,
        // one message is sent, not three.
        d->nextPeriodic = now + std::chrono::milliseconds(period);
      }
      next = std::min(next, d->nextPeriodic);
    }
    for (auto& [fd, fs] : fds_) {
      // Collected first, because complete erases from the list being walked.
      std::vector<std::shared_ptr<Urb>> due;
      for (auto& u : fs->pending) {
        if (!u->due) continue;
        if (u->dueAt <= now) {
          due.push_back(u);
        } else {
          next = std::min(next, u->dueAt);
        }
      }
      for (auto& u : due) complete(*fs, u);
    }
    cv_.wait_until(lock, next);
  }
}

}  // namespace drl::usbsim
