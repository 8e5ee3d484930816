// Java-facing parts of the controller object: the NativeQueueHealth records and copying
// received messages into Java byte arrays, through a real VM under -Xcheck:jni.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "bolvi/Bolvi.h"
#include "support/java_object.h"
#include "tests/bolvi/sim/SimDriver.h"
#include "tests/bolvi/test_support.h"
#include "tests/harness/jvm_env.h"

namespace {

using bolvi_test::FakeClock;

class HealthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env = drl::test::jniEnv();
    device = bolvi_sim::SimDriver::instance().addDevice("J1");
    bolvi = bolvi_sim::SimBolvi::makeBound(300, device);
  }
  void TearDown() override {
    // No test may leave a Java exception pending; one that expects an exception has to clear it
    // itself.
    EXPECT_FALSE(drl::test::takeJavaException(env));
    bolvi_sim::SimDriver::instance().removeDevice(device);
  }

  // Reads the int fields in the order of the names below, which is also the order of the figures
  // in the expected vectors. A field the class lacks yields -999, which matches no expected
  // figure.
  std::vector<int> fields(jobject health) {
    static const char* names[] = {"capacity",         "free",           "highestCount",
                                  "lowestAfterHighest", "dumpCount",    "reserved",
                                  "avgBytesPerSecIn", "avgBytesPerSecOut", "badMsgCount"};
    jclass cls = env->GetObjectClass(health);
    std::vector<int> out;
    for (const char* name : names) {
      jfieldID id = env->GetFieldID(cls, name, "I");
      out.push_back(id ? env->GetIntField(health, id) : -999);
    }
    env->DeleteLocalRef(cls);
    return out;
  }

  // The length includes the zero byte that c_str supplies, as for a message from the reader. The
  // queue owns the record afterwards and must already be open, or the next opening discards it.
  void enqueue(XmlMsgQueue& q, const std::string& text) {
    _EI_MSG* msg = allocMsg(static_cast<uint32_t>(text.size() + 1));
    std::memcpy(msg->buffer, text.c_str(), text.size() + 1);
    msg->length = static_cast<uint32_t>(text.size() + 1);
    q.enqueue(msg);
  }

  JNIEnv* env = nullptr;
  std::shared_ptr<bolvi_sim::SimDevice> device;
  std::unique_ptr<bolvi_sim::SimBolvi> bolvi;
};

// First in this program: the class and constructor caches are filled here, by racing threads.
TEST_F(HealthTest, ConcurrentFirstUseFillsTheCachesOnce) {
  // Four threads with 25 calls each make 100 records. Failures are not reported inside the
  // threads; they show up as a lower count.
  std::atomic<int> built{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      // A JNIEnv is valid only in its own thread, so the fixture's env cannot be used here.
      JNIEnv* threadEnv = drl::test::jniEnv();
      for (int i = 0; i < 25; ++i) {
        java_object access(threadEnv, 0);
        jhandle health = bolvi->getBoxerHealth(&access);
        if (health) {
          ++built;
          // Local references in an attached native thread are not freed by a return to Java, so
          // they would pile up over the loop.
          threadEnv->DeleteLocalRef(reinterpret_cast<jobject>(health));
        }
        // Most JNI calls are not allowed while an exception is pending, so it is cleared before
        // the next round.
        if (threadEnv->ExceptionCheck()) threadEnv->ExceptionClear();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(built.load(), 100);
}

TEST_F(HealthTest, RecordsCarryTheNineFiguresOfEachQueue) {
  FakeClock::now = 5000;
  XmlMsgQueue& rq = bolvi->getReadQueue();
  // The clock is replaced before opening, so that the opening time and the later reading come from
  // the same source.
  rq.setClock(&FakeClock::read);
  rq.open();
  for (int i = 0; i < 4; ++i) enqueue(rq, "<msg>0123456789</msg>");  // 22 bytes each
  // Leaves three of four records: 253 slots free, a peak of 4 and a low of 3 since that peak.
  freeMsg(rq.dequeue());
  rq.incDumpCount();
  rq.incBadMsgCount();
  rq.incBadMsgCount();
  FakeClock::now += 100;

  java_object access(env, 0);
  jobject boxer = reinterpret_cast<jobject>(bolvi->getBoxerHealth(&access));
  ASSERT_NE(boxer, nullptr);
  // 88 bytes in and 22 out over 100 ms: the single-precision quotients 0.88f and 0.22f lie just
  // below their decimal values, so the figures are 879 and 219.
  EXPECT_EQ(fields(boxer), (std::vector<int>{256, 253, 4, 3, 1, -1, 879, 219, 2}));
  env->DeleteLocalRef(boxer);

  jobject writer = reinterpret_cast<jobject>(bolvi->getWriterHealth(&access));
  ASSERT_NE(writer, nullptr);
  // The write queue was never opened, so no time has passed for it and both averages are -1.
  EXPECT_EQ(fields(writer), (std::vector<int>{256, 256, 0, 0, 0, -1, -1, -1, 0}));
  env->DeleteLocalRef(writer);
}

TEST_F(HealthTest, ReadMsgBytesCopiesTheTextWithoutItsZeroByte) {
  XmlMsgQueue& rq = bolvi->getReadQueue();
  rq.open();
  const std::string longest = "<msg>" + std::string(8192 - 11, 'x') + "</msg>";
  ASSERT_EQ(longest.size(), 8192u);
  enqueue(rq, longest);
  enqueue(rq, "<msg>short</msg>");
  enqueue(rq, "<msg>lost</msg>");
  enqueue(rq, "<msg>also lost</msg>");

  java_object access(env, 0);
  jbyteArray array = env->NewByteArray(8192);
  // Exactly 8192 text bytes are still delivered, and the controller stays valid.
  EXPECT_EQ(bolvi->readMsgBytes(&access, reinterpret_cast<jhandle>(array)), 8192);
  std::vector<jbyte> got(8192);
  env->GetByteArrayRegion(array, 0, 8192, got.data());
  EXPECT_EQ(std::string(got.begin(), got.end()), longest);
  EXPECT_EQ(bolvi->isValid(), 1);

  // An array too short: the VM's index exception is left pending, the message is gone.
  jbyteArray small = env->NewByteArray(4);
  // The result is the length of the text, 16, even though the copy failed, so it does not prove
  // that anything reached the array.
  EXPECT_EQ(bolvi->readMsgBytes(&access, reinterpret_cast<jhandle>(small)), 16);
  jthrowable pending = env->ExceptionOccurred();
  ASSERT_NE(pending, nullptr);
  // The exception has to be cleared before FindClass may be called. The local reference in pending
  // keeps the object usable for the type check.
  env->ExceptionClear();
  jclass aioobe = env->FindClass("java/lang/ArrayIndexOutOfBoundsException");
  EXPECT_TRUE(env->IsInstanceOf(pending, aioobe));
  env->DeleteLocalRef(aioobe);
  env->DeleteLocalRef(pending);

  // A null array receives nothing; the message is gone too.
  EXPECT_EQ(bolvi->readMsgBytes(&access, 0), 15);
  EXPECT_FALSE(env->ExceptionCheck());
  // Three of the four messages have been taken, two of them without reaching Java, so one is still
  // waiting.
  EXPECT_EQ(bolvi->getMsgAvail(), 1);
  env->DeleteLocalRef(small);
  env->DeleteLocalRef(array);
}

}  // namespace
