// The VM configuration that the configuration calls collect and the start uses.
#pragma once

#include <jni.h>

#include <string>

#include "jace/OptionList.h"

namespace drl::lumora {

// The JNI version every loader asks the VM for (JNI 1.4).
constexpr jint kLoaderJniVersion = 0x00010004;

struct VmConfig {
  std::string jvmPath;  // the VM library named by drlLib_setJvm; empty: search
  jace::OptionList options;
};

// Read and written only under the library lock. Built on first use.
VmConfig& vmConfig();

}  // namespace drl::lumora
