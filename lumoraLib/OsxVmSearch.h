// Finding the Java VM library in the macOS build when the caller named none.
#pragma once

#include <cstdio>
#include <string>

#include "lumoraLib/JavaHome.h"

namespace drl::lumora {

// The VM library below a JavaVM framework.
extern const char* const kOsxVmLibSubpath;

// The system's JavaVM framework.
extern const char* const kOsxSystemJavaFramework;

// The VM library to load: below JAVA_HOME, else below $HOME/Library/Frameworks/JavaVM.framework,
// else below the system framework (places.systemPlace). Nothing found: the two lines on `err`
// and the empty text.
std::string osxVmSearch(const VmSearchPlaces& places, std::FILE* err);

}  // namespace drl::lumora
