/*
 * Keeps JNI thread attachment and pending exceptions in order around native work. The two scope
 * classes record the state on entry and restore it in their destructors, so their lifetime sets
 * the order of steps. contextOnCallingThread supplies a context for the current thread.
 */
#include "support/jni_scopes.h"

namespace drl {

bool javaExceptionPending(object_access& access) {
    if (access.env == nullptr) return false;
    const jhandle pending = access.getCurrentException();
    if (pending == 0) return false;
    access.freeObject(pending);
    return true;
}

VmThreadAttachment::VmThreadAttachment(JavaVM* vm) : vm_(vm) {
    if (vm_ == nullptr) return;
    void* env = nullptr;
    wasAttached_ = vm_->GetEnv(&env, JNI_VERSION_1_4) == JNI_OK;
}

VmThreadAttachment::~VmThreadAttachment() {
    if (vm_ == nullptr || wasAttached_) return;
    void* env = nullptr;
    // Asked again because the thread may never have attached, or may have detached already, during
    // the scope.
    if (vm_->GetEnv(&env, JNI_VERSION_1_4) == JNI_OK) vm_->DetachCurrentThread();
}

JavaExceptionAside::JavaExceptionAside(object_access& access)
    : access_(access), saved_(access.env != nullptr ? access.getCurrentException() : 0) {
    if (saved_ != 0) access_.clearCurrentException();
}

JavaExceptionAside::~JavaExceptionAside() {
    if (saved_ == 0) return;
    // An exception raised inside the scope gives way to the one that was pending before it.
    if (javaExceptionPending(access_)) access_.clearCurrentException();
    // Thrown before the handle is freed, since throwing needs a live reference.
    access_.throwException(saved_);
    access_.freeObject(saved_);
}

object_access* contextOnCallingThread(object_access& proto) {
    object_access* here = proto.getNew(0);
    here->vm = proto.vm;
    here->setNewThread();
    return here;
}

}  // namespace drl
