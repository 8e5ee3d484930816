/*
 * Gives the tests temporary changes to process-wide state, each undone by a destructor: a
 * directory tree, an environment variable and the target of file descriptor 2. The environment and
 * the descriptor are shared by the whole process, so overlapping scopes must end in reverse order
 * to restore the right values.
 */
#include "tests/lumoraLib/temp_tree.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace drl::lumora::test {

namespace fs = std::filesystem;

TempTree::TempTree() {
  std::string pattern = (fs::temp_directory_path() / "drl_lumora_XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
}

TempTree::~TempTree() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(root_, ignored);
}

void TempTree::dir(const std::string& relative) const { fs::create_directories(path(relative)); }

void TempTree::file(const std::string& relative) const {
  fs::path full = path(relative);
  fs::create_directories(full.parent_path());
  std::ofstream(full.string()).flush();
}

void TempTree::link(const std::string& relative, const std::string& target) const {
  fs::path full = path(relative);
  fs::create_directories(full.parent_path());
  fs::create_symlink(target, full);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) {
    had_ = true;
    // Copied before the variable changes, since setenv and unsetenv may invalidate the pointer
    // from getenv.
    old_ = old;
  }
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (had_) {
    setenv(name_.c_str(), old_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

StderrCapture::StderrCapture() {
  std::string pattern = (fs::temp_directory_path() / "drl_stderr_XXXXXX").string();
  int fd = mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  file_ = pattern;
  // Flushes text buffered earlier to the old target, so it does not land in the capture.
  std::fflush(stderr);
  saved_ = dup(2);
  dup2(fd, 2);
  close(fd);
}

StderrCapture::~StderrCapture() { finish(); }

std::string StderrCapture::finish() {
  if (saved_ >= 0) {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    // Marks the capture as ended, so the destructor's call after an explicit finish does nothing.
    saved_ = -1;
    std::ifstream in(file_);
    std::stringstream all;
    all << in.rdbuf();
    text_ = all.str();
    std::remove(file_.c_str());
  }
  return text_;
}

}  // namespace drl::lumora::test
