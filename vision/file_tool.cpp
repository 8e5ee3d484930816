#include "vision/file_tool.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/DrlFatalException.h"
#include "support/drl_log.h"
#include "vision/measure.h"
#include "vision/network.h"
#include "vision/recognizer.h"
#include "vision/segment.h"
#include "vision/ulq_ops.h"

namespace drl::vision {

char strbuf[256] = {};

namespace {

constexpr int kColourSlot = 0;
constexpr int kBinarySlot = 1;
constexpr int kObjectSlot = 2;
constexpr int kContourSlot = 3;
constexpr int kScratchSlot = 4;
constexpr int kToolRadialSamples = 360;
constexpr float kToolMinFraction = 0.02f;

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File openFile(const std::string& path, const char* mode) { return File(std::fopen(path.c_str(), mode)); }

// Closes a file that was written and reports whether everything reached it.
bool finishWrite(File file) {
  if (!file) return false;
  const bool ok = std::ferror(file.get()) == 0;
  return std::fclose(file.release()) == 0 && ok;
}

// The files of one class training: each is written under a temporary name beside its final one,
// and all are renamed into place only once every one of them is complete, so a failed training
// leaves the class's old files as they were. Temporary files left uncommitted are removed.
class StagedFiles {
 public:
  StagedFiles() = default;
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;
  ~StagedFiles() {
    for (const Entry& e : entries_) {
      if (!e.committed && !e.temp.empty()) ::unlink(e.temp.c_str());
    }
  }

  // A new temporary file for `final_path`, opened for writing ("wb" or "w"). Created like the
  // final file would be (mode 0666 less the umask), never over an existing one.
  File open(const std::string& final_path, const char* mode) {
    for (int attempt = 0; attempt < 16; ++attempt) {
      std::string temp = freshName(final_path, ".tmp");
      const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        return File();
      }
      entries_.push_back({final_path, temp, false, std::string(), false});
      File f(::fdopen(fd, mode));
      if (!f) ::close(fd);
      return f;
    }
    return File();
  }

  // Renames every file into place, the last staged first (the network state, whose name a
  // reader takes as the sign of a trained class); false when a rename failed. The old files are
  // kept under a second name meanwhile, so a rename that fails after others have succeeded puts
  // the ones already replaced back: the class never ends up part new, part old.
  bool commit() {
    for (Entry& e : entries_) keepOld(e);
    for (auto e = entries_.rbegin(); e != entries_.rend(); ++e) {
      if (std::rename(e->temp.c_str(), e->final_path.c_str()) != 0) {
        restore();
        return false;
      }
      e->committed = true;
    }
    dropKept();
    return true;
  }

 private:
  struct Entry {
    std::string final_path;
    std::string temp;
    bool committed;
    std::string kept;  // a second name of the old file while the commit runs
    bool unkept;       // an old file that could not be given a second name
  };

  static std::string freshName(const std::string& final_path, const char* tag) {
    static std::atomic<unsigned> counter{0};
    return final_path + tag + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
  }

  // A hard link leaves the old file readable under its own name until its replacement arrives.
  static void keepOld(Entry& e) {
    for (int attempt = 0; attempt < 16; ++attempt) {
      std::string kept = freshName(e.final_path, ".old");
      if (::link(e.final_path.c_str(), kept.c_str()) == 0) {
        e.kept = std::move(kept);
        return;
      }
      if (errno == ENOENT) return;
      // A file system without hard links: its old file is replaced without a way back.
      if (errno != EEXIST) break;
    }
    e.unkept = true;
  }

  void restore() {
    for (Entry& e : entries_) {
      if (!e.committed) continue;
      // An old file whose way back fails stays under its second name rather than being lost.
      if (!e.kept.empty()) {
        std::rename(e.kept.c_str(), e.final_path.c_str());
      } else if (!e.unkept) {
        ::unlink(e.final_path.c_str());  // the class had no such file before
      }
      e.kept.clear();
      e.committed = false;
      e.temp.clear();  // renamed away already
    }
    dropKept();
  }

  void dropKept() {
    for (Entry& e : entries_) {
      if (!e.kept.empty()) ::unlink(e.kept.c_str());
      e.kept.clear();
    }
  }

