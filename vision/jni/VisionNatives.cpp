#include "vision/jni/VisionNatives.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/CriticalArray.h"
#include "support/JavaExceptions.h"
#include "support/LocalRef.h"
#include "vision/cognit_pipeline.h"
#include "vision/keyed_transform.h"
#include "vision/measure.h"

namespace drl::vision {

namespace {

constexpr const char* kPrefix = "Terminal error in native vision library.\n";
constexpr const char* kVisionExClass = "com/dralo/vision/VisionException";
constexpr const char* kVisionExMissing =
    "Failed to locate Java class com.dralo.vision.VisionException";
// The order here is the order in which cognitFrom fills its arguments: two byte arrays, the fits,
// the area, 17 floats, the moments, two floats, then two float arrays. Change both together.
constexpr const char* kMorvekCognitSig =
    "([B[B[Lcom/dralo/lumora/Cognit$Fit;IFFFFFFFFFFFFFFFFF[FFF[F[F)V";
constexpr const char* kCognitFitSig = "(Ljava/lang/String;F)V";
// Features 0 to 16 travel as separate floats, then 17 to 23, 24, 25 and 26 to 32.
constexpr int kScalarFeatures = 17;
constexpr int kInvariantCount = 7;
// Local references one object needs at most at a time: the cognit, its three float arrays, its
// fit array and one fit with its name.
constexpr jint kLocalsPerObject = 16;

// The class cache: written once, under its lock, and kept until the library is unloaded.
jclass gMorvekCognitCls = nullptr;
jmethodID gMorvekCognit_constrID = nullptr;
jclass gCognitFitCls = nullptr;
jmethodID gCognitFit_constrID = nullptr;
// Guards the four globals above while they are being filled. Code that reads them later relies on
// having passed through ensureJavaRefs first.
std::mutex gJavaRefsLock;

using drl::CriticalArray;
using drl::LocalRef;

// A missing exception class is a broken installation: the VM ends the process.
void throwVisionEx(JNIEnv* env, const char* message) {
  // A failed JNI call may leave its own exception pending, and FindClass must not be called in
  // that state. The VisionException takes its place.
  env->ExceptionClear();
  jclass cls = env->FindClass(kVisionExClass);
  if (cls == nullptr) {
    env->ExceptionClear();
    env->FatalError(kVisionExMissing);
  }
  env->DeleteLocalRef(cls);
  throwJavaException(env, kVisionExClass, "", message, kVisionExMissing);
}

// Looks up and keeps one class with its constructor; false with a VisionException pending.
bool ensureClass(JNIEnv* env, const char* path, const char* sig, jclass* cls, jmethodID* ctor,
                 const char* no_class, const char* no_global, const char* no_ctor) {
  // The two halves are tested separately, so if the constructor lookup fails, the next call keeps
  // the global reference already made and retries only the constructor.
  if (*cls == nullptr) {
    // A local reference dies when the native call returns, so the cache keeps a global one made
    // from it.
    LocalRef<jclass> local(env, env->FindClass(path));
    if (local.get() == nullptr) {
      throwVisionEx(env, no_class);
      return false;
    }
    *cls = static_cast<jclass>(env->NewGlobalRef(local.get()));
    if (*cls == nullptr) {
      throwVisionEx(env, no_global);
      return false;
    }
  }
  // A method ID stays valid while its class is loaded, which the global reference guarantees.
  if (*ctor == nullptr) {
    *ctor = env->GetMethodID(*cls, "<init>", sig);
    if (*ctor == nullptr) {
      throwVisionEx(env, no_ctor);
      return false;
    }
  }
  return true;
}

bool ensureJavaRefs(JNIEnv* env) {
  std::lock_guard<std::mutex> hold(gJavaRefsLock);
  // This constructor is the last of the four globals to be set, so once it is there the other
  // three are too.
  if (gCognitFit_constrID != nullptr) return true;
  return ensureClass(env, "com/dralo/vision/MorvekCognit", kMorvekCognitSig, &gMorvekCognitCls,
                     &gMorvekCognit_constrID, "Failed to locate class com.dralo.vision.MorvekCognit",
                     "Failed to get global ref to class com.dralo.vision.MorvekCognit",
                     "Failed to locate MorvekCognit constructor") &&
         ensureClass(env, "com/dralo/lumora/Cognit$Fit", kCognitFitSig, &gCognitFitCls,
                     &gCognitFit_constrID, "Failed to locate class com.dralo.lumora.Cognit.Fit.",
                     "Failed to get global ref to class com.dralo.lumora.Cognit.Fit",
                     "Failed to locate MorvekCognit.Fit constructor");
}

// The request's colour image from the Java array: a shorter array fills what it has (the rest
// stays 0), a longer one gives only the image's bytes. Null with the exception pending.
UlqImagePtr allocateUlqFromJavaArray(JNIEnv* env, jbyteArray array, int32_t width, int32_t height) {
  UlqImagePtr colour = allocate_ulq(width, height, 3);
  // For an image of 24 bytes, an array of 20 copies 20 and an array of 30 copies 24.
  const std::size_t count =
      std::min(static_cast<std::size_t>(env->GetArrayLength(array)), ulq_byte_count(*colour));
  {
    // The inner scope holds the critical section for the memcpy alone, since JNI forbids other
    // calls inside one. JNI_ABORT releases the elements without copying them back, as they are
    // only read.
    const CriticalArray bytes(env, array, JNI_ABORT);
    if (bytes.get() != nullptr) {
      std::memcpy(colour->pixels.get(), bytes.get(), count);
      return colour;
    }
  }
  throwVisionEx(env, "Failed to access byte array.");
  return nullptr;
}

// The image's bytes as a new Java array; null with the reason in *failure and, when the VM set
// one, an exception pending (thrown as a VisionException by the caller, out of the recognizer's
// lock: looking the class up may run a class loader's Java code).
jbyteArray allocateJavaArrayFromUlq(JNIEnv* env, const ULQIMAGE& image, const char** failure) {
  const std::size_t count = ulq_byte_count(image);
  jbyteArray array = env->NewByteArray(static_cast<jsize>(count));
  if (array == nullptr) {
    *failure = "Failed to create byte array.";
    return nullptr;
  }
  env->SetByteArrayRegion(array, 0, static_cast<jsize>(count),
                          reinterpret_cast<const jbyte*>(image.pixels.get()));
  if (env->ExceptionCheck()) {
    env->DeleteLocalRef(array);
    *failure = "Failed to write to byte array.";
    return nullptr;
  }
  return array;
}

// The caller supplies both messages because three different arrays are built here and a failure
// must tell which one it was.
jfloatArray floatArrayFrom(JNIEnv* env, const float* values, jsize count, const char* no_array,
                           const char* no_access) {
  jfloatArray array = env->NewFloatArray(count);
  if (array == nullptr) {
    throwVisionEx(env, no_array);
    return nullptr;
  }
  env->SetFloatArrayRegion(array, 0, count, values);
  if (env->ExceptionCheck()) {
    env->DeleteLocalRef(array);
    throwVisionEx(env, no_access);
    return nullptr;
  }
  return array;
}

// A global reference, deleted when the guard goes: it outlives the local frames of the call.
class GlobalRef {
 public:
  GlobalRef(JNIEnv* env, jobject local) : env_(env), ref_(local == nullptr ? nullptr : env->NewGlobalRef(local)) {}
  ~GlobalRef() {
    if (ref_ != nullptr) env_->DeleteGlobalRef(ref_);
  }
  GlobalRef(const GlobalRef&) = delete;
  GlobalRef& operator=(const GlobalRef&) = delete;
  jobject get() const { return ref_; }

