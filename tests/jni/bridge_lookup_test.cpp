/*
 * Checks how java_object finds classes, fields and methods, and how it answers type, allocation
 * and monitor questions. Failed lookups return 0 and leave no exception of their own, and one that
 * was pending beforehand is still the same object afterwards. Allocation differs: its exception is
 * left for the caller. Class references obtained by name are released by hand, as they are not
 * tied to the local frame.
 */
#include "bridge_fixture.h"

namespace drl::jnitest {
namespace {

using Lookups = BridgeTest;

TEST_F(Lookups, PendingExceptionStaysPendingWhateverTheOutcome) {
    java_object ctx(env, 0);
    const jhandle fields = ctx.getClassRef("drl/jni/Fields");
    ASSERT_NE(fields, 0);

    env->ThrowNew(findClass("java/lang/IllegalStateException"), "before the lookup");
    // Kept to compare by identity, so a new exception of the same class would not pass for the
    // first.
    jthrowable before = env->ExceptionOccurred();
    auto stillPending = [&](const char* step) {
        // ExceptionOccurred returns a new local reference on each call, which is why it is deleted
        // at the end of the step.
        jthrowable now = env->ExceptionOccurred();
        EXPECT_TRUE(now != nullptr && env->IsSameObject(now, before)) << step;
        env->DeleteLocalRef(now);
    };

    // JNI does not allow class or member lookups while an exception is pending, so the bridge has
    // to set it aside and raise it again.
    jhandle found = ctx.getClassRef("java/lang/String");
    EXPECT_NE(found, 0);
    stillPending("class found");
    // A failed lookup raises an error in the VM; that error must be dropped and must not take the
    // place of the first exception.
    EXPECT_EQ(ctx.getClassRef("no/such/Class"), 0);
    stillPending("class missing");
    EXPECT_EQ(ctx.getFieldRef(fields, "missing", "I"), 0);
    stillPending("field missing");
    EXPECT_NE(ctx.getFieldRef(fields, "i", "I"), 0);
    stillPending("field found");
    EXPECT_EQ(ctx.getStaticFieldRef(fields, "missing", "I"), 0);
    stillPending("static field missing");
    EXPECT_EQ(ctx.getMethodRef(fields, "missing", "()V", nullptr), 0);
    stillPending("method missing");
    EXPECT_EQ(ctx.getStaticMethodRef(fields, "missing", "()V", nullptr), 0);
    stillPending("static method missing");
    EXPECT_NE(ctx.getStaticMethodRef(fields, "szIsTrue", "()Z", nullptr), 0);
    stillPending("static method found");

    EXPECT_EQ(takeExceptionClass(), "java.lang.IllegalStateException");
    env->DeleteLocalRef(before);
    ctx.releaseRef(found);
    ctx.releaseRef(fields);
}

TEST_F(Lookups, FailedLookupsReturnZeroAndLeaveNothingPending) {
    java_object ctx(env, 0);
    const jhandle fields = ctx.getClassRef("drl/jni/Fields");
    ASSERT_NE(fields, 0);
    jhandle outCls = 0;
    EXPECT_EQ(ctx.getClassRef("no/such/Class"), 0);
    // The cast selects the handle overload; a bare 0 could also stand for a null name.
    EXPECT_EQ(ctx.getClassRef(static_cast<jhandle>(0)), 0);
    // The field exists as an int; the type is part of the lookup, so asking for a long finds
    // nothing.
    EXPECT_EQ(ctx.getFieldRef(fields, "i", "J"), 0);
    EXPECT_EQ(ctx.getStaticFieldRef(fields, "i", "I"), 0);  // an instance field
    EXPECT_EQ(ctx.getMethodRef(fields, "zIsTrue", "()I", &outCls), 0);
    // The class is reported even though the method was not found, here because of the wrong return
    // type.
    EXPECT_EQ(outCls, fields);
    EXPECT_EQ(ctx.getStaticMethodRef(fields, "zIsTrue", "()Z", nullptr), 0);  // not static
    EXPECT_EQ(ctx.getFieldRef(0, "i", "I"), 0);
    EXPECT_EQ(ctx.getMethodRef(0, "zIsTrue", "()Z", nullptr), 0);
    EXPECT_FALSE(env->ExceptionCheck());
    ctx.releaseRef(fields);
}

TEST_F(Lookups, ClassNamesInDescriptorFormAreFound) {
    java_object ctx(env, 0);
    const jhandle plain = ctx.getClassRef("ewe/sys/Vm");
    // The L and the semicolon are not part of the name JNI expects for a plain class, whereas
    // array names keep them.
    const jhandle descriptor = ctx.getClassRef("Lewe/sys/Vm;");
    const jhandle array = ctx.getClassRef("[I");
    const jhandle objectArray = ctx.getClassRef("[Ljava/lang/String;");
    ASSERT_NE(plain, 0);
    EXPECT_TRUE(ctx.isSameObject(plain, descriptor));
    EXPECT_NE(array, 0);
    EXPECT_NE(objectArray, 0);
    for (jhandle h : {plain, descriptor, array, objectArray}) ctx.releaseRef(h);
}

TEST_F(Lookups, ContextClassTypesAndAllocation) {
    jobject square = newObject("drl/jni/Square");
    java_object ctx(env, H(square));
    ASSERT_NE(ctx.cls, 0);
    EXPECT_EQ(ctx.amOfType("drl/jni/Shape"), 1);
    EXPECT_EQ(ctx.amOfType("java/lang/String"), 0);
    // An unknown type name counts as "not of that type" and leaves no exception.
    EXPECT_EQ(ctx.amOfType("no/such/Type"), 0);
    EXPECT_EQ(ctx.amSameAs(H(square)), 1);

    const jhandle super = ctx.getSuperclass(ctx.cls);
    const jhandle shape = ctx.getClassRef("drl/jni/Shape");
    EXPECT_TRUE(ctx.isSameObject(super, shape));
    // The first argument is the class being converted from, so a square fits a shape but not the
    // other way round.
    EXPECT_EQ(ctx.isAssignableFrom(ctx.cls, shape), 1);
    EXPECT_EQ(ctx.isAssignableFrom(shape, ctx.cls), 0);
    EXPECT_EQ(ctx.getSuperclass(0), 0);
    EXPECT_EQ(ctx.isAssignableFrom(0, shape), 0);

    const jhandle fresh = ctx.allocNew();
    ASSERT_NE(fresh, 0);
    EXPECT_EQ(env->GetIntField(J(fresh), env->GetFieldID(J<jclass>(ctx.cls), "side", "I")), 0)
        << "allocObject runs no constructor";

    EXPECT_EQ(ctx.allocObject(shape), 0);  // abstract
    EXPECT_EQ(takeExceptionClass(), "java.lang.InstantiationException");
    EXPECT_EQ(ctx.allocObject(0), 0);

    // Monitor calls return 0 for success, as in JNI, and each successful enter needs its exit;
    // handle 0 gives an error code instead.
    EXPECT_EQ(ctx.monitorEnter(H(square)), 0);
    EXPECT_EQ(ctx.monitorExit(H(square)), 0);
    EXPECT_NE(ctx.monitorEnter(0), 0);
    EXPECT_NE(ctx.monitorExit(0), 0);
    ctx.releaseRef(shape);
}

}  // namespace
}  // namespace drl::jnitest
