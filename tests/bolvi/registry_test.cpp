// The registry: static start of the driver, handles, refresh (drops, re-registration, ghosts,
// failing init, long serial numbers, concurrent refreshes), the enumeration list and the
// destructor's order at unload.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "bolvi/Bolvi.h"
#include "bolvi/BolviEnumList.h"
#include "bolvi/BolviManager.h"
#include "tests/bolvi/sim/SimDriver.h"
#include "tests/bolvi/test_support.h"

namespace {

using bolvi_sim::SimDevice;
using bolvi_sim::SimDriver;
using bolvi_test::LogCapture;
using bolvi_test::waitUntil;

TEST(RegistryStart, TheGlobalRegistryStartedTheDriverFirst) {
  // gBolviMgr's constructor ran during static construction, before any test touched the driver.
  EXPECT_EQ(SimDriver::instance().firstCall(), "platInitLibrary");
  // A lower bound, since tests in this process build registries of their own and nothing resets
  // the counter.
  EXPECT_GE(SimDriver::instance().initLibraryCalls(), 1);
  EXPECT_EQ(gBolviMgr.getNumBolvis(), 0);
}

TEST(EnumList, AddKeepsOrderCopiesAndCuts) {
  BolviEnumList list;
  // An empty list answers nullptr from both calls, so a loop over it ends before its first step.
  EXPECT_EQ(list.getFirst(), nullptr);
  EXPECT_EQ(list.getNext(), nullptr);
  char path[] = "/dev/bolvi0";
  list.add("A", path, 1);
  path[0] = 'X';  // the entry has its own copy
  // A null serial number is stored as an empty string, while a null path stays null. Callers may
  // compare the serial number without a null check, but not the path.
  list.add(nullptr, nullptr, 2);
  // Longer than an entry can hold: of the 200 characters, the first 128 are kept and the rest is
  // cut without an error.
  const std::string longSerial(200, 's');
  list.add(longSerial.c_str(), nullptr, 3);
  EXPECT_EQ(list.length(), 3);
  BolviEnumEntry* e = list.getFirst();
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->getSerialNum(), "A");
  EXPECT_STREQ(e->getPath(), "/dev/bolvi0");
  EXPECT_EQ(e->getDriverId(), 1);
  e = list.getNext();
  EXPECT_STREQ(e->getSerialNum(), "");
  EXPECT_EQ(e->getPath(), nullptr);
  e = list.getNext();
  EXPECT_EQ(std::string(e->getSerialNum()), std::string(128, 's'));
  // Asked twice, because reading past the end must stay at the end and not wrap round to the first
  // entry.
  EXPECT_EQ(list.getNext(), nullptr);
  EXPECT_EQ(list.getNext(), nullptr);
  // Adding after reading past the end loses nothing.
  list.add("D", nullptr, 4);
  EXPECT_EQ(list.length(), 4);
  int n = 0;
  for (BolviEnumEntry* it = list.getFirst(); it; it = list.getNext()) ++n;
  EXPECT_EQ(n, 4);
  list.clear();
  EXPECT_EQ(list.length(), 0);
  EXPECT_EQ(list.getFirst(), nullptr);
}

// A registry of the test's own over the simulated driver, with a scripted random source.
class RegistryTest : public ::testing::Test {
 protected:
  // Static, because scriptedRandom is handed to the registry as a plain function and has no
  // fixture object to read from. SetUp therefore empties the script before each test.
  static std::vector<int> randoms;
  static size_t nextRandom;
  static int scriptedRandom() {
    // Once the script is used up, the position itself makes distinct values: after a script of
    // seven entries the next draw is 1000 + 7 = 1007. Handle drawing that repeats on a clash
    // therefore always comes to an end.
    return nextRandom < randoms.size() ? randoms[nextRandom++] : 1000 + static_cast<int>(nextRandom++);
  }