 private:
  JNIEnv* env_;
  jobject ref_;
};

// One extracted object, kept past the extraction: its images already as Java arrays (made while
// the recognizer's lock is held, which runs no Java code), the rest as it was handed out.
struct KeptCognit {
  std::unique_ptr<GlobalRef> mask;
  std::unique_ptr<GlobalRef> contour;
  int32_t area = 0;
  float features[kFeatureCount] = {};
  std::vector<float> radial;
  std::vector<std::string> fitNames;
  std::vector<float> fitScores;
};

jobjectArray fitsFrom(JNIEnv* env, const KeptCognit& object) {
  const jsize count = static_cast<jsize>(object.fitNames.size());
  LocalRef<jobjectArray> fits(env, env->NewObjectArray(count, gCognitFitCls, nullptr));
  if (fits.get() == nullptr) {
    throwVisionEx(env, "Failed to create MorvekCognit.Fit array.");
    return nullptr;
  }
  for (jsize i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    LocalRef<jstring> name(env, env->NewStringUTF(object.fitNames[at].c_str()));
    if (name.get() == nullptr) {
      throwVisionEx(env, "Failed to create MorvekCognit.Fit object.");
      return nullptr;
    }
    jvalue args[2];
    args[0].l = name.get();
    args[1].f = object.fitScores[at];
    LocalRef<jobject> fit(env, env->NewObjectA(gCognitFitCls, gCognitFit_constrID, args));
    if (fit.get() == nullptr) {
      throwVisionEx(env, "Failed to create MorvekCognit.Fit object.");
      return nullptr;
    }
    env->SetObjectArrayElement(fits.get(), i, fit.get());
    if (env->ExceptionCheck()) {
      throwVisionEx(env, "Failed to set MorvekCognit.Fit array element.");
      return nullptr;
    }
  }
  return fits.release();
}

// One MorvekCognit, built inside the caller's local frame; null with the exception pending.
jobject cognitFrom(JNIEnv* env, const KeptCognit& object) {
  const jobjectArray fits = fitsFrom(env, object);
  if (fits == nullptr) return nullptr;
  const float* f = object.features;
  const jfloatArray moments =
      floatArrayFrom(env, f + kFeatMoments, kInvariantCount,
                     "Failed to create 'central moments' array.",
                     "Failed to access 'central moments' array.");
  if (moments == nullptr) return nullptr;
  const jfloatArray hole_moments =
      floatArrayFrom(env, f + kFeatHoleMoments, kInvariantCount,
                     "Failed to create 'central moments holes' array.",
                     "Failed to access 'central moments holes' array.");
  if (hole_moments == nullptr) return nullptr;
  const jfloatArray radial = floatArrayFrom(env, object.radial.data(),
                                            static_cast<jsize>(object.radial.size()),
                                            "Failed to create 'radial profile' array.",
                                            "Failed to access 'radial profile' array.");
  if (radial == nullptr) return nullptr;

  jvalue args[4 + kScalarFeatures + 5];
  int n = 0;
  args[n++].l = object.mask->get();
  args[n++].l = object.contour->get();
  args[n++].l = fits;
  args[n++].i = object.area;
  for (int i = 0; i < kScalarFeatures; ++i) args[n++].f = f[i];
  args[n++].l = moments;
  args[n++].f = f[kFeatHoleCount];
  args[n++].f = f[kFeatHoleFraction];
  args[n++].l = hole_moments;
  args[n++].l = radial;
  jobject cognit = env->NewObjectA(gMorvekCognitCls, gMorvekCognit_constrID, args);
  if (cognit == nullptr) throwVisionEx(env, "Failed to create Cognate object.");
  return cognit;
}

// Keeps what the extraction hands out. It runs under the recognizer's process-wide lock, which
// does not nest: nothing here may run Java code (the results' constructors do, and may call back
// into Vision on this thread), so the results are built afterwards, and a failure is only noted
// here and thrown then.
class KeepingSink : public CognitSink {
 public:
  explicit KeepingSink(JNIEnv* env) : env_(env) {}

