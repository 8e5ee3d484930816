/*
 * Waits for conditions that other threads bring about, and diverts the default log into a
 * temporary file that a test can read back line by line.
 */
#include "tests/bolvi/test_support.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "support/drl_log.h"

namespace bolvi_test {

unsigned FakeClock::now = 1000;

bool waitUntil(const std::function<bool()>& pred, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!pred()) {
    // The predicate is tried once more after the deadline, so a condition that came true during
    // the last sleep still counts.
    if (std::chrono::steady_clock::now() >= deadline) return pred();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

LogCapture::LogCapture() {
  char dir[] = "/tmp/bolvi_log_XXXXXX";
  const char* made = mkdtemp(dir);
  path_ = std::string(made ? made : "/tmp") + "/drlLog.txt";
  set_default_log_file(path_.c_str());
  set_log_level(4);
}

LogCapture::~LogCapture() {
  set_log_level(0);
  // The log must let go of the file before the file and then its directory are removed, since
  // rmdir takes only an empty directory.
  set_default_log_file(nullptr);
  ::unlink(path_.c_str());
  const std::string dir = path_.substr(0, path_.rfind('/'));
  ::rmdir(dir.c_str());
}

std::vector<std::string> LogCapture::lines() const {
  std::vector<std::string> out;
  std::ifstream in(path_);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

int LogCapture::countLine(const std::string& line) const {
  const std::vector<std::string> all = lines();
  return static_cast<int>(std::count(all.begin(), all.end(), line));
}

}  // namespace bolvi_test