  // The driver outlives each test, so its devices and failure switch are put back before the new
  // registry exists. The random source must be set before the first refresh, which draws the
  // handles.
  void SetUp() override {
    SimDriver::instance().removeAllDevices();
    SimDriver::instance().setCreateFails(false);
    randoms.clear();
    nextRandom = 0;
    mgr.reset(new BolviManager());
    mgr->setRandomSource(&scriptedRandom);
  }
  void TearDown() override {
    mgr.reset();
    SimDriver::instance().removeAllDevices();
    SimDriver::instance().setOnEnumerate(nullptr);
  }
  // Switches off the default heartbeat, so that a controller with open queues receives no messages
  // that the test did not push.
  std::shared_ptr<SimDevice> add(const std::string& serial) {
    auto d = SimDriver::instance().addDevice(serial);
    d->setSilence(bolvi_sim::Silence::ZeroBytes);
    return d;
  }
  // Gives the first match in registry order, or nullptr. When a ghost and its replacement share a
  // serial number, this finds whichever comes first.
  Bolvi* bySerial(const std::string& serial) {
    for (int i = 0; i < mgr->getNumBolvis(); ++i) {
      if (serial == mgr->getBolvi(i)->getSerialNum()) return mgr->getBolvi(i);
    }
    return nullptr;
  }

  std::unique_ptr<BolviManager> mgr;
};
std::vector<int> RegistryTest::randoms;
size_t RegistryTest::nextRandom = 0;

TEST_F(RegistryTest, HandlesAreAtLeast256AndNeverRepeated) {
  // The seven draws are used in order: A takes one, B three because two of them clash, and C one.
  // The two direct calls below take the last two, and the second of them has to go beyond the
  // script.
  randoms = {17, 17, 273, 5000, 0, 255, 256};
  add("A");
  add("B");
  add("C");
  mgr->refresh();
  ASSERT_EQ(mgr->getNumBolvis(), 3);
  EXPECT_EQ(mgr->getBolvi(0)->getHandle(), 273);   // 17 + 256
  EXPECT_EQ(mgr->getBolvi(1)->getHandle(), 5000);  // 17 and 273 are taken: drawn again
  EXPECT_EQ(mgr->getBolvi(2)->getHandle(), 256);   // 0 + 256
  EXPECT_EQ(mgr->makeBolviHandle(), 511);          // 255 + 256
  EXPECT_EQ(mgr->makeBolviHandle(), 1007);         // 256 is taken: the next draw
}

TEST_F(RegistryTest, GrabAndReleaseCountReferences) {
  add("A");
  mgr->refresh();
  Bolvi* a = mgr->getBolvi(0);
  // With one controller registered, the neighbouring number belongs to nobody, and an unknown
  // handle yields nullptr.
  EXPECT_EQ(mgr->grabBolvi(a->getHandle() + 1), nullptr);
  EXPECT_EQ(mgr->grabBolvi(a->getHandle()), a);
  // One reference is the registry's own and the other comes from the grab.
  EXPECT_EQ(a->getRefCount(), 2);
  a->invalidate("Java", 0);
  EXPECT_EQ(mgr->grabBolvi(a->getHandle()), a);  // whatever its state
  // Two successful grabs are paid back by two releases. The null release must change nothing,
  // which leaves the registry's single reference.
  mgr->releaseBolvi(a);
  mgr->releaseBolvi(a);
  mgr->releaseBolvi(nullptr);
  EXPECT_EQ(a->getRefCount(), 1);
}

TEST_F(RegistryTest, GetBolviHandleSkipsInvalidAndGhostControllers) {
  add("A");
  add("B");
  auto c = add("C");
  mgr->refresh();
  ASSERT_EQ(mgr->getNumBolvis(), 3);
  const int a = mgr->getBolvi(0)->getHandle();
  const int cHandle = mgr->getBolvi(2)->getHandle();
  mgr->getBolvi(1)->invalidate("Java", 0);
  // The index is where the search starts, not a count of usable controllers. From 0 it finds A at
  // once; from 1 it passes the invalid B and finds C; from 2 it finds C directly. An index outside
  // the array gives 0.
  EXPECT_EQ(mgr->getBolviHandle(0), a);
  EXPECT_EQ(mgr->getBolviHandle(1), cHandle);
  EXPECT_EQ(mgr->getBolviHandle(2), cHandle);
  EXPECT_EQ(mgr->getBolviHandle(3), 0);
  EXPECT_EQ(mgr->getBolviHandle(-1), 0);
  // C is now a ghost and B is invalid, so a search from index 1 runs off the end and gives 0.
  c->detach();
  EXPECT_EQ(mgr->getBolviHandle(1), 0);
}

