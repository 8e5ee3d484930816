#include <dirent.h>
#include <sys/resource.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bolvi/linux_driver/usbfs_internal.h"
#include "support/drl_log.h"
#include "tests/bolvi_linux/sim_fixture.h"

namespace drl::usbsim::test {
namespace {

using DiscoveryTest = UsbSimTest;

TEST_F(DiscoveryTest, FilterTakesOnlyControllersAtDigitPaths) {
  int good = attachQuiet("GOOD");
  DeviceConfig foreign = quietConfig("FOREIGN");
  foreign.vendor = 0x1234;
  int foreignId = sim().attach(foreign);
  DeviceConfig otherProduct = quietConfig("PRODUCT");
  // One above 0xC2DC, the product number in the raw descriptor further down, so this is a near
  // miss and not a wholly different device.
  otherProduct.product = 0xC2DD;
  int productId = sim().attach(otherProduct);
  std::vector<int> zeroIndex;
  // Each pass clears one of the three string indexes and leaves the other two set, so every index
  // is shown to be required by itself.
  for (int field = 0; field < 3; ++field) {
    DeviceConfig c = quietConfig("ZERO" + std::to_string(field));
    (field == 0 ? c.iManufacturer : field == 1 ? c.iProduct : c.iSerial) = 0;
    zeroIndex.push_back(sim().attach(c));
  }
  DeviceConfig shortDesc = quietConfig("SHORT");
  // The list holds 15 bytes while its first byte, the descriptor's length field, says 18: the read
  // ends early and the device must be refused.
  shortDesc.rawDeviceFile = {18, 1, 0, 2, 0, 0, 0, 64, 0xFF, 0xFF, 0xDC, 0xC2, 0, 1, 1};
  int shortId = sim().attach(shortDesc);
  // Controllers where no scan may look: a bus entry with letters, a bus that is a file, a
  // non-digit root entry.
  int letters = sim().attachAt(quietConfig("LETTERS"), "001/00a");
  int fileBus = sim().attachAt(quietConfig("FILEBUS"), "7");
  int wordDir = sim().attachAt(quietConfig("WORDDIR"), "usb1/001");
  std::filesystem::create_directory(root_ + "/009");
  // A bus directory with a proper digit name that an ordinary user cannot open; the scan has to
  // pass over it and still list GOOD.
  std::filesystem::permissions(root_ + "/009", std::filesystem::perms::none);

  ASSERT_EQ(bdvStartup(), 1);
  EXPECT_EQ(listedSerials(), std::vector<std::string>{"GOOD"});
  EXPECT_EQ(sim().stats(good).claims, 1);
  // The filter works on a read-only open. The read-write open and the claim come only after it has
  // passed, so a refused device shows one open and neither of the others.
  for (int id : {foreignId, productId, zeroIndex[0], zeroIndex[1], zeroIndex[2], shortId}) {
    EXPECT_EQ(sim().stats(id).opens, 1) << "device " << id << " read once";
    EXPECT_EQ(sim().stats(id).opensReadWrite, 0) << "device " << id << " never opened to claim";
    EXPECT_EQ(sim().stats(id).claims, 0);
  }
  for (int id : {letters, fileBus, wordDir}) EXPECT_EQ(sim().stats(id).opens, 0) << "device " << id;
  // Gives the rights back, because a recursive removal of the tree has to open this directory.
  std::filesystem::permissions(root_ + "/009", std::filesystem::perms::owner_all);
}

TEST_F(DiscoveryTest, UnchangedDevicesFileProbesNothing) {
  int id = attachQuiet("A");
  ASSERT_EQ(bdvStartup(), 1);
  // Drops the counts of the startup scan, so that the zeros below speak for the two refreshes
  // alone.
  sim().resetStats(id);
  bdvRefreshList();
  bdvRefreshList();
  DeviceStats s = sim().stats(id);
  EXPECT_EQ(s.connectInfo, 0);
  EXPECT_EQ(s.opens, 0);
  sim().touchDevices();
  bdvRefreshList();
  s = sim().stats(id);
  EXPECT_EQ(s.connectInfo, 1) << "a change probes the listed controller";
  EXPECT_EQ(s.opens, 1) << "and scans, reading its descriptor again";
  EXPECT_EQ(s.opensReadWrite, 0) << "a listed path is not opened twice";
  EXPECT_EQ(listedSerials().size(), 1u);
}

TEST_F(DiscoveryTest, ChangeInTheCurrentSecondIsScannedAgain) {
  int id = attachQuiet("A");
  sim().pinClock(time(nullptr), 500000);  // the second cannot end in between
  sim().touchDevices(true);
  ASSERT_EQ(bdvStartup(), 1);
  sim().resetStats(id);
  bdvRefreshList();
  bdvRefreshList();
  EXPECT_EQ(sim().stats(id).connectInfo, 2) << "each refresh scans again";
}

// With no time to compare, a refresh cannot know that nothing changed: two refreshes give two
// probes of the listed controller and two reads of its descriptor.
TEST_F(DiscoveryTest, WithoutDevicesFileEveryRefreshProbes) {
  int id = attachQuiet("A");
  std::filesystem::remove(root_ + "/devices");
  ASSERT_EQ(bdvStartup(), 1);
  sim().resetStats(id);
  bdvRefreshList();
  bdvRefreshList();
  EXPECT_EQ(sim().stats(id).connectInfo, 2);
  EXPECT_EQ(sim().stats(id).opens, 2);
}

// Access rights of a node can change without the devices file moving, so a scan that met EACCES
// must not settle on the file's time. The single fault is used up at startup and the next refresh
// succeeds.
TEST_F(DiscoveryTest, RefusedAccessIsRetriedWithoutChange) {
  int id = attachQuiet("A");
  sim().failOpen(id, EACCES, 1);
  ASSERT_EQ(bdvStartup(), 1);
  EXPECT_TRUE(listedSerials().empty());
  bdvRefreshList();
  EXPECT_EQ(listedSerials(), std::vector<std::string>{"A"});
}

// Unlike a refused open, a busy claim is not retried by itself. The one fault is spent at startup,
// so the list still being empty after the first refresh shows that no second claim was tried.
TEST_F(DiscoveryTest, BusyInterfaceWaitsForTheNextChange) {
  int id = attachQuiet("A");
  sim().failClaim(id, EBUSY, 1);
  ASSERT_EQ(bdvStartup(), 1);
  EXPECT_TRUE(listedSerials().empty());
  bdvRefreshList();
  EXPECT_TRUE(listedSerials().empty());
  sim().touchDevices();
  bdvRefreshList();
  EXPECT_EQ(listedSerials(), std::vector<std::string>{"A"});
}

// Java polls the list: a root that cannot be opened for a passing reason is logged when the
// condition starts or changes, not at every refresh.
TEST_F(DiscoveryTest, PassingRootFailureIsLoggedOncePerCondition) {
  char tmpl[] = "/tmp/bolvi-log-XXXXXX";
  int logFd = mkstemp(tmpl);
  ASSERT_GE(logFd, 0);
  // Only the unique name is needed; the log is given the path, not this descriptor.
  close(logFd);
  set_default_log_file(tmpl);
  attachQuiet("A");
  ASSERT_EQ(bdvStartup(), 1);
  auto refreshes = [](int n) {
    for (int i = 0; i < n; ++i) bdvRefreshList();
  };
  sim().failRootOpen(EACCES);
  sim().touchDevices();  // a failed scan leaves the time unseen: each later refresh scans again
  refreshes(5);
  sim().failRootOpen(EMFILE);
  refreshes(5);
  sim().failRootOpen(0);
  // A successful scan ends the condition, so the EMFILE that follows is a new one and is logged
  // again.
  refreshes(1);
  // The good scan may have accepted the file's time; without this change the next refreshes could
  // skip the root's open and meet no fault.
  sim().touchDevices();
  sim().failRootOpen(EMFILE);
  refreshes(3);
  sim().failRootOpen(0);
  EXPECT_EQ(listedSerials(), std::vector<std::string>{"A"}) << "the listed controller stays";
  set_default_log_file(nullptr);
  std::ifstream in(tmpl);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.find("Failed to open usbfs dir") != std::string::npos) lines.push_back(line);
  }
  std::remove(tmpl);
  const std::string prefix = "Failed to open usbfs dir (" + root_ + "). Error = ";
  // Thirteen failing refreshes leave three lines: EACCES for the first five, EMFILE for the next
  // five, and EMFILE once more for the three after the good scan.
  EXPECT_EQ(lines, (std::vector<std::string>{prefix + std::to_string(EACCES), prefix + std::to_string(EMFILE),
                                             prefix + std::to_string(EMFILE)}));
}

