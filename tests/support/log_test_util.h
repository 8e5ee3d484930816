/*
 * Gives the log tests a temporary directory tied to an object's lifetime, and helpers that read or
 * write a whole file at once.
 */
#ifndef DRL_TESTS_SUPPORT_LOG_TEST_UTIL_H
#define DRL_TESTS_SUPPORT_LOG_TEST_UTIL_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace drl::test {

// A fresh directory under the system's temp dir, removed at the end.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "drl-log-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the pattern must be writable and path_ is taken
    // from it afterwards.
    char* made = mkdtemp(pattern.data());
    if (made == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~TempDir() {
    // The form with an error code does not throw, which would end the program in a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would remove the directory while the other object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string readFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text can be read back at once.
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace drl::test

#endif
