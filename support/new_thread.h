#pragma once
#include <memory>

#include "support/an_object.h"
#include "support/mThread.h"

// Native work on a thread of its own that reports its end to the Java side: by waking the Ewe
// coroutine that started it, or through a Handle object (whose flags then say running / ended,
// and nobody is woken). Subclasses provide run.
//
// The thread attaches itself to the VM for its body and detaches before it ends; the VM state it
// holds (its context, the Handle's reference, the calling coroutine) is released on that thread
// once the body and the report are done.
class new_thread : public mThread {
public:
    // Handle flags around the body: running is set and ended cleared before it, and the other
    // way round after it.
    static constexpr int kHandleRunning = 0x8000000;
    static constexpr int kHandleEnded = 0x40000000;

    explicit new_thread(void* arg);
    void threadStart() override;
    ~new_thread() override;

    // Remembers the calling coroutine (unless noWakeup) and takes a context for the new thread.
    void keepAccess(object_access& caller, int keep);
    // keepAccess(caller, 1), then startRunning(startArg): 1 when the thread runs.
    int start(object_access& caller, int startArg);
    int startWithHandle(object_access& caller, jhandle handleObject, int startArg);
    // A new ewe/sys/Handle for the thread, returned when the thread started (else 0).
    jhandle startAndMakeHandle(object_access& caller, int startArg);
    // Hands the calling coroutine to the resumer (once).
    void wakeupCallingThread();

protected:
    int noWakeup = 0;
    std::unique_ptr<object_access> access;
    std::unique_ptr<ewe_handle> handle;
    jhandle callingCoroutine = 0;  // a global reference

private:
    void releaseVmState();
};