time_t mtimeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
}

// The kernel stamps the devices file in whole seconds: two changes within one second keep one
// time. A refresh between them must not take that time as seen.
TEST_F(DiscoveryTest, TwoChangesInOneSecond) {
  sim().setTouchMode(TouchMode::WallClock);
  const time_t second = time(nullptr);
  sim().pinClock(second, 500000, 7);  // both changes and the refreshes in the middle of it
  ASSERT_EQ(bdvStartup(), 1);
  attachQuiet("A");
  bdvRefreshList();
  attachQuiet("B");
  ASSERT_EQ(mtimeOf(sim().devicesPath()), second);
  bdvRefreshList();
  EXPECT_NE(handleOf("A"), 0u);
  EXPECT_NE(handleOf("B"), 0u) << "the second change of the second";
}

// The kernel's coarse clock, which stamps the file, lags the precise one by up to a tick: just
// after the precise clock has begun a second, changes are still stamped with the one before.
// Only once the stamp lies more than a second back is it taken as seen.
TEST_F(DiscoveryTest, ChangesAtTheEdgeOfASecond) {
  sim().setTouchMode(TouchMode::WallClock);
  const time_t second = time(nullptr) - 10;
  sim().pinClock(second + 1, 2000, 7);  // 2 ms into the next second; the coarse clock 5 ms short
  ASSERT_EQ(bdvStartup(), 1);
  int a = attachQuiet("A");
  ASSERT_EQ(mtimeOf(sim().devicesPath()), second);
  bdvRefreshList();
  ASSERT_NE(handleOf("A"), 0u);
  attachQuiet("B");  // within the same tick: the same stamp
  ASSERT_EQ(mtimeOf(sim().devicesPath()), second);
  bdvRefreshList();
  EXPECT_NE(handleOf("B"), 0u) << "a stamp of the second just ended was taken as seen";

  sim().pinClock(second + 1, 999999, 7);
  bdvRefreshList();
  sim().resetStats(a);
  bdvRefreshList();
  EXPECT_EQ(sim().stats(a).connectInfo, 1) << "a stamp of the last second is never taken as seen";
  sim().pinClock(second + 2, 0, 7);
  bdvRefreshList();  // scans once more, and takes the stamp
  sim().resetStats(a);
  bdvRefreshList();
  EXPECT_EQ(sim().stats(a).connectInfo, 0) << "an older unchanged stamp probes nothing";
  EXPECT_EQ(listedSerials().size(), 2u);
}

