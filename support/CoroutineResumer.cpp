#include "support/CoroutineResumer.h"

#include <algorithm>
#include <new>

#include "support/drl_log.h"
#include "support/jni_scopes.h"

namespace {

class Holding {
public:
    explicit Holding(mLock& lock) : lock_(lock) { lock_.lock(); }
    ~Holding() { lock_.unlock(); }
    Holding(const Holding&) = delete;
    Holding& operator=(const Holding&) = delete;

private:
    mLock& lock_;
};

// Runs body with a context of the calling thread made from proto; nothing when the thread cannot
// reach the VM. A pending exception of the caller is set aside meanwhile.
template <typename Body>
void onCallingThread(object_access& proto, Body body) {
    drl::VmThreadAttachment attachment(proto.vm);
    std::unique_ptr<object_access> here(drl::contextOnCallingThread(proto));
    if (here->env == nullptr) return;
    drl::JavaExceptionAside aside(*here);
    body(*here);
}

}  // namespace

// ---- the context operations ----

void object_access::resume(const jhandle* coroutines, int count) {
    resumer.resume(this, coroutines, count);
}

jhandle object_access::suspendResume(jhandle coroutine) {
    if (coroutine != 0) {
        resume(&coroutine, 1);
        return 0;
    }
    return callSuspendResume(0);
}

// ---- ResumeList ----

ResumeList::ResumeList() { coroutines_.reserve(10); }

ResumeList::~ResumeList() {
    if (access_ && !coroutines_.empty()) {
        onCallingThread(*access_, [&](object_access& here) {
            for (jhandle c : coroutines_) here.releaseRef(c);
        });
    }
    coroutines_.clear();
    count_ = 0;
}

void ResumeList::addCoroutine(object_access& caller) {
    Holding hold(lock_);
    ++count_;
    {
        drl::JavaExceptionAside aside(caller);
        if (!access_) access_.reset(caller.getForNewThread(0));
        const jhandle current = caller.suspendResume(0);
        if (current != 0) {
            const bool listed =
                std::any_of(coroutines_.begin(), coroutines_.end(),
                            [&](jhandle c) { return caller.isSameObject(c, current) != 0; });
            if (!listed) {
                coroutines_.reserve(coroutines_.size() + 1);
                const jhandle held = caller.holdRef(current);
                if (held != 0) coroutines_.push_back(held);
            }
            caller.freeObject(current);
        }
    }
    lock_.notifyAll();
}

void ResumeList::resume() {
    std::vector<jhandle> taken;
    {
        Holding hold(lock_);
        taken.swap(coroutines_);
        coroutines_.reserve(10);
        lock_.notifyAll();
    }
    if (taken.empty()) return;
    onCallingThread(*access_, [&](object_access& here) {
        here.resume(taken.data(), static_cast<int>(taken.size()));
        for (jhandle c : taken) here.releaseRef(c);  // the resumer holds its own
    });
    Holding hold(lock_);
    count_ = std::max(0, count_ - static_cast<int>(taken.size()));
}

int ResumeList::getCount() {
    Holding hold(lock_);
    return count_;
}

int ResumeList::getListed() {
    Holding hold(lock_);
    return static_cast<int>(coroutines_.size());
}

// ---- CoroutineResumer ----

CoroutineResumer::CoroutineResumer(void* arg, int priority) : mThread(arg, priority) {
    pending.reserve(10);
}

CoroutineResumer::~CoroutineResumer() {
    if (!shutdown(kStopJoinMs)) join(-1);
}

void CoroutineResumer::resume(object_access* caller, const jhandle* coroutines, int count) {
    if (caller == nullptr || caller->env == nullptr) return;
    Holding hold(lock);
    drl::JavaExceptionAside aside(*caller);
    if (resumeStarted.flag()) {
        access.reset(caller->getForNewThread(0));
        everStarted_.store(true);
        running_ = startRunning(0);
    }
    // A resumer that could not start, or is stopping, would never wake or release them.
    if (running_ && !stopRequested.isFlagged() && coroutines != nullptr && count > 0) {
        pending.reserve(pending.size() + static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const jhandle held = coroutines[i] != 0 ? caller->holdRef(coroutines[i]) : 0;
            if (held != 0) pending.push_back(held);
        }
    }
    lock.notifyAll();
}

void CoroutineResumer::stop(int) {
    Holding hold(lock);
    stopRequested.flag();
    lock.notifyAll();
}

int CoroutineResumer::shutdown(int ms) {
    if (!everStarted_.load()) return 1;
    stop(0);
    return join(ms);
}

int CoroutineResumer::pendingCount() {
    Holding hold(lock);
    return static_cast<int>(pending.size());
}

void CoroutineResumer::run(void*) {
    for (;;) {
        std::vector<jhandle> batch;
        bool stopping;
        {
            Holding hold(lock);
            while (!stopRequested.isFlagged() && pending.empty()) lock.wait(-1);
            stopping = stopRequested.isFlagged() != 0;
            batch.swap(pending);
        }
        // On a stop the remaining coroutines are only let go.
        if (!batch.empty()) wake(batch, !stopping);
        if (stopping) return;
    }
}

void CoroutineResumer::wake(std::vector<jhandle>& batch, bool callJava) {
    drl::VmThreadAttachment attachment(access->vm);
    access->setNewThread();
    if (access->env == nullptr) return;  // the VM is gone, and its references with it
    for (jhandle coroutine : batch) {
        if (callJava) {
            access->callSuspendResume(coroutine);
            // Nobody receives an exception of a wake-up here, and the next one needs none pending.
            if (drl::javaExceptionPending(*access)) access->clearCurrentException();
        }
        access->releaseRef(coroutine);
    }
}

// ---- the global resumer ----

namespace {

alignas(CoroutineResumer) unsigned char gResumerStorage[sizeof(CoroutineResumer)];

struct ResumerAtUnload {
    ~ResumerAtUnload() {
        if (resumer.shutdown(CoroutineResumer::kStopJoinMs)) {
            resumer.~CoroutineResumer();
        } else if (g_logLevel >= 0) {
            drl_log("CoroutineResumer: thread did not stop within %d ms; left running",
                    CoroutineResumer::kStopJoinMs);
        }
    }
};

}  // namespace

CoroutineResumer& resumer = *new (gResumerStorage) CoroutineResumer(nullptr, 5);

namespace {
ResumerAtUnload gResumerAtUnload;
}

// Named at link time (support/CMakeLists.txt): a library with the bridge carries the resumer and
// builds it at load even where nothing calls it.
extern "C" CoroutineResumer* drl_coroutine_resumer() { return &resumer; }