TEST_F(RegistryTest, RefreshDropsOnlyUnreferencedInvalidControllers) {
  LogCapture log;
  add("A");
  add("B");
  mgr->refresh();
  Bolvi* b = bySerial("B");
  const int oldHandle = b->getHandle();
  ASSERT_EQ(b->openQueues(), 1);
  b->ref();  // Java holds it
  b->invalidate("Java", 0);
  // The two references left are the registry's and the one taken above. Refreshing earlier could
  // find B still held by its threads, and the later step that expects B to be dropped would no
  // longer depend on the unref alone.
  ASSERT_TRUE(waitUntil([&] { return b->getRefCount() == 2; }));  // its threads are gone

  // Cleared so that the createBolvi count below covers this one refresh and not the creation of A
  // and B.
  SimDriver::instance().clearLog();
  mgr->refresh();
  EXPECT_EQ(mgr->getNumBolvis(), 2);  // kept, and no second object for its serial number
  EXPECT_EQ(bySerial("B"), b);
  EXPECT_EQ(SimDriver::instance().count("createBolvi"), 0);

  b->unref();  // Java lets go
  mgr->refresh();
  // Still two, because one refresh both drops the old B and registers a new object for the device,
  // which the driver still lists.
  ASSERT_EQ(mgr->getNumBolvis(), 2);
  EXPECT_EQ(SimDriver::instance().count("deviceShutdownFirmware B"), 1);
  EXPECT_EQ(SimDriver::instance().count("~SimBolvi B"), 1);
  Bolvi* again = bySerial("B");
  ASSERT_NE(again, nullptr);
  // A handle kept from the old object must not reach the new one.
  EXPECT_NE(again->getHandle(), oldHandle);
  EXPECT_EQ(again->isValid(), 1);
  EXPECT_EQ(mgr->getBolvi(0), bySerial("A"));  // the valid one kept its place
}

TEST_F(RegistryTest, AGhostNeverBlocksANewObjectForItsSerialNumber) {
  auto d = add("A");
  mgr->refresh();
  Bolvi* ghost = mgr->getBolvi(0);
  ghost->ref();
  d->detach();
  EXPECT_EQ(ghost->isGhost(), 1);
  mgr->refresh();  // referenced: stays; not listed by the driver
  // The detached device is left out of the enumeration, so only the ghost is there.
  EXPECT_EQ(mgr->getNumBolvis(), 1);
  d->attach();     // plugged in again
  mgr->refresh();
  ASSERT_EQ(mgr->getNumBolvis(), 2);
  // Attaching the device again does not revive the old object. It keeps its place as a ghost, and
  // the new object is appended after it.
  EXPECT_EQ(mgr->getBolvi(0), ghost);
  EXPECT_EQ(mgr->getBolvi(1)->isGhost(), 0);
  ghost->unref();
  mgr->refresh();  // unreferenced ghost dropped
  ASSERT_EQ(mgr->getNumBolvis(), 1);
  // The new object was created while the ghost still existed, so the two addresses differ.
  EXPECT_NE(mgr->getBolvi(0), ghost);
}

TEST_F(RegistryTest, FailedInitIsRetriedAndNullObjectsSkipped) {
  auto d = add("A");
  d->setInitResult(-5);
  // The counter covers the whole process, so the test compares with a starting value instead of
  // zero.
  const int live = SimDriver::instance().liveObjects();
  SimDriver::instance().clearLog();
  mgr->refresh();
  EXPECT_EQ(mgr->getNumBolvis(), 0);
  EXPECT_EQ(SimDriver::instance().liveObjects(), live);  // destroyed
  mgr->refresh();
  EXPECT_EQ(SimDriver::instance().count("init A"), 2);  // tried again
  SimDriver::instance().setCreateFails(true);
  // With init able to succeed again, only the null result of createBolvi can keep the controller
  // out.
  d->setInitResult(0);
  mgr->refresh();
  EXPECT_EQ(mgr->getNumBolvis(), 0);
  SimDriver::instance().setCreateFails(false);
  mgr->refresh();
  EXPECT_EQ(mgr->getNumBolvis(), 1);
}

TEST_F(RegistryTest, SerialNumbersLongerThanTheStoredOneStillMatch) {
  add(std::string(40, 'L'));
  mgr->refresh();
  // The driver reports 40 characters but the object stores 32. A comparison of the full strings
  // would miss the match here and register the device a second time.
  mgr->refresh();
  ASSERT_EQ(mgr->getNumBolvis(), 1);
  EXPECT_EQ(std::string(mgr->getBolvi(0)->getSerialNum()), std::string(32, 'L'));
}