// A refresh between the node's removal and the devices file's update keeps the gone record;
// the next refresh after the update drops it.
TEST_F(DiscoveryTest, LateDevicesUpdate) {
  int id = attachQuiet("A");
  ASSERT_EQ(bdvStartup(), 1);
  ASSERT_NE(handleOf("A"), 0u);
  sim().setTouchDelayMs(150);
  struct stat before;
  ASSERT_EQ(stat((root_ + "/devices").c_str(), &before), 0);
  sim().unplug(id, {-71, 0});
  bdvRefreshList();  // in the window: the time has not moved yet
  struct stat st;
  // Waits up to about two seconds for an update that is delayed by 150 ms. The assertion after the
  // loop tells a real change from a wait that ran out.
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(stat((root_ + "/devices").c_str(), &st), 0);
    if (st.st_mtime != before.st_mtime) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_NE(st.st_mtime, before.st_mtime);
  bdvRefreshList();
  EXPECT_EQ(handleOf("A"), 0u) << "dropped by the refresh after the update";
  EXPECT_TRUE(listedSerials().empty());
}

// Returns the names as readdir gives them, unsorted and with the dot entries, because the scan's
// order is what the caller compares with. The caller drops names it has no serial for.
std::vector<std::string> readdirOrder(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = readdir(d)) names.push_back(e->d_name);
  closedir(d);
  return names;
}

