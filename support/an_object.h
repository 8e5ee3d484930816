#pragma once
#include <atomic>

#include "support/java_members.h"

// One Java object in a private context (see member_context; keep plays the part of
// forNewThread). One made with keep may be handed to another thread, which calls setNewThread
// first; one made without it serves the calling thread within its native call.
class an_object {
public:
    an_object(object_access& access, jhandle object, int keep);
    // A new object of the class by its no-argument constructor (0 when none could be made).
    an_object(object_access& access, const char* className, int keep);
    virtual ~an_object();
    an_object(const an_object&) = delete;
    an_object& operator=(const an_object&) = delete;

    // The caller's class reference, which stays the caller's to release.
    an_object& setClass(jhandle cls);
    an_object& setClass(const char* name);
    // A nonzero cache is the ID; otherwise the lookup on the context, stored in the cache.
    jhandle checkMethod(const char* name, const char* sig, jhandle& cache);
    jhandle checkField(const char* name, const char* sig, jhandle& cache);
    void setNewThread();
    jhandle getObject() const;
    object_access* context() const { return context_.get(); }
    int isKept() const { return keep_; }

private:
    an_object(object_access& access, jhandle made, int keep, bool freeMade);

    member_context context_;
    int keep_;
};

// Drives a Java ewe/sys/Handle object: progress, stop request, flags, error and return value.
// Each operation runs between the context's Ewe monitor operations. Calls are not made over a
// pending Java exception; the Java members' own exceptions stay pending.
class ewe_handle : public an_object {
public:
    using an_object::an_object;

    void changed();
    void setProgress(float progress, int notify);
    int shouldStop();
    void set(int value);
    int check();
    void setFlags(int toSet, int toClear);
    void setErrorCode(int code);
    void setError(jhandle jstring);
    void setErrorObject(jhandle object);
    // The message (modified UTF-8; null clears the error) as a Java string in "error".
    void setErrorMessage(const char* message);
    // A new exception of the class with the message in "errorObject" (0 when none was made).
    void setException(const char* className, const char* message);
    // With checkStop and "shouldStop" set: stores nothing, 0. Otherwise stores value, 1.
    int setReturnValue(jhandle value, int checkStop);

    // Member IDs shared by every ewe_handle of the process, looked up on ewe/sys/Handle itself
    // (an ID of a subclass's override would not serve a plain Handle).
    static std::atomic<jhandle> changedRef, setFlagsRef, checkRef, setRef, progressRef, stopRef;

private:
    jhandle cachedMember(std::atomic<jhandle>& cache, const char* name, const char* sig,
                         bool field);
    bool canCall();
    jhandle fieldNamed(const char* name, const char* sig);
};
