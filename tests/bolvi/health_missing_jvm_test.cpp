// A VM whose class path lacks the health record and the exception class: no record and, as the
// exception class cannot be found either, nothing thrown.
#include <gtest/gtest.h>

#include "bolvi/Bolvi.h"
#include "support/java_object.h"
#include "tests/bolvi/sim/SimDriver.h"
#include "tests/harness/jvm_env.h"

TEST(HealthWithoutClasses, ReturnsNullAndThrowsNothing) {
  JNIEnv* env = drl::test::jniEnv();
  auto device = bolvi_sim::SimDriver::instance().addDevice("J2");
  auto bolvi = bolvi_sim::SimBolvi::makeBound(301, device);
  java_object access(env, 0);
  for (int i = 0; i < 3; ++i) {  // every call looks again
    EXPECT_EQ(bolvi->getBoxerHealth(&access), 0);
    EXPECT_FALSE(env->ExceptionCheck());
  }
  bolvi_sim::SimDriver::instance().removeDevice(device);
}
