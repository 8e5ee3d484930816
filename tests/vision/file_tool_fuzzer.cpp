// The file tool's class files as they come from disk: a class list, and per class the feature
// file, the radial profile and the network state, all cut from the input. Recognition reads them
// all; nothing may crash, read out of bounds or leave a non-finite score.
//
// Input: four parts, each a 16-bit little-endian length and its bytes, in the order class list,
// "-F.DAT", "-R.DAT", "_W.DAT"; missing parts are empty (the file is then absent). Every class
// listed shares the one set of class files of "A".
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "support/DrlFatalException.h"
#include "vision/file_tool.h"
#include "vision/measure.h"
#include "vision/recognizer.h"

namespace dv = drl::vision;

namespace {

constexpr int kRadial = 36;

const std::string& workDir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/drl-file-tool-fuzz-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) __builtin_trap();
    return std::string(tmpl);
  }();
  return dir;
}

struct Parts {
  const uint8_t* data;
  std::size_t size;
  std::string next() {
    if (size < 2) {
      size = 0;
      return {};
    }
    std::size_t n = data[0] | (data[1] << 8);
    data += 2;
    size -= 2;
    if (n > size) n = size;
    std::string part(reinterpret_cast<const char*>(data), n);
    data += n;
    size -= n;
    return part;
  }
};

void put(const std::string& path, const std::string& bytes, bool present) {
  std::remove(path.c_str());
  if (!present) return;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) __builtin_trap();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string& dir = workDir();
  Parts in{data, size};
  const std::string list = in.next();
  const std::string features = in.next();
  const std::string profile = in.next();
  const std::string state = in.next();
  put(dir + "/TLIST.TXT", list, !list.empty());
  put(dir + "/A-F.DAT", features, !features.empty());
  put(dir + "/A-R.DAT", profile, !profile.empty());
  put(dir + "/A_W.DAT", state, !state.empty());
  std::remove((dir + "/CLASSLIST.TXT").c_str());

  float read[dv::kFeatureCount];
  if (dv::ulq_read_feature_set((dir + "/A-F.DAT").c_str(), read) == 0) {
    for (float v : read) {
      if (!std::isfinite(v)) __builtin_trap();
    }
  }
  float measured[dv::kFeatureCount] = {};
  float radial[kRadial];
  for (int i = 0; i < kRadial; ++i) radial[i] = 1.0f / kRadial;
  for (int i = 0; i < dv::kFeatureCount; ++i) measured[i] = 0.01f * static_cast<float>(i);
  try {
    dv::drlQevRecognize(dir.c_str(), "L", measured, radial, kRadial);
  } catch (const DrlFatalException&) {
    __builtin_trap();  // the arguments are sound; file contents must never be fatal
  }
  return 0;
}
