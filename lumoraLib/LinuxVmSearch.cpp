#include "lumoraLib/LinuxVmSearch.h"

#include <dirent.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "lumoraLib/JavaHome.h"

namespace drl::lumora {

const std::vector<std::string>& linuxVmLibSubpaths() {
#if defined(__i386__)
  static const std::vector<std::string> subpaths = {"jre/lib/i386/client/libjvm.so"};
#elif defined(__x86_64__)
  // A 64-bit process cannot load the i386 client VM; the same kinds of home hold 64-bit VMs here:
  // current JDKs and JREs, the JDKs of Java 8 and before, and a standalone Java 8 runtime.
  static const std::vector<std::string> subpaths = {"lib/server/libjvm.so", "jre/lib/amd64/server/libjvm.so",
                                                    "lib/amd64/server/libjvm.so"};
#elif defined(__aarch64__)
  static const std::vector<std::string> subpaths = {"lib/server/libjvm.so", "jre/lib/aarch64/server/libjvm.so",
                                                    "lib/aarch64/server/libjvm.so"};
#else
  static const std::vector<std::string> subpaths = {"lib/server/libjvm.so"};
#endif
  return subpaths;
}

int parseVersionPart(const char* text, char** end) {
  // strtol reports overflow through errno but never clears it, so a stale value would make a good
  // number look out of range.
  errno = 0;
  char* after = nullptr;
  long value = std::strtol(text, &after, 0);
  // Where long has 64 bits, 3000000000 converts without setting errno and is caught by the INT_MAX
  // test instead.
  if (errno != 0 || after == text || value > INT_MAX || value < INT_MIN) {
    *end = nullptr;
    return 0;
  }
  *end = after;
  return static_cast<int>(value);
}

// Each step goes on only if the part before it parsed and is followed by its separator. "1.4.2_05"
// gives 1, 4, 2 and 5; "1.5" stops after the minor part, leaving micro and update 0.
JavaVersion parseJavaVersion(const char* text) {
  JavaVersion version;
  char* end = nullptr;
  version.major = parseVersionPart(text, &end);
  if (end == nullptr || *end != '.') return version;
  version.minor = parseVersionPart(end + 1, &end);
  if (end == nullptr || *end != '.') return version;
  version.micro = parseVersionPart(end + 1, &end);
  if (end == nullptr || *end != '_') return version;
  version.update = parseVersionPart(end + 1, &end);
  return version;
}

bool newerThan(const JavaVersion& a, const JavaVersion& b) {
  if (a.major != b.major) return a.major > b.major;
  if (a.minor != b.minor) return a.minor > b.minor;
  if (a.micro != b.micro) return a.micro > b.micro;
  return a.update > b.update;
}

namespace {

// Length of the Java home prefix that `name` starts with, 0 for none.
size_t javaHomePrefixLength(const char* name) {
  static const char* const kPrefixes[] = {"jre", "jdk", "j2re", "j2sdk"};
  for (const char* prefix : kPrefixes) {
    size_t length = std::strlen(prefix);
    if (std::strncmp(name, prefix, length) == 0) return length;
  }
  return 0;
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

std::string scanJavaDir(const char* dir) {
  std::unique_ptr<DIR, DirCloser> stream(opendir(dir));
  // A directory that cannot be opened counts as one without a Java home, so the caller simply
  // tries its next place.
  if (!stream) return std::string();
  std::string best;
  JavaVersion bestVersion;
  while (const struct dirent* entry = readdir(stream.get())) {
    size_t prefix = javaHomePrefixLength(entry->d_name);
    if (prefix == 0) continue;
    JavaVersion version = parseJavaVersion(entry->d_name + prefix);
    // The major part must be exactly 1 and the minor at least 4: jdk1.3.1 is skipped, jdk1.4.0
    // passes.
    if (version.major != 1 || version.minor <= 3) continue;
    std::string candidate = std::string(dir) + "/" + entry->d_name;
    if (!isGoodJavaHome(candidate.c_str(), linuxVmLibSubpaths())) continue;
    // bestVersion starts as all zeros, so the first accepted home, whose major part is 1, always
    // replaces it.
    if (newerThan(version, bestVersion)) {
      best = std::move(candidate);
      bestVersion = version;
    }
  }
  return best;
}

const char* const kLinuxSystemJavaDir = "/usr/java";

std::string linuxVmSearch(const VmSearchPlaces& places, std::FILE* err) {
  const std::vector<std::string>& subpaths = linuxVmLibSubpaths();
  if (places.javaHome != nullptr) {
    std::string library = vmLibraryBelow(places.javaHome, subpaths);
    if (!library.empty()) return library;
  }
  std::string javaHome;
  if (places.home != nullptr) javaHome = scanJavaDir((std::string(places.home) + "/java").c_str());
  if (javaHome.empty()) javaHome = scanJavaDir(places.systemPlace.c_str());
  if (!javaHome.empty()) {
    // The scan accepted the home because one of the sub-paths exists below it.
    std::string library = vmLibraryBelow(javaHome.c_str(), subpaths);
    if (!library.empty()) return library;
  }
  std::fputs("Dralo LumoraLib : Could not find a suitable Java VM.\n", err);
  std::fputs("                  You may need to set a JAVA_HOME environment variable.\n", err);
  std::fputs("                  e.g. export JAVA_HOME=/usr/local/j2sdk1.4.2_05\n", err);
  return std::string();
}

}  // namespace drl::lumora
