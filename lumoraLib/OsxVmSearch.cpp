/*
 * Looks for the VM library at one fixed sub-path below three places in turn and returns the first
 * hit. Each later place is tried only while library is still empty, so a JAVA_HOME without the
 * library falls through instead of ending the search.
 */
#include "lumoraLib/OsxVmSearch.h"

#include <vector>


namespace drl::lumora {

const char* const kOsxVmLibSubpath = "Libraries/libjvm.dylib";

const char* const kOsxSystemJavaFramework = "/System/Library/Frameworks/JavaVM.framework";

std::string osxVmSearch(const VmSearchPlaces& places, std::FILE* err) {
  const std::vector<std::string> subpaths = {kOsxVmLibSubpath};
  std::string library;
  if (places.javaHome != nullptr) library = vmLibraryBelow(places.javaHome, subpaths);
  if (library.empty() && places.home != nullptr) {
    std::string framework = std::string(places.home) + "/Library/Frameworks/JavaVM.framework";
    library = vmLibraryBelow(framework.c_str(), subpaths);
  }
  if (library.empty()) library = vmLibraryBelow(places.systemPlace.c_str(), subpaths);
  if (library.empty()) {
    std::fputs("Dralo LumoraLib : Could not find Java VM.\n", err);
    std::fputs("                  Please make sure that you have Java installed on your system.\n", err);
  }
  return library;
}

}  // namespace drl::lumora
