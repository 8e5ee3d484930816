// The exported entries of com.dralo.vision.Vision; each hands its arguments to its worker.
#include <jni.h>

#include "vision/jni/VisionNatives.h"

namespace dv = drl::vision;

extern "C" {

// The VM finds this entry by its exported name, so renaming the Java package, class or method
// breaks the lookup unless this name changes with it.
JNIEXPORT jint JNICALL Java_com_dralo_vision_Vision_getLibVersion32(JNIEnv*, jclass) {
  return dv::Vision_getLibVersion32();
}

// The jclass parameter marks a static Java method, so there is no object whose state could matter.
JNIEXPORT jobjectArray JNICALL Java_com_dralo_vision_Vision_extractCognits(
    JNIEnv* env, jclass, jbyteArray image, jint width, jint height, jboolean polarity, jint order,
    jfloat k, jfloat w0, jfloat w1, jfloat w2, jint min_size, jint max_size, jfloat min_fraction,
    jint n_radial, jfloat fit_factor, jint max_fits) {
  return dv::Vision_extractCognits(env, image, width, height, polarity, order, k, w0, w1, w2,
                                   min_size, max_size, min_fraction, n_radial, fit_factor,
                                   max_fits);
}

// A null result comes with a Java exception pending.
JNIEXPORT jbyteArray JNICALL Java_com_dralo_vision_Vision_init(JNIEnv* env, jclass, jbyteArray block) {
  return dv::Vision_init(env, block);
}

}  // extern "C"
