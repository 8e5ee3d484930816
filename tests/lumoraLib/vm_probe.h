// Looks into the VM that the library under test has started in this process, through plain JNI.
// Also provides the harness's VM access (tests/harness/jvm_env.h), so that the layer tests' probe
// fixture works here, on the VM the library made.
#pragma once

#include <jni.h>

#include <string>

namespace drl::lumora::test {

// Hands the VM options of the test's environment (DRL_TEST_JVM_OPTIONS, one a line: -Xcheck:jni
// and the class path) to the library, and names the VM library (DRL_TEST_LIBJVM) when setJvm.
void configureFromTestEnvironment(bool setJvm);

// The VM library the tests run on (DRL_TEST_LIBJVM).
std::string testLibjvm();

// The number of VMs in the process (0 before the start).
int createdVmCount();

// Whether a mapping of the process comes from a file whose path contains `part`.
bool mapsFileContaining(const std::string& part);

// System.getProperty(name), "<null>" when unset.
std::string systemProperty(const char* name);

// The calls the stand-in robot API has recorded, one a line.
std::string probeCalls();

}  // namespace drl::lumora::test
