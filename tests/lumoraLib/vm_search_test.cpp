// The VM library searches over fake Java homes in temporary directories.
#include <gtest/gtest.h>

#include <dirent.h>

#include <climits>
#include <cstdio>
#include <string>

#include "lumoraLib/LinuxVmSearch.h"
#include "lumoraLib/OsxVmSearch.h"
#include "tests/lumoraLib/temp_tree.h"

namespace {

using namespace drl::lumora;
using drl::lumora::test::StderrCapture;
using drl::lumora::test::TempTree;

// The first layout accepted on this architecture, lib/server/libjvm.so on x86_64. Building the
// fake homes from it keeps the tests independent of the architecture.
const std::string kLinuxLib = linuxVmLibSubpaths().front();

constexpr const char* kLinuxLines =
    "Dralo LumoraLib : Could not find a suitable Java VM.\n"
    "                  You may need to set a JAVA_HOME environment variable.\n"
    "                  e.g. export JAVA_HOME=/usr/local/j2sdk1.4.2_05\n";
constexpr const char* kOsxLines =
    "Dralo LumoraLib : Could not find Java VM.\n"
    "                  Please make sure that you have Java installed on your system.\n";

// Base zero lets the prefix pick the base: "0x1f." is hexadecimal 31 with four characters read,
// while "08" is octal and stops after the 0. Values outside int give 0 and a null end pointer.
// "4294967297" is 2^32 + 1, which would pass as 1 if it were narrowed to 32 bits before the range
// check.
TEST(VersionPart, ReadsLikeStrtolWithBaseZeroWithinIntRange) {
  struct Row {
    const char* text;
    int value;
    int consumed;  // -1: no number, the end pointer is null
  };
  const Row rows[] = {
      {"1.4", 1, 1},         {"05", 5, 2},           {"08", 0, 1},         {"09_1", 0, 1},
      {"0x1f.", 31, 4},      {"-1.5", -1, 2},        {" 7", 7, 2},          {"+3", 3, 2},
      {"", 0, -1},           {"x", 0, -1},           {".5", 0, -1},        {"-", 0, -1},
      {"2147483647", INT_MAX, 10},                   {"-2147483648", INT_MIN, 11},
      {"2147483648", 0, -1},                         {"-2147483649", 0, -1},
      {"99999999999999999999999", 0, -1},            {"4294967297", 0, -1},
  };
  for (const Row& row : rows) {
    // Starts as a non-null value, so the null expected for "no number" must have been written by
    // the call.
    char* end = reinterpret_cast<char*>(&end);  // anything but null
    int value = parseVersionPart(row.text, &end);
    EXPECT_EQ(row.value, value) << row.text;
    if (row.consumed < 0) {
      EXPECT_EQ(nullptr, end) << row.text;
    } else {
      // Leading blanks and signs count as read, so " 7" ends after two characters.
      EXPECT_EQ(row.text + row.consumed, end) << row.text;
    }
  }
}

// The parts must follow as major.minor.micro_update, and the first that does not fit ends the
// reading with the rest left at 0. "1.4_3" has no micro, so its update is not read either;
// "1.99999999999.3" stops at the minor that is out of range. Each part follows the base-zero rule,
// so the update "_08" reads as 0 and "_010" as 8.
TEST(JavaVersionText, ReadsOnlyThePartsThatFollowInOrder) {
  struct Row {
    const char* text;
    JavaVersion version;
  };
  const Row rows[] = {
      {"1.4.2_05", {1, 4, 2, 5}}, {"1.5.0", {1, 5, 0, 0}},     {"1.5", {1, 5, 0, 0}},
      {"1.5.0_00", {1, 5, 0, 0}}, {"1.6.0_08", {1, 6, 0, 0}},  {"1.4_3", {1, 4, 0, 0}},
      {"1.4.1-2", {1, 4, 1, 0}},  {"", {0, 0, 0, 0}},          {"-1.5", {-1, 5, 0, 0}},
      {"1..2", {1, 0, 0, 0}},     {"1.99999999999.3", {1, 0, 0, 0}},  {"0x1.0x5.07_010", {1, 5, 7, 8}},
      {"1.5.0_99999999999", {1, 5, 0, 0}},
  };
  for (const Row& row : rows) {
    JavaVersion v = parseJavaVersion(row.text);
    EXPECT_EQ(row.version.major, v.major) << row.text;
    EXPECT_EQ(row.version.minor, v.minor) << row.text;
    EXPECT_EQ(row.version.micro, v.micro) << row.text;
    EXPECT_EQ(row.version.update, v.update) << row.text;
  }
}

// A fake Java home `name` inside `dir` of the tree, with the VM library below it.
void javaHome(const TempTree& tree, const std::string& dir, const std::string& name) {
  // The library file is empty, which is enough because these tests only search for it and never
  // load it.
  tree.file(dir + "/" + name + "/" + kLinuxLib);
}

// The entry names in the order the system lists them.
std::vector<std::string> listed(const std::string& dir) {
  // The list includes "." and "..", so callers must filter by name.
  std::vector<std::string> names;
  DIR* stream = opendir(dir.c_str());
  while (const dirent* entry = readdir(stream)) names.push_back(entry->d_name);
  closedir(stream);
  return names;
}

TEST(ScanJavaDir, PicksTheNewestUsableHome) {
  TempTree tree;
  javaHome(tree, "usr", "j2sdk1.4.1_02");
  javaHome(tree, "usr", "jdk1.4.2_05");
  javaHome(tree, "usr", "jre1.3.1");
  // The result is the home directory itself, without the library's sub-path. Here 1.4.2 beats
  // 1.4.1 on the micro part, whatever the name's prefix.
  EXPECT_EQ(tree.path("usr") + "/jdk1.4.2_05", scanJavaDir(tree.path("usr").c_str()));
}

TEST(ScanJavaDir, EqualVersionsKeepTheFirstListed) {
  TempTree tree;
  // "_08" is read as octal and gives update 0, so this home ties with plain jdk1.5.0.
  javaHome(tree, "a", "jdk1.5.0_08");
  javaHome(tree, "a", "jdk1.5.0");
  std::string first;
  for (const std::string& name : listed(tree.path("a"))) {
    // The directory order depends on the file system, so the expected winner of the tie is worked
    // out at run time. rfind with position 0 tests for the prefix.
    if (name.rfind("jdk", 0) == 0 && first.empty()) first = name;
  }
  EXPECT_EQ(tree.path("a") + "/" + first, scanJavaDir(tree.path("a").c_str()));
  javaHome(tree, "a", "jdk1.5.0_10");
  // "_10" has no leading zero and reads as 10, so it beats both homes with update 0 wherever it is
  // listed.
  EXPECT_EQ(tree.path("a") + "/jdk1.5.0_10", scanJavaDir(tree.path("a").c_str()));

  javaHome(tree, "b", "jdk1.5.0_22");
  javaHome(tree, "b", "jdk1.6");
  // The minor part is compared before the update: 1.6 reads as 1.6.0 with update 0 and still beats
  // 1.5.0_22.
  EXPECT_EQ(tree.path("b") + "/jdk1.6", scanJavaDir(tree.path("b").c_str()));
}

TEST(ScanJavaDir, SkipsEntriesThatAreNoUsableHome) {
  TempTree tree;
  // Each of these gets a library, so only the name can rule it out. "jdk1.08" reads as 1.0 because
  // 08 stops at its octal zero, and the minor of "j2sdk1.99999999999" is out of range and reads as
  // 0.
  for (const char* name : {"java-1.5.0", "jdk", "jdk-1.5", "jrockit", "jdk1.3.1", "jdk2.0", "jdk1.08",
                           "jdk0x.5", "j2sdk1.99999999999"}) {
    javaHome(tree, "d", name);
  }
  tree.dir("d/jdk1.7.0");          // no library below it
  tree.file("d/jre1.6.0/lib/x");   // a jre without the library
  tree.file("d/jdk1.8.0");         // a plain file
  EXPECT_EQ("", scanJavaDir(tree.path("d").c_str()));
  // A directory that does not exist gives the same empty result as one without a usable home.
  EXPECT_EQ("", scanJavaDir(tree.path("missing").c_str()));
  // "jre" names still need the library at the sub-path below themselves.
  javaHome(tree, "d", "jre1.4.2");
  // The rejected entries are still in the directory, so this also shows that they do not end the
  // scan.
  EXPECT_EQ(tree.path("d") + "/jre1.4.2", scanJavaDir(tree.path("d").c_str()));
}

TEST(ScanJavaDir, ClosesEveryDirectoryStream) {
  TempTree tree;
  javaHome(tree, "d", "jdk1.4.2");
  // The listing's own descriptor is counted both before and after, so it cancels out in the
  // comparison.
  auto openFds = [] { return listed("/proc/self/fd").size(); };
  size_t before = openFds();
  // Covers both the path that opens a directory and the one where opening fails; repeating them
  // makes even one leaked stream per call show clearly.
  for (int i = 0; i < 50; ++i) {
    scanJavaDir(tree.path("d").c_str());
    scanJavaDir(tree.path("missing").c_str());
  }
  EXPECT_EQ(before, openFds());
}

// Runs a search with the given environment and system place; *lines gets what it wrote.
std::string runSearch(std::string (*search)(const VmSearchPlaces&, std::FILE*), const char* javaHome,
                      const char* home, std::string systemPlace, std::string* lines) {
  VmSearchPlaces places;
  places.javaHome = javaHome;
  places.home = home;
  places.systemPlace = std::move(systemPlace);
  StderrCapture capture;
  // The search writes to the stderr stream, which the capture has redirected at descriptor 2; it
  // must therefore run while the capture is open.
  std::string found = search(places, stderr);
  *lines = capture.finish();
  return found;
}

std::string linuxSearch(const TempTree& tree, const char* javaHome, const char* home, std::string* lines) {
  // The system place lies inside the tree, so Java installations on the test machine cannot change
  // the result.
  return runSearch(linuxVmSearch, javaHome, home, tree.path("usr/java"), lines);
}

TEST(LinuxSearch, JavaHomeWinsWhenItHoldsTheLibrary) {
  TempTree tree;
  // The library sits directly below this directory, whose name carries no version: JAVA_HOME is
  // used as given and not scanned.
  tree.file("jh/" + kLinuxLib);
  javaHome(tree, "usr/java", "jdk1.6.0");
  std::string lines;
  EXPECT_EQ(tree.path("jh") + "/" + kLinuxLib, linuxSearch(tree, tree.path("jh").c_str(), nullptr, &lines));
  // A trailing "/" is not doubled.
  EXPECT_EQ(tree.path("jh") + "/" + kLinuxLib,
            linuxSearch(tree, (tree.path("jh") + "/").c_str(), nullptr, &lines));
  EXPECT_EQ("", lines);
  // A JAVA_HOME without the library is skipped for the scan.
  EXPECT_EQ(tree.path("usr/java") + "/jdk1.6.0/" + kLinuxLib,
            linuxSearch(tree, tree.path("usr").c_str(), nullptr, &lines));
}

TEST(LinuxSearch, HomeDirectoryWinsOverANewerSystemHome) {
  TempTree tree;
  javaHome(tree, "home/java", "jdk1.4.2");
  javaHome(tree, "usr/java", "jdk1.6.0");
  std::string lines;
  // The order of the places decides before any version does: 1.4.2 below the home directory wins
  // over 1.6.0 in the system place. Versions are compared only within one scanned directory.
  EXPECT_EQ(tree.path("home/java") + "/jdk1.4.2/" + kLinuxLib,
            linuxSearch(tree, nullptr, tree.path("home").c_str(), &lines));
  EXPECT_EQ(tree.path("usr/java") + "/jdk1.6.0/" + kLinuxLib, linuxSearch(tree, nullptr, nullptr, &lines));
  // A home directory without a usable Java falls through to the system's.
  EXPECT_EQ(tree.path("usr/java") + "/jdk1.6.0/" + kLinuxLib,
            linuxSearch(tree, nullptr, tree.path("usr").c_str(), &lines));
  EXPECT_EQ("", lines);
}

TEST(LinuxSearch, NothingFoundWritesTheThreeLinesEachTime) {
  TempTree tree;
  // The name is a good one but no library lies below it, so the home directory's scan finds
  // nothing either, and usr/java does not exist in this tree.
  tree.dir("home/java/jdk1.6.0");
  // The second round shows that the message is written for each failed search, not once per
  // process.
  for (int i = 0; i < 2; ++i) {
    std::string lines;
    EXPECT_EQ("", linuxSearch(tree, tree.path("home").c_str(), tree.path("home").c_str(), &lines));
    EXPECT_EQ(kLinuxLines, lines);
  }
}

TEST(LinuxSearch, ArchitectureLayouts) {
#if defined(__x86_64__)
  EXPECT_EQ((std::vector<std::string>{"lib/server/libjvm.so", "jre/lib/amd64/server/libjvm.so",
                                      "lib/amd64/server/libjvm.so"}),
            linuxVmLibSubpaths());
  // Each layout alone is found, by JAVA_HOME and by the scan; where a home holds several, the
  // earlier one of the list wins. The 32-bit library is never taken.
  struct Layout {
    const char* what;
    std::vector<const char*> libraries;  // below the home
    const char* found;
  };
  const Layout layouts[] = {
      {"current JDK", {"lib/server/libjvm.so"}, "lib/server/libjvm.so"},
      {"Java 8 JDK", {"jre/lib/amd64/server/libjvm.so", "jre/lib/i386/client/libjvm.so"},
       "jre/lib/amd64/server/libjvm.so"},
      {"standalone Java 8 runtime", {"lib/amd64/server/libjvm.so"}, "lib/amd64/server/libjvm.so"},
      {"runtime inside a JDK's home", {"lib/amd64/server/libjvm.so", "jre/lib/amd64/server/libjvm.so"},
       "jre/lib/amd64/server/libjvm.so"},
      {"all three", {"lib/amd64/server/libjvm.so", "jre/lib/amd64/server/libjvm.so", "lib/server/libjvm.so"},
       "lib/server/libjvm.so"},
      {"32-bit only", {"jre/lib/i386/client/libjvm.so", "lib/i386/server/libjvm.so"}, nullptr},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.what);
    TempTree tree;
    for (const char* library : layout.libraries) {
      tree.file(std::string("jh/") + library);
      tree.file(std::string("usr/java/jre1.8.0_202/") + library);
    }
    std::string lines;
    const std::string byJavaHome = linuxSearch(tree, tree.path("jh").c_str(), nullptr, &lines);
    const std::string byScan = linuxSearch(tree, nullptr, nullptr, &lines);
    if (layout.found == nullptr) {
      EXPECT_EQ("", byJavaHome);
      EXPECT_EQ("", byScan);
    } else {
      EXPECT_EQ(tree.path("jh") + "/" + layout.found, byJavaHome);
      EXPECT_EQ(tree.path("usr/java") + "/jre1.8.0_202/" + layout.found, byScan);
    }
  }
#elif defined(__i386__)
  EXPECT_EQ((std::vector<std::string>{"jre/lib/i386/client/libjvm.so"}), linuxVmLibSubpaths());
#endif
}

