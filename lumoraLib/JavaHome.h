// Java homes: where the VM library lies below one.
#pragma once

#include <string>
#include <vector>

namespace drl::lumora {

// `home` + "/" (unless home is empty or already ends with "/") + `subpath`. Null is empty.
std::string joinHomePath(const char* home, const std::string& subpath);

// The VM library below `home`: the first of `subpaths` that exists there, as a full path, or the
// empty text when none does.
std::string vmLibraryBelow(const char* home, const std::vector<std::string>& subpaths);

// Whether a Java home holds the VM library at one of the sub-paths.
bool isGoodJavaHome(const char* home, const std::vector<std::string>& subpaths);

// `path` as the dynamic loader must open it: a bare file name would be searched on the library
// path, so it is taken in the working directory ("./" + name) as the caller's path says.
std::string asFilePath(const std::string& path);

// Where a VM search looks: the caller's environment and the system's own place, which is fixed
// in the library (tests put their own).
struct VmSearchPlaces {
  const char* javaHome = nullptr;  // JAVA_HOME, null when unset or empty
  const char* home = nullptr;      // HOME, null when unset
  std::string systemPlace;

  // An empty JAVA_HOME counts as unset: it would otherwise name the working directory.
  static VmSearchPlaces fromEnvironment(std::string systemPlace);
};

}  // namespace drl::lumora
