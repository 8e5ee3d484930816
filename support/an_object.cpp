/*
 * Keeps one Java object in a context of its own and, on top of that, drives a Java handle object
 * that carries progress, stop requests, errors and a result. A handle operation enters the
 * context's Ewe monitor, asks canCall whether the VM may be used, finds the member ID and then
 * makes the call or field access. Six member IDs are cached for the whole process, while the error
 * and return value fields are looked up at each use. An operation that cannot run stores nothing,
 * and those with a result return 0.
 */
#include "support/an_object.h"

#include "support/java_string.h"
#include "support/jni_scopes.h"

an_object::an_object(object_access& access, jhandle object, int keep)
    : context_(access, object, keep), keep_(keep) {}

// Delegates with freeMade set, because the reference made here has no other owner that could free
// it.
an_object::an_object(object_access& access, const char* className, int keep)
    : an_object(access, access.createNewObject(className, "()V", nullptr), keep, true) {}

// The context is built before the body runs, so its own hold on the object exists by the time the
// local reference is freed. With keep 0 nothing is freed here.
an_object::an_object(object_access& access, jhandle made, int keep, bool freeMade)
    : context_(access, made, keep), keep_(keep) {
    // A kept context holds a global reference of its own; the local one can go now.
    if (freeMade && keep && made != 0) access.freeObject(made);
}

an_object::~an_object() = default;

an_object& an_object::setClass(jhandle cls) {
    // Bypasses setOwnedClass, so the context does not take over cls; a class it already owns is
    // still released by its destructor.
    context_->setClass(cls);
    return *this;
}

an_object& an_object::setClass(const char* name) {
    // The reference obtained here has no other owner, so it is handed to the context, which
    // releases it when replaced or destroyed.
    context_.setOwnedClass(context_->getClassRef(name));
    return *this;
}

jhandle an_object::checkMethod(const char* name, const char* sig, jhandle& cache) {
    // A lookup that yields 0 leaves the cache at 0, so the next call tries again.
    if (cache == 0) cache = context_->getAMethodRef(name, sig, nullptr);
    return cache;
}

jhandle an_object::checkField(const char* name, const char* sig, jhandle& cache) {
    if (cache == 0) cache = context_->getAFieldRef(name, sig);
    return cache;
}

void an_object::setNewThread() { context_->setNewThread(); }

jhandle an_object::getObject() const { return context_->object; }

// ---- ewe_handle ----

std::atomic<jhandle> ewe_handle::changedRef{0};
std::atomic<jhandle> ewe_handle::setFlagsRef{0};
std::atomic<jhandle> ewe_handle::checkRef{0};
std::atomic<jhandle> ewe_handle::setRef{0};
std::atomic<jhandle> ewe_handle::progressRef{0};
std::atomic<jhandle> ewe_handle::stopRef{0};

namespace {

// Scope guard for the Ewe monitor, so that the early returns below also leave it. The guards nest:
// setProgress still holds one when changed takes another, hence enter and exit must stay paired.
class EweLock {
public:
    explicit EweLock(object_access& access) : access_(access) { access_.eweMonitorEnter(); }
    ~EweLock() { access_.eweMonitorExit(); }
    EweLock(const EweLock&) = delete;
    EweLock& operator=(const EweLock&) = delete;

private:
    object_access& access_;
};

}  // namespace

// Returns the cached ID, or looks it up on ewe/sys/Handle and stores it for later callers. The
// fallback on the object's own class returns its ID without storing it, since the cache serves
// handles of other classes too.
jhandle ewe_handle::cachedMember(std::atomic<jhandle>& cache, const char* name, const char* sig,
                                 bool field) {
    // Relaxed order is enough: the ID is a plain value, and no other data is published along with
    // it.
    jhandle id = cache.load(std::memory_order_relaxed);
    if (id != 0) return id;
    object_access& c = *context();
    const jhandle handleClass = c.getClassRef("ewe/sys/Handle");
    if (handleClass == 0) {
        // Not visible by name from this thread: the object's own class serves this handle, but
        // its IDs are not shared.
        return field ? c.getAFieldRef(name, sig) : c.getAMethodRef(name, sig, nullptr);
    }
    id = field ? c.getFieldRef(handleClass, name, sig)
               : c.getMethodRef(handleClass, name, sig, nullptr);
    // The class reference served just the lookup. The ID does not depend on it and stays valid
    // while the class is loaded.
    c.releaseRef(handleClass);
    // Two threads filling the cache at once store the same member's ID.
    if (id != 0) cache.store(id, std::memory_order_relaxed);
    return id;
}

