// Helpers of the Ewe glue tests: the stand-in coroutines and handles, and threads of the test.
#pragma once

#include <gtest/gtest.h>

#include <thread>

#include "bridge_fixture.h"

namespace drl::jnitest {

constexpr long kAwaitMs = 10000;  // the longest a test waits for another thread

class EweTest : public BridgeTest {
protected:
    jclass coroutineClass() { return findClass("ewe/sys/Coroutine"); }

    jobject newCoroutine() { return newObject("ewe/sys/Coroutine"); }

    // The calling thread's Coroutine.getCurrent() answers coroutine from now on (null: the shared one).
    static void setOwnCoroutine(JNIEnv* e, jobject coroutine) {
        jclass cls = e->FindClass("ewe/sys/Coroutine");
        e->CallStaticVoidMethod(cls, e->GetStaticMethodID(cls, "setOwn", "(Lewe/sys/Coroutine;)V"),
                                coroutine);
        EXPECT_FALSE(e->ExceptionCheck());
        e->DeleteLocalRef(cls);
    }

    void TearDown() override {
        setOwnCoroutine(env, nullptr);
        BridgeTest::TearDown();
    }

    bool awaitWakeups(jobject coroutine, int n) {
        jclass cls = coroutineClass();
        const bool ok = env->CallBooleanMethod(
            coroutine, env->GetMethodID(cls, "awaitWakeups", "(IJ)Z"), n, jlong{kAwaitMs});
        return ok && !env->ExceptionCheck();
    }

    int wakeups(jobject coroutine) { return intField(coroutine, "wakeups"); }

    bool awaitWakerEnded(jobject coroutine) {
        jclass cls = coroutineClass();
        const bool ok = env->CallBooleanMethod(
            coroutine, env->GetMethodID(cls, "awaitWakerEnded", "(J)Z"), jlong{kAwaitMs});
        return ok && !env->ExceptionCheck();
    }

    int intField(jobject obj, const char* name) {
        jclass cls = env->GetObjectClass(obj);
        const int value = env->GetIntField(obj, env->GetFieldID(cls, name, "I"));
        env->DeleteLocalRef(cls);
        return value;
    }

    bool staticBoolCall(const char* className, const char* name, const char* sig, jlong arg) {
        jclass cls = findClass(className);
        const bool ok = env->CallStaticBooleanMethod(cls, env->GetStaticMethodID(cls, name, sig), arg);
        return ok && !env->ExceptionCheck();
    }

    void staticVoidCall(const char* className, const char* name) {
        jclass cls = findClass(className);
        env->CallStaticVoidMethod(cls, env->GetStaticMethodID(cls, name, "()V"));
        EXPECT_FALSE(env->ExceptionCheck());
    }

    // Runs body on a new thread attached to the VM, detached again when body returns.
    template <typename Body>
    static void onAttachedThread(Body body) {
        std::thread worker([&] {
            JNIEnv* e = drl::test::jniEnv();
            ASSERT_NE(e, nullptr);
            body(e);
            drl::test::javaVm()->DetachCurrentThread();
        });
        worker.join();
    }
};

}  // namespace drl::jnitest
