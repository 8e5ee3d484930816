#pragma once
#include <atomic>
#include <memory>
#include <vector>

#include "support/Flag.h"
#include "support/mLock.h"
#include "support/mThread.h"
#include "support/object_access.h"

// Collects the coroutines that are to be woken together. Every VM call runs on the calling
// thread's own environment: addCoroutine on the caller's context, resume and the destructor on
// a context of the thread that calls them (attached for the call when it is not).
class ResumeList {
public:
    ResumeList();
    ~ResumeList();
    ResumeList(const ResumeList&) = delete;
    ResumeList& operator=(const ResumeList&) = delete;

    // Lists the caller's current coroutine once (however often it is added) and counts each add.
    void addCoroutine(object_access& caller);
    // Hands every listed coroutine to the resumer and lowers the count by their number.
    void resume();

    int getCount();   // added and not yet resumed
    int getListed();  // coroutines listed now

private:
    std::vector<jhandle> coroutines_;  // global references
    mLock lock_;
    int count_ = 0;
    // Carries the VM from the first addCoroutine; its own environment is never used.
    std::unique_ptr<object_access> access_;
};

// The one thread that wakes Ewe coroutines ("wakeup" of ewe/sys/Coroutine), started by the
// first resume. It holds a global reference of each coroutine until it has woken it, attaches
// itself to the VM only while it wakes a batch, and clears what a wake-up leaves pending.
class CoroutineResumer : public mThread {
public:
    // How long the unload waits for a started resumer to stop.
    static constexpr int kStopJoinMs = 2000;

    CoroutineResumer(void* arg, int priority);
    // Stops and joins a started thread (within kStopJoinMs, then without limit).
    ~CoroutineResumer() override;

    void run(void* arg) override;
    void stop(int arg) override;

    void resume(object_access* caller, const jhandle* coroutines, int count);
    // Stops a started thread and waits up to ms for its end: 1 when no thread runs afterwards.
    int shutdown(int ms);

    int pendingCount();
    int wasStarted() const { return everStarted_.load() ? 1 : 0; }

protected:
    std::vector<jhandle> pending;  // global references, in the order they came
    mLock lock;
    Flag resumeStarted;
    Flag stopRequested;
    std::unique_ptr<object_access> access;

private:
    void wake(std::vector<jhandle>& batch, bool callJava);

    int running_ = 0;  // the thread was created (under lock)
    std::atomic<bool> everStarted_{false};
};

// Built at load, started by the first resume (which nothing in the libraries makes). At unload
// a started resumer is stopped and joined within CoroutineResumer::kStopJoinMs; one that does
// not end in time is left in place rather than destroyed under its running thread.
extern CoroutineResumer& resumer;
