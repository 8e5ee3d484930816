/*
 * Holds a Java type's name and signature and finds its jclass on demand. getClass first tries the
 * cached reference without a lock, then looks again under the mutex, and only then asks the VM.
 */
#include "jace/JClass.h"

#include <utility>

#include "jace/JNIException.h"
#include "jace/JNIHelper.h"

namespace jace {

JClass::~JClass() = default;

namespace {
std::string typeOfPath(const std::string& path) {
  if (!path.empty() && path[0] == '[') return path;
  return "L" + path + ";";
}
}  // namespace

// nameAsType_ is built from name_ because path has been moved from by then; this relies on name_
// being declared first.
JClassImpl::JClassImpl(std::string path) : name_(std::move(path)), nameAsType_(typeOfPath(name_)) {}

JClassImpl::JClassImpl(std::string name, std::string nameAsType)
    : name_(std::move(name)), nameAsType_(std::move(nameAsType)) {}

JClassImpl::~JClassImpl() = default;

const std::string& JClassImpl::getName() const { return name_; }

const std::string& JClassImpl::getNameAsType() const { return nameAsType_; }

jclass JClassImpl::getClass() const {
  // Pairs with the release store below.
  jclass found = class_.load(std::memory_order_acquire);
  if (found != nullptr) return found;
  // One lookup at a time, so that threads racing for the first use keep one global reference.
  std::lock_guard<std::mutex> hold(lookupMutex_);
  found = class_.load(std::memory_order_relaxed);
  if (found != nullptr) return found;
  JNIEnv* env = helper::attach();
  jclass local = env->FindClass(name_.c_str());
  if (local == nullptr) {
    // The failed lookup leaves a Java exception pending, which would make most further JNI calls
    // illegal.
    env->ExceptionClear();
    throw JNIException("JClass::getClass - Unable to find the class <" + name_ + ">");
  }
  // A local reference is valid only in its own thread and for a limited time, so it cannot be
  // cached.
  auto global = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  if (global == nullptr) {
    env->ExceptionClear();
    throw JNIException("JClass::getClass - Unable to create a global reference to the class <" + name_ +
                       ">");
  }
  class_.store(global, std::memory_order_release);
  return global;
}

}  // namespace jace