  std::vector<Entry> entries_;
};

bool writeTrainingState(File f) {
  if (!f) return false;
  double state[kNetStateSize];
  ulq_get_state(state);
  const bool written = std::fwrite(state, sizeof(double), kNetStateSize, f.get()) == kNetStateSize;
  return finishWrite(std::move(f)) && written;
}

// The reader takes the lower-case name when that file exists, else the upper-case one that the
// writer makes.
std::string readablePath(const char* directory, const char* name, const char* lower,
                         const char* upper) {
  std::string path = ulq_data_path(directory, name, lower);
  if (File(std::fopen(path.c_str(), "r"))) return path;
  return ulq_data_path(directory, name, upper);
}

void warn(const char* what, const char* name) {
  if (g_logLevel >= 1) drl_log("ulq_dralo_control: %s: %.300s", what, name);
}

// Reads one white-space separated word. false at end of file; *too_long when it had more than
// max characters (the word is consumed whole and dropped).
bool readWord(std::FILE* f, std::string* word, std::size_t max, bool* too_long) {
  word->clear();
  *too_long = false;
  int c;
  do {
    c = std::fgetc(f);
  } while (c != EOF && std::isspace(c));
  if (c == EOF) return false;
  for (; c != EOF && !std::isspace(c); c = std::fgetc(f)) {
    if (word->size() < max) {
      word->push_back(static_cast<char>(c));
    } else {
      *too_long = true;
    }
  }
  return true;
}



}  // namespace

bool ulq_class_name_ok(const char* name) {
  if (name == nullptr) return false;
  const std::size_t len = std::strlen(name);
  if (len == 0 || len > kUlqNameRow - 1) return false;
  for (std::size_t i = 0; i < len; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '/' || c == '\\' || std::isspace(c)) return false;
  }
  return std::strstr(name, "..") == nullptr;
}

std::string ulq_data_path(const char* directory, const char* name, const char* suffix) {
  std::string path(directory);
  path += '/';
  path += name;
  path += suffix;
  return path;
}

int drlQevSegmentObj(const ULQIMAGE* colour, ULQIMAGE* out, int invert, int order, float k,
                     float w0, float w1, float w2, int32_t min_size, int32_t max_size) {
  return drl_segment_image(colour, out, invert, order, k, w0, w1, w2, min_size, max_size);
}

int drlQevObjFeatures(ULQIMAGE* object, ULQIMAGE* contour, int32_t area, int32_t x_min,
                      int32_t y_min, int32_t x_max, int32_t y_max, float centre_x, float centre_y,
                      float* features, int n_radial, float* radial) {
  ULQIMAGE* scratch = ulq_allocate_structure(kScratchSlot, object->width, object->height, 1);
  UlqSlotGuard guard(kScratchSlot);
  return drl_measure_features_scratch(object, contour, scratch, area, x_min, y_min, x_max, y_max,
                                      centre_x, centre_y, features, n_radial, radial);
}

void ulq_get_features(const float* features) {
  for (int i = 0; i < kNetInputs; ++i) input_feature_sets[0][i] = features[kFeatMoments + i];
  for (int j = 0; j < kNetOutputs; ++j) output_value[0][j] = 1.0f;
}

int ulq_write_out_training(const char* path) {
  return writeTrainingState(openFile(path, "wb")) ? 0 : -1;
}

int ulq_read_in_training(const char* path) {
  File f = openFile(path, "rb");
  if (!f) return -1;
  double state[kNetStateSize];
  // A short file leaves the network as it was.
  if (std::fread(state, sizeof(double), kNetStateSize, f.get()) != kNetStateSize) return -1;
  for (double v : state) {
    if (!std::isfinite(v)) return -1;  // a corrupt file, not a network
  }
  ulq_set_state(state);
  return 0;
}

int ulq_read_feature_set(const char* path, float* features) {
  File f = openFile(path, "r");
  if (!f) return -1;
  float values[kFeatureCount];
  char name[sizeof strbuf];
  if (std::fscanf(f.get(), "%255s", name) != 1) return -1;
  for (float& v : values) {
    // "nan" and "inf" scan as numbers; a class file holding one is as bad as a short one.
    if (std::fscanf(f.get(), "%e", &v) != 1 || !std::isfinite(v)) return -1;
  }
  std::memcpy(strbuf, name, sizeof strbuf);
  std::memcpy(features, values, sizeof values);
  return 0;
}

