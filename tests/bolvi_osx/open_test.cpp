// Opening a controller at its arrival: identity, manufacturer, exclusive access, the first
// interface and its pipes, and the strings read before it is listed.

#include "tests/bolvi_osx/osx_fixture.h"

namespace osxsim::test {
namespace {

using OpenTest = OsxDriverTest;

struct ManufCase {
  std::u16string manufacturer;
  bool listed;
  const char* logged;  // the string the level-1 line names
};

TEST_F(OpenTest, OnlyTheManufacturerDraloIsListed) {
  const ManufCase cases[] = {
      {u"Dralo", true, nullptr},
      {u"Dral", false, "Dral"},
      {u"Dralo Inc", false, "Dralo Inc"},
      {u"dralo", false, "dralo"},
      {u"", false, ""},
      // Only the low 7 bits of a unit are kept: U+00EF reads as 'o', and U+0100 ends the text.
      {u"Dral\u00ef", true, nullptr},
      {u"Dralo\u0100more", true, nullptr},
  };
  int n = 0;
  for (const ManufCase& c : cases) {
    DeviceConfig config;
    config.serial = "M" + std::to_string(n++);
    config.manufacturer = c.manufacturer;
    auto d = plug(config);
    EXPECT_EQ(c.listed, handleOf(config.serial) != 0) << config.serial;
    if (!c.listed) {
      EXPECT_TRUE(logHas(std::string("Found unexpected device. VendorID = 0xffff, ProductID = 0xc2dc, Manuf = ") +
                         c.logged))
          << config.serial;
      EXPECT_FALSE(d->deviceOpen());
    }
  }
}

TEST_F(OpenTest, AnUnreadableManufacturerCountsAsEmpty) {
  DeviceConfig config;
  config.rawStrings[1] = {};  // no answer at all
  auto d = plug(config);
  EXPECT_EQ(0u, handleOf(config.serial));
  EXPECT_TRUE(logHas("Found unexpected device. VendorID = 0xffff, ProductID = 0xc2dc, Manuf = "));
  EXPECT_TRUE(logHas("openBolviDevice() failed. Error code: 0xe00002c7"));
}

TEST_F(OpenTest, AnotherIdentityIsRefusedWithItsIds) {
  struct Case {
    std::optional<uint16_t> vendor, product;
    const char* line;
  };
  const Case cases[] = {
      {0x1234, std::nullopt, "Found unexpected device. VendorID = 0x1234, ProductID = 0xc2dc"},
      {std::nullopt, 0x0001, "Found unexpected device. VendorID = 0xffff, ProductID = 0x0001"},
  };
  for (const Case& c : cases) {
    DeviceConfig config;
    config.answeredVendor = c.vendor;
    config.answeredProduct = c.product;
    auto d = plug(config);
    EXPECT_EQ(0u, handleOf(config.serial));
    EXPECT_TRUE(logHas(c.line)) << c.line;
    EXPECT_FALSE(d->deviceOpen());
  }
}

TEST_F(OpenTest, ADeviceHeldElsewhereIsRetriedFiveTimesASecondApart) {
  struct Case {
    int busyDevice, busyInterface;
    bool listed;
    const char* line;
  };
  const Case cases[] = {
      {5, 0, true, nullptr},
      {6, 0, false,
       "Exclusive Access error opening device. Mac Classic (or another app) may be holding it."},
      {0, 5, true, nullptr},
      {0, 6, false,
       "openBolviInterface(): Exclusive Access error opening interface. Mac Classic (or another "
       "app) may be holding it."},
  };
  int n = 0;
  for (const Case& c : cases) {
    DeviceConfig config;
    config.serial = "X" + std::to_string(n++);
    config.busyDeviceOpens = c.busyDevice;
    config.busyInterfaceOpens = c.busyInterface;
    const size_t before = pauses().size();
    auto d = plug(config);
    EXPECT_EQ(c.listed, handleOf(config.serial) != 0) << config.serial;
    const std::vector<unsigned> all = pauses();
    const std::vector<unsigned> taken(all.begin() + static_cast<long>(before), all.end());
    EXPECT_EQ(std::vector<unsigned>(5, 1000000u), taken) << config.serial;
    if (c.line != nullptr) {
      EXPECT_TRUE(logHas(c.line)) << c.line;
      EXPECT_FALSE(d->deviceOpen());
      EXPECT_FALSE(d->interfaceOpen());
    }
  }
  EXPECT_EQ(6 + 6 + 1 + 1, bus().callCount("USBDeviceOpenSeize"));
}

TEST_F(OpenTest, PipeSelection) {
  struct Case {
    const char* serial;
    std::vector<PipeSpec> pipes;
    std::vector<uint8_t> unreadable;
    int inPipe;  // 0: refused
  };
  const Case cases[] = {
      {"P-in-interrupt-out", {{1, 2}, {0, 3}}, {}, 0},
      {"P-two-in", {{1, 2}, {1, 2}, {0, 2}}, {}, 1},
      {"P-late-in", {{1, 3}, {0, 2}, {1, 2}}, {}, 3},
      {"P-unreadable", {{1, 2}, {1, 2}, {0, 2}}, {1}, 2},
      {"P-none", {}, {}, 0},
  };
  for (const Case& c : cases) {
    DeviceConfig config;
    config.serial = c.serial;
    config.pipes = c.pipes;
    config.unreadablePipes = c.unreadable;
    auto d = plug(config);
    const uint32_t h = handleOf(c.serial);
    if (c.inPipe == 0) {
      EXPECT_EQ(0u, h) << c.serial;
      EXPECT_FALSE(d->interfaceOpen());
      continue;
    }
    ASSERT_NE(0u, h) << c.serial;
    d->pushRead("x");
    uint8_t buf[4];
    uint32_t size = sizeof buf;
    EXPECT_EQ(kIOReturnSuccess, bdvRead(static_cast<int>(h), buf, &size, 100));
    EXPECT_EQ(c.inPipe, d->lastReadPipe()) << c.serial;
  }
  EXPECT_TRUE(logHas("openBolviInterface(): Interface does not provide required pipes"));
  EXPECT_TRUE(logHas("openBolviInterface(): Unable to get properties of pipe 1. Error code: 0xe00002ed"));
}

TEST_F(OpenTest, ADeviceWithoutInterfaceIsNotListed) {
  DeviceConfig config;
  config.hasInterface = false;
  auto d = plug(config);
  EXPECT_EQ(0u, handleOf(config.serial));
  EXPECT_TRUE(logHas("openBolviInterface(): Unable to get first interface from iterator."));
  EXPECT_TRUE(logHas("openBolviInterface() failed. Error code: 0xe00002c9"));
  EXPECT_FALSE(d->deviceOpen());
}

TEST_F(OpenTest, FailedIOKitStepsReleaseWhatWasObtained) {
  struct Case {
    const char* call;
    IOReturn code;
    const char* line;
  };
  const Case cases[] = {
      {"IOCreatePlugInInterfaceForService", kIOReturnNoMemory,
       "Unable to create a Device plug-in. Error code: 0xe00002bd"},
      {"QueryInterface", static_cast<IOReturn>(0x80000004),
       "QueryInterface() for kIOUSBDeviceInterfaceID187 failed. Error code: 0x80000004"},
      {"GetDeviceVendor", kIOReturnNotResponding, "GetDeviceVendor() failed. Error code: 0xe00002ed"},
      {"USBDeviceOpenSeize", kIOReturnNotResponding, "Unable to open device: 0xe00002ed"},
      {"SetConfiguration", kIOReturnNotResponding, "openBolviDevice() failed. Error code: 0xe00002ed"},
      {"CreateInterfaceIterator", kIOReturnNoMemory,
       "openBolviInterface(): Unable to get interface iterator. Error code: 0xe00002bd"},
      {"USBInterfaceOpenSeize", kIOReturnNotResponding,
       "openBolviInterface(): Unable to open interface: 0xe00002ed"},
      {"GetNumEndpoints", kIOReturnNotResponding,
       "openBolviInterface(): Unable to get number of endpoints: 0xe00002ed"},
      {"USBGetSerialNumberStringIndex", kIOReturnNotResponding,
       "Failed to read serial number from device. Error code: 0xe00002ed"},
  };
  int n = 0;
  for (const Case& c : cases) {
    DeviceConfig config;
    config.serial = "F" + std::to_string(n++);
    bus().failNext(c.call, c.code);
    auto d = plug(config);
    EXPECT_EQ(0u, handleOf(config.serial)) << c.call;
    EXPECT_TRUE(logHas(c.line)) << c.line;
    EXPECT_FALSE(d->deviceOpen()) << c.call;
    EXPECT_FALSE(d->interfaceOpen()) << c.call;
    const drl_iokit::Counters k = drl_iokit::counters();
    EXPECT_EQ(0, k.plugIns) << c.call;
    EXPECT_EQ(0, k.deviceInterfaces) << c.call;
    EXPECT_EQ(0, k.interfaceInterfaces) << c.call;
  }
}

TEST_F(OpenTest, OwnerNameAndSerialNumberStrings) {
  struct Case {
    const char* serial;
    std::vector<uint8_t> owner;  // raw descriptor 4
    std::u16string name;         // what is listed; empty with listed false: refused
    bool listed;
  };
  auto desc = [](std::u16string s) {
    std::vector<uint8_t> d{static_cast<uint8_t>(2 + 2 * s.size()), 3};
    for (char16_t u : s) {
      d.push_back(static_cast<uint8_t>(u & 0xFF));
      d.push_back(static_cast<uint8_t>(u >> 8));
    }
    return d;
  };
  const Case cases[] = {
      {"O-empty", {2, 3}, u"", true},
      {"O-ffff", desc(std::u16string(u"Ab") + char16_t(0xFFFF) + u"cd"), u"Ab", true},
      {"O-nonascii", desc(u"\u00e9\u4e2d"), u"\u00e9\u4e2d", true},
      {"O-long", desc(std::u16string(40, u'n')), std::u16string(32, u'n'), true},
      {"O-zero-length", {0, 3}, u"", false},
      {"O-header-cut", {1}, u"", false},
      {"O-silent", {}, u"", false},
  };
  for (const Case& c : cases) {
    DeviceConfig config;
    config.serial = c.serial;
    config.rawStrings[4] = c.owner;
    auto d = plug(config);
    const uint32_t h = handleOf(c.serial);
    EXPECT_EQ(c.listed, h != 0) << c.serial;
    if (!c.listed) continue;
    uint16_t buf[40];
    ASSERT_EQ(kIOReturnSuccess, bdvGetOwnerName(static_cast<int>(h), buf, 40));
    EXPECT_EQ(c.name, std::u16string(buf, buf + std::char_traits<char16_t>::length(
                                                    reinterpret_cast<const char16_t*>(buf))))
        << c.serial;
  }
  EXPECT_TRUE(logHas("Failed to read owner name from device. Error code: 0xe00002e9"));
}

TEST_F(OpenTest, AnotherProgramTryingToOpenIsOnlyLogged) {
  auto d = plug("A");
  bus().messageAttemptingOpen(d);
  idle();
  EXPECT_TRUE(logHas("Another app is trying to access our device. Ignoring..."));
  EXPECT_NE(0u, handleOf("A"));
}

TEST_F(OpenTest, AFailedInterestRegistrationRemovesTheListedRecord) {
  const int mod = bdvGetListMod();
  bus().failNext("IOServiceAddInterestNotification", kIOReturnNoMemory);
  auto d = plug("A");
  EXPECT_EQ(0u, handleOf("A"));
  EXPECT_EQ(mod + 2, bdvGetListMod());  // listed, then taken out again
  EXPECT_TRUE(logHas("IOServiceAddInterestNotification failed with error code: 0xe00002bd"));
  EXPECT_FALSE(d->deviceOpen());
  EXPECT_FALSE(d->interfaceOpen());
  EXPECT_GE(d->aborts(0), 1);
  // The next one is fine.
  plug("B");
  EXPECT_NE(0u, handleOf("B"));
}

}  // namespace
}  // namespace osxsim::test
