// main() of the GoogleTest binaries that drive JNI from C++: one VM per process, created before the
// first test. VM options come from DRL_TEST_JVM_OPTIONS, one option a line (set by ctest).
#include "tests/harness/jvm_env.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace drl::test {
namespace {
JavaVM* g_vm = nullptr;
}

JavaVM* javaVm() { return g_vm; }

}  // namespace drl::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);

  std::vector<std::string> lines;
  if (const char* opts = std::getenv("DRL_TEST_JVM_OPTIONS")) {
    std::string all(opts);
    size_t start = 0;
    while (start <= all.size()) {
      size_t end = all.find('\n', start);
      if (end == std::string::npos) end = all.size();
      if (end > start) lines.push_back(all.substr(start, end - start));
      start = end + 1;
    }
  } else {
    lines.push_back("-Xcheck:jni");
  }
  std::vector<JavaVMOption> options(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    options[i].optionString = const_cast<char*>(lines[i].c_str());
    options[i].extraInfo = nullptr;
  }
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = static_cast<jint>(options.size());
  args.options = options.data();
  args.ignoreUnrecognized = JNI_FALSE;

  JNIEnv* env = nullptr;
  if (JNI_CreateJavaVM(&drl::test::g_vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
    std::fprintf(stderr, "JNI_CreateJavaVM failed\n");
    return 2;
  }
  int result = RUN_ALL_TESTS();
  std::fflush(stdout);
  // Leave the VM up: destroying it waits for every non-daemon thread a test may have left.
  std::_Exit(result);
}