  bool take(const CognitObject& object) override {
    auto kept = std::make_unique<KeptCognit>();
    if (!keepImage(*object.mask, &kept->mask) || !keepImage(*object.contour, &kept->contour)) {
      return false;
    }
    kept->area = object.area;
    std::copy(object.features, object.features + kFeatureCount, kept->features);
    kept->radial.assign(object.radial, object.radial + object.n_radial);
    // The names point into the recognizer's result table, which the next object overwrites.
    for (int i = 0; i < object.fit_count; ++i) {
      kept->fitNames.emplace_back(object.fits[i].name);
      kept->fitScores.push_back(object.fits[i].score);
    }
    kept_.push_back(std::move(kept));
    return true;
  }

  // Why the extraction was stopped (null: it was not).
  const char* failure() const { return failure_; }
  std::vector<std::unique_ptr<KeptCognit>>& kept() { return kept_; }

 private:
  bool keepImage(const ULQIMAGE& image, std::unique_ptr<GlobalRef>* out) {
    LocalRef<jbyteArray> array(env_, allocateJavaArrayFromUlq(env_, image, &failure_));
    if (array.get() == nullptr) return false;
    *out = std::make_unique<GlobalRef>(env_, array.get());
    if ((*out)->get() != nullptr) return true;
    failure_ = "Failed to create byte array.";
    return false;
  }