TEST_F(DiscoveryTest, OrderOfRecordsAndHandles) {
  std::map<std::string, std::string> serialOfName;
  for (const char* s : {"A", "B", "C"}) {
    int id = attachQuiet(s);
    serialOfName[std::filesystem::path(sim().devicePath(id)).filename()] = s;
  }
  ASSERT_EQ(bdvStartup(), 1);
  std::vector<std::string> expected;
  for (const std::string& name : readdirOrder(root_ + "/001")) {
    if (serialOfName.count(name)) expected.push_back(serialOfName[name]);
  }
  EXPECT_EQ(listedSerials(), expected) << "the scan's order";
  std::vector<uint32_t> first = listedHandles();
  ASSERT_EQ(first.size(), 3u);
  // The record at the head has the highest handle. If the scan meets A, B, C, then C gets the
  // lowest handle and A the highest, and the list still reads A, B, C.
  EXPECT_GT(first[0], first[1]);
  EXPECT_GT(first[1], first[2]) << "handles given in the reverse order";

  uint32_t mod = bdvGetListMod();
  attachQuiet("D");
  bdvRefreshList();
  std::vector<uint32_t> second = listedHandles();
  ASSERT_EQ(second.size(), 4u);
  EXPECT_EQ(listedSerials()[0], "D") << "new records come first";
  EXPECT_GT(second[0], first[0]);
  EXPECT_EQ(std::vector<uint32_t>(second.begin() + 1, second.end()), first);
  // The counter moves once for a refresh that changed the list, which lets a caller notice changes
  // without comparing records.
  EXPECT_EQ(bdvGetListMod(), mod + 1);
  sim().touchDevices();
  bdvRefreshList();
  EXPECT_EQ(bdvGetListMod(), mod + 1) << "no change of the list, no change of the counter";

  BdvBolviInfo info;
  // Four records make 0 to 3 the valid indexes, so -1 and 4 lie just outside. A null info with a
  // valid index only asks whether the record exists.
  EXPECT_EQ(bdvGetBolviInfo(-1, &info), 0);
  EXPECT_EQ(bdvGetBolviInfo(4, &info), 0);
  EXPECT_EQ(bdvGetBolviInfo(3, nullptr), 1);
}

TEST_F(DiscoveryTest, UnplugRemovesAndReplugGivesNewHandle) {
  int id = attachQuiet("A", u"Ann");
  ASSERT_EQ(bdvStartup(), 1);
  uint32_t h = handleOf("A");
  ASSERT_NE(h, 0u);
  EXPECT_EQ(bdvTestHandle(h), 0);
  sim().unplug(id);
  EXPECT_EQ(bdvTestHandle(h), -ENODEV) << "the probe fails before any refresh";
  bdvRefreshList();
  EXPECT_TRUE(listedSerials().empty());
  // With the record dropped, each call that takes the old handle must answer -ENODEV, whatever its
  // other arguments ask for.
  char serial[33];
  uint16_t owner[33];
  unsigned char buf[8];
  uint32_t reply;
  EXPECT_EQ(bdvTestHandle(h), -ENODEV);
  EXPECT_EQ(bdvGetSerialNum(h, serial, 33), -ENODEV);
  EXPECT_EQ(bdvGetOwnerName(h, owner, 33), -ENODEV);
  EXPECT_EQ(bdvGetBolviStatus(h, buf, 4), -ENODEV);
  EXPECT_EQ(bdvRestartFirmware(h, &reply), -ENODEV);
  EXPECT_EQ(bdvShutdownFirmware(h), -ENODEV);
  EXPECT_EQ(bdvSetShutdownBehavior(h, 1), -ENODEV);
  EXPECT_EQ(bdvUpdateFirmware(h, buf, 0), -ENODEV);
  EXPECT_EQ(bdvRead(h, buf, 8, 10), -ENODEV);
  EXPECT_EQ(bdvWrite(h, buf, 8, 10), -ENODEV);
  EXPECT_EQ(bdvAbortIO(h), -ENODEV);
  EXPECT_EQ(sim().kernelUrbs(id), 0);

  sim().replug(id);
  bdvRefreshList();
  uint32_t h2 = handleOf("A");
  EXPECT_NE(h2, 0u);
  // A program still holding the old handle must not reach the replugged controller through it,
  // even though the serial is the same.
  EXPECT_NE(h2, h);
}

