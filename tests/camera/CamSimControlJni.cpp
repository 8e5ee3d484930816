// JNI face of the test camera model, for Java tests of the test build of drlBolviJni. Both
// libraries reach the one model through its shared library.
#include <dlfcn.h>
#include <jni.h>

#include <string>
#include <vector>

#include "tests/camera/sim/SimCamModel.h"

namespace {

// Copies the characters so that the Java string can be released at once. A null string gives an
// empty one; so does a failed fetch, which also leaves a Java exception pending.
std::string text(JNIEnv* env, jstring s) {
  if (s == nullptr) return {};
  const char* chars = env->GetStringUTFChars(s, nullptr);
  if (chars == nullptr) return {};
  std::string out(chars);
  env->ReleaseStringUTFChars(s, chars);
  return out;
}

// Applies e to the script that the model keeps for this path. Callers turn their other Java
// arguments into C++ values first, so the edits themselves make no JNI calls. They capture locals
// by reference and must not be kept beyond this call.
template <typename Edit>
void edit(JNIEnv* env, jstring path, Edit&& e) {
  camsim::edit(text(env, path), e);
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_drl_camsim_CamSimControl_reset(JNIEnv*, jclass) { camsim::reset(); }

JNIEXPORT void JNICALL Java_drl_camsim_CamSimControl_setGhost(JNIEnv* env, jclass, jstring path,
                                                             jboolean ghost) {
  edit(env, path, [&](camsim::Script& s) { s.ghost = ghost == JNI_TRUE; });
}

JNIEXPORT void JNICALL Java_drl_camsim_CamSimControl_setStart(JNIEnv* env, jclass, jstring path,
                                                             jint state, jint flags) {
  edit(env, path, [&](camsim::Script& s) {
    s.startState = static_cast<CAMSTATE>(state);
    // Java has no unsigned int, so the bits are taken as they are: -1 becomes 0xFFFFFFFF.
    s.startFlags = static_cast<uint32_t>(flags);
  });
}

JNIEXPORT void JNICALL Java_drl_camsim_CamSimControl_setResult(JNIEnv* env, jclass, jstring path,
                                                              jstring op, jint result) {
  const std::string name = text(env, op);
  // New entries go to the front and older ones stay, so after two calls for the same op the later
  // result comes first in the list.
  edit(env, path, [&](camsim::Script& s) { s.results.emplace(s.results.begin(), name, result); });
}

JNIEXPORT void JNICALL Java_drl_camsim_CamSimControl_setValue(JNIEnv* env, jclass, jstring path,
                                                             jint value) {
  edit(env, path, [&](camsim::Script& s) { s.value = value; });
}

JNIEXPORT void JNICALL Java_drl_camsim_CamSimControl_setFrame(JNIEnv* env, jclass, jstring path,
                                                             jint frame, jint fill) {
  edit(env, path, [&](camsim::Script& s) {
    s.frame = frame;
    s.fill = fill;
  });
}

JNIEXPORT void JNICALL Java_drl_camsim_CamSimControl_setDescription(JNIEnv* env, jclass,
                                                                   jstring path, jbyteArray bytes) {
  // The description crosses as bytes rather than as a string, so zero bytes and invalid UTF-8
  // reach the model unchanged. A null array sets an empty description.
  std::string raw;
  if (bytes != nullptr) {
    raw.resize(static_cast<size_t>(env->GetArrayLength(bytes)));
    env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(raw.size()),
                            reinterpret_cast<jbyte*>(raw.data()));
  }
  edit(env, path, [&](camsim::Script& s) { s.description = raw; });
}

JNIEXPORT void JNICALL Java_drl_camsim_CamSimControl_addProperty(JNIEnv* env, jclass, jstring path,
                                                                jintArray record) {
  jint v[6] = {};
  // The record needs at least six ints, and any further ones are ignored. A shorter array raises a
  // Java exception, and the return below then leaves the script untouched.
  env->GetIntArrayRegion(record, 0, 6, v);
  if (env->ExceptionCheck()) return;
  edit(env, path, [&](camsim::Script& s) {
    s.properties.push_back(CamProperty{v[0], v[1], v[2], v[3], v[4], v[5]});
  });
}

JNIEXPORT void JNICALL Java_drl_camsim_CamSimControl_setThrow(JNIEnv* env, jclass, jstring path,
                                                             jstring op, jint kind, jstring who,
                                                             jstring what, jint why) {
  // The script has room for one throwing op, so a second call for the same path replaces the
  // first. kind is cast without a range check and must be a value of camsim::Throw.
  const std::string name = text(env, op), whoText = text(env, who), whatText = text(env, what);
  edit(env, path, [&](camsim::Script& s) {
    s.throwIn = name;
    s.kind = static_cast<camsim::Throw>(kind);
    s.who = whoText;
    s.what = whatText;
    s.why = static_cast<uint32_t>(why);
  });
}

// Returns a snapshot of the event lines in the model's order. A null result means that a JNI call
// failed and its exception is pending in the caller.
JNIEXPORT jobjectArray JNICALL Java_drl_camsim_CamSimControl_events(JNIEnv* env, jclass) {
  const std::vector<std::string> lines = camsim::events();
  jclass stringClass = env->FindClass("java/lang/String");
  if (stringClass == nullptr) return nullptr;
  jobjectArray out = env->NewObjectArray(static_cast<jsize>(lines.size()), stringClass, nullptr);
  env->DeleteLocalRef(stringClass);
  if (out == nullptr) return nullptr;
  for (size_t i = 0; i < lines.size(); ++i) {
    jstring line = env->NewStringUTF(lines[i].c_str());
    if (line == nullptr) return nullptr;
    env->SetObjectArrayElement(out, static_cast<jsize>(i), line);
    // Without this, each line would hold a local reference until the method returns, and a long
    // event list could exhaust the table.
    env->DeleteLocalRef(line);
  }
  return out;
}

JNIEXPORT void JNICALL Java_drl_camsim_CamSimControl_clearEvents(JNIEnv*, jclass) {
  camsim::clearEvents();
}

JNIEXPORT jint JNICALL Java_drl_camsim_CamSimControl_liveCams(JNIEnv*, jclass) {
  return camsim::liveCams();
}

// Runs the load hook once more in a library that is already loaded, and returns what the hook
// returns. -1000 means the library is not loaded and -1001 that it has no JNI_OnLoad; neither is a
// JNI version or JNI_ERR.
JNIEXPORT jint JNICALL Java_drl_camsim_CamSimControl_callOnLoad(JNIEnv* env, jclass,
                                                               jstring libraryPath) {
  // RTLD_NOLOAD only looks the library up. Loading it here would hide a wrong path and yield a
  // copy the VM had not loaded itself.
  void* lib = dlopen(text(env, libraryPath).c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (lib == nullptr) return -1000;
  using OnLoad = jint (*)(JavaVM*, void*);
  auto onLoad = reinterpret_cast<OnLoad>(dlsym(lib, "JNI_OnLoad"));
  JavaVM* vm = nullptr;
  env->GetJavaVM(&vm);
  const jint result = onLoad != nullptr ? onLoad(vm, nullptr) : -1001;
  // Gives back only the reference taken by dlopen above; the library stays loaded through its
  // earlier one.
  dlclose(lib);
  return result;
}

}  // extern "C"
