/*
 * Builds the Linux loader for the VM library, from a given path or from one the search finds; both
 * ways end in createVmLoader.
 */
#include <cstdio>

#include "jace/UnixVmLoader.h"
#include "lumoraLib/JavaHome.h"
#include "lumoraLib/LinuxVmSearch.h"
#include "lumoraLib/VmConfig.h"
#include "lumoraLib/VmPlatform.h"

namespace drl::lumora {

std::unique_ptr<jace::VmLoader> createVmLoader(const std::string& path) {
  return std::make_unique<jace::UnixVmLoader>(asFilePath(path), kLoaderJniVersion);
}

std::unique_ptr<jace::VmLoader> createDefaultVmLoader() {
  std::string library = linuxVmSearch(VmSearchPlaces::fromEnvironment(kLinuxSystemJavaDir), stderr);
  // Null makes startVm return 2015.
  if (library.empty()) return nullptr;
  return createVmLoader(library);
}

}  // namespace drl::lumora