int ulq_feature_recognition(const char* path, const float* features, float* result_out) {
  const int status = ulq_read_in_training(path);
  if (status != 0) return status;
  *result_out = ulq_network_output(features);
  return 0;
}

namespace {

// Trains the network on the features and stages its state file; then commits the staged files
// and appends the class to the class list.
int trainAndCommit(const char* directory, const char* class_name, const float* features,
                   StagedFiles& staged) {
  UlqNetScope net;
  ulq_initialize_weights();
  ulq_get_features(features);
  iterations = 60000;
  // Training starts from the generator's second draw after the seed.
  ulq_initialize_weights();
  ulq_network();
  if (!writeTrainingState(staged.open(ulq_data_path(directory, class_name, "_W.DAT"), "wb"))) {
    warn("network state not written", class_name);
    return kToolTrainState;
  }
  if (!staged.commit()) {
    warn("class files not renamed into place", class_name);
    return kToolTrainState;
  }
  File list = openFile(ulq_data_path(directory, "TLIST", ".TXT"), "a");
  if (list) std::fprintf(list.get(), "%s\n", class_name);
  if (!finishWrite(std::move(list))) {
    warn("class list not appended", class_name);
    return kToolTrainList;
  }
  return kToolOk;
}

}  // namespace

int ulq_ann_training(const char* directory, const char* class_name, const float* features) {
  if (directory == nullptr || features == nullptr || !ulq_class_name_ok(class_name)) {
    warn("class name refused", class_name == nullptr ? "(null)" : class_name);
    return kToolTrainFiles;
  }
  StagedFiles staged;
  return trainAndCommit(directory, class_name, features, staged);
}

int drlQevTrain(const char* class_name, const char* directory, const float* radial, int n_radial,
                const float* features) {
  if (directory == nullptr || features == nullptr || (radial == nullptr && n_radial > 0)) {
    return kToolNoImage;
  }
  if (!ulq_class_name_ok(class_name)) {
    warn("class name refused", class_name == nullptr ? "(null)" : class_name);
    return kToolTrainFiles;
  }
  StagedFiles staged;
  File ff = staged.open(ulq_data_path(directory, class_name, "-F.DAT"), "w");
  if (ff) {
    std::fprintf(ff.get(), "%s\n", class_name);
    for (int i = 0; i < kFeatureCount; ++i) std::fprintf(ff.get(), "%12.10e\n", static_cast<double>(features[i]));
  }
  if (!finishWrite(std::move(ff))) {
    warn("feature file not written", class_name);
    return kToolTrainFiles;
  }
  File rf = staged.open(ulq_data_path(directory, class_name, "-R.DAT"), "w");
  if (rf) {
    for (int i = 0; i < n_radial; ++i) std::fprintf(rf.get(), "%i\t%e\n", i, static_cast<double>(radial[i]));
  }
  if (!finishWrite(std::move(rf))) {
    warn("profile file not written", class_name);
    return kToolTrainFiles;
  }
  return trainAndCommit(directory, class_name, features, staged);
}