TEST_F(DiscoveryTest, SerialAndOwnerCopies) {
  attachQuiet("0123456789abcdef0123456789ABCDEF", u"Owner \u00e9\u4e2d");
  ASSERT_EQ(bdvStartup(), 1);
  uint32_t h = handleOf("0123456789abcdef0123456789ABCDEF");
  ASSERT_NE(h, 0u);
  char s[40];
  // The result counts the terminator: 32 characters give 33. A buffer of 5 gets four characters
  // and the terminator, and returns 5.
  EXPECT_EQ(bdvGetSerialNum(h, s, 40), 33) << "all 32 characters";
  EXPECT_STREQ(s, "0123456789abcdef0123456789ABCDEF");
  EXPECT_EQ(bdvGetSerialNum(h, s, 5), 5);
  EXPECT_STREQ(s, "0123");
  // Spoils the first character, so the zero found afterwards must have been written by the call
  // with size 1.
  s[0] = 'x';
  EXPECT_EQ(bdvGetSerialNum(h, s, 1), 1);
  EXPECT_EQ(s[0], 0);
  EXPECT_EQ(bdvGetSerialNum(h, s, 0), 0);
  EXPECT_EQ(bdvGetSerialNum(h, nullptr, 4), -EINVAL);
  EXPECT_EQ(bdvGetSerialNum(0xFFFFFFF0u, nullptr, 4), -EINVAL) << "argument check first";

  uint16_t o[40];
  // Here an uncut name is counted without its terminator: six units for "Owner " and two more make
  // 8. A cut name returns the buffer size, so the two cases differ from the serial's rule.
  EXPECT_EQ(bdvGetOwnerName(h, o, 40), 8);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(o)), u"Owner \u00e9\u4e2d");
  EXPECT_EQ(bdvGetOwnerName(h, o, 3), 3) << "cut: the last unit becomes the terminator";
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(o)), u"Ow");
  EXPECT_EQ(bdvGetOwnerName(h, o, 1), 1);
  EXPECT_EQ(o[0], 0);
  EXPECT_EQ(bdvGetOwnerName(h, o, 0), 0);
  EXPECT_EQ(bdvGetOwnerName(h, nullptr, 4), -EINVAL);
}

TEST_F(DiscoveryTest, EmptyOwnerNameWithSizeOne) {
  DeviceConfig c = quietConfig("E");
  c.rawStrings[4] = {4, 3, 0, 0};  // one zero unit
  sim().attach(c);
  ASSERT_EQ(bdvStartup(), 1);
  uint16_t o[2] = {7, 7};
  // The empty name fits in one unit, so nothing is cut and the result is 0, where a longer name
  // with the same size gives 1. The 7 in o[0] must be overwritten.
  EXPECT_EQ(bdvGetOwnerName(handleOf("E"), o, 1), 0);
  EXPECT_EQ(o[0], 0);
}

