#ifndef DRL_VISION_JNI_VISIONNATIVES_H
#define DRL_VISION_JNI_VISIONNATIVES_H

#include <jni.h>

namespace drl::vision {

// The workers behind the native methods of com.dralo.vision.Vision. Each reports a failed request
// as a pending com.dralo.vision.VisionException and a native exception as a pending
// java.lang.RuntimeException ("Terminal error in native vision library.\n" ...), and then returns
// null. Nothing thrown below them reaches the VM.

constexpr jint kVisionLibVersion = 0x01010000;

jint Vision_getLibVersion32();

jobjectArray Vision_extractCognits(JNIEnv* env, jbyteArray image, jint width, jint height,
                                   jboolean polarity, jint order, jfloat k, jfloat w0, jfloat w1,
                                   jfloat w2, jint min_size, jint max_size, jfloat min_fraction,
                                   jint n_radial, jfloat fit_factor, jint max_fits);

jbyteArray Vision_init(JNIEnv* env, jbyteArray block);

}  // namespace drl::vision

#endif
