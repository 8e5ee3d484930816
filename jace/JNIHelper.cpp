#include "jace/JNIHelper.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "jace/CallScope.h"
#include "jace/JClass.h"
#include "jace/JFactory.h"
#include "jace/JNIException.h"
#include "jace/LocalRef.h"
#include "jace/OptionList.h"
#include "jace/Utf16.h"
#include "jace/VmLoader.h"
#include "jace/proxy/java/lang/StandardExceptions.h"
#include "support/NoDestroy.h"

namespace jace {

JFactory::~JFactory() = default;

namespace helper {
namespace {

std::atomic<JavaVM*> gVm{nullptr};
std::atomic<bool> gExiting{false};

// Created once: the key's destructor detaches the threads attach() attached.
pthread_key_t gDetachKey;
pthread_once_t gDetachKeyOnce = PTHREAD_ONCE_INIT;
std::atomic<bool> gDetachKeyMade{false};

// Pthreads calls this with the key's value when a thread ends. The value is non-null just for
// threads that attach() attached itself, since nothing else sets it.
void detachAtThreadEnd(void* vm) {
  if (vm != nullptr && !gExiting.load()) static_cast<JavaVM*>(vm)->DetachCurrentThread();
}

void makeDetachKey() {
  if (pthread_key_create(&gDetachKey, &detachAtThreadEnd) == 0) gDetachKeyMade.store(true);
}

// When the library is unloaded its hook goes with it: a thread it attached that ends later would
// jump into code that is gone. Such threads stay attached instead (at process exit nothing is
// detached anyway).
struct DetachKeyRelease {
  ~DetachKeyRelease() {
    // The exchange also lowers the flag, so attach() stops storing values under the deleted key.
    if (gDetachKeyMade.exchange(false)) pthread_key_delete(gDetachKey);
  }
};
DetachKeyRelease gDetachKeyRelease;

void markExiting() { gExiting.store(true); }

void useVm(JavaVM* vm) {
  // The handler is registered once, however often the VM is set. Static objects completed before
  // the registration are destroyed after markExiting has run, so releaseGlobalRef makes no JNI
  // call for them.
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(&markExiting); });
  gVm.store(vm);
}

struct VmStart {
  std::mutex mutex;
  // The clone createVm loaded the VM through; kept, since the library it names stays loaded.
  std::unique_ptr<VmLoader> loader;
};

VmStart& vmStart() {
  static NoDestroy<VmStart> start;
  return start.get();
}

struct Registry {
  std::mutex mutex;
  std::map<std::string, JFactory*> factories;
};

Registry& registry() {
  // Never destroyed: a registration other than the proxies' permanent ones delists itself when it
  // is destroyed, which may be during static destruction, in any order.
  static NoDestroy<Registry> instance;
  return instance.get();
}

// Turns "java/lang/Object" into "java.lang.Object", the form Class.getName() returns and
// catchAndThrow looks up.
std::string dotted(std::string name) {
  for (char& c : name) {
    if (c == '/') c = '.';
  }
  return name;
}

// Clears whatever the failed reflection call left pending, so the caller gets a JNIException and
// the thread can go on making JNI calls.
[[noreturn]] void failReflection(JNIEnv* env, const std::string& what) {
  env->ExceptionClear();
  throw JNIException("JNIHelper::catchAndThrow\n" + what);
}

}  // namespace

void createVm(const VmLoader& loader, const OptionList& options, bool ignoreUnrecognized) {
  VmStart& start = vmStart();
  // Held until the VM is stored, so when two threads call createVm together, the second finds gVm
  // set after the first succeeds and throws.
  std::lock_guard<std::mutex> hold(start.mutex);
  if (gVm.load() != nullptr) throw JNIException("JNIHelper::createVm\nA Java VM already runs in this process.");
  std::unique_ptr<VmLoader> copy = loader.clone();
  copy->loadVm();

  // The JavaVMOption entries point into these strings, so texts must stay alive and unchanged
  // until createJavaVM has returned.
  std::vector<std::string> texts = options.vmOptionStrings();
  std::vector<JavaVMOption> vmOptions(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    vmOptions[i].optionString = texts[i].data();
    vmOptions[i].extraInfo = nullptr;
  }
  JavaVMInitArgs args{};
  args.version = copy->version();
  args.nOptions = static_cast<jint>(vmOptions.size());
  args.options = vmOptions.data();
  args.ignoreUnrecognized = ignoreUnrecognized ? JNI_TRUE : JNI_FALSE;

  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  jint result = copy->createJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
  if (result != JNI_OK || vm == nullptr) {
    throw JNIException("JNIHelper::createVm\nUnable to create the Java VM. The specific JNI error code is " +
                       std::to_string(result));
  }
  // Reached on success alone: after a failure no loader is kept and gVm is still null.
  start.loader = std::move(copy);
  useVm(vm);
}

void setJavaVm(JavaVM* vm) { useVm(vm); }

JavaVM* getJavaVm() { return gVm.load(); }