TEST_F(DiscoveryTest, MissingUsbfsPathFallsBackToDefault) {
  // A real directory there would let the fallback succeed, and the failure could not be tested.
  if (access("/proc/bus/usb", F_OK) == 0) GTEST_SKIP() << "this machine has /proc/bus/usb";
  setenv("USBFS_PATH", (root_ + "/absent").c_str(), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(bdvStartup(), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Dralo Bolvi user-mode driver :\n"
                 "  USB filesystem not found, based on environment variable USBFS_PATH (" + root_ +
                     "/absent).\n"
                     "  Trying default location (/proc/bus/usb).\n"
                     "Dralo Bolvi user-mode driver :\n  USB virtual filesystem not found.\n"
                     "  Please mount usbfs to /proc/bus/usb, or, if it is mounted elsewhere,\n"
                     "  set the environment var 'USBFS_PATH' so that we can find the filesystem.\n");
  EXPECT_EQ(bdvIsRunning(), 0);
  bdvRefreshList();
  EXPECT_TRUE(listedSerials().empty());
}

TEST_F(DiscoveryTest, OverlongUsbfsPathIsNotCut) {
  if (access("/proc/bus/usb", F_OK) == 0) GTEST_SKIP() << "this machine has /proc/bus/usb";
  // The root itself, padded with "/." to more than the driver keeps: cut, it would still name a
  // directory (another one in general), so it must count as missing.
  std::string longPath = root_;
  while (longPath.size() < 4100) longPath += "/.";
  setenv("USBFS_PATH", longPath.c_str(), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(bdvStartup(), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("USB filesystem not found, based on environment variable"), std::string::npos);
}

TEST_F(DiscoveryTest, StartTwiceAndStopSendsShutdown) {
  int id = attachQuiet("A");
  ASSERT_EQ(bdvStartup(), 1);
  // A second start succeeds without opening the controller again, as the single read-write open
  // shows.
  EXPECT_EQ(bdvStartup(), 1);
  EXPECT_EQ(bdvIsRunning(), 1);
  EXPECT_EQ(sim().stats(id).opensReadWrite, 1);
  bdvShutdown();
  EXPECT_EQ(bdvIsRunning(), 0);
  int shutdowns = 0;
  sim().withFirmware(id, [&](SimFirmware& fw) { shutdowns = fw.shutdownRequests; });
  EXPECT_EQ(shutdowns, 1);
  EXPECT_EQ(sim().stats(id).releases, 1);
  EXPECT_EQ(sim().failedCloses(), 0);
  EXPECT_TRUE(listedSerials().empty());
}

TEST_F(DiscoveryTest, EintrOnDiscoveryCalls) {
  int id = attachQuiet("A");
  // Retried: open, read, connect info. Close is not retried, and not repeated.
  sim().injectEintr(Call::Open, 2);
  sim().injectEintr(Call::Read, 1);
  sim().injectEintr(Call::Close, 1);
  ASSERT_EQ(bdvStartup(), 1);
  EXPECT_EQ(listedSerials(), std::vector<std::string>{"A"});
  EXPECT_EQ(sim().failedCloses(), 0) << "a close that gave EINTR was not repeated";
  sim().injectEintr(Call::ConnectInfo, 1);
  // Without a change the refresh would skip the probe, and the injected EINTR would not be met.
  sim().touchDevices();
  bdvRefreshList();
  EXPECT_EQ(listedSerials(), std::vector<std::string>{"A"}) << "an interrupted probe is repeated";
  EXPECT_GE(sim().stats(id).connectInfo, 1);
}

TEST_F(DiscoveryTest, InterruptedClaimOrStringReadIsTriedAgain) {
  attachQuiet("A");
  attachQuiet("B");
  // One fault of each kind for two controllers in one scan: one loses its claim, the other gets
  // its claim and fails while its strings are read. Both must stay off the list.
  sim().injectEintr(Call::Claim, 1);
  sim().injectEintr(Call::Control, 1);
  ASSERT_EQ(bdvStartup(), 1);
  EXPECT_TRUE(listedSerials().empty()) << "neither is retried at once";
  bdvRefreshList();
  EXPECT_EQ(listedSerials().size(), 2u) << "but at the next refresh, without a change";
}

using DiscoveryDeathTest = UsbSimTest;

TEST_F(DiscoveryDeathTest, UsbfsRootGoneAfterStart) {
  // In this style the child runs the test again from its start, so the attach and startup above
  // the exit check happen there too, on the child's own simulation.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  attachQuiet("A");
  ASSERT_EQ(bdvStartup(), 1);
  // The devices file goes with the tree, so the refresh cannot skip the scan and finds the root
  // missing. Compare the next test, where the root exists and the process must go on.
  EXPECT_EXIT(
      {
        std::filesystem::remove_all(root_);
        bdvRefreshList();
      },
      testing::ExitedWithCode(1),
      "Dralo Bolvi user-mode driver :\n  Failed to open usbfs dir \\(/tmp/bolvi-usbfs-.*\\) "
      "after initialization.\n");
}

// A root that is there but cannot be opened for want of descriptors is a passing condition. The
// simulation answers the root's open with EMFILE: exhausting the process's descriptors for real
// also starves the sanitizers' runtime, which then reports faults of its own.
TEST_F(DiscoveryDeathTest, OutOfDescriptorsIsNotARootGone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  attachQuiet("A");
  ASSERT_EQ(bdvStartup(), 1);
  // Clearing gDevicesMtime makes the file's time look new and forces a scan that meets EMFILE.
  // Exit code 0 with the printed line shows that the refresh returned.
  EXPECT_EXIT(
      {
        sim().failRootOpen(EMFILE);
        gDevicesMtime = 0;
        bdvRefreshList();
        fprintf(stderr, "still running\n");
        _exit(0);
      },
      testing::ExitedWithCode(0), "still running");
}

TEST_F(DiscoveryDeathTest, HandleCounterWraps) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  attachQuiet("A");
  // Puts the counter where a wrap would leave it. Zero is also what handleOf gives for a serial
  // not listed, so it cannot serve as a handle, and the first controller found ends the program.
  EXPECT_EXIT(
      {
        nextHandle = 0;
        bdvStartup();
      },
      testing::ExitedWithCode(1),
      "^Dralo Bolvi user-mode driver : Too many handles created\\. Please restart the program\\.$");
}

}  // namespace
}  // namespace drl::usbsim::test
