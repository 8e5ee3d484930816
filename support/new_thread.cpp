/*
 * Runs a native body on its own thread and carries the VM state it needs across from the starting
 * thread. The start methods fill access, handle and callingCoroutine before the system thread
 * exists; threadStart then uses them, reports the end and releases them.
 */
#include "support/new_thread.h"

#include "support/jni_scopes.h"

new_thread::new_thread(void* arg) : mThread(arg, 5) {}

new_thread::~new_thread() { releaseVmState(); }

void new_thread::releaseVmState() {
    handle.reset();
    // The destructor calls this too; after the thread's own release access is empty and nothing is
    // released twice.
    if (!access) return;
    // Needs access, so it comes before the reset.
    if (callingCoroutine != 0) access->releaseRef(callingCoroutine);
    callingCoroutine = 0;
    access->threadEnding();
    access.reset();
}

void new_thread::keepAccess(object_access& caller, int keep) {
    drl::JavaExceptionAside aside(caller);
    if (!noWakeup) {
        if (callingCoroutine != 0) caller.releaseRef(callingCoroutine);
        callingCoroutine = 0;
        const jhandle current = caller.suspendResume(0);
        if (current != 0) {
            callingCoroutine = caller.holdRef(current);
            caller.freeObject(current);
        }
    }
    access.reset(caller.getForNewThread(keep));
}

int new_thread::start(object_access& caller, int startArg) {
    keepAccess(caller, 1);
    return startRunning(startArg);
}

int new_thread::startWithHandle(object_access& caller, jhandle handleObject, int startArg) {
    drl::JavaExceptionAside aside(caller);
    handle = std::make_unique<ewe_handle>(caller, handleObject, 1);
    // Set before start, so that keepAccess records no coroutine and threadStart wakes nobody.
    noWakeup = 1;
    return start(caller, startArg);
}

jhandle new_thread::startAndMakeHandle(object_access& caller, int startArg) {
    drl::JavaExceptionAside aside(caller);
    const jhandle made = caller.createNewObject("ewe/sys/Handle", "()V", nullptr);
    if (made == 0) return 0;
    if (!startWithHandle(caller, made, startArg)) {
        // No thread will use the object, so its reference is dropped here.
        caller.freeObject(made);
        return 0;
    }
    return made;
}

void new_thread::threadStart() {
    // Declared first, so that it ends last: after the VM state below has been released.
    drl::VmThreadAttachment attachment(access ? access->vm : handle ? handle->context()->vm
                                                                    : nullptr);
    // The context still holds the starting thread's JNIEnv, which is valid on that thread only.
    if (access) access->setNewThread();
    if (handle) {
        handle->setNewThread();
        handle->setFlags(kHandleRunning, kHandleEnded);
    }
    run(runArg);
    // No Java caller receives what the body left pending; the end must still be reported.
    object_access* here = access ? access.get() : handle ? handle->context() : nullptr;
    if (here != nullptr && drl::javaExceptionPending(*here)) here->clearCurrentException();
    if (handle) handle->setFlags(kHandleEnded, kHandleRunning);
    if (!noWakeup) wakeupCallingThread();
    releaseVmState();
}

void new_thread::wakeupCallingThread() {
    if (!access || callingCoroutine == 0) return;
    access->suspendResume(callingCoroutine);
    // If run has already called this, threadStart sees the flag and does not resume the coroutine
    // again.
    noWakeup = 1;
}
