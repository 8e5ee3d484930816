// The camera state rules, the registry and the enumeration, over scripted test cameras.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <atomic>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "camera/CamMgr.h"
#include "camera/CamState.h"
#include "camera/VideoNodes.h"
#include "support/DrlFatalException.h"
#include "tests/camera/cam_fixture.h"
#include "tests/camera/sim/SimCamModel.h"

using Strings = std::vector<std::string>;
using Ints = std::vector<int>;

// The rows pin an order of precedence: disconnected beats unsupported, unsupported beats a failed
// start, and that beats the stream, capture and thread failures. The plain state counts only when
// none of these flags is set. READY with START_FAILED and THREAD_FAILED therefore gives -ENXIO,
// neither 0 nor -EIO. SHUTTING_DOWN alone changes nothing: RUNNING with it still gives 0.
TEST(CamStateTest, HealthCodeTable) {
  struct Case {
    CAMSTATE state;
    uint32_t flags;
    int health;
  };
  const Case cases[] = {
      {CAMSTATE_READY, 0, 0},
      {CAMSTATE_RUNNING, 0, 0},
      {CAMSTATE_RUNNING, CAMFLAG_SHUTTING_DOWN, 0},
      {CAMSTATE_CREATED, 0, -EFAULT},
      {CAMSTATE_FAILED, 0, -EFAULT},
      {CAMSTATE_STOPPING, CAMFLAG_SHUTTING_DOWN, -EFAULT},
      {CAMSTATE_SHUTDOWN, 0, -EFAULT},
      {CAMSTATE_FAILED, CAMFLAG_START_FAILED, -ENXIO},
      {CAMSTATE_FAILED, CAMFLAG_UNSUPPORTED | CAMFLAG_START_FAILED, -ENOTSUP},
      {CAMSTATE_FAILED, CAMFLAG_STREAM_FAILED, -EIO},
      {CAMSTATE_FAILED, CAMFLAG_CAPTURE_ERROR, -EIO},
      {CAMSTATE_FAILED, CAMFLAG_THREAD_FAILED, -EIO},
      {CAMSTATE_READY, CAMFLAG_START_FAILED | CAMFLAG_THREAD_FAILED, -ENXIO},
      {CAMSTATE_RUNNING, CAMFLAG_DISCONNECTED, -ENODEV},
      {CAMSTATE_FAILED, 0x7f, -ENODEV},
      {CAMSTATE_SHUTDOWN, CAMFLAG_DISCONNECTED | CAMFLAG_UNSUPPORTED, -ENODEV},
  };
  for (const Case& c : cases) {
    CamState s;
    s.setState(c.state, c.flags);
    EXPECT_EQ(s.getHealthCode(), c.health) << "state " << c.state << " flags " << c.flags;
  }
}

TEST(CamStateTest, HealthyPerFlagBit) {
  // START_FAILED and UNSUPPORTED are left out on purpose, because isHealthy() looks at fewer flags
  // than getHealthCode() does. A change to one of the two queries must not be copied blindly into
  // the other.
  const uint32_t unhealthy = CAMFLAG_STREAM_FAILED | CAMFLAG_CAPTURE_ERROR | CAMFLAG_DISCONNECTED |
                             CAMFLAG_THREAD_FAILED;
  for (CAMSTATE state : {CAMSTATE_CREATED, CAMSTATE_RUNNING, CAMSTATE_READY, CAMSTATE_FAILED,
                         CAMSTATE_STOPPING, CAMSTATE_SHUTDOWN}) {
    const bool live = state == CAMSTATE_RUNNING || state == CAMSTATE_READY;
    CamState clean;
    clean.setState(state);
    EXPECT_EQ(clean.isHealthy(), live) << state;
    // Walks the single bits 1, 2, 4 up to 64, each on a fresh CamState because flags would
    // otherwise pile up from one turn to the next.
    for (uint32_t bit = 1; bit <= 64; bit <<= 1) {
      CamState s;
      s.setState(state, bit);
      EXPECT_EQ(s.isHealthy(), live && (bit & unhealthy) == 0) << "state " << state << " bit " << bit;
    }
  }
}