std::string osxSearch(const TempTree& tree, const char* javaHome, const char* home, std::string* lines) {
  // As in the Linux helper, the system framework is a path inside the tree, so an installed one
  // plays no part.
  return runSearch(osxVmSearch, javaHome, home, tree.path("System/JavaVM.framework"), lines);
}

TEST(OsxSearch, CandidatesInOrder) {
  TempTree tree;
  tree.file("jh/Libraries/libjvm.dylib");
  tree.file("home/Library/Frameworks/JavaVM.framework/Libraries/libjvm.dylib");
  tree.file("System/JavaVM.framework/Libraries/libjvm.dylib");
  std::string lines;
  EXPECT_EQ(tree.path("jh") + "/Libraries/libjvm.dylib",
            osxSearch(tree, (tree.path("jh") + "/").c_str(), tree.path("home").c_str(), &lines));
  // JAVA_HOME is set to the home directory here, which has no Libraries directory of its own, so
  // the search moves on to the framework below HOME.
  EXPECT_EQ(tree.path("home") + "/Library/Frameworks/JavaVM.framework/Libraries/libjvm.dylib",
            osxSearch(tree, tree.path("home").c_str(), tree.path("home").c_str(), &lines));
  // Without HOME the search goes from JAVA_HOME straight to the system framework.
  EXPECT_EQ(tree.path("System/JavaVM.framework") + "/Libraries/libjvm.dylib",
            osxSearch(tree, tree.path("nothing").c_str(), nullptr, &lines));
  EXPECT_EQ("", lines);
}

