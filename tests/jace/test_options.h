// The VM options of a test run that starts its own VM: DRL_TEST_JVM_OPTIONS, one a line (set by
// ctest: -Xcheck:jni and the class path), or -Xcheck:jni alone.
#pragma once

#include <cstdlib>
#include <string>

#include "jace/OptionList.h"

namespace drl::jacetest {

inline jace::OptionList vmOptionsOfTheTest() {
  jace::OptionList options;
  const char* all = std::getenv("DRL_TEST_JVM_OPTIONS");
  const std::string text = all != nullptr ? all : "-Xcheck:jni";
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) options.push_back(jace::CustomOption(text.substr(start, end - start)));
    start = end + 1;
  }
  return options;
}

}  // namespace drl::jacetest
