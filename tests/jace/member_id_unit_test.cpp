// The kept ID of a member, without a VM: threads that finish their first lookups together, for
// two class objects, see one ID kept, for its own class only, and never an ID with another class.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "jace/JClass.h"
#include "jace/MemberId.h"

namespace {

jmethodID fakeId(int n) { return reinterpret_cast<jmethodID>(static_cast<std::uintptr_t>(0x1000 + n)); }
int numberOf(jmethodID id) { return static_cast<int>(reinterpret_cast<std::uintptr_t>(id)) - 0x1000; }

TEST(MemberId, OfLookupsFinishingTogetherOneIsKeptForItsOwnClass) {
  for (int trial = 0; trial < 20; ++trial) {
    static constexpr int kThreads = 16;
    const jace::JClassImpl classes[2] = {jace::JClassImpl("com/dralo/lumora/Pod"),
                                         jace::JClassImpl("com/dralo/lumora/Pod")};
    jace::MethodId id("getId");
    ASSERT_STREQ(id.name(), "getId");
    ASSERT_EQ(id.find(&classes[0]), nullptr);
    std::atomic<int> ready{0};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        ++ready;
        while (ready.load() < kThreads) {
        }
        // Thread i found ID i for class i % 2: every keep returns its own ID.
        if (id.keep(&classes[i % 2], fakeId(i)) != fakeId(i)) ++mismatches;
        for (int k = 0; k < 200; ++k) {
          for (int c = 0; c < 2; ++c) {
            jmethodID found = id.find(&classes[c]);
            if (found != nullptr && numberOf(found) % 2 != c) ++mismatches;
          }
        }
      });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
    jmethodID first = id.find(&classes[0]);
    jmethodID second = id.find(&classes[1]);
    EXPECT_TRUE((first == nullptr) != (second == nullptr)) << "exactly one class has the ID";
    // Once kept, an ID stays: a later lookup for any class keeps nothing more.
    id.keep(&classes[0], fakeId(100));
    id.keep(&classes[1], fakeId(101));
    EXPECT_EQ(id.find(&classes[0]), first);
    EXPECT_EQ(id.find(&classes[1]), second);
  }
}

}  // namespace
