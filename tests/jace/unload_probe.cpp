// A library of its own that carries the layer, so that a test can unload it again.
#include <jni.h>

#include "jace/JNIHelper.h"

// Makes vm the layer's VM and attaches the calling thread through the layer; 0 on success.
extern "C" __attribute__((visibility("default"))) int jaceUnloadProbeAttach(JavaVM* vm) {
  try {
    jace::helper::setJavaVm(vm);
    return jace::helper::attach() != nullptr ? 0 : 1;
  } catch (...) {
    return 2;
  }
}
