// The simulation against the kernel's measured usbfs behaviour, so that the driver's tests
// stand on a faithful model.

#include <errno.h>
#include <fcntl.h>
#include <linux/usbdevice_fs.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "tests/bolvi_linux/sim/SimConfig.h"
#include "tests/bolvi_linux/sim_fixture.h"

namespace drl::usbsim::test {
namespace {

using SimulationTest = UsbSimTest;

// Takes one device through claim, submit, reap, discard and unplug. The same URB, descriptor and
// pollfd are reused throughout, so each step starts from the state the one before it left.
TEST_F(SimulationTest, UsbfsSemantics) {
  int id = attachQuiet("K");
  std::string path = sim().devicePath(id);
  int fd = open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  unsigned char desc[18];
  ASSERT_EQ(read(fd, desc, 18), 18);
  // Bytes 8 and 9 of a device descriptor hold the vendor id, low byte first.
  EXPECT_EQ(desc[8] | (desc[9] << 8), 0xFFFF);
  unsigned iface = 0;
  EXPECT_EQ(ioctl(fd, USBDEVFS_CLAIMINTERFACE, &iface), 0);
  EXPECT_EQ(ioctl(fd, USBDEVFS_CLAIMINTERFACE, &iface), 0) << "again on the same fd";
  // A second descriptor counts as another owner, so its claim of interface 0 fails while the first
  // one holds it.
  int fd2 = open(path.c_str(), O_RDWR);
  errno = 0;
  EXPECT_EQ(ioctl(fd2, USBDEVFS_CLAIMINTERFACE, &iface), -1);
  EXPECT_EQ(errno, EBUSY);
  unsigned one = 1;
  EXPECT_EQ(ioctl(fd, USBDEVFS_CLAIMINTERFACE, &one), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(ioctl(fd, 0x1234, nullptr), -1);
  EXPECT_EQ(errno, ENOTTY);

  void* reaped = nullptr;
  EXPECT_EQ(ioctl(fd, USBDEVFS_REAPURBNDELAY, &reaped), -1);
  EXPECT_EQ(errno, EAGAIN);
  unsigned char buf[16];
  usbdevfs_urb urb;
  std::memset(&urb, 0, sizeof urb);
  urb.type = USBDEVFS_URB_TYPE_BULK;
  urb.endpoint = 0x81;
  urb.buffer = buf;
  urb.buffer_length = sizeof buf;
  ASSERT_EQ(ioctl(fd, USBDEVFS_SUBMITURB, &urb), 0);
  // usbfs reports a reapable URB as POLLOUT, even when the URB is for an IN endpoint.
  struct pollfd p = {fd, POLLOUT, 0};
  EXPECT_EQ(poll(&p, 1, 0), 0) << "nothing completed";
  sim().queueIn(id, "hi");
  EXPECT_EQ(poll(&p, 1, 1000), 1);
  EXPECT_EQ(urb.actual_length, 0) << "written into the URB only at reap time";
  errno = 0;
  EXPECT_EQ(ioctl(fd, USBDEVFS_DISCARDURB, &urb), -1) << "completed but unreaped";
  EXPECT_EQ(errno, EINVAL);
  ASSERT_EQ(ioctl(fd, USBDEVFS_REAPURBNDELAY, &reaped), 0);
  EXPECT_EQ(reaped, &urb);
  EXPECT_EQ(urb.status, 0);
  EXPECT_EQ(urb.actual_length, 2);

  // No data is queued now, so this discard finds the URB still in progress. It must be reaped all
  // the same, and only then shows -ENOENT.
  ASSERT_EQ(ioctl(fd, USBDEVFS_SUBMITURB, &urb), 0);
  EXPECT_EQ(ioctl(fd, USBDEVFS_DISCARDURB, &urb), 0);
  ASSERT_EQ(ioctl(fd, USBDEVFS_REAPURBNDELAY, &reaped), 0);
  EXPECT_EQ(urb.status, -ENOENT);

  ASSERT_EQ(ioctl(fd, USBDEVFS_SUBMITURB, &urb), 0);
  auto unpluggedAt = std::chrono::steady_clock::now();
  sim().unplug(id);
  p.revents = 0;
  EXPECT_EQ(poll(&p, 1, 0), 1);
  EXPECT_EQ(p.revents & (POLLOUT | POLLHUP), POLLHUP) << "the host controller still holds the URB";
  // With the device gone and nothing completed yet, the answer is ENODEV where a connected device
  // would give EAGAIN.
  EXPECT_EQ(ioctl(fd, USBDEVFS_REAPURBNDELAY, &reaped), -1);
  EXPECT_EQ(errno, ENODEV);
  // Looks again every millisecond until the dead URB completes. The two-second limit makes a
  // completion that never comes fail the checks below instead of hanging the test.
  while ((p.revents & POLLOUT) == 0 &&
         std::chrono::steady_clock::now() - unpluggedAt < std::chrono::seconds(2)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    poll(&p, 1, 0);
  }
  auto after = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - unpluggedAt).count();
  EXPECT_EQ(p.revents & (POLLOUT | POLLHUP), POLLOUT | POLLHUP);
  EXPECT_GE(after, 66);
  EXPECT_LT(after, 1000);
  // Completed URBs are still handed out after the unplug; ENODEV comes back once none is left.
  ASSERT_EQ(ioctl(fd, USBDEVFS_REAPURBNDELAY, &reaped), 0) << "the dead URB first";
  EXPECT_EQ(urb.status, -EPROTO);
  EXPECT_EQ(ioctl(fd, USBDEVFS_REAPURBNDELAY, &reaped), -1);
  EXPECT_EQ(errno, ENODEV);
  usbdevfs_connectinfo info;
  EXPECT_EQ(ioctl(fd, USBDEVFS_CONNECTINFO, &info), -1);
  EXPECT_EQ(errno, ENODEV);
  EXPECT_EQ(read(fd, desc, 18), -1);
  EXPECT_EQ(errno, ENODEV);
  // The descriptors that are already open answer ENODEV, but the node itself has left the tree, so
  // a new open gives ENOENT.
  EXPECT_EQ(open(path.c_str(), O_RDWR), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(close(fd2), 0);
  EXPECT_EQ(close(fd), 0);
}

// Bulk IN URBs on a raw descriptor: submit, wait for the completion, reap.
class RawBulkIn {
 public:
  // A failed open leaves -1 here; the test checks fd() before its first transfer.
  explicit RawBulkIn(const std::string& path) : fd_(open(path.c_str(), O_RDWR)) {}
  ~RawBulkIn() {
    if (fd_ >= 0) close(fd_);
  }
  struct Result {
    int status;
    std::vector<uint8_t> data;
  };
  // Runs one URB from submission to reaping. The URB and its buffer live in this frame, so the
  // call may not return before the URB has been reaped, even after a time-out.
  Result transfer(int length) {
    std::vector<uint8_t> buf(static_cast<size_t>(length));
    usbdevfs_urb urb;
    std::memset(&urb, 0, sizeof urb);
    urb.type = USBDEVFS_URB_TYPE_BULK;
    urb.endpoint = 0x81;
    urb.buffer = buf.data();
    urb.buffer_length = length;
    // A refused submission leaves nothing to reap, so the error is returned at once with no data.
    if (ioctl(fd_, USBDEVFS_SUBMITURB, &urb) != 0) return {-errno, {}};
    struct pollfd p = {fd_, POLLOUT, 0};
    // After a second without a completion the URB is discarded, which makes it complete and lets
    // the loop below collect it.
    if (poll(&p, 1, 1000) != 1) {
      ioctl(fd_, USBDEVFS_DISCARDURB, &urb);
    }
    void* reaped = nullptr;
    while (ioctl(fd_, USBDEVFS_REAPURBNDELAY, &reaped) != 0) poll(&p, 1, 1000);
    // Cuts the buffer to the bytes that arrived, so the caller can compare its size with the
    // expected length.
    buf.resize(static_cast<size_t>(urb.actual_length));
    return {urb.status, buf};
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Successive bytes differ by 7 modulo 256, so the sequence repeats only after 256 bytes and a lost
// or swapped packet shows up in the comparison.
std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
  return v;
}

// How one message of the device spreads over URBs of the host, for both packet sizes.
TEST_F(SimulationTest, BulkInPacketsAndUrbs) {
  struct Case {
    int maxPacket;
    size_t message;
    bool zlp;
    int urbLength;
    std::vector<int> lengths;  // actual length of each URB in turn
    int lastStatus;
  };
  // A URB ends when it is full or when a packet shorter than maxPacket arrives. 3000 bytes fill
  // two URBs of 1024 and leave 952. 8192 is a multiple of both packet sizes, so its end is marked
  // by a zero-length packet, which takes a ninth URB. After 512 bytes that packet still fits into
  // a URB of 1024, but needs a second one when the URB holds just 512. A URB of 1000 is no
  // multiple of 512: the second full packet has only 488 bytes of room and overflows.
  const std::vector<Case> cases = {
      {512, 3000, false, 1024, {1024, 1024, 952}, 0},
      {64, 3000, false, 1024, {1024, 1024, 952}, 0},
      {512, 8192, true, 1024, {1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 0}, 0},
      {64, 8192, true, 1024, {1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 0}, 0},
      {512, 512, true, 1024, {512}, 0},
      {512, 512, true, 512, {512, 0}, 0},
      {512, 600, false, 1000, {600}, 0},
      {512, 3000, false, 1000, {1000}, -EOVERFLOW},  // 512 + 488 of the second packet
      {64, 100, false, 1000, {100}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("packet " + std::to_string(c.maxPacket) + ", message " + std::to_string(c.message) +
                 ", URB " + std::to_string(c.urbLength));
    DeviceConfig config = quietConfig("P" + std::to_string(c.maxPacket));
    config.maxPacket = c.maxPacket;
    int id = sim().attach(config);
    RawBulkIn in(sim().devicePath(id));
    ASSERT_GE(in.fd(), 0);
    // The seed is the message size cut to a byte, for example 3000 gives 184.
    std::vector<uint8_t> message = pattern(c.message, static_cast<uint8_t>(c.message));
    sim().withFirmware(id, [&](SimFirmware& fw) { fw.queueIn(message, c.zlp); });
    std::vector<uint8_t> got;
    for (size_t i = 0; i < c.lengths.size(); ++i) {
      RawBulkIn::Result r = in.transfer(c.urbLength);
      EXPECT_EQ(static_cast<int>(r.data.size()), c.lengths[i]) << "URB " << i;
      // Every URB before the last must end with status 0; only the last may carry the expected
      // error.
      EXPECT_EQ(r.status, i + 1 == c.lengths.size() ? c.lastStatus : 0) << "URB " << i;
      got.insert(got.end(), r.data.begin(), r.data.end());
    }
    // After an overflow the rest of the message has not been read, so the whole is compared only
    // in the other cases.
    if (c.lastStatus == 0) {
      EXPECT_EQ(got, message) << "no loss";
    }
    // Serial numbers repeat, six cases using P512 and three P64, so each device leaves before the
    // next case attaches its own.
    sim().unplug(id, {-71, 0});
  }
}

// A control request answered after its caller gave up keeps endpoint 0 busy: the next request
// succeeds, but only once the device has finished the old one.
TEST_F(SimulationTest, LateControlReplyKeepsEndpointZeroBusy) {
  int id = attachQuiet("L");
  int fd = open(sim().devicePath(id).c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // Holds back the answer to one control request for 400 ms, well past the 100 ms time-out set
  // below.
  sim().setLateControl(id, 1, 400);
  unsigned char reply[256];
  usbdevfs_ctrltransfer ctrl;
  std::memset(&ctrl, 0, sizeof ctrl);
  // A standard GET_DESCRIPTOR request to the device: wValue 0x0303 asks for string descriptor 3,
  // and wIndex 0x0409 selects US English.
  ctrl.bRequestType = 0x80;
  ctrl.bRequest = 6;
  ctrl.wValue = 0x0303;
  ctrl.wIndex = 0x0409;
  ctrl.wLength = 255;
  ctrl.timeout = 100;
  ctrl.data = reply;
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(ioctl(fd, USBDEVFS_CONTROL, &ctrl), -1);
  EXPECT_EQ(errno, ETIMEDOUT);
  ctrl.timeout = 3000;
  // More than 2 means that text follows the two header bytes of the string descriptor.
  EXPECT_GT(ioctl(fd, USBDEVFS_CONTROL, &ctrl), 2) << "the next request succeeds";
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  // The second request starts at about 100 ms and has to wait until the first is finished at about
  // 400 ms; 390 leaves some slack for timing.
  EXPECT_GE(ms, 390) << "but only after the old one";
  close(fd);
}

// A URB that the device finishes just before its discard arrives: the discard finds it
// completed (EINVAL) and it reaps with status 0 and all it moved, as the kernel has it.
TEST_F(SimulationTest, CompletionJustBeforeTheDiscard) {
  int id = attachQuiet("D");
  int fd = open(sim().devicePath(id).c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  sim().withFirmware(id, [](SimFirmware& fw) { fw.outMode = OutMode::Nak; });
  char text[] = "abcdef";
  usbdevfs_urb urb;
  std::memset(&urb, 0, sizeof urb);
  urb.type = USBDEVFS_URB_TYPE_BULK;
  urb.endpoint = 0x01;
  urb.buffer = text;
  urb.buffer_length = 6;
  ASSERT_EQ(ioctl(fd, USBDEVFS_SUBMITURB, &urb), 0);
  sim().setCompleteBeforeDiscard(id, 1);
  errno = 0;
  EXPECT_EQ(ioctl(fd, USBDEVFS_DISCARDURB, &urb), -1);
  EXPECT_EQ(errno, EINVAL);
  void* reaped = nullptr;
  ASSERT_EQ(ioctl(fd, USBDEVFS_REAPURBNDELAY, &reaped), 0);
  EXPECT_EQ(reaped, &urb);
  EXPECT_EQ(urb.status, 0);
  EXPECT_EQ(urb.actual_length, 6);
  std::vector<uint8_t> out;
  sim().withFirmware(id, [&](SimFirmware& fw) { out = fw.outStream; });
  EXPECT_EQ(std::string(out.begin(), out.end()), "abcdef");
  ASSERT_EQ(ioctl(fd, USBDEVFS_SUBMITURB, &urb), 0);
  EXPECT_EQ(ioctl(fd, USBDEVFS_DISCARDURB, &urb), 0) << "only once";
  ASSERT_EQ(ioctl(fd, USBDEVFS_REAPURBNDELAY, &reaped), 0);
  EXPECT_EQ(urb.status, -ENOENT);
  close(fd);
}

// The held clock: gettimeofday reads it, and the coarse clock that stamps the devices file lags
// it, so that just after a second began the stamp is still the one before.
TEST_F(SimulationTest, PinnedClockAndCoarseStamps) {
  sim().setTouchMode(TouchMode::WallClock);
  sim().pinClock(1700000001, 2000, 7);
  struct timeval tv;
  ASSERT_EQ(gettimeofday(&tv, nullptr), 0);
  EXPECT_EQ(tv.tv_sec, 1700000001);
  EXPECT_EQ(tv.tv_usec, 2000);
  auto stamp = [&] {
    struct stat st;
    return stat(sim().devicesPath().c_str(), &st) == 0 ? st.st_mtime : -1;
  };
  attachQuiet("C");
  EXPECT_EQ(stamp(), 1700000000) << "the coarse clock is still in the second before";
  sim().pinClock(1700000001, 8000, 7);
  sim().touchDevices();
  EXPECT_EQ(stamp(), 1700000001);
  sim().releaseClock();
  ASSERT_EQ(gettimeofday(&tv, nullptr), 0);
  EXPECT_GT(tv.tv_sec, 1700000001) << "the real clock again";
}

// Devices are separated by semicolons, and the fields serial, owner and period by colons. Owner
// and period may be left out, in which case the owner is "Sim Owner".
TEST_F(SimulationTest, DeviceListFromText) {
  std::vector<DeviceConfig> list;
  ASSERT_TRUE(drl::usbsim::parseDeviceList("AB12:Ann Lee;CD34;EF56:Bo:0", &list));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].serial, "AB12");
  EXPECT_EQ(list[0].ownerName, u"Ann Lee");
  EXPECT_EQ(list[1].ownerName, u"Sim Owner");
  EXPECT_EQ(list[2].periodicMs, 0);
  // A fourth field is refused, and so is a period that is not a number.
  EXPECT_FALSE(drl::usbsim::parseDeviceList("A:b:c:d", &list));
  EXPECT_FALSE(drl::usbsim::parseDeviceList("A:b:x", &list));
}

// A long run must not grow the simulation: the OUT record keeps only its newest part.
TEST(SimFirmwareRecord, OutRecordStaysBounded) {
  SimFirmware fw{DeviceConfig{}};
  std::vector<uint8_t> msg(100);
  // Sends about three times the kept amount, enough to force the record to drop its oldest bytes.
  const size_t sends = 3 * SimFirmware::kOutStreamKept / msg.size();
  for (size_t i = 0; i < sends; ++i) {
    msg[0] = static_cast<uint8_t>(i);
    bool held = false;
    ASSERT_EQ(fw.bulkOut(msg.data(), static_cast<int>(msg.size()), &held), 100);
  }
  EXPECT_EQ(fw.outTransfers.size(), SimFirmware::kOutTransfersKept);
  EXPECT_EQ(fw.outTransfers.back()[0], static_cast<uint8_t>(sends - 1));
  // The stream may grow to twice kOutStreamKept but never falls below it once that much was sent,
  // so it need not be cut on every send.
  EXPECT_LE(fw.outStream.size(), 2 * SimFirmware::kOutStreamKept);
  EXPECT_GE(fw.outStream.size(), SimFirmware::kOutStreamKept);
  // Dropped and kept bytes must add up to all that was sent, so a position in the whole stream can
  // still be worked out.
  EXPECT_EQ(fw.outStreamDropped + fw.outStream.size(), sends * msg.size());
  // The first byte of the last message sits one message length before the end and carries its
  // counter modulo 256.
  EXPECT_EQ(fw.outStream[fw.outStream.size() - msg.size()], static_cast<uint8_t>(sends - 1));
}

}  // namespace
}  // namespace drl::usbsim::test