  JNIEnv* env_;
  const char* failure_ = nullptr;
  std::vector<std::unique_ptr<KeptCognit>> kept_;
};

// Collects the cognits in a Java array that grows by doubling, so a scene with any number of
// objects holds one local reference here.
class JavaCognitArray {
 public:
  explicit JavaCognitArray(JNIEnv* env) : env_(env) {}
  ~JavaCognitArray() {
    if (array_ != nullptr) env_->DeleteLocalRef(array_);
  }
  JavaCognitArray(const JavaCognitArray&) = delete;
  JavaCognitArray& operator=(const JavaCognitArray&) = delete;

  // Builds the object's MorvekCognit and adds it; false with the exception pending.
  bool add(const KeptCognit& object) {
    if (env_->PushLocalFrame(kLocalsPerObject) != 0) {
      throwVisionEx(env_, "Failed to create Cognate object.");
      return false;
    }
    LocalRef<jobject> cognit(env_, env_->PopLocalFrame(cognitFrom(env_, object)));
    return cognit.get() != nullptr && append(cognit.get());
  }

  // The array of exactly the collected cognits; null with the exception pending.
  jobjectArray finish() {
    // A full array is handed over as it is, and array_ is cleared so that the destructor does not
    // delete the returned reference. Otherwise the unused tail is cut off: 9 cognits in a capacity
    // of 16 are copied to an array of 9, and no cognits give an array of length 0.
    if (array_ != nullptr && count_ == capacity_) {
      jobjectArray done = array_;
      array_ = nullptr;
      return done;
    }
    return copyInto(count_);
  }

 private:
  // A new array of the given length holding the cognits collected so far.
  jobjectArray copyInto(jsize length) {
    jobjectArray next = env_->NewObjectArray(length, gMorvekCognitCls, nullptr);
    if (next == nullptr) {
      throwVisionEx(env_, "Failed to create Cognate array.");
      return nullptr;
    }
    // With nothing collected the loop does not run, so a null array_ is never read.
    for (jsize i = 0; i < count_; ++i) {
      LocalRef<jobject> element(env_, env_->GetObjectArrayElement(array_, i));
      env_->SetObjectArrayElement(next, i, element.get());
      if (env_->ExceptionCheck()) {
        env_->DeleteLocalRef(next);
        throwVisionEx(env_, "Failed to set Cognate array element.");
        return nullptr;
      }
    }
    return next;
  }

  bool append(jobject cognit) {
    if (count_ == capacity_) {
      // Capacity goes 8, 16, 32 and so on. Above INT32_MAX / 2 doubling would overflow jsize, so
      // it is capped there.
      const jsize capacity = capacity_ == 0 ? 8 : capacity_ > INT32_MAX / 2 ? INT32_MAX : 2 * capacity_;
      jobjectArray next = copyInto(capacity);
      if (next == nullptr) return false;
      // The old array is let go only after the copy succeeded; a failed copy leaves the sink as it
      // was.
      if (array_ != nullptr) env_->DeleteLocalRef(array_);
      array_ = next;
      capacity_ = capacity;
    }
    env_->SetObjectArrayElement(array_, count_, cognit);
    if (env_->ExceptionCheck()) {
      throwVisionEx(env_, "Failed to set Cognate array element.");
      return false;
    }
    // Counted only once stored, so the first count_ elements are exactly the collected cognits.
    ++count_;
    return true;
  }