// setState() replaces the state but only adds to the flags. Two calls with UNSUPPORTED and then
// START_FAILED leave both set, and only clearFlag() takes one away.
TEST(CamStateTest, FlagsAccumulateAndStateQueries) {
  CamState s;
  EXPECT_EQ(s.getState(), CAMSTATE_CREATED);
  EXPECT_EQ(s.getFlags(), 0u);
  s.setState(CAMSTATE_FAILED, CAMFLAG_UNSUPPORTED);
  s.setState(CAMSTATE_FAILED, CAMFLAG_START_FAILED);
  EXPECT_EQ(s.getFlags(), uint32_t{CAMFLAG_UNSUPPORTED | CAMFLAG_START_FAILED});
  // A mask of several flags matches when at least one of them is set: START_FAILED is enough here
  // although DISCONNECTED is not set.
  EXPECT_TRUE(s.isFlagSet(CAMFLAG_DISCONNECTED | CAMFLAG_START_FAILED));
  EXPECT_FALSE(s.isFlagSet(CAMFLAG_DISCONNECTED));
  s.clearFlag(CAMFLAG_UNSUPPORTED);
  EXPECT_EQ(s.getFlags(), uint32_t{CAMFLAG_START_FAILED});
  s.setFlag(CAMFLAG_DISCONNECTED);
  EXPECT_TRUE(s.isDisconnected());
  // Doomed follows the state and not the flags. A disconnected camera is not doomed, STOPPING and
  // SHUTDOWN are, and going back to RUNNING ends it.
  EXPECT_FALSE(s.isDoomed());
  s.setState(CAMSTATE_STOPPING);
  EXPECT_TRUE(s.isDoomed());
  s.setState(CAMSTATE_SHUTDOWN);
  EXPECT_TRUE(s.isDoomed());
  s.setState(CAMSTATE_RUNNING);
  EXPECT_TRUE(s.isRunning());
  EXPECT_FALSE(s.isDoomed());
}

// A name counts only if it is "video" in lower case followed by digits to the very end, which
// drops "video", "videoX", "video1a", "xvideo3" and "Video4". The order compares numbers, not
// text: 7 ("video007") comes before 10, while a text sort would put video10 before video2.
TEST(VideoNodesTest, NumericOrderAndOnlyCaptureNodes) {
  CamMgr::SysCamList list;
  char tmpl[] = "/tmp/drl_nodes_XXXXXX";
  // mkdtemp() writes the chosen name over the X characters, which is why tmpl is a writable array
  // and dir is copied from it only afterwards.
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  for (const char* name : {"video10", "video2", "video0", "video", "videoX", "video1a", "xvideo3",
                           "Video4", "video007", "vbi0", "media0"}) {
    std::ofstream(dir + "/" + name).put('\n');
  }
  ASSERT_EQ(drl::listVideoNodes(dir.c_str(), list), 0);
  Strings paths;
  for (const auto& e : list) paths.push_back(e->path);
  EXPECT_EQ(paths, (Strings{dir + "/video0", dir + "/video2", dir + "/video007", dir + "/video10"}));
  for (const auto& e : list) std::remove(e->path);
  std::remove(dir.c_str());
}

