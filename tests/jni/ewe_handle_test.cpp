/*
 * Checks the native wrappers around Java handle objects from both sides: an operation runs on the
 * wrapper, then plain JNI reads the Java object to see what arrived, or the wrapper's own answer
 * is checked. A table drives the single operations, with each row preparing a new Java object,
 * acting through a short-lived wrapper and checking after the wrapper is gone. The remaining tests
 * cover method IDs shared between wrappers and objects created from a class name. The fixture
 * supplies the JNI environment and the helpers that create objects and read fields.
 */
#include <functional>
#include <memory>

#include "ewe_fixture.h"
#include "support/an_object.h"

namespace drl::jnitest {
namespace {

using EweHandles = EweTest;

// Each row runs twice, once for each value of the wrapper's last constructor argument, and must
// give the same result both times. The checks read Java fields directly, so a wrapper that merely
// remembered a value would not pass them.
TEST_F(EweHandles, OperationsReachTheJavaHandle) {
    java_object ctx(env, 0);
    struct Row {
        const char* what;
        std::function<void(jobject)> prepare;  // on the Java object
        std::function<void(ewe_handle&)> act;
        std::function<void(jobject)> check;
    };
    auto setBool = [&](jobject h, const char* name, bool v) {
        jclass cls = env->GetObjectClass(h);
        env->SetBooleanField(h, env->GetFieldID(cls, name, "Z"), v);
    };
    auto objectField = [&](jobject h, const char* name, const char* sig) {
        jclass cls = env->GetObjectClass(h);
        return env->GetObjectField(h, env->GetFieldID(cls, name, sig));
    };
    auto floatField = [&](jobject h, const char* name) {
        jclass cls = env->GetObjectClass(h);
        return env->GetFloatField(h, env->GetFieldID(cls, name, "F"));
    };
    auto none = [](jobject) {};
    // Created outside the local frames pushed in the loop below, so the reference stays valid for
    // the rows that store it and compare against it.
    const jobject marker = newObject("java/lang/Object");
    // In the flags row, setFlags(0x6, 0x2) has to leave 0x4 on a new object: bit 0x2 is given in
    // both arguments and ends up clear.
    const Row rows[] = {
        {"changed", none, [](ewe_handle& h) { h.changed(); },
         [&](jobject h) { EXPECT_EQ(intField(h, "changes"), 1); }},
        {"progress with notice", none, [](ewe_handle& h) { h.setProgress(0.5f, 1); },
         [&](jobject h) {
             EXPECT_EQ(floatField(h, "progress"), 0.5f);
             EXPECT_EQ(intField(h, "changes"), 1);
         }},
        {"progress without notice", none, [](ewe_handle& h) { h.setProgress(0.25f, 0); },
         [&](jobject h) {
             // 0.25 and 0.5 have exact binary forms, so comparing the floats for equality holds.
             EXPECT_EQ(floatField(h, "progress"), 0.25f);
             EXPECT_EQ(intField(h, "changes"), 0);
         }},
        {"stop request", [&](jobject h) { setBool(h, "shouldStop", true); },
         [](ewe_handle& h) { EXPECT_EQ(h.shouldStop(), 1); }, none},
        {"no stop request", none, [](ewe_handle& h) { EXPECT_EQ(h.shouldStop(), 0); }, none},
        {"set and check", none,
         [](ewe_handle& h) {
             h.set(7);
             EXPECT_EQ(h.check(), 7);
         },
         [&](jobject h) { EXPECT_EQ(intField(h, "status"), 7); }},
        {"flags", none, [](ewe_handle& h) { h.setFlags(0x6, 0x2); },
         [&](jobject h) { EXPECT_EQ(intField(h, "flags"), 0x4); }},
        {"error code", none, [](ewe_handle& h) { h.setErrorCode(-17); },
         [&](jobject h) { EXPECT_EQ(intField(h, "errorCode"), -17); }},
        {"error message, modified UTF-8", none,
         [](ewe_handle& h) { h.setErrorMessage("bad \xc3\xa9"); },
         [&](jobject h) {
             EXPECT_EQ(javaText(H(objectField(h, "error", "Ljava/lang/String;"))), "bad \xc3\xa9");
         }},
        {"exception object", none,
         [](ewe_handle& h) { h.setException("java/lang/IllegalStateException", "failed"); },
         [&](jobject h) {
             jobject thrown = objectField(h, "errorObject", "Ljava/lang/Object;");
             // IsInstanceOf answers true for a null reference, so null has to be ruled out first.
             // The assertion leaves only this lambda; the loop goes on.
             ASSERT_NE(thrown, nullptr);
             EXPECT_TRUE(env->IsInstanceOf(thrown, findClass("java/lang/IllegalStateException")));
         }},
        {"exception of a missing class", none,
         [](ewe_handle& h) { h.setException("no/such/Exception", "failed"); },
         [&](jobject h) { EXPECT_EQ(objectField(h, "errorObject", "Ljava/lang/Object;"), nullptr); }},
        {"return value", none, [&](ewe_handle& h) { EXPECT_EQ(h.setReturnValue(H(marker), 1), 1); },
         [&](jobject h) {
             // Two references to one object may differ in value, so identity is asked of the VM
             // and not tested with ==.
             EXPECT_TRUE(env->IsSameObject(objectField(h, "returnValue", "Ljava/lang/Object;"), marker));
         }},
        {"return value refused on a stop request", [&](jobject h) { setBool(h, "shouldStop", true); },
         [&](ewe_handle& h) { EXPECT_EQ(h.setReturnValue(H(marker), 1), 0); },
         [&](jobject h) { EXPECT_EQ(objectField(h, "returnValue", "Ljava/lang/Object;"), nullptr); }},
        {"return value without the stop check", [&](jobject h) { setBool(h, "shouldStop", true); },
         [&](ewe_handle& h) { EXPECT_EQ(h.setReturnValue(H(marker), 0), 1); },
         [&](jobject h) {
             EXPECT_TRUE(env->IsSameObject(objectField(h, "returnValue", "Ljava/lang/Object;"), marker));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (int keep = 0; keep < 2; ++keep) {
            ASSERT_EQ(env->PushLocalFrame(32), 0);
            // A new object for each pass keeps counters such as "changes" starting from zero,
            // which the expected values of 0 and 1 rely on.
            jobject javaHandle = newObject("ewe/sys/Handle");
            row.prepare(javaHandle);
            {
                // The inner scope ends the wrapper before the check runs, while the local
                // reference to the Java object is still valid.
                ewe_handle h(ctx, H(javaHandle), keep);
                row.act(h);
            }
            row.check(javaHandle);
            env->PopLocalFrame(nullptr);
        }
    }
}

// The ID cache is emptied first, so the wrapper of the CountingHandle is the one that fills it. An
// ID taken from that subclass would not be valid for the plain Handle that follows, which is why
// the order of the two wrappers matters.
TEST_F(EweHandles, SharedIdsComeFromHandleItself) {
    ewe_handle::checkRef.store(0);
    java_object ctx(env, 0);
    jobject counting = newObject("drl/jni/CountingHandle");
    jobject plain = newObject("ewe/sys/Handle");
    ewe_handle first(ctx, H(counting), 0);
    EXPECT_EQ(first.check(), -1) << "the override answers through the shared ID";
    ewe_handle second(ctx, H(plain), 0);
    second.set(12);
    EXPECT_EQ(second.check(), 12);
}

TEST_F(EweHandles, ObjectsByClassName) {
    java_object ctx(env, 0);
    an_object made(ctx, "ewe/sys/Handle", 1);
    // The assertion stops the test here on failure, as the checks below need a real object.
    ASSERT_NE(made.getObject(), 0);
    EXPECT_EQ(env->GetObjectRefType(J(made.getObject())), JNIGlobalRefType);
    jhandle cache = 0;
    const jhandle check = made.checkMethod("check", "()I", cache);
    EXPECT_NE(check, 0);
    EXPECT_EQ(cache, check);
    jhandle fieldCache = 0;
    EXPECT_NE(made.checkField("status", "I", fieldCache), 0);
    // A nonzero cache is returned with no lookup, so even the made-up 1234 comes back. It is only
    // compared here and must not be used for a call.
    jhandle preset = 1234;
    EXPECT_EQ(made.checkMethod("check", "()I", preset), 1234) << "a filled cache is the ID";
    made.setClass("drl/jni/CountingHandle");
    EXPECT_TRUE(env->IsSameObject(J(made.context()->cls), findClass("drl/jni/CountingHandle")));

    an_object missing(ctx, "no/such/Class", 0);
    EXPECT_EQ(missing.getObject(), 0);
    // Integer exists but has no constructor without arguments, so this covers a failure later than
    // that of the missing class above.
    an_object noDefaultCtor(ctx, "java/lang/Integer", 0);
    EXPECT_EQ(noDefaultCtor.getObject(), 0);
}

}  // namespace
}  // namespace drl::jnitest
