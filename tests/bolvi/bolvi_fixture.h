#ifndef DRL_TESTS_BOLVI_BOLVI_FIXTURE_H
#define DRL_TESTS_BOLVI_BOLVI_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "bolvi/XmlMsgQueue.h"
#include "tests/bolvi/sim/SimDriver.h"
#include "tests/bolvi/test_support.h"

namespace bolvi_test {

// One controller object bound to a fresh simulated device, outside the registry. The test
// holds the object's first reference.
class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = bolvi_sim::SimDriver::instance().addDevice(uniqueSerial());
    bolvi = bolvi_sim::SimBolvi::makeBound(4242, device);
  }
  void TearDown() override {
    if (bolvi) {
      bolvi->closeQueues(1);
      // Threads give their references back on their way out.
      EXPECT_TRUE(waitUntil([&] { return bolvi->getRefCount() == 1; }));
    }
    bolvi_sim::SimDriver::instance().removeDevice(device);
  }

  static std::string uniqueSerial() {
    static int n = 0;
    return "SIM" + std::to_string(++n);
  }

  // The next received message's text (without its zero byte); empty when none is queued.
  std::string takeMessage() {
    _EI_MSG* msg = bolvi->getReadQueue().dequeue();
    if (!msg) return std::string();
    EXPECT_GE(msg->length, 1u);
    EXPECT_EQ(msg->buffer[msg->length - 1], 0);
    std::string text(msg->buffer, msg->length - 1);
    freeMsg(msg);
    return text;
  }

  std::shared_ptr<bolvi_sim::SimDevice> device;
  std::unique_ptr<bolvi_sim::SimBolvi> bolvi;
};

// A heap copy of text, as the native methods hand it to writeMsg.
inline char* heapText(const std::string& text) {
  char* bytes = new char[text.size()];
  std::memcpy(bytes, text.data(), text.size());
  return bytes;
}

}  // namespace bolvi_test

#endif