TEST(VideoNodesTest, PathsTooLongForTheCameraAreSkipped) {
  char tmpl[] = "/tmp/drl_nodes_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  // dir + "/video" + digits: one name whose path has exactly 128 characters, one with 129.
  const size_t base = dir.size() + std::string("/video").size();
  // The directory name has 21 characters and "/video" adds 6, which makes base 27. The fitting
  // name then gets 101 digits and the long one 102. Numbers of that length exceed every built-in
  // integer type, so the listing must also cope with digits it cannot store as an int.
  const std::string fits = "video" + std::string(128 - base, '1');
  const std::string tooLong = "video" + std::string(129 - base, '2');
  std::ofstream(dir + "/" + fits).put('\n');
  std::ofstream(dir + "/" + tooLong).put('\n');
  CamMgr::SysCamList list;
  ASSERT_EQ(drl::listVideoNodes(dir.c_str(), list), 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(std::string(list[0]->path), dir + "/" + fits);
  EXPECT_EQ(std::string(list[0]->path).size(), 128u);
  // Both files have to go before the directory, since remove() deletes a directory only when it is
  // empty.
  std::remove((dir + "/" + fits).c_str());
  std::remove((dir + "/" + tooLong).c_str());
  std::remove(dir.c_str());
}

// A missing directory counts as a system without cameras and returns 0. Other failures to open it
// come back as a negative errno, shown here with a plain file in place of the directory.
TEST(VideoNodesTest, MissingDirectoryListsNothingOtherFailuresAreErrors) {
  CamMgr::SysCamList list;
  EXPECT_EQ(drl::listVideoNodes("/nonexistent/drl/dev", list), 0);
  EXPECT_TRUE(list.empty());
  char tmpl[] = "/tmp/drl_nodes_XXXXXX";
  const int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(drl::listVideoNodes(tmpl, list), -ENOTDIR);
  EXPECT_TRUE(list.empty());
  std::remove(tmpl);
}

TEST(VideoNodesTest, DeviceDirectoryFromEnvironment) {
  unsetenv("V4L2_DEV_PATH");
  EXPECT_STREQ(drl::videoDevDir(), "/dev");
  setenv("V4L2_DEV_PATH", "", 1);
  EXPECT_STREQ(drl::videoDevDir(), "/dev");
  setenv("V4L2_DEV_PATH", "/tmp/x", 1);
  EXPECT_STREQ(drl::videoDevDir(), "/tmp/x");
  // The environment belongs to the whole process, and a value left behind would point later tests
  // at the wrong directory.
  unsetenv("V4L2_DEV_PATH");
}

using CamMgrTest = CamFixture;

// Both ways of not running are covered: a manager that was never started and one that was shut
// down. The change calls then answer -EPIPE.
TEST_F(CamMgrTest, NotStartedRefusesChanges) {
  CamMgr idle;
  EXPECT_EQ(idle.refreshList(), -EPIPE);
  EXPECT_EQ(idle.clearList(), -EPIPE);
  EXPECT_EQ(idle.resetCam(1), -EPIPE);
  mgr_.shutdown();
  // The node gives the refused refresh something to find, which makes the empty list below proof
  // that nothing was attached.
  addNode("video0");
  EXPECT_EQ(mgr_.refreshList(), -EPIPE);
  EXPECT_EQ(handles(), Ints{});
  // Leaves the manager running again, as the test found it.
  mgr_.startup();
}

// enumCam() takes a position counted from 0 and grabCam() takes a handle counted from 1. The
// single camera is thus position 0 and handle 1, while position 1 and handle 2 do not exist.
TEST_F(CamMgrTest, LookupsOnMissingCameras) {
  addNode("video0");
  ASSERT_EQ(mgr_.refreshList(), 0);
  Cam* cam = nullptr;
  EXPECT_EQ(mgr_.enumCam(-1, &cam), -ENODEV);
  EXPECT_EQ(mgr_.enumCam(1, &cam), -ENODEV);
  EXPECT_EQ(mgr_.enumCam(0, nullptr), -EINVAL);
  EXPECT_EQ(mgr_.grabCam(1, nullptr), -EINVAL);
  EXPECT_EQ(mgr_.grabCam(2, &cam), -ENODEV);
  // A failed lookup leaves the caller's pointer as it was.
  EXPECT_EQ(cam, nullptr);
  ASSERT_EQ(mgr_.grabCam(1, &cam), 0);
  EXPECT_STREQ(cam->getDevPath(), path("video0").c_str());
  // Each successful lookup hands out a reference that the caller must give back, or the camera is
  // never freed.
  CamMgr::releaseCam(cam);
  // Resetting an unknown handle is not an error and detaches nothing.
  EXPECT_EQ(mgr_.resetCam(7), 0);
  EXPECT_EQ(handles(), Ints{1});
}

TEST_F(CamMgrTest, EmptyDirectoryLeavesTheRegistryEmpty) {
  EXPECT_EQ(mgr_.refreshList(), 0);
  EXPECT_EQ(handles(), Ints{});
}

// A node that comes back gets a new handle: video0 is 1 at first and 4 after its return. A caller
// holding an old handle can therefore never reach a different camera by mistake, short of a
// counter wrap.
TEST_F(CamMgrTest, HandlesCountFromOneAndAreNeverReused) {
  addNode("video0");
  addNode("video1");
  addNode("video2");
  ASSERT_EQ(mgr_.refreshList(), 0);
  EXPECT_EQ(handles(), (Ints{1, 2, 3}));
  removeNode("video0");
  ASSERT_EQ(mgr_.refreshList(), 0);
  EXPECT_EQ(handles(), (Ints{2, 3}));
  addNode("video0");
  ASSERT_EQ(mgr_.refreshList(), 0);
  EXPECT_EQ(handles(), (Ints{2, 3, 4}));
  // resetCam() only detaches. The node is attached again by the next refresh, here as handle 5.
  EXPECT_EQ(mgr_.resetCam(2), 0);
  EXPECT_EQ(handles(), (Ints{3, 4}));
  ASSERT_EQ(mgr_.refreshList(), 0);  // video1 is back, as a new camera
  EXPECT_EQ(handles(), (Ints{3, 4, 5}));
}

// The highest counter value is still handed out as a handle. The request after it throws and
// leaves the counter at 1, which lets the next refresh go on with handle 1.
TEST_F(CamMgrTest, HandleCounterWrapThrowsAndGoesOnFromOne) {
  CamMgr::setHandleCounter(0xFFFFFFFFu);
  addNode("video0");
  ASSERT_EQ(mgr_.refreshList(), 0);
  EXPECT_EQ(handles(), Ints{-1});  // 0xFFFFFFFF as Java's int
  addNode("video1");
  try {
    mgr_.refreshList();
    FAIL() << "no exception";
  } catch (const DrlFatalException& e) {
    EXPECT_STREQ(e.who(), "CamMgr::generateCamHandle");
    EXPECT_STREQ(e.what(), "Too many handles created. Please restart the program.");
    EXPECT_EQ(e.why(), 0u);
  }
  EXPECT_EQ(CamMgr::peekHandleCounter(), 1u);
  EXPECT_EQ(handles(), Ints{-1});
  // The throw must not leave a half-attached camera for video1 behind; only video0 is alive.
  EXPECT_EQ(camsim::liveCams(), 1);
  ASSERT_EQ(mgr_.refreshList(), 0);  // the refresh lock was released; video1 is attached now
  EXPECT_EQ(handles(), (Ints{-1, 1}));
}

TEST_F(CamMgrTest, RefreshKeepsMatchesDetachesVanishedAttachesNew) {
  addNode("video0");  // A
  addNode("video1");  // B
  ASSERT_EQ(mgr_.refreshList(), 0);
  EXPECT_EQ(handles(), (Ints{1, 2}));
  // Drops the log lines of the first refresh, so that the expectations below see only what the
  // second one did.
  camsim::clearEvents();
  removeNode("video0");
  addNode("video2");  // C
  ASSERT_EQ(mgr_.refreshList(), 0);
  EXPECT_EQ(handles(), (Ints{2, 3}));
  EXPECT_EQ(eventsOf("shutdown"), Strings{"video0"});
  EXPECT_EQ(eventsOf("destroy"), Strings{"video0"});
  EXPECT_EQ(eventsOf("create"), Strings{"video2"});
  Cam* cam = nullptr;
  // New cameras go to the end of the list: video1 has moved up to position 0 and video2 is at
  // position 1.
  ASSERT_EQ(mgr_.enumCam(1, &cam), 0);
  EXPECT_STREQ(cam->getDevPath(), path("video2").c_str());
  CamMgr::releaseCam(cam);
}

// Ghosts are dropped before the nodes are matched against the list. The node of video0 then has no
// camera any more and is attached in the same refresh, as handle 3 behind video1 with handle 2.
TEST_F(CamMgrTest, GhostIsDetachedAndItsNodeAttachedAnew) {
  addNode("video0");
  addNode("video1");
  ASSERT_EQ(mgr_.refreshList(), 0);
  camsim::edit(path("video0"), [](camsim::Script& s) { s.ghost = true; });
  camsim::clearEvents();
  ASSERT_EQ(mgr_.refreshList(), 0);
  EXPECT_EQ(eventsOf("shutdown"), Strings{"video0"});
  EXPECT_EQ(handles(), (Ints{2, 3}));
}

// A start that fails without throwing does not keep the camera off the list. The refresh still
// returns 0, and callers learn of the failure from the health code.
TEST_F(CamMgrTest, FailedStartIsListedAndShowsInHealth) {
  camsim::edit(path("video0"), [](camsim::Script& s) {
    s.startState = CAMSTATE_FAILED;
    s.startFlags = CAMFLAG_START_FAILED;
  });
  addNode("video0");
  ASSERT_EQ(mgr_.refreshList(), 0);
  Cam* cam = nullptr;
  ASSERT_EQ(mgr_.grabCam(1, &cam), 0);
  EXPECT_EQ(cam->getHealthCode(), -ENXIO);
  CamMgr::releaseCam(cam);
}

// The exception passes through refreshList() to its caller. The test constructor throws before it
// counts the camera, and C++ runs no destructor for an object whose constructor threw, which keeps
// the live count at 0.
TEST_F(CamMgrTest, ThrowingConstructorListsNothingAndLeaksNothing) {
  camsim::edit(path("video0"), [](camsim::Script& s) {
    s.throwIn = "Cam";
    s.kind = camsim::Throw::Standard;
    s.what = "no camera";
  });
  addNode("video0");
  EXPECT_THROW(mgr_.refreshList(), std::runtime_error);
  EXPECT_EQ(handles(), Ints{});
  EXPECT_EQ(camsim::liveCams(), 0);
}

// Here the camera is already constructed and counted when the throw comes. Zero live cameras means
// that refreshList() gave up its reference before passing the exception on.
TEST_F(CamMgrTest, ThrowingStartupFreesTheCamera) {
  camsim::edit(path("video0"), [](camsim::Script& s) {
    s.throwIn = "startup";
    s.kind = camsim::Throw::Fatal;
  });
  addNode("video0");
  EXPECT_THROW(mgr_.refreshList(), DrlFatalException);
  EXPECT_EQ(handles(), Ints{});
  EXPECT_EQ(camsim::liveCams(), 0);
}

TEST_F(CamMgrTest, ClearDetachesLastFirst) {
  addNode("video0");
  addNode("video1");
  addNode("video2");
  ASSERT_EQ(mgr_.refreshList(), 0);
  camsim::clearEvents();
  ASSERT_EQ(mgr_.clearList(), 0);
  EXPECT_EQ(eventsOf("shutdown"), (Strings{"video2", "video1", "video0"}));
  EXPECT_EQ(handles(), Ints{});
  EXPECT_EQ(camsim::liveCams(), 0);
}

// Detaching shuts the camera down at once but drops only the registry's reference. The grabbed one
// keeps the object readable, and the destroy line appears only when releaseCam() gives up the last
// reference.
TEST_F(CamMgrTest, GrabbedCameraSurvivesItsDetach) {
  addNode("video0");
  ASSERT_EQ(mgr_.refreshList(), 0);
  Cam* cam = nullptr;
  ASSERT_EQ(mgr_.grabCam(1, &cam), 0);
  ASSERT_EQ(mgr_.clearList(), 0);
  EXPECT_EQ(handles(), Ints{});
  EXPECT_EQ(eventsOf("shutdown"), Strings{"video0"});
  EXPECT_EQ(eventsOf("destroy"), Strings{});
  EXPECT_EQ(cam->getHandle(), 1);
  EXPECT_EQ(cam->getHealthCode(), -EFAULT);  // shut down
  CamMgr::releaseCam(cam);
  EXPECT_EQ(eventsOf("destroy"), Strings{"video0"});
}

// The refresh drops ghosts first and lists the directory afterwards. When the listing fails,
// video1 is already gone, while video0 with handle 1 stays, because a failed listing says nothing
// about which nodes exist.
TEST_F(CamMgrTest, FailedEnumerationChangesNothingButTheGhosts) {
  addNode("video0");
  addNode("video1");
  ASSERT_EQ(mgr_.refreshList(), 0);
  camsim::edit(path("video1"), [](camsim::Script& s) { s.ghost = true; });
  const std::string file = dir_ + "/not_a_dir";
  std::ofstream(file).put('\n');
  setenv("V4L2_DEV_PATH", file.c_str(), 1);
  EXPECT_EQ(mgr_.refreshList(), -ENOTDIR);
  EXPECT_EQ(handles(), Ints{1});
  setenv("V4L2_DEV_PATH", (dir_ + "/gone").c_str(), 1);  // a missing directory: no cameras
  EXPECT_EQ(mgr_.refreshList(), 0);
  EXPECT_EQ(handles(), Ints{});
}

// Java threads use cameras while the list changes under them: each call's reference keeps its
// camera valid, whatever refresh, reset and clear do meanwhile (run under TSan as well).
TEST_F(CamMgrTest, CallsProceedWhileTheListChanges) {
  std::atomic<bool> stop{false};
  std::atomic<long> calls{0};
  std::vector<std::thread> users;
  for (int t = 0; t < 4; ++t) {
    users.emplace_back([&, t] {
      while (!stop.load()) {
        Cam* cam = nullptr;
        // Threads 0 and 2 ask for the first position, threads 1 and 3 for the handles 1 and 3.
        // Those handles are soon gone for good, which exercises the failing lookup beside the
        // successful one.
        const int rc = t % 2 == 0 ? mgr_.enumCam(0, &cam) : mgr_.grabCam(t, &cam);
        if (rc == 0) {
          cam->getHealthCode();
          EXPECT_NE(cam->getDevPath(), nullptr);
          CamMgr::releaseCam(cam);
          ++calls;
        }
      }
    });
  }
  for (int round = 0; round < 200; ++round) {
    // Each round adds one of three nodes and removes the next. Round 4 adds video1 and removes
    // video2, so the refresh has both a camera to attach and one to detach.
    addNode("video" + std::to_string(round % 3));
    removeNode("video" + std::to_string((round + 1) % 3));
    EXPECT_EQ(mgr_.refreshList(), 0);
    if (round % 7 == 0) mgr_.resetCam(round / 7 + 1);
    // The last clearing is in round 198. Round 199 refreshes once more and clears nothing, without
    // which the wait below might never end.
    if (round % 11 == 0) mgr_.clearList();
  }
  while (calls.load() == 0) std::this_thread::yield();  // the last refresh left cameras listed
  stop = true;
  for (auto& u : users) u.join();
}
