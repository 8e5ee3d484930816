#ifndef DRL_TESTS_BOLVI_TEST_SUPPORT_H
#define DRL_TESTS_BOLVI_TEST_SUPPORT_H

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace bolvi_test {

// Polls pred every millisecond until it holds or ms have passed; returns its last value.
bool waitUntil(const std::function<bool()>& pred, int ms = 2000);

// Routes the log to a file of the test's own at level 4 while it lives; restores level 0.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<std::string> lines() const;
  int countLine(const std::string& line) const;
  bool hasLine(const std::string& line) const { return countLine(line) > 0; }

 private:
  std::string path_;
};

// A stable, adjustable clock for the queues' health figures.
struct FakeClock {
  static unsigned now;
  static unsigned read() { return now; }
};

}  // namespace bolvi_test

#endif
