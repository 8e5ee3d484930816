#include "lumoraLib/JavaHome.h"

#include <cstdlib>
#include <cstring>

#include "support/drl_helpers.h"

namespace drl::lumora {

std::string joinHomePath(const char* home, const std::string& subpath) {
  std::string path = home == nullptr ? "" : home;
  if (!path.empty() && path.back() != '/') path += '/';
  path += subpath;
  return path;
}

std::string vmLibraryBelow(const char* home, const std::vector<std::string>& subpaths) {
  for (const std::string& subpath : subpaths) {
    std::string path = joinHomePath(home, subpath);
    if (testFileExists(path.c_str())) return path;
  }
  return std::string();
}

bool isGoodJavaHome(const char* home, const std::vector<std::string>& subpaths) {
  return !vmLibraryBelow(home, subpaths).empty();
}

std::string asFilePath(const std::string& path) {
  if (path.empty() || path.find('/') != std::string::npos) return path;
  return "./" + path;
}

namespace {
const char* setEnvValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}
}  // namespace

VmSearchPlaces VmSearchPlaces::fromEnvironment(std::string systemPlace) {
  VmSearchPlaces places;
  places.javaHome = setEnvValue("JAVA_HOME");
  // HOME only prefixes a directory below it: an empty one names "/java" (and on the other
  // platform the machine-wide "/Library/Frameworks"), which are real places to look.
  places.home = std::getenv("HOME");
  places.systemPlace = std::move(systemPlace);
  return places;
}

}  // namespace drl::lumora
