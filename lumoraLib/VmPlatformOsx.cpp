/*
 * Builds the macOS loader for the VM library, from a given path or from one the search finds; both
 * ways end in createVmLoader.
 */
#include <cstdio>

#include "lumoraLib/JavaHome.h"
#include "lumoraLib/OsxVmLoader.h"
#include "lumoraLib/OsxVmSearch.h"
#include "lumoraLib/VmConfig.h"
#include "lumoraLib/VmPlatform.h"

namespace drl::lumora {

std::unique_ptr<jace::VmLoader> createVmLoader(const std::string& path) {
  return std::make_unique<jace::OsxVmLoader>(asFilePath(path), kLoaderJniVersion);
}

std::unique_ptr<jace::VmLoader> createDefaultVmLoader() {
  std::string library = osxVmSearch(VmSearchPlaces::fromEnvironment(kOsxSystemJavaFramework), stderr);
  // Null makes startVm return 2015.
  if (library.empty()) return nullptr;
  return createVmLoader(library);
}

}  // namespace drl::lumora
