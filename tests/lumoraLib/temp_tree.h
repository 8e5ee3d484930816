// A temporary directory tree for the VM search tests, removed again at the end of the test.
#pragma once

#include <string>

namespace drl::lumora::test {

class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }

  // Creates the directory and its parents below the root.
  void dir(const std::string& relative) const;
  // Creates an empty file (and its parents) below the root.
  void file(const std::string& relative) const;
  // Creates a symbolic link (and its parents) below the root, pointing at `target`.
  void link(const std::string& relative, const std::string& target) const;

 private:
  std::string root_;
};

// Sets or unsets an environment variable for the scope (null unsets), then restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

// Collects what the code under test writes to file descriptor 2 during the scope.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Ends the capture (idempotent) and returns everything written.
  std::string finish();

 private:
  int saved_ = -1;
  std::string file_;
  std::string text_;
};

}  // namespace drl::lumora::test
