#pragma once
#include <jni.h>

#include "support/object_access.h"

namespace drl {

// Whether a Java exception is pending on the context's thread (no local reference is kept).
bool javaExceptionPending(object_access& access);

// Detaches the calling thread from the VM when this scope ends, if the thread was not attached
// when the scope began: a thread of our own that attached itself leaves the VM before it ends
// (and does not keep the VM from shutting down while it waits).
class VmThreadAttachment {
public:
    explicit VmThreadAttachment(JavaVM* vm);
    ~VmThreadAttachment();
    VmThreadAttachment(const VmThreadAttachment&) = delete;
    VmThreadAttachment& operator=(const VmThreadAttachment&) = delete;

private:
    JavaVM* vm_;
    bool wasAttached_ = true;
};

// Sets a pending Java exception aside for the scope and raises it again at its end, so that
// reference bookkeeping and calls the VM refuses over a pending exception can run.
class JavaExceptionAside {
public:
    explicit JavaExceptionAside(object_access& access);
    ~JavaExceptionAside();
    JavaExceptionAside(const JavaExceptionAside&) = delete;
    JavaExceptionAside& operator=(const JavaExceptionAside&) = delete;

private:
    object_access& access_;
    jhandle saved_;
};

// A context of the calling thread (attached when needed) with the VM of proto; the caller
// deletes it. proto's own environment is never used: it may belong to another thread.
object_access* contextOnCallingThread(object_access& proto);

}  // namespace drl
