// Shared set-up of the bridge tests: each test runs in a local frame of its own on the VM's main
// thread and must leave no Java exception pending.
#pragma once

#include <gtest/gtest.h>
#include <jni.h>

#include <string>

#include "support/java_object.h"
#include "tests/harness/jvm_env.h"

namespace drl::jnitest {

inline jhandle H(const void* ref) { return reinterpret_cast<jhandle>(ref); }
template <typename T = jobject>
T J(jhandle h) {
    return reinterpret_cast<T>(h);
}

class BridgeTest : public ::testing::Test {
protected:
    JNIEnv* env = nullptr;

    void SetUp() override {
        env = drl::test::jniEnv();
        ASSERT_NE(env, nullptr);
        ASSERT_EQ(env->PushLocalFrame(64), 0);
    }

    void TearDown() override {
        EXPECT_FALSE(drl::test::takeJavaException(env)) << "a Java exception was left pending";
        env->PopLocalFrame(nullptr);
    }

    jclass findClass(const char* name) {
        jclass cls = env->FindClass(name);
        EXPECT_NE(cls, nullptr) << name;
        return cls;
    }

    // A new object of the class by its no-argument constructor (a local reference).
    jobject newObject(const char* className) {
        jclass cls = findClass(className);
        jmethodID ctor = env->GetMethodID(cls, "<init>", "()V");
        jobject obj = env->NewObject(cls, ctor);
        EXPECT_NE(obj, nullptr);
        return obj;
    }

    // The pending exception's class name ("" when none is pending); clears it.
    std::string takeExceptionClass() {
        jthrowable pending = env->ExceptionOccurred();
        if (pending == nullptr) return "";
        env->ExceptionClear();
        jclass cls = env->GetObjectClass(pending);
        jclass classClass = env->FindClass("java/lang/Class");
        jmethodID getName = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
        auto name = static_cast<jstring>(env->CallObjectMethod(cls, getName));
        if (env->ExceptionCheck()) env->ExceptionClear();
        const char* chars = env->GetStringUTFChars(name, nullptr);
        std::string result(chars);
        env->ReleaseStringUTFChars(name, chars);
        env->DeleteLocalRef(name);
        env->DeleteLocalRef(classClass);
        env->DeleteLocalRef(cls);
        env->DeleteLocalRef(pending);
        return result;
    }

    std::string javaText(jhandle text) {
        if (text == 0) return "<null>";
        const char* chars = env->GetStringUTFChars(J<jstring>(text), nullptr);
        std::string result(chars);
        env->ReleaseStringUTFChars(J<jstring>(text), chars);
        return result;
    }
};

}  // namespace drl::jnitest
