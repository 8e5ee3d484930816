#pragma once
// The VM the layer works with, thread attachment, references, the registry of proxy classes and the
// rethrow of pending Java exceptions.

#include <jni.h>

#include <string>

namespace jace {

class JFactory;
class OptionList;
class VmLoader;

namespace helper {

// Loads the VM library through a clone of loader (kept for the life of the process), creates the VM
// with the options' texts and loader.version(), and makes it the layer's VM. The creating thread
// stays attached. Throws JNIException when the library cannot be loaded, a VM already exists here,
// or the VM refuses to start.
void createVm(const VmLoader& loader, const OptionList& options, bool ignoreUnrecognized = true);

// Makes an existing VM (one this layer did not create) the layer's VM.
void setJavaVm(JavaVM* vm);
JavaVM* getJavaVm();

// The calling thread's JNI environment. A thread that is not attached yet is attached now, and
// detached again when it ends; threads that were attached otherwise are never detached here.
JNIEnv* attach();

// When a Java exception is pending: clears it and throws the proxy of the nearest enlisted class of
// its class chain. Nothing pending: returns.
void catchAndThrow();
// The same with the calling thread's environment at hand.
void catchAndThrow(JNIEnv* env);

// The Java toString() of object as UTF-8; a Java exception is cleared and becomes JNIException.
std::string javaToString(JNIEnv* env, jobject object);

// A new global reference to ref (null for null); throws JNIException when the VM refuses one.
jobject newGlobalRef(JNIEnv* env, jobject ref);
void deleteGlobalRef(JNIEnv* env, jobject ref);
void deleteLocalRef(JNIEnv* env, jobject ref);

// Deletes a global reference without throwing; a failure is written to standard output. While the
// process exits no global reference is released: such a release may come from a static
// destructor, which must not call into the VM, and the VM keeps its references to its end anyway.
void releaseGlobalRef(jobject ref) noexcept;

// Registers a proxy class under its dotted Java name; a name already present keeps its first factory.
void enlist(JFactory* factory);
// Removes the factory when it is the one registered under its name.
void delist(JFactory* factory) noexcept;
JFactory* getFactory(const std::string& dottedName);

// True once the process has begun to exit (the VM was made before then): from then on nothing is
// released and no thread is detached, while calls keep working for as long as the VM does.
bool processExiting() noexcept;

}  // namespace helper
}  // namespace jace