JNIEnv* attach() {
  // Within one call (a CallScope) the thread stays attached: its environment is asked for once.
  if (JNIEnv* kept = CallScope::environment()) return kept;
  // While the process exits the VM still runs (the library never ends it): calls keep working from
  // atexit handlers and other threads. Only releases and detaches stop then.
  JavaVM* vm = gVm.load();
  if (vm == nullptr) throw JNIException("JNIHelper::attach\nNo Java VM has been created.");
  JNIEnv* env = nullptr;
  jint result = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
  if (result == JNI_OK) {
    CallScope::keepEnvironment(env);
    return env;
  }
  if (result == JNI_EDETACHED) {
    pthread_once(&gDetachKeyOnce, &makeDetachKey);
    result = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
    if (result == JNI_OK) {
      if (gDetachKeyMade.load()) pthread_setspecific(gDetachKey, vm);
      CallScope::keepEnvironment(env);
      return env;
    }
  }
  throw JNIException("JNIHelper::attach\nUnable to attach the current thread. The specific JNI error code is " +
                     std::to_string(result));
}

jobject newGlobalRef(JNIEnv* env, jobject ref) {
  if (ref == nullptr) return nullptr;
  jobject global = env->NewGlobalRef(ref);
  if (global == nullptr) {
    env->ExceptionClear();
    throw JNIException("JNIHelper::newGlobalRef\nUnable to create a global reference.");
  }
  return global;
}

void deleteGlobalRef(JNIEnv* env, jobject ref) {
  if (ref != nullptr) env->DeleteGlobalRef(ref);
}

void deleteLocalRef(JNIEnv* env, jobject ref) {
  if (ref != nullptr) env->DeleteLocalRef(ref);
}

void releaseGlobalRef(jobject ref) noexcept {
  // Global references may be released by static destructors, which must not call into the VM.
  if (ref == nullptr || gExiting.load()) return;
  // attach() throws when no VM is set or the thread cannot be attached, and an exception leaving
  // this noexcept function would end the process.
  try {
    deleteGlobalRef(attach(), ref);
  } catch (const std::exception& e) {
    std::cout << "JObject::~JObject - Unable to delete the global ref." << std::endl << e.what() << std::endl;
  }
}

void enlist(JFactory* factory) {
  std::string name = dotted(factory->getClass()->getName());
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.mutex);
  // emplace does nothing when the name is taken, so a second factory for the same class is
  // silently not registered.
  r.factories.emplace(name, factory);
}

void delist(JFactory* factory) noexcept {
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.mutex);
  // Searches by pointer, not by name, so a factory that lost its name to an earlier one removes
  // nothing, and no call is made on the factory itself.
  for (auto it = r.factories.begin(); it != r.factories.end(); ++it) {
    if (it->second == factory) {
      r.factories.erase(it);
      return;
    }
  }
}

JFactory* getFactory(const std::string& dottedName) {
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.mutex);
  auto it = r.factories.find(dottedName);
  return it == r.factories.end() ? nullptr : it->second;
}

std::string javaToString(JNIEnv* env, jobject object) {
  static PermanentClass objectClass("java/lang/Object");
  jmethodID toString = env->GetMethodID(objectClass.get().getClass(), "toString", "()Ljava/lang/String;");
  if (toString == nullptr) {
    env->ExceptionClear();
    throw JNIException("JNIHelper::javaToString\nUnable to find java.lang.Object.toString()");
  }
  LocalRef text(env, env->CallObjectMethod(object, toString));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    throw JNIException("JNIHelper::javaToString\ntoString() threw an exception.");
  }
  return javaStringToUtf8(env, static_cast<jstring>(text.get()));
}

bool processExiting() noexcept { return gExiting.load(); }

void catchAndThrow() { catchAndThrow(attach()); }

void catchAndThrow(JNIEnv* env) {
  if (!env->ExceptionCheck()) return;
  // The layer's own exception proxies are registered with the code that needs them.
  proxy::java::lang::enlistStandardExceptions();

  LocalRef throwable(env, env->ExceptionOccurred());
  env->ExceptionClear();

  static PermanentClass classClass("java/lang/Class");
  jmethodID getName = env->GetMethodID(classClass.get().getClass(), "getName", "()Ljava/lang/String;");
  if (getName == nullptr) failReflection(env, "Unable to find java.lang.Class.getName()");

  // The chain ends below java.lang.Object: only exception proxies may be thrown.
  std::string firstName;
  jclass cls = env->GetObjectClass(throwable.get());
  while (cls != nullptr) {
    LocalRef current(env, cls);
    LocalRef name(env, env->CallObjectMethod(cls, getName));
    if (env->ExceptionCheck()) failReflection(env, "Unable to read the name of the exception's class.");
    std::string className = javaStringToUtf8(env, static_cast<jstring>(name.get()));
    if (className == "java.lang.Object") break;
    if (firstName.empty()) firstName = className;
    if (JFactory* factory = getFactory(className)) {
      jvalue value{};
      value.l = throwable.release();
      factory->throwInstance(value);
    }
    cls = env->GetSuperclass(cls);
  }

  std::string text;
  try {
    text = javaToString(env, throwable.get());
  } catch (const JNIException&) {
    // The name alone must do.
  }
  throw JNIException("Can't find any linked in parent exception for " + firstName + "\nThe exception is " + text);
}

}  // namespace helper
}  // namespace jace
