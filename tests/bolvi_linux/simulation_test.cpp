// The simulation against the kernel's measured usbfs behaviour, so that the driver's tests
// stand on a faithful model.

#include <errno.h>
#include <fcntl.h>
#include <linux/usbdevice_fs.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

#include "tests/bolvi_linux/sim/SimConfig.h"
#include "tests/bolvi_linux/sim_fixture.h"

namespace drl::usbsim::test {
namespace {

using SimulationTest = UsbSimTest;

TEST_F(SimulationTest, UsbfsSemantics) {
  int id = attachQuiet("K");
  std::string path = sim().devicePath(id);
  int fd = open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  unsigned char desc[18];
  ASSERT_EQ(read(fd, desc, 18), 18);
  EXPECT_EQ(desc[8] | (desc[9] << 8), 0xFFFF);
  unsigned iface = 0;
  EXPECT_EQ(ioctl(fd, USBDEVFS_CLAIMINTERFACE, &iface), 0);
  EXPECT_EQ(ioctl(fd, USBDEVFS_CLAIMINTERFACE, &iface), 0) << "again on the same fd";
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

  ASSERT_EQ(ioctl(fd, USBDEVFS_SUBMITURB, &urb), 0);
  EXPECT_EQ(ioctl(fd, USBDEVFS_DISCARDURB, &urb), 0);
  ASSERT_EQ(ioctl(fd, USBDEVFS_REAPURBNDELAY, &reaped), 0);
  EXPECT_EQ(urb.status, -ENOENT);

  ASSERT_EQ(ioctl(fd, USBDEVFS_SUBMITURB, &urb), 0);
  sim().unplug(id);
  p.revents = 0;
  EXPECT_EQ(poll(&p, 1, 0), 1);
  EXPECT_EQ(p.revents & (POLLOUT | POLLHUP), POLLOUT | POLLHUP);
  ASSERT_EQ(ioctl(fd, USBDEVFS_REAPURBNDELAY, &reaped), 0) << "the dead URB first";
  EXPECT_EQ(urb.status, -EPROTO);
  EXPECT_EQ(ioctl(fd, USBDEVFS_REAPURBNDELAY, &reaped), -1);
  EXPECT_EQ(errno, ENODEV);
  usbdevfs_connectinfo info;
  EXPECT_EQ(ioctl(fd, USBDEVFS_CONNECTINFO, &info), -1);
  EXPECT_EQ(errno, ENODEV);
  EXPECT_EQ(read(fd, desc, 18), -1);
  EXPECT_EQ(errno, ENODEV);
  EXPECT_EQ(open(path.c_str(), O_RDWR), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(close(fd2), 0);
  EXPECT_EQ(close(fd), 0);
}

TEST_F(SimulationTest, DeviceListFromText) {
  std::vector<DeviceConfig> list;
  ASSERT_TRUE(drl::usbsim::parseDeviceList("AB12:Ann Lee;CD34;EF56:Bo:0", &list));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].serial, "AB12");
  EXPECT_EQ(list[0].ownerName, u"Ann Lee");
  EXPECT_EQ(list[1].ownerName, u"Sim Owner");
  EXPECT_EQ(list[2].periodicMs, 0);
  EXPECT_FALSE(drl::usbsim::parseDeviceList("A:b:c:d", &list));
  EXPECT_FALSE(drl::usbsim::parseDeviceList("A:b:x", &list));
}

// A long run must not grow the simulation: the OUT record keeps only its newest part.
TEST(SimFirmwareRecord, OutRecordStaysBounded) {
  SimFirmware fw{DeviceConfig{}};
  std::vector<uint8_t> msg(100);
  const size_t sends = 3 * SimFirmware::kOutStreamKept / msg.size();
  for (size_t i = 0; i < sends; ++i) {
    msg[0] = static_cast<uint8_t>(i);
    ASSERT_EQ(fw.bulkOut(msg.data(), static_cast<int>(msg.size())), 100);
  }
  EXPECT_EQ(fw.outTransfers.size(), SimFirmware::kOutTransfersKept);
  EXPECT_EQ(fw.outTransfers.back()[0], static_cast<uint8_t>(sends - 1));
  EXPECT_LE(fw.outStream.size(), 2 * SimFirmware::kOutStreamKept);
  EXPECT_GE(fw.outStream.size(), SimFirmware::kOutStreamKept);
  EXPECT_EQ(fw.outStreamDropped + fw.outStream.size(), sends * msg.size());
  EXPECT_EQ(fw.outStream[fw.outStream.size() - msg.size()], static_cast<uint8_t>(sends - 1));
}

}  // namespace
}  // namespace drl::usbsim::test
