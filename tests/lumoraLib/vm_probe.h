// Looks into the VM that the library under test has started in this process, through plain JNI.
#pragma once

#include <jni.h>

#include <string>

namespace drl::lumora::test {

// The number of VMs in the process (0 before the start).
int createdVmCount();

// Whether a mapping of the process comes from a file whose path contains `part`.
bool mapsFileContaining(const std::string& part);


// The calling thread's environment in the started VM (attached as a daemon when needed); fails
// the test when there is no VM.
JNIEnv* vmEnv();

// System.getProperty(name), "<null>" when unset.
std::string systemProperty(const char* name);

// The value of a static int field of a class on the VM's class path.
int staticIntField(const char* className, const char* field);

// The VM's input arguments (java.lang.management's view), one string joined by "\n".
std::string vmInputArguments();

// Live Java threads and the used heap after a full collection, for growth checks.
int liveJavaThreads();
long long usedHeapAfterGc();

}  // namespace drl::lumora::test
