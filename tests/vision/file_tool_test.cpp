#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/vision/vision_test_util.h"
#include "tools/vision_tables/silhouettes.h"
#include "vision/file_tool.h"
#include "vision/measure.h"
#include "vision/ulq_arrays.h"
#include "vision/recognizer.h"

namespace drl::vision {
namespace {

namespace sil = silhouettes;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

class VisionFileTool : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vision_tool_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    ulq_free_structure(0);
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }

  // Puts one or more silhouettes into slot 0.
  void scene(const std::vector<std::pair<int, sil::Pose>>& objects) {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(sil::kSceneWidth) * sil::kSceneHeight * 3, 40);
    for (const auto& o : objects) sil::paint(o.first, o.second, sil::kSceneWidth, sil::kSceneHeight, 200, &rgb);
    ULQIMAGE* slot = ulq_allocate_structure(0, sil::kSceneWidth, sil::kSceneHeight, 3);
    std::memcpy(slot->pixels.get(), rgb.data(), rgb.size());
  }
  int run(int mode, const char* label, const char* cls) {
    const sil::SegmentSettings s;
    return ulq_dralo_control(mode, s.invert, label, cls, dir_.c_str(), s.w0, s.w1, s.w2, s.k,
                             s.order, s.min_size, s.max_size);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
};

sil::Pose at(double x, double y, double angle = 0, double scale = 1) {
  sil::Pose p;
  p.centre_x = x;
  p.centre_y = y;
  p.angle = angle;
  p.scale = scale;
  return p;
}

TEST_F(VisionFileTool, TrainTwoClassesAndRecogniseBoth) {
  scene({{9, at(176, 144)}});
  ASSERT_EQ(run(1, "", "star"), 0);
  scene({{5, at(176, 144)}});
  ASSERT_EQ(run(1, "", "spool"), 0);
  EXPECT_EQ(readFile(path("TLIST.TXT")), "star\nspool\n");
  EXPECT_EQ(readFile(path("spool_W.DAT")).size(), 5568u);
  // The -R file: 360 lines "index<TAB>value".
  const std::string r = readFile(path("star-R.DAT"));
  EXPECT_EQ(std::count(r.begin(), r.end(), '\n'), 360);
  EXPECT_EQ(r.rfind("359\t", std::string::npos) != std::string::npos, true);

  scene({{9, at(120, 150, 40, 0.9)}, {5, at(260, 130, 100, 1.1)}});
  ASSERT_EQ(run(0, "scene1", nullptr), 0);
  const std::string list = readFile(path("CLASSLIST.TXT"));
  // The spool is first in raster order here (it reaches higher), then the star.
  std::istringstream lines(list);
  std::string l1, l2, l3, l4, l5, l6;
  std::getline(lines, l1);
  std::getline(lines, l2);
  std::getline(lines, l3);
  std::getline(lines, l4);
  std::getline(lines, l5);
  std::getline(lines, l6);
  EXPECT_EQ(l1.rfind("scene1\tspool\t\t", 0), 0u) << list;
  EXPECT_EQ(l2.rfind("scene1\tstar\t\t", 0), 0u) << list;
  EXPECT_EQ(l3, "");
  EXPECT_EQ(l4.rfind("scene1\tstar\t\t", 0), 0u) << list;
  EXPECT_EQ(l6, "");
  EXPECT_EQ(nt, 2);
}

TEST_F(VisionFileTool, TrainingIsDeterministicAndTwoObjectsListTheClassTwice) {
  scene({{0, at(176, 144, 20)}});
  ASSERT_EQ(run(1, "", "block"), 0);
  const std::string first = readFile(path("block_W.DAT"));
  ASSERT_EQ(run(1, "", "block"), 0);
  EXPECT_EQ(first, readFile(path("block_W.DAT")));
  std::remove(path("TLIST.TXT").c_str());
  // Two objects of one image: the files are the second object's (in raster order the egg comes
  // first, it reaches higher), the list names the class twice.
  scene({{0, at(90, 144, 20, 0.9)}, {4, at(260, 144)}});
  ASSERT_EQ(run(1, "", "block"), 0);
  EXPECT_EQ(readFile(path("TLIST.TXT")), "block\nblock\n");
  const std::string f = readFile(path("block-F.DAT"));
  EXPECT_EQ(f.rfind("block\n", 0), 0u);
  float centre_x = 0;
  std::istringstream in(f.substr(6));
  for (int i = 0; i <= 4; ++i) in >> centre_x;
  EXPECT_NEAR(centre_x, 90.0f, 1.0f);
}

TEST_F(VisionFileTool, ReaderFindsLowerAndUpperCaseFiles) {
  scene({{1, at(176, 144)}});
  ASSERT_EQ(run(1, "", "ball-on-stick"), 0);
  // Rename some files to lower case: both spellings are read.
  ASSERT_EQ(std::rename(path("ball-on-stick-F.DAT").c_str(), path("ball-on-stick-f.dat").c_str()), 0);
  ASSERT_EQ(std::rename(path("TLIST.TXT").c_str(), path("tlist.txt").c_str()), 0);
  ASSERT_EQ(run(0, "x", nullptr), 0);
  ASSERT_EQ(nt, 1);
  EXPECT_STREQ(t_class[0], "ball-on-stick");
  EXPECT_LT(t_results[0], 0.01f);
}

