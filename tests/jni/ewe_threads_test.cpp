/*
 * Tests native threads that work with Java objects and the resumer that wakes Java coroutines from
 * a thread of its own. A new thread reports its end either by waking the coroutine that started it
 * or through a Handle, and the first table walks through both ways with and without exceptions.
 * Later tests cover batches, concurrent callers, bounded shutdown and the list that collects
 * coroutines for a later wake-up. Wake-ups happen on another thread, so the tests wait for
 * counters before judging them.
 */
#include <memory>

#include "ewe_fixture.h"
#include "support/CoroutineResumer.h"
#include "support/new_thread.h"

namespace drl::jnitest {
namespace {

// Whether the global resumer had been started (or had a thread) before the first test ran.
int gResumerStartedAtLoad = -1;

// Registered during static initialization, so googletest runs SetUp before the first test, and it
// owns the object. The sum is 0 only when both answers are 0; the initial -1 would show that SetUp
// did not run.
class ResumerAtLoad : public ::testing::Environment {
public:
    void SetUp() override { gResumerStartedAtLoad = resumer.wasStarted() + resumer.isStarted(); }
};
::testing::Environment* const kResumerAtLoad =
    ::testing::AddGlobalTestEnvironment(new ResumerAtLoad);

using EweThreads = EweTest;

// Records its Java thread, reads the kept object's "i" field, notes the Handle and may leave an
// exception pending behind it.
class ProbeThread : public new_thread {
public:
    explicit ProbeThread(bool leaveException) : new_thread(nullptr), leave_(leaveException) {}

    // The steps end with the throw, because the calls before it must not run over a pending
    // exception. A plain start leaves handle null, so changed() is then skipped.
    void run(void*) override {
        object_access& a = *access;
        java_object probe(a.env, "drl/jni/ThreadProbe");
        probe.callMyStaticVoidMethod(probe.getAStaticMethodRef("record", "()V"), nullptr, 0);
        probe.releaseRef(probe.cls);
        if (handle) handle->changed();
        seenField = a.getIntField(a.getAFieldRef("i", "I"));
        if (leave_) a.throwNewException("java/lang/IllegalStateException", "left behind");
    }