TEST_F(RegistryTest, ANewSerialNumberIsNotMistakenForAPrefixOfAnother) {
  add("AB");
  mgr->refresh();
  // "A" is the beginning of "AB", so a comparison limited to the length of the new serial number
  // would take the two for the same controller.
  add("A");
  mgr->refresh();
  EXPECT_EQ(mgr->getNumBolvis(), 2);
}

TEST_F(RegistryTest, AnEmptyEnumerationLeavesTheRegistryAsTheFirstStepLeftIt) {
  add("A");
  add("B");
  mgr->refresh();
  mgr->getBolvi(1)->invalidate("Java", 0);
  // The next refresh gets an empty list. B is invalid and unreferenced and is dropped, while A
  // stays although the driver no longer names it: absence from the list alone removes nothing.
  SimDriver::instance().removeAllDevices();
  mgr->refresh();
  ASSERT_EQ(mgr->getNumBolvis(), 1);
  EXPECT_STREQ(mgr->getBolvi(0)->getSerialNum(), "A");
}

TEST_F(RegistryTest, ArrayGrowsOneThreeSeven) {
  EXPECT_EQ(mgr->getCapacity(), 0);
  // Entry i is the capacity with i + 1 controllers. A full array grows to twice its size plus one:
  // 0, 1, 3, 7, 15, so the eighth controller causes the step from 7 to 15.
  const int expected[] = {1, 3, 3, 7, 7, 7, 7, 15};
  for (int i = 0; i < 8; ++i) {
    add("S" + std::to_string(i));
    mgr->refresh();
    EXPECT_EQ(mgr->getNumBolvis(), i + 1);
    EXPECT_EQ(mgr->getCapacity(), expected[i]);
  }
}

TEST_F(RegistryTest, ConcurrentRefreshesEachUseTheirOwnList) {
  for (int i = 0; i < 6; ++i) add("C" + std::to_string(i));
  // Hold both enumerations until both have filled their lists.
  std::mutex m;
  std::condition_variable cv;
  int arrived = 0;
  SimDriver::instance().setOnEnumerate([&] {
    std::unique_lock<std::mutex> lock(m);
    ++arrived;
    cv.notify_all();
    // The time limit lets the test go on, instead of hanging, if the second refresh cannot enter
    // the enumeration while the first one is held here.
    cv.wait_for(lock, std::chrono::seconds(2), [&] { return arrived >= 2; });
  });
  std::thread t1([&] { mgr->refresh(); });
  std::thread t2([&] { mgr->refresh(); });
  t1.join();
  t2.join();
  // The hook refers to local variables of this test, so it is removed before they go out of scope.
  SimDriver::instance().setOnEnumerate(nullptr);
  EXPECT_EQ(arrived, 2);
  // Both lists name all six devices, yet each device is registered once. The refresh that comes
  // second has to notice what the first one added.
  ASSERT_EQ(mgr->getNumBolvis(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_NE(bySerial("C" + std::to_string(i)), nullptr);
}

TEST_F(RegistryTest, DestructorShutsEveryControllerDownBeforeStoppingTheDriver) {
  LogCapture log;
  add("A");
  add("B");
  mgr->refresh();
  Bolvi* a = bySerial("A");
  Bolvi* b = bySerial("B");
  ASSERT_EQ(a->openQueues(), 1);
  b->ref();  // still held at unload
  // Cleared after the queues were opened, so that the log holds just the calls made by the
  // destructor.
  SimDriver::instance().clearLog();
  mgr.reset();

  const std::vector<std::string> calls = SimDriver::instance().callLog();
  // Compared as a whole, so an extra or misplaced call fails too. B is shut down but has no
  // "~SimBolvi B" entry, because its outside reference keeps the object alive.
  const std::vector<std::string> expected = {"deviceShutdownFirmware A", "~SimBolvi A",
                                             "deviceShutdownFirmware B", "platShutdownLibrary"};
  EXPECT_EQ(calls, expected);
  EXPECT_TRUE(log.hasLine("~BolviManager() : m_bolviCount = 2"));
  EXPECT_TRUE(log.hasLine("~BolviManager() : Could not delete Native Bolvi. RefCount = 2"));
  EXPECT_EQ(log.lines().back(), "~BolviManager - end");
  EXPECT_EQ(b->getRefCount(), 2);
  delete b;  // left alive by the registry; ours now
}

}  // namespace
