// What differs between the builds in the VM start: the loader class and the VM library search.
// One definition per build: VmPlatformLinux.cpp (shipped) or VmPlatformOsx.cpp (the macOS flavour).
#pragma once

#include <memory>
#include <string>

#include "jace/VmLoader.h"

namespace drl::lumora {

// A loader for the VM library file `path`, built with the JNI version 1.4.
std::unique_ptr<jace::VmLoader> createVmLoader(const std::string& path);

// A loader for the VM library that the build's search finds; null when it finds none (the search
// has then written its lines to standard error).
std::unique_ptr<jace::VmLoader> createDefaultVmLoader();

}  // namespace drl::lumora