int drlQevRecognize(const char* directory, const char* label, const float* features,
                    const float* radial, int n_radial) {
  if (directory == nullptr || label == nullptr || features == nullptr || radial == nullptr) {
    return kToolNoImage;
  }
  if (n_radial < 1 || n_radial > kMaxRadialSamples) {
    throw DrlFatalException("drlQevRecognize", "Number of radial samples out of range.",
                            static_cast<uint32_t>(n_radial));
  }
  File list = openFile(readablePath(directory, "", "tlist.txt", "TLIST.TXT"), "r");
  if (!list) return kToolNoClassList;
  UlqNetScope net;
  nt = 0;
  std::string name;
  bool too_long = false;
  int read = 0;
  std::vector<float> profile(static_cast<std::size_t>(n_radial));
  while (readWord(list.get(), &name, kUlqNameRow - 1, &too_long)) {
    if (read == kToolMaxClasses) {
      warn("more classes listed than the tables hold; the rest is ignored", name.c_str());
      break;
    }
    ++read;
    if (too_long || !ulq_class_name_ok(name.c_str())) {
      warn("class name refused", name.c_str());
      continue;
    }
    const char* cls = name.c_str();
    float stored[kFeatureCount];
    if (ulq_read_feature_set(readablePath(directory, cls, "-f.dat", "-F.DAT").c_str(), stored) != 0) {
      warn("feature file missing or short", cls);
      continue;
    }
    const float p1 = ulq_hole_term(stored, features);
    float n_stored = 0.0f, n_measured = 0.0f;
    const std::string state = readablePath(directory, cls, "_w.dat", "_W.DAT");
    if (ulq_feature_recognition(state.c_str(), stored, &n_stored) != 0 ||
        ulq_feature_recognition(state.c_str(), features, &n_measured) != 0) {
      warn("network state file missing or short", cls);
      continue;
    }
    const float p2 = std::fabs(n_stored - n_measured) * 100.0f;
    {
      File rf = openFile(readablePath(directory, cls, "-r.dat", "-R.DAT"), "r");
      int got = 0;
      if (rf) {
        for (; got < n_radial; ++got) {
          int index = 0;
          float value = 0.0f;
          if (std::fscanf(rf.get(), "%i %e ", &index, &value) != 2 || !std::isfinite(value)) break;
          profile[static_cast<std::size_t>(got)] = value;
        }
      }
      if (got < n_radial) {
        warn("profile file missing or short", cls);
        continue;
      }
    }
    float r3 = 0.0f;
    ulq_template_correlate(n_radial, profile.data(), radial, &r3);
    ulq_add_result(cls, p1 + p2 + (1.0f - r3));
  }
  list.reset();
  ulq_list_sort(t_results, t_class, nt);
  File out = openFile(ulq_data_path(directory, "CLASSLIST", ".TXT"), "a");
  if (out) {
    for (int i = 0; i < nt; ++i) {
      std::fprintf(out.get(), "%s\t%s\t\t%f\n", label, t_class[i], static_cast<double>(t_results[i]));
    }
    std::fprintf(out.get(), "\n");
  }
  return kToolOk;
}

int ulq_dralo_control(int mode, int invert, const char* label, const char* class_name,
                      const char* directory, float w0, float w1, float w2, float k, int order,
                      int32_t min_size, int32_t max_size) {
  const ULQIMAGE* colour = ulq_slot(kColourSlot);
  if (colour == nullptr || directory == nullptr || label == nullptr ||
      (mode == 1 && class_name == nullptr)) {
    return kToolNoImage;
  }
  ulq_check_image("ulq_dralo_control", colour, 3);
  ULQIMAGE* binary = ulq_allocate_structure(kBinarySlot, colour->width, colour->height, 1);
  UlqSlotGuard binary_guard(kBinarySlot);
  if (drlQevSegmentObj(colour, binary, invert, order, k, w0, w1, w2, min_size, max_size) != 0) {
    return kToolSegmentFailed;
  }
  ULQIMAGE* object = ulq_allocate_structure(kObjectSlot, binary->width, binary->height, 1);
  UlqSlotGuard object_guard(kObjectSlot);
  ULQIMAGE* contour = ulq_allocate_structure(kContourSlot, binary->width, binary->height, 1);
  UlqSlotGuard contour_guard(kContourSlot);
  std::vector<int32_t> queue(static_cast<std::size_t>(binary->pixel_count));
  float features[kFeatureCount];
  float radial[kToolRadialSamples];
  for (;;) {
    int32_t area = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float cx = 0.0f, cy = 0.0f;
    ulq_extract_object(kToolMinFraction, queue, binary, object, &area, &x0, &y0, &x1, &y1, &cx, &cy);
    if (area == 0) break;
    drlQevObjFeatures(object, contour, area, x0, y0, x1, y1, cx, cy, features, kToolRadialSamples, radial);
    const int status = mode == 1 ? drlQevTrain(class_name, directory, radial, kToolRadialSamples, features)
                                 : drlQevRecognize(directory, label, features, radial, kToolRadialSamples);
    if (status != 0) return status;
    drl_clear_ulq(object);
    drl_clear_ulq(contour);
  }
  return kToolOk;
}

}  // namespace drl::vision