TEST_F(VisionFileTool, EmptyClassListWritesOnlyAnEmptyLine) {
  writeFile(path("TLIST.TXT"), "");
  scene({{4, at(176, 144)}});
  ASSERT_EQ(run(0, "e", nullptr), 0);
  EXPECT_EQ(nt, 0);
  EXPECT_EQ(readFile(path("CLASSLIST.TXT")), "\n");
  std::remove(path("TLIST.TXT").c_str());
  EXPECT_EQ(run(0, "e", nullptr), kToolNoClassList);
}

TEST_F(VisionFileTool, ErrorsAreReported) {
  // Empty slot 0.
  EXPECT_EQ(run(1, "", "egg"), kToolNoImage);
  scene({{4, at(176, 144)}});
  // Names that would leave the data folder, or do not fit a result row.
  EXPECT_EQ(run(1, "", "../x"), kToolTrainFiles);
  EXPECT_EQ(run(1, "", "a/b"), kToolTrainFiles);
  EXPECT_EQ(run(1, "", "a\\b"), kToolTrainFiles);
  EXPECT_EQ(run(1, "", std::string(300, 'n').c_str()), kToolTrainFiles);
  EXPECT_EQ(run(1, "", ""), kToolTrainFiles);
  // A folder that does not exist: nothing written, nothing listed.
  const sil::SegmentSettings s;
  const std::string missing = dir_ + "/none";
  EXPECT_EQ(ulq_dralo_control(1, 0, "", "egg", missing.c_str(), 1, 1, 1, s.k, s.order, s.min_size, s.max_size),
            kToolTrainFiles);
  // A network state that cannot be written does not reach the class list.
  ASSERT_EQ(mkdir(path("egg_W.DAT").c_str(), 0755), 0);
  EXPECT_EQ(run(1, "", "egg"), kToolTrainState);
  EXPECT_NE(access(path("TLIST.TXT").c_str(), F_OK), 0);
  // A failed background fit: a single-row image cannot fit a surface of order 1.
  ULQIMAGE* row = ulq_allocate_structure(0, 40, 1, 3);
  std::memset(row->pixels.get(), 50, 120);
  EXPECT_EQ(ulq_dralo_control(1, 0, "", "egg", dir_.c_str(), 1, 1, 1, 0, 1, 1, 100), kToolSegmentFailed);
  for (int slot = 1; slot <= 4; ++slot) EXPECT_EQ(ulq_slot(slot), nullptr);
  // The training entry itself refuses names that leave the folder, and null arguments.
  const float features[kFeatureCount] = {};
  EXPECT_EQ(ulq_ann_training(dir_.c_str(), "../escaped", features), kToolTrainFiles);
  EXPECT_NE(access((dir_ + "/../escaped_W.DAT").c_str(), F_OK), 0);
  EXPECT_EQ(drlQevTrain("egg", nullptr, nullptr, 0, features), kToolNoImage);
  EXPECT_EQ(drlQevRecognize(nullptr, "l", features, features, 1), kToolNoImage);
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// A training that fails at its network file (the largest of the three: a file-size limit lets the
// other two through) leaves the class's old files byte for byte, and no temporary file behind.
TEST_F(VisionFileTool, FailedTrainingChangesNoClassFile) {
  float features[kFeatureCount];
  for (int i = 0; i < kFeatureCount; ++i) features[i] = 0.01f * static_cast<float>(i + 1);
  std::vector<float> radial(36, 1.0f / 36);
  ASSERT_EQ(drlQevTrain("egg", dir_.c_str(), radial.data(), 36, features), kToolOk);
  const std::vector<std::string> names = {"TLIST.TXT", "egg-F.DAT", "egg-R.DAT", "egg_W.DAT"};
  ASSERT_EQ(entries(dir_), names);
  std::vector<std::string> before;
  for (const auto& n : names) before.push_back(readFile(path(n)));

  features[0] = 0.5f;
  radial[0] = 0.25f;
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const rlimit small{4096, old.rlim_max};
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int status = drlQevTrain("egg", dir_.c_str(), radial.data(), 36, features);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
  signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(status, kToolTrainState);
  EXPECT_EQ(entries(dir_), names) << "no temporary file is left";
  for (size_t i = 0; i < names.size(); ++i) EXPECT_TRUE(readFile(path(names[i])) == before[i]) << names[i];

  // Without the limit the same training replaces the files and lists the class again.
  ASSERT_EQ(drlQevTrain("egg", dir_.c_str(), radial.data(), 36, features), kToolOk);
  EXPECT_EQ(entries(dir_), names);
  EXPECT_TRUE(readFile(path("egg-F.DAT")) != before[1]);
  EXPECT_TRUE(readFile(path("egg-R.DAT")) != before[2]);
  EXPECT_EQ(readFile(path("TLIST.TXT")), "egg\negg\n");
}

// The files are renamed into place one by one: a rename that fails after others went through
// (the feature file, renamed last, cannot replace a folder) puts back the ones already replaced.
TEST_F(VisionFileTool, FailedRenameRestoresTheReplacedFiles) {
  float features[kFeatureCount];
  for (int i = 0; i < kFeatureCount; ++i) features[i] = 0.01f * static_cast<float>(i + 1);
  std::vector<float> radial(36, 1.0f / 36);
  ASSERT_EQ(drlQevTrain("egg", dir_.c_str(), radial.data(), 36, features), kToolOk);
  ASSERT_EQ(std::remove(path("egg-F.DAT").c_str()), 0);
  ASSERT_EQ(mkdir(path("egg-F.DAT").c_str(), 0755), 0);
  writeFile(path("egg-F.DAT") + "/in", "x");
  const std::vector<std::string> names = {"TLIST.TXT", "egg-F.DAT", "egg-R.DAT", "egg_W.DAT"};
  ASSERT_EQ(entries(dir_), names);
  const std::string oldR = readFile(path("egg-R.DAT"));
  const std::string oldW = readFile(path("egg_W.DAT"));

  features[0] = 0.5f;
  radial[0] = 0.25f;
  EXPECT_EQ(drlQevTrain("egg", dir_.c_str(), radial.data(), 36, features), kToolTrainState);
  EXPECT_EQ(entries(dir_), names) << "no temporary or kept file is left";
  EXPECT_TRUE(readFile(path("egg-R.DAT")) == oldR);
  EXPECT_TRUE(readFile(path("egg_W.DAT")) == oldW);
  EXPECT_EQ(readFile(path("TLIST.TXT")), "egg\n");

  // A class that had no files before has none after such a failure.
  ASSERT_EQ(mkdir(path("hen-F.DAT").c_str(), 0755), 0);
  writeFile(path("hen-F.DAT") + "/in", "x");
  EXPECT_EQ(drlQevTrain("hen", dir_.c_str(), radial.data(), 36, features), kToolTrainState);
  EXPECT_EQ(entries(dir_), (std::vector<std::string>{"TLIST.TXT", "egg-F.DAT", "egg-R.DAT",
                                                     "egg_W.DAT", "hen-F.DAT"}));
}

TEST(VisionListSort, ScoresThatAreNotNumbersGoLast) {
  float scores[4] = {std::nanf(""), 2.0f, 1.0f, 3.0f};
  char names[4][kUlqNameRow] = {"nan", "two", "one", "three"};
  ulq_list_sort(scores, names, 4);
  EXPECT_STREQ(names[0], "one");
  EXPECT_STREQ(names[1], "two");
  EXPECT_STREQ(names[2], "three");
  EXPECT_STREQ(names[3], "nan");
}

TEST_F(VisionFileTool, HostileClassListsCauseNoOverflowAndNoStaleData) {
  scene({{9, at(176, 144)}});
  ASSERT_EQ(run(1, "", "star"), 0);
  scene({{5, at(176, 144)}});
  ASSERT_EQ(run(1, "", "spool"), 0);
  // A truncated network state, a missing profile and a class with no files at all; names that
  // are too long or leave the folder; and more lines than the tables hold.
  const std::string w = readFile(path("spool_W.DAT"));
  writeFile(path("short_W.DAT"), w.substr(0, 5000));
  writeFile(path("short-F.DAT"), readFile(path("spool-F.DAT")));
  writeFile(path("short-R.DAT"), readFile(path("spool-R.DAT")));
  writeFile(path("nor_W.DAT"), w);
  writeFile(path("nor-F.DAT"), readFile(path("spool-F.DAT")));
  writeFile(path("shortf-F.DAT"), "shortf\n1.0\n2.0\n");
  writeFile(path("shortf_W.DAT"), w);
  writeFile(path("shortf-R.DAT"), readFile(path("spool-R.DAT")));
  // A feature file holding "nan" would rank its class first: it is as bad as a short one.
  std::string features = readFile(path("spool-F.DAT"));
  const std::size_t line = features.find('\n', features.find('\n') + 1);
  features.replace(line + 1, features.find('\n', line + 1) - line - 1, "nan");
  writeFile(path("nanf-F.DAT"), features);
  writeFile(path("nanf_W.DAT"), w);
  writeFile(path("nanf-R.DAT"), readFile(path("spool-R.DAT")));
  std::string list = "star\nshort\nnor\nshortf\nnanf\nghost\n../star\n" + std::string(300, 'q') +
                     "\nspool\n";
  for (int i = 0; i < 1025; ++i) list += "star\n";
  writeFile(path("TLIST.TXT"), list);
  scene({{5, at(170, 150, 15)}});
  ASSERT_EQ(run(0, "h", nullptr), 0);
  // 1024 names read: star, the seven refused or broken ones, spool, then 1015 times star.
  EXPECT_EQ(nt, 2 + 1015);
  EXPECT_STREQ(t_class[0], "spool");
  for (int i = 1; i < nt; ++i) ASSERT_STREQ(t_class[i], "star") << i;
}

}  // namespace
}  // namespace drl::vision