// Tested after the monitor is entered and before the member lookup, as JNI lookups and calls must
// not be made over a pending exception.
bool ewe_handle::canCall() { return getObject() != 0 && !drl::javaExceptionPending(*context()); }

jhandle ewe_handle::fieldNamed(const char* name, const char* sig) {
    return context()->getAFieldRef(name, sig);
}

void ewe_handle::changed() {
    EweLock ewe(*context());
    if (!canCall()) return;
    const jhandle m = cachedMember(changedRef, "changed", "()V", false);
    if (m != 0) context()->callVoidMethod(getObject(), m, nullptr, 0);
}

void ewe_handle::setProgress(float progress, int notify) {
    EweLock ewe(*context());
    if (!canCall()) return;
    const jhandle f = cachedMember(progressRef, "progress", "F", true);
    if (f != 0) context()->setFloatField(f, progress);
    // changed runs canCall again, so an exception left by the field store suppresses the
    // notification.
    if (notify) changed();
}

int ewe_handle::shouldStop() {
    EweLock ewe(*context());
    // A 0 therefore means either no stop request or that the question could not be asked.
    if (!canCall()) return 0;
    const jhandle f = cachedMember(stopRef, "shouldStop", "Z", true);
    return f != 0 ? context()->getBooleanField(f) : 0;
}

void ewe_handle::set(int value) {
    EweLock ewe(*context());
    if (!canCall()) return;
    const jhandle m = cachedMember(setRef, "set", "(I)V", false);
    JValue arg{};
    arg.i = value;
    if (m != 0) context()->callVoidMethod(getObject(), m, &arg, 0);
}

int ewe_handle::check() {
    EweLock ewe(*context());
    if (!canCall()) return 0;
    const jhandle m = cachedMember(checkRef, "check", "()I", false);
    return m != 0 ? context()->callIntMethod(getObject(), m, nullptr, 0) : 0;
}

void ewe_handle::setFlags(int toSet, int toClear) {
    EweLock ewe(*context());
    if (!canCall()) return;
    const jhandle m = cachedMember(setFlagsRef, "setFlags", "(II)V", false);
    JValue args[2] = {};
    args[0].i = toSet;
    args[1].i = toClear;
    if (m != 0) context()->callVoidMethod(getObject(), m, args, 0);
}

void ewe_handle::setErrorCode(int code) {
    EweLock ewe(*context());
    if (!canCall()) return;
    const jhandle f = fieldNamed("errorCode", "I");
    if (f != 0) context()->setIntField(f, code);
}

void ewe_handle::setError(jhandle jstring) {
    EweLock ewe(*context());
    if (!canCall()) return;
    const jhandle f = fieldNamed("error", "Ljava/lang/String;");
    if (f != 0) context()->setObjectField(f, jstring);
}

void ewe_handle::setErrorObject(jhandle object) {
    EweLock ewe(*context());
    if (!canCall()) return;
    const jhandle f = fieldNamed("errorObject", "Ljava/lang/Object;");
    if (f != 0) context()->setObjectField(f, object);
}

void ewe_handle::setErrorMessage(const char* message) {
    EweLock ewe(*context());
    if (!canCall()) return;
    const jhandle text =
        message != nullptr ? context()->newString(new java_string(message, -1), 1) : 0;
    if (message != nullptr && text == 0) return;  // out of memory, pending
    setError(text);
    // Once stored, the field itself keeps the string reachable, so the local reference is no
    // longer needed.
    context()->freeObject(text);
}

void ewe_handle::setException(const char* className, const char* message) {
    EweLock ewe(*context());
    if (!canCall()) return;
    const jhandle throwable = context()->createNewException(className, message);
    // Must come before setErrorObject, whose canCall would refuse to store over the pending
    // exception anyway; the partly made object is dropped and the exception is left for the
    // caller.
    if (drl::javaExceptionPending(*context())) {  // its constructor threw
        context()->freeObject(throwable);
        return;
    }
    setErrorObject(throwable);
    context()->freeObject(throwable);
}

int ewe_handle::setReturnValue(jhandle value, int checkStop) {
    EweLock ewe(*context());
    if (checkStop && shouldStop()) return 0;
    // Also reached after shouldStop, whose field read may have left an exception pending. The
    // value is then not stored and the result is 0, as for a stop.
    if (!canCall()) return 0;
    const jhandle f = fieldNamed("returnValue", "Ljava/lang/Object;");
    if (f != 0) context()->setObjectField(f, value);
    return 1;
}
