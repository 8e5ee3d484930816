/*
 * Exercises native handles for Java methods and fields, which pick the JNI call by a type letter
 * taken from the signature. Tables pair a member with its expected letter and a check that
 * compares typed access, access through a JValue cell and access with the wrong letter. Some rows
 * share Java objects and count calls on them, so their order matters. Two further tests cover
 * behavior while an exception is pending and handles that outlive the call that made them and
 * serve another thread.
 */
#include <cstring>
#include <functional>
#include <memory>

#include "ewe_fixture.h"
#include "support/java_members.h"

namespace drl::jnitest {
namespace {

using MemberHandles = EweTest;

// Compares the whole cell and not one member, so a stray byte outside the narrower types is
// noticed too.
bool allZero(const JValue& cell) {
    static const unsigned char zero[sizeof(JValue)] = {};
    return std::memcmp(&cell, zero, sizeof cell) == 0;
}

// Builds each method handle twice, without and with the forNewThread argument, and expects the
// same letter from both. The contexts made from an object serve instance methods and one static
// method; those made from a class name serve static methods only.
TEST_F(MemberHandles, MethodsByReturnLetter) {
    jobject methods = newObject("drl/jni/Methods");
    jobject members = newObject("drl/jni/Members");
    java_object ctx(env, H(methods));
    java_object membersCtx(env, H(members));
    java_object methodsClass(env, "drl/jni/Methods");
    java_object membersClass(env, "drl/jni/Members");

    struct Row {
        const char* what;
        // Not owned: points at one of the contexts above, which outlive the table.
        object_access* on;
        const char* name;
        const char* sig;
        bool isStatic;
        // Zero stands for a signature from which no return letter can be taken, as in the row
        // without ')'.
        char letter;
        std::function<void(method_handle&)> check;
    };
    const Row rows[] = {
        {"int result", &ctx, "answer", "()I", false, 'I',
         [&](method_handle& m) {
             EXPECT_EQ(m.callInt(nullptr, 0), 42);
             EXPECT_EQ(m.call(nullptr, 0).i, 42);
             // The method returns int, so callLong must give 0 and not a converted 42.
             EXPECT_EQ(m.callLong(nullptr, 0), 0) << "the wrong letter calls nothing";
         }},
        {"arguments", &ctx, "addInt", "(II)I", false, 'I',
         [&](method_handle& m) {
             JValue args[2];
             args[0].i = 40;
             args[1].i = 2;
             EXPECT_EQ(m.callInt(args, 1), 42);
         }},
        {"array result is L", &membersCtx, "numbers", "()[I", false, 'L',
         [&](method_handle& m) {
             EXPECT_EQ(m.callInt(nullptr, 0), 0);
             // The counter tells a refused call from one whose result was dropped: callInt on an
             // array method must leave it at 0, and the call below then raises it to 1.
             EXPECT_EQ(intField(members, "calls"), 0) << "callInt reached Java";
             const JValue cell = m.call(nullptr, 0);
             EXPECT_EQ(env->GetArrayLength(J<jintArray>(cell.l)), 3);
             EXPECT_EQ(intField(members, "calls"), 1);
         }},
        {"void with no arguments", &membersCtx, "touch", "()V", false, 'V',
         [&](method_handle& m) {
             EXPECT_TRUE(allZero(m.call(nullptr, 0))) << "a void call leaves the cell unset";
             // The counter stands at 1 after the array row, so call makes it 2 and callVoid makes
             // it 3. Moving or removing either row changes these numbers.
             EXPECT_EQ(intField(members, "calls"), 2) << "call dispatches to callVoid";
             m.callVoid(nullptr, 0);
             EXPECT_EQ(intField(members, "calls"), 3);
         }},
        {"double through the cell", &ctx, "half", "(D)D", false, 'D',
         [&](method_handle& m) {
             JValue arg;
             arg.d = 2.5;
             const JValue cell = m.call(&arg, 0);
             // Half of 2.5 is 1.25, exact in binary, so equality holds. The value is read from the
             // cell through the context's accessor.
             EXPECT_EQ(ctx.getJdouble(cell), 1.25);
         }},
        {"boolean", &ctx, "not", "(Z)Z", false, 'Z',
         [&](method_handle& m) {
             JValue arg{};
             arg.z = 0;
             EXPECT_EQ(m.callBoolean(&arg, 0), 1);
             EXPECT_EQ(m.call(&arg, 0).z, 1);
         }},
        {"missing method", &ctx, "nothing", "()I", false, 'I',
         [&](method_handle& m) {
             // A failed lookup leaves a handle with reference 0; using it yields zero results and
             // does not end the test.
             EXPECT_EQ(m.getMethodRef(), 0);
             EXPECT_EQ(m.callInt(nullptr, 0), 0);
             EXPECT_TRUE(allZero(m.call(nullptr, 0)));
         }},
        {"signature without ')'", &ctx, "answer", "I", false, 0,
         [&](method_handle& m) { EXPECT_EQ(m.callInt(nullptr, 0), 0); }},
        {"static on a class context", &methodsClass, "sAddInt", "(II)I", true, 'I',
         [&](method_handle& m) {
             JValue args[2];
             args[0].i = 2;
             args[1].i = 3;
             EXPECT_EQ(m.callInt(args, 0), 5);
             EXPECT_EQ(m.call(args, 0).i, 5);
         }},
        {"static object result", &membersClass, "sName", "()Ljava/lang/String;", true, 'L',
         [&](method_handle& m) { EXPECT_EQ(javaText(m.callObject(nullptr, 0)), "members"); }},
        {"static from an object context", &ctx, "sNegShort", "(S)S", true, 'S',
         [&](method_handle& m) {
             JValue arg{};
             arg.s = 7;
             EXPECT_EQ(m.callShort(&arg, 0), -7);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (int forNewThread = 0; forNewThread < 2; ++forNewThread) {
            ASSERT_EQ(env->PushLocalFrame(16), 0);
            // The handle is deleted through its base type, so the table can treat static and
            // instance methods alike.
            std::unique_ptr<method_handle> m;
            if (row.isStatic) {
                m = std::make_unique<a_static_method>(*row.on, row.name, row.sig, forNewThread);
            } else {
                m = std::make_unique<a_method>(*row.on, row.name, row.sig, forNewThread);
            }
            EXPECT_EQ(m->typeLetter(), row.letter);
            if (forNewThread == 0) row.check(*m);  // the checks count calls: run them once
            // Contexts made from a class name hold no object and are skipped. For the others the
            // kept object must be a global reference, because a local one is valid only on its own
            // thread and until its frame is popped.
            if (forNewThread && row.on->object != 0) {
                EXPECT_EQ(env->GetObjectRefType(J(m->context()->object)), JNIGlobalRefType);
            }
            // Destroyed before the frame is popped, so any local reference the handle still uses
            // is valid while it cleans up.
            m.reset();
            env->PopLocalFrame(nullptr);
        }
    }
}

// Runs each row once on a newly built field handle. Values written by a row stay in the shared
// Fields object, which works because no later row reads the same field.
TEST_F(MemberHandles, FieldsByTypeLetter) {
    jobject fields = newObject("drl/jni/Fields");
    jobject members = newObject("drl/jni/Members");
    java_object ctx(env, H(fields));
    java_object fieldsClass(env, "drl/jni/Fields");

    struct Row {
        const char* what;
        // Null selects the lookup through the class context; otherwise the handle is built on this
        // object.
        jobject object;
        const char* name;
        const char* sig;
        bool isStatic;
        char letter;
        std::function<void(field_handle&)> check;
    };
    // The char row expects 0xffff because a Java char is an unsigned 16-bit value; read as a
    // signed short it would be -1.
    const Row rows[] = {
        {"int", fields, "i", "I", false, 'I',
         [&](field_handle& f) {
             EXPECT_EQ(f.getInt(), 0x12345678);
             EXPECT_EQ(f.get().i, 0x12345678);
             EXPECT_EQ(f.getLong(), 0) << "the wrong letter reads nothing";
             JValue v{};
             v.i = 9;
             f.set(v);
             // Read back through plain JNI, so a fault shared by the handle's getter and setter
             // cannot hide.
             EXPECT_EQ(intField(fields, "i"), 9);
             f.setLong(1);
             EXPECT_EQ(intField(fields, "i"), 9) << "the wrong letter writes nothing";
         }},
        {"array is L", members, "numbers", "[I", false, 'L',
         [&](field_handle& f) {
             const JValue cell = f.get();
             EXPECT_EQ(env->GetArrayLength(J<jintArray>(cell.l)), 3);
             EXPECT_EQ(f.getInt(), 0);
         }},
        {"double", fields, "d", "D", false, 'D',
         [&](field_handle& f) {
             EXPECT_EQ(ctx.getJdouble(f.get()), -2.25);
             JValue v{};
             ctx.setJdouble(&v, 8.5);
             f.set(v);
             EXPECT_EQ(f.getDouble(), 8.5);
         }},
        {"boolean", fields, "z", "Z", false, 'Z',
         [&](field_handle& f) {
             EXPECT_EQ(f.getBoolean(), 1);
             f.setBoolean(0);
             EXPECT_EQ(f.get().z, 0);
         }},
        {"char", fields, "c", "C", false, 'C',
         [&](field_handle& f) { EXPECT_EQ(f.get().c, 0xffff); }},
        {"missing field: all-zero cell", fields, "nothing", "J", false, 'J',
         [&](field_handle& f) {
             EXPECT_EQ(f.getFieldRef(), 0);
             // For a field that was not found the whole cell must be zero, not just the long
             // member named by the signature.
             EXPECT_TRUE(allZero(f.get()));
             f.setLong(5);  // nothing to write to, no crash
         }},
        {"static through the class", nullptr, "si", "I", true, 'I',
         [&](field_handle& f) {
             EXPECT_EQ(f.getInt(), -5);
             f.setInt(-6);
             EXPECT_EQ(f.getInt(), -6);
             // Static fields outlive this test's objects, so the first value is put back for
             // whatever reads it next.
             f.setInt(-5);
         }},
        {"static array", members, "sNumbers", "[I", true, 'L',
         [&](field_handle& f) { EXPECT_EQ(env->GetArrayLength(J<jintArray>(f.get().l)), 2); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(env->PushLocalFrame(16), 0);
        std::unique_ptr<field_handle> f;
        if (row.object == nullptr) {
            f = std::make_unique<a_static_field>(fieldsClass, row.name, row.sig, 0);
        } else if (row.isStatic) {
            // The object is passed beside the context because the Members rows name a different
            // object from the one ctx was made with.
            f = std::make_unique<a_static_field>(ctx, H(row.object), row.name, row.sig, 0);
        } else {
            f = std::make_unique<a_field>(ctx, H(row.object), row.name, row.sig, 0);
        }
        EXPECT_EQ(f->typeLetter(), row.letter);
        row.check(*f);
        f.reset();
        env->PopLocalFrame(nullptr);
    }
}

// With an exception pending, the handles must neither reach Java nor replace that exception. Both
// handles are made before the throw, and the same two are used again once it is taken, to show
// that they still work.
TEST_F(MemberHandles, NothingRunsOverAPendingException) {
    jobject methods = newObject("drl/jni/Methods");
    java_object ctx(env, H(methods));
    a_method record(ctx, "record", "(I)V", 0);
    a_field last(ctx, "last", "I", 0);
    jclass ise = findClass("java/lang/IllegalStateException");
    env->ThrowNew(ise, "pending");
    JValue arg{};
    arg.i = 3;
    record.callVoid(&arg, 0);
    // This 0 alone proves little, since the field may really hold 0. The read after the exception
    // is taken settles it: neither the 3 given to record nor the 4 given to setInt has arrived.
    EXPECT_EQ(last.getInt(), 0);
    last.setInt(4);
    EXPECT_EQ(takeExceptionClass(), "java.lang.IllegalStateException") << "the caller's stays";
    EXPECT_EQ(last.getInt(), 0);
    record.callVoid(&arg, 0);
    // The same call with the same argument now stores 3, so the earlier silence came from the
    // pending exception and not from a bad handle.
    EXPECT_EQ(last.getInt(), 3);
}

// Builds the handles with forNewThread set, drops the contexts, objects and local frame they were
// made from, and only then uses them on a second thread.
TEST_F(MemberHandles, ForNewThreadServesAnotherThreadAfterTheCallReturned) {
    std::unique_ptr<a_field> field;
    std::unique_ptr<a_method> method;
    ASSERT_EQ(env->PushLocalFrame(16), 0);
    {
        jobject fields = newObject("drl/jni/Fields");
        jobject methods = newObject("drl/jni/Methods");
        java_object ctx(env, H(fields));
        java_object methodsCtx(env, H(methods));
        field = std::make_unique<a_field>(ctx, "i", "I", 1);
        method = std::make_unique<a_method>(methodsCtx, "answer", "()I", 1);
    }
    env->PopLocalFrame(nullptr);  // the caller's local references are gone now
    int read = 0;
    int answered = 0;
    onAttachedThread([&](JNIEnv*) {
        // A JNIEnv belongs to one thread, so each handle's context is switched to this thread
        // before the first access through it.
        field->context()->setNewThread();
        method->context()->setNewThread();
        read = field->getInt();
        answered = method->callInt(nullptr, 0);
        field.reset();  // releases its global references on this thread
        method.reset();
    });
    // The results were carried out in plain ints, so the comparisons run on the test's own thread.
    EXPECT_EQ(read, 0x12345678);
    EXPECT_EQ(answered, 42);
}

}  // namespace
}  // namespace drl::jnitest
