/*
 * Checks the log's state before anything has configured it: level 0, a relative default name, and
 * a first line that empties an existing file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/drl_log.h"
#include "tests/support/log_test_util.h"

namespace {

// Must be the first log activity of the process.
TEST(LogAtLoad, DefaultNameLevelZeroAndFirstLineTruncates) {
  drl::test::TempDir dir;
  char oldCwd[4096];
  ASSERT_NE(getcwd(oldCwd, sizeof oldCwd), nullptr);
  // The default name is relative, so the working directory decides where the log lands.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);

  EXPECT_EQ(g_logLevel.load(), 0);
  char name[64];
  drl::logFileName(name, sizeof name);
  EXPECT_STREQ(name, "drlLog.txt");

  drl::test::writeFile("drlLog.txt", "left over from an earlier run\n");
  drl_log("first %d", 1);
  drl_log("second");
  EXPECT_EQ(drl::test::readFile("drlLog.txt"), "first 1\nsecond\n");

  ASSERT_EQ(chdir(oldCwd), 0);
}

}  // namespace