  // A JNIEnv belongs to one thread, so the sink must be used on the thread that made it.
  JNIEnv* env_;
  // A local reference owned by the sink until finish gives it away.
  jobjectArray array_ = nullptr;
  jsize count_ = 0;
  jsize capacity_ = 0;
};

}  // namespace

jint Vision_getLibVersion32() { return kVisionLibVersion; }

jobjectArray Vision_extractCognits(JNIEnv* env, jbyteArray image, jint width, jint height,
                                   jboolean polarity, jint order, jfloat k, jfloat w0, jfloat w1,
                                   jfloat w2, jint min_size, jint max_size, jfloat min_fraction,
                                   jint n_radial, jfloat fit_factor, jint max_fits) {
  return runAtJavaEdge<jobjectArray>(env, kPrefix, nullptr, [&]() -> jobjectArray {
    if (image == nullptr) {
      throwVisionEx(env, "Byte array cannot be null.");
      return nullptr;
    }
    const jsize length = env->GetArrayLength(image);
    if (length <= 0) {
      throwVisionEx(env, "Invalid byte array length.");
      return nullptr;
    }
    CognitRequest request;
    request.width = width;
    request.height = height;
    request.polarity = polarity != JNI_FALSE;
    request.order = order;
    request.k = k;
    request.w0 = w0;
    request.w1 = w1;
    request.w2 = w2;
    request.min_size = min_size;
    request.max_size = max_size;
    request.min_fraction = min_fraction;
    request.n_radial = n_radial;
    request.fit_factor = fit_factor;
    request.max_fits = max_fits;
    if (const char* refusal = checkCognitRequest(request)) {
      throwVisionEx(env, refusal);
      return nullptr;
    }
    if (!ensureJavaRefs(env)) return nullptr;
    const UlqImagePtr colour = allocateUlqFromJavaArray(env, image, width, height);
    if (colour == nullptr) return nullptr;
    KeepingSink kept(env);
    switch (extractCognitObjects(request, *colour, kept)) {
      case CognitStatus::kOk:
        break;
      case CognitStatus::kSegmentFailed:
        throwVisionEx(env, "Error during image segmentation.");
        return nullptr;
      case CognitStatus::kStopped:
        throwVisionEx(env, kept.failure());
        return nullptr;
    }
    // Out of the recognizer's lock from here on: the constructors may run any Java code.
    JavaCognitArray cognits(env);
    for (std::unique_ptr<KeptCognit>& object : kept.kept()) {
      if (!cognits.add(*object)) return nullptr;
      object.reset();  // its images now belong to its MorvekCognit
    }
    return cognits.finish();
  });
}

jbyteArray Vision_init(JNIEnv* env, jbyteArray block) {
  // Nothing here but a failed allocation can throw; the edge keeps even that from the VM.
  return runAtJavaEdge<jbyteArray>(env, kPrefix, nullptr, [&]() -> jbyteArray {
    if (block == nullptr) {
      throwVisionEx(env, "Byte array cannot be null.");
      return nullptr;
    }
    // The length must match exactly: the seeds are read from fixed positions up to 1023, and the
    // copy below fills a buffer of that size.
    if (env->GetArrayLength(block) != kKeyedBlockSize) {
      throwVisionEx(env, "Invalid byte array length.");
      return nullptr;
    }
    uint8_t in[kKeyedBlockSize];
    env->GetByteArrayRegion(block, 0, kKeyedBlockSize, reinterpret_cast<jbyte*>(in));
    if (env->ExceptionCheck()) {
      throwVisionEx(env, "Failed to access byte array.");
      return nullptr;
    }
    // Needs no clearing, because the transform writes all 1024 bytes, padding with spaces after an
    // early end.
    uint8_t out[kKeyedBlockSize];
    keyedTransform(activeVisionKey(), in, out);
    jbyteArray result = env->NewByteArray(kKeyedBlockSize);
    if (result == nullptr) {
      throwVisionEx(env, "Failed to create byte array.");
      return nullptr;
    }
    env->SetByteArrayRegion(result, 0, kKeyedBlockSize, reinterpret_cast<const jbyte*>(out));
    if (env->ExceptionCheck()) {
      env->DeleteLocalRef(result);
      throwVisionEx(env, "Failed to set byte array region.");
      return nullptr;
    }
    return result;
  });
}

}  // namespace drl::vision