TEST(OsxSearch, NothingFoundWritesTheTwoLines) {
  TempTree tree;
  std::string lines;
  // Both variables name directories that do not exist, and the tree holds no system framework, so
  // each candidate fails.
  EXPECT_EQ("", osxSearch(tree, tree.path("a").c_str(), tree.path("b").c_str(), &lines));
  EXPECT_EQ(kOsxLines, lines);
}

}  // namespace

namespace {

TEST(SearchEnvironment, AnEmptyJavaHomeCountsAsUnsetAnEmptyHomeDoesNot) {
  drl::lumora::test::ScopedEnv javaHome("JAVA_HOME", "");
  drl::lumora::test::ScopedEnv home("HOME", "/some/home");
  drl::lumora::VmSearchPlaces places = drl::lumora::VmSearchPlaces::fromEnvironment("/sys");
  // Null is how the search places express "unset", so an empty JAVA_HOME must arrive as null and
  // not as "".
  EXPECT_EQ(nullptr, places.javaHome);
  EXPECT_STREQ("/some/home", places.home);
  EXPECT_EQ("/sys", places.systemPlace);
  // The three HOME scopes nest: each saves the value set by the one before, and since destructors
  // run in reverse order, the variable ends with the value it had before the test.
  drl::lumora::test::ScopedEnv noHome("HOME", nullptr);
  EXPECT_EQ(nullptr, drl::lumora::VmSearchPlaces::fromEnvironment("/sys").home);
  // An empty HOME still names a directory below it ("/java").
  drl::lumora::test::ScopedEnv emptyHome("HOME", "");
  EXPECT_STREQ("", drl::lumora::VmSearchPlaces::fromEnvironment("/sys").home);
}

}  // namespace