    // Written on the new thread; the test reads it only after join has succeeded.
    int seenField = 0;

private:
    bool leave_;
};

// Checks the value captured before the first test and not the present state, since other tests
// here start the global resumer.
TEST_F(EweThreads, GlobalResumerIsBuiltAtLoadAndNotStarted) {
    EXPECT_EQ(gResumerStartedAtLoad, 0);
}

// Every row must run the thread's body once, let it read the kept object and see it leave the VM.
// Rows with a Handle then compare its journal and expect no wake-up; the plain rows expect the
// coroutine to be woken.
TEST_F(EweThreads, NewThreadReportsItsEnd) {
    enum Start { kPlain, kWithHandle, kMakeHandle };
    struct Row {
        const char* what;
        Start how;
        bool leaveException;
        bool pendingAtStart;  // the caller starts it over a pending exception, which stays
    };
    const Row rows[] = {
        {"wakes the calling coroutine", kPlain, false, false},
        {"wakes it also after an exception", kPlain, true, false},
        {"reports through the given Handle", kWithHandle, false, false},
        {"reports through a Handle it makes", kMakeHandle, false, false},
        {"reports the end after an exception", kWithHandle, true, false},
        {"starts over a pending exception", kPlain, false, true},
        {"starts with a Handle over a pending exception", kWithHandle, false, true},
        {"makes a Handle over a pending exception", kMakeHandle, false, true},
    };
    // The one "changed" entry comes from ProbeThread::run. The flag calls on either side of it
    // mark start and end, the second with the two masks swapped, and the last must appear even
    // when run leaves an exception behind.
    const char* const kJournal = "flags(8000000,40000000);changed;flags(40000000,8000000);";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(env->PushLocalFrame(32), 0);
        // Resets the static records of the previous row, so the count of 1 checked below belongs
        // to this row alone.
        staticVoidCall("drl/jni/ThreadProbe", "clear");
        jobject coroutine = newCoroutine();
        setOwnCoroutine(env, coroutine);
        jobject fields = newObject("drl/jni/Fields");
        java_object caller(env, H(fields));

        // A raw pointer on purpose: the test gives up its hold with unref at the end of the row
        // and does not delete the thread.
        auto* thread = new ProbeThread(row.leaveException);
        jobject javaHandle = nullptr;
        int started = 0;
        // The Handle has to exist before the throw below, as JNI does not allow creating objects
        // over a pending exception.
        if (row.how == kWithHandle) javaHandle = newObject("ewe/sys/Handle");
        if (row.pendingAtStart) env->ThrowNew(findClass("java/lang/IllegalStateException"), "pending");
        switch (row.how) {
            case kPlain: started = thread->start(caller, 0); break;
            case kWithHandle: started = thread->startWithHandle(caller, H(javaHandle), 0); break;
            case kMakeHandle:
                javaHandle = J(thread->startAndMakeHandle(caller, 0));
                started = javaHandle != nullptr;
                break;
        }
        // ExceptionCheck and ExceptionClear are among the few JNI calls allowed while an exception
        // is pending. Clearing comes before the assertions and lookups below, and does nothing
        // when no exception is pending.
        EXPECT_EQ(env->ExceptionCheck(), row.pendingAtStart ? JNI_TRUE : JNI_FALSE);
        env->ExceptionClear();
        ASSERT_EQ(started, 1);
        // Join comes first, as both seenField and the Java-side record are written by the thread.
        ASSERT_EQ(thread->join(kAwaitMs), 1);
        EXPECT_EQ(thread->seenField, 0x12345678) << "the kept object on the new thread";
        jclass probe = findClass("drl/jni/ThreadProbe");
        EXPECT_EQ(env->CallStaticIntMethod(probe, env->GetStaticMethodID(probe, "recorded", "()I")), 1);
        EXPECT_FALSE(env->ExceptionCheck());
        EXPECT_TRUE(staticBoolCall("drl/jni/ThreadProbe", "awaitAllEnded", "(J)Z", kAwaitMs))
            << "the thread left the VM before it ended";

        if (javaHandle != nullptr) {
            jclass handleClass = env->GetObjectClass(javaHandle);
            auto journal = static_cast<jstring>(env->CallObjectMethod(
                javaHandle, env->GetMethodID(handleClass, "journal", "()Ljava/lang/String;")));
            EXPECT_FALSE(env->ExceptionCheck());
            EXPECT_EQ(javaText(H(journal)), kJournal);
            // A coroutine handed on after the thread's would be woken after it.
            jobject sentinel = newCoroutine();
            caller.suspendResume(H(sentinel));
            EXPECT_TRUE(awaitWakeups(sentinel, 1));
            // Zero means something only because the sentinel has been woken by now; without that
            // wait, a wake-up still on its way would go unnoticed.
            EXPECT_EQ(wakeups(coroutine), 0) << "a thread with a Handle wakes nobody";
        } else {
            EXPECT_TRUE(awaitWakeups(coroutine, 1));
            EXPECT_TRUE(awaitWakerEnded(coroutine)) << "the resumer left the VM after the batch";
        }
        thread->unref();
        env->PopLocalFrame(nullptr);
    }
}

// Gives a batch of three and then its first entry again, so the expected counts are 2, 1 and 1.
// The failing coroutine sits in the middle to show that the one behind it is still reached.
TEST_F(EweThreads, ResumerWakesEveryGivenCoroutine) {
    java_object ctx(env, 0);
    jobject twice = newCoroutine();
    jobject failing = newCoroutine();
    jobject after = newCoroutine();
    jclass cls = coroutineClass();
    env->SetBooleanField(failing, env->GetFieldID(cls, "failWakeup", "Z"), JNI_TRUE);
    {
        CoroutineResumer local(nullptr, 5);
        EXPECT_EQ(local.isStarted(), 0);
        const jhandle batch[] = {H(twice), H(failing), H(after)};
        local.resume(&ctx, batch, 3);
        local.resume(&ctx, batch, 1);
        EXPECT_EQ(local.isStarted(), 1);
        EXPECT_TRUE(awaitWakeups(twice, 2)) << "a coroutine given twice is woken twice";
        EXPECT_TRUE(awaitWakeups(after, 1)) << "a failing wake-up does not stop the next";
        // Needs no wait of its own: the coroutine behind it in the batch has already been woken.
        EXPECT_EQ(wakeups(failing), 1);
        EXPECT_TRUE(awaitWakerEnded(after));
    }  // stops and joins the thread
}

TEST_F(EweThreads, ResumerServesConcurrentCallers) {
    // A global reference, because local ones cannot be used from the caller threads.
    jobject shared = env->NewGlobalRef(newCoroutine());
    constexpr int kThreads = 4;
    constexpr int kRounds = 50;
    {
        CoroutineResumer local(nullptr, 5);
        std::thread callers[kThreads];
        for (auto& t : callers) {
            t = std::thread([&] {
                // Each caller works with its own JNIEnv and context and shares only the resumer
                // and the coroutine. It detaches before it ends, as an attached native thread has
                // to.
                JNIEnv* e = drl::test::jniEnv();
                java_object here(e, 0);
                const jhandle one = H(shared);
                for (int i = 0; i < kRounds; ++i) local.resume(&here, &one, 1);
                drl::test::javaVm()->DetachCurrentThread();
            });
        }
        for (auto& t : callers) t.join();
        EXPECT_TRUE(awaitWakeups(shared, kThreads * kRounds));
    }
    // Counted again after the resumer's thread has been joined: exactly 4 * 50 = 200, so neither a
    // lost nor a surplus wake-up passes.
    EXPECT_EQ(wakeups(shared), kThreads * kRounds);
    env->DeleteGlobalRef(shared);
}

// Uses a gate on the Java side to hold the resumer inside a wake-up, so that a shutdown with a
// short limit has to time out and a later one can succeed.
TEST_F(EweThreads, StoppingWaitsWithinABound) {
    java_object ctx(env, 0);
    CoroutineResumer idle(nullptr, 5);
    EXPECT_EQ(idle.shutdown(0), 1) << "a resumer never started has no thread to stop";
    EXPECT_EQ(idle.wasStarted(), 0);

    jobject blocked = newCoroutine();
    CoroutineResumer busy(nullptr, 5);
    staticVoidCall("ewe/sys/Coroutine", "closeGate");
    const jhandle one = H(blocked);
    busy.resume(&ctx, &one, 1);
    // Waits until the wake-up is really blocked; otherwise the short shutdown might finish before
    // the resumer got that far.
    EXPECT_TRUE(staticBoolCall("ewe/sys/Coroutine", "awaitBlocked", "(J)Z", kAwaitMs));
    EXPECT_EQ(busy.shutdown(50), 0) << "stuck in a wake-up: not stopped within the bound";
    // The gate is static, so it must be opened again for the second shutdown and for later tests
    // as well.
    staticVoidCall("ewe/sys/Coroutine", "openGate");
    EXPECT_EQ(busy.shutdown(static_cast<int>(kAwaitMs)), 1);
    EXPECT_EQ(busy.isEnded(), 1);
    busy.resume(&ctx, &one, 1);
    EXPECT_EQ(busy.pendingCount(), 0) << "a stopped resumer takes nothing it would never release";
}

// Adds from two attached threads and resumes from one unknown to the VM. The count follows the
// adds while the listed number follows distinct coroutines: after three adds they are 3 and 2.
TEST_F(EweThreads, ResumeListUsesTheCallingThreadsEnvironment) {
    jobject mine = newCoroutine();
    setOwnCoroutine(env, mine);
    // Made global because the other thread installs it as its own coroutine.
    jobject theirs = env->NewGlobalRef(newCoroutine());
    java_object ctx(env, 0);
    auto list = std::make_unique<ResumeList>();
    list->addCoroutine(ctx);
    list->addCoroutine(ctx);
    EXPECT_EQ(list->getCount(), 2);
    EXPECT_EQ(list->getListed(), 1) << "one coroutine is listed once";

    onAttachedThread([&](JNIEnv* e) {
        setOwnCoroutine(e, theirs);
        java_object there(e, 0);
        list->addCoroutine(there);
    });
    EXPECT_EQ(list->getListed(), 2);

    // A thread that never met the VM: the list attaches it for the call and detaches it again.
    bool detachedAfter = false;
    // A bare std::thread and not the attaching helper, so resume() starts without any JNIEnv.
    // GetEnv reports JNI_EDETACHED afterwards only if the list has undone its own attachment.
    std::thread plain([&] {
        list->resume();
        JNIEnv* e = nullptr;
        detachedAfter = drl::test::javaVm()->GetEnv(reinterpret_cast<void**>(&e),
                                                    JNI_VERSION_1_4) == JNI_EDETACHED;
    });
    plain.join();
    EXPECT_TRUE(detachedAfter);
    EXPECT_TRUE(awaitWakeups(mine, 1));
    EXPECT_TRUE(awaitWakeups(theirs, 1));
    // Resuming takes off one count for each coroutine woken, not for each add: 3 - 2 = 1, although
    // nothing is listed any more.
    EXPECT_EQ(list->getCount(), 1) << "three adds, two resumed";
    EXPECT_EQ(list->getListed(), 0);

    list->addCoroutine(ctx);
    list.reset();  // lets go of what is still listed
    env->DeleteGlobalRef(theirs);
}

// The first add of a list and the first resume of a resumer make their contexts over a pending
// exception of the caller, which stays pending for the caller.
TEST_F(EweThreads, FirstUseOverAPendingException) {
    jobject mine = newCoroutine();
    setOwnCoroutine(env, mine);
    java_object ctx(env, 0);
    jclass failure = findClass("java/lang/IllegalStateException");
    {
        ResumeList list;
        // Thrown after the list is built and before its first add, so the context made by that add
        // is created over the pending exception.
        env->ThrowNew(failure, "pending");
        list.addCoroutine(ctx);
        EXPECT_TRUE(env->ExceptionCheck());
        env->ExceptionClear();
        EXPECT_EQ(list.getListed(), 1);
    }
    CoroutineResumer local(nullptr, 5);
    const jhandle one = H(mine);
    env->ThrowNew(failure, "pending");
    local.resume(&ctx, &one, 1);
    EXPECT_TRUE(env->ExceptionCheck());
    env->ExceptionClear();
    EXPECT_TRUE(awaitWakeups(mine, 1));
}

// Adds up the wake-ups: suspendResume(0) only returns the current coroutine, passing one wakes it
// once, and the batch of two wakes it twice, which makes 3.
TEST_F(EweThreads, ContextOperationsReachTheResumer) {
    java_object ctx(env, 0);
    jobject mine = newCoroutine();
    setOwnCoroutine(env, mine);
    const jhandle current = ctx.suspendResume(0);
    EXPECT_TRUE(env->IsSameObject(J(current), mine));
    EXPECT_EQ(ctx.suspendResume(H(mine)), 0);
    const jhandle both[] = {H(mine), H(mine)};
    ctx.resume(both, 2);
    EXPECT_TRUE(awaitWakeups(mine, 3));
    EXPECT_EQ(resumer.isStarted(), 1);
}

}  // namespace
}  // namespace drl::jnitest
