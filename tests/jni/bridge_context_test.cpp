/*
 * Copies contexts and moves them between threads, checking which references each one holds and who
 * must release them. A JNIEnv and local references belong to one thread, so a context that moves
 * needs a global reference to its object and must take on the new thread's environment before it
 * is used there. Workers leave results in captured locals, which the test reads after join, and
 * detach themselves from the VM as their last step. The final test stays on one thread and checks
 * that repeated operations leave no local references behind.
 */
#include "bridge_fixture.h"

#include <memory>
#include <thread>

#include "support/java_string.h"

namespace drl::jnitest {
namespace {

using Contexts = BridgeTest;

TEST_F(Contexts, MovedToAnotherThread) {
    jobject fields = newObject("drl/jni/Fields");
    java_object ctx(env, H(fields));
    // The id is looked up here but used on the worker too: field ids, unlike local references, are
    // not tied to a thread.
    const jhandle intField = ctx.getAFieldRef("i", "I");
    std::unique_ptr<object_access> moved(ctx.getForNewThread(1));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->ownsObject, 1);
    EXPECT_NE(moved->object, 0);
    // A local reference would be invalid on the worker, so the copy has to carry a global one.
    EXPECT_EQ(env->GetObjectRefType(J(moved->object)), JNIGlobalRefType);
    EXPECT_EQ(moved->vm, drl::test::javaVm());

    JNIEnv* otherEnv = nullptr;
    int seen = 0;
    std::string text;
    std::thread worker([&] {
        // Must come first on the worker, because every later call through the context uses the
        // environment set here.
        moved->setNewThread();
        otherEnv = moved->env;
        seen = moved->getIntField(intField);
        // Written on the worker and read back through ctx after the join, which proves that both
        // contexts reach the same object.
        moved->setIntField(intField, 4321);
        std::unique_ptr<java_string> str(moved->getAString("str", nullptr));
        if (str) {
            std::unique_ptr<char[]> t(str->toText());
            text = t.get();
        }
        const jhandle square = moved->createNewObject("drl/jni/Square", "()V", nullptr);
        moved->freeObject(square);
        // Has to happen before the detach, since deleting a reference needs the environment of an
        // attached thread.
        moved.reset();  // releases the global reference on this thread
        drl::test::javaVm()->DetachCurrentThread();
    });
    worker.join();
    EXPECT_NE(otherEnv, nullptr);
    EXPECT_NE(otherEnv, env);
    EXPECT_EQ(seen, 0x12345678);
    EXPECT_EQ(text, "field");
    EXPECT_EQ(ctx.getIntField(intField), 4321);
}

// The argument decides what a copy holds. getForNewThread(0) gives an empty context that keeps the
// environment, getCopy(0) borrows the same handle, and getCopy(1) owns a reference of its own.
TEST_F(Contexts, CopiesAndTheirOwnership) {
    jobject fields = newObject("drl/jni/Fields");
    java_object ctx(env, H(fields));

    std::unique_ptr<object_access> bare(ctx.getForNewThread(0));
    EXPECT_EQ(bare->object, 0);
    EXPECT_EQ(bare->cls, 0);
    EXPECT_EQ(bare->ownsObject, 0);
    EXPECT_EQ(bare->env, env);

    std::unique_ptr<object_access> same(ctx.getCopy(0));
    EXPECT_EQ(same->object, ctx.object);
    EXPECT_EQ(same->ownsObject, 0);
    EXPECT_NE(same->cls, 0);

    std::unique_ptr<object_access> owning(ctx.getCopy(1));
    EXPECT_EQ(owning->ownsObject, 1);
    // An owned reference may differ in value from the original handle, so the objects are
    // compared, not the handles.
    EXPECT_TRUE(owning->amSameAs(ctx.object));

    java_object classOnly(env, "drl/jni/Fields");
    // Without an object there is nothing to own, and the copies carry the same class handle on.
    std::unique_ptr<object_access> sharedClass(classOnly.getForNewThread(1));
    EXPECT_EQ(sharedClass->cls, classOnly.cls);
    EXPECT_EQ(sharedClass->object, 0);
    std::unique_ptr<object_access> copyClass(classOnly.getCopy(0));
    EXPECT_EQ(copyClass->cls, classOnly.cls);

    std::unique_ptr<object_access> fresh(ctx.getNew(H(fields)));
    // getNew borrows the handle it is given and does not own it, so the caller's reference must
    // outlive the context.
    EXPECT_EQ(fresh->object, H(fields));
    EXPECT_NE(fresh->cls, 0);
    EXPECT_EQ(fresh->ownsObject, 0);
}

TEST_F(Contexts, VmConstructorAttachesTheCallingThread) {
    const jhandle vmHandle = H(drl::test::javaVm());
    java_object here(vmHandle);
    EXPECT_EQ(here.env, env);
    EXPECT_EQ(here.getVM(), vmHandle);

    JNIEnv* attached = nullptr;
    int fromJava = 0;
    std::thread worker([&] {
        java_object there(vmHandle);
        attached = there.env;
        java_object square(there.env, "drl/jni/Square");
        // This gives 0, and 1 is added below only if setVM keeps the environment of a thread that
        // is already attached. The expected total of 1 therefore checks both.
        fromJava = square.callMyStaticIntMethod(0, nullptr);  // no method: 0, no crash
        there.setVM(vmHandle);
        if (there.env == attached) fromJava += 1;
        drl::test::javaVm()->DetachCurrentThread();
    });
    worker.join();
    EXPECT_NE(attached, nullptr);
    EXPECT_NE(attached, env);
    EXPECT_EQ(fromJava, 1);

    java_object cleared(env, H(newObject("drl/jni/Square")));
    // setVM resets the context: object and class are dropped, and only the calling thread's
    // environment remains.
    cleared.setVM(vmHandle);
    EXPECT_EQ(cleared.object, 0);
    EXPECT_EQ(cleared.cls, 0);
    EXPECT_EQ(cleared.env, env);
}

// A context that fetched the sync object on this thread and is then moved to another one: the
// move must not use this thread's environment there (-Xcheck:jni reports a wrong-thread use).
TEST_F(Contexts, SetVmOnAnotherThreadReleasesTheSyncObjectThere) {
    const jhandle vmHandle = H(drl::test::javaVm());
    java_object ctx(vmHandle);
    // Fetched here so that the context really holds something to release when it moves.
    ASSERT_NE(ctx.getEweSyncObject(), 0);
    JNIEnv* moved = nullptr;
    std::thread worker([&] {
        ctx.setVM(vmHandle);
        moved = ctx.env;
        // Reads the field directly, because the getter would fetch the object again and hide a
        // handle that was kept.
        EXPECT_EQ(ctx.eweSyncObject, 0);
        EXPECT_NE(ctx.getEweSyncObject(), 0) << "fetched again on the new thread";
        // Drops the object fetched on the worker while the worker is still attached; after the
        // detach its environment could no longer be used.
        ctx.setVM(vmHandle);
        drl::test::javaVm()->DetachCurrentThread();
    });
    worker.join();
    EXPECT_NE(moved, nullptr);
    EXPECT_NE(moved, env);
    // Until this call the context still points to the environment of the ended worker.
    ctx.setVM(vmHandle);
    EXPECT_EQ(ctx.env, env);
}

TEST_F(Contexts, ManyOperationsKeepTheLocalFrameSmall) {
    // A local reference left behind per round would overflow this frame and -Xcheck:jni says so.
    ASSERT_EQ(env->PushLocalFrame(16), 0);
    {
        jobject fields = newObject("drl/jni/Fields");
        java_object ctx(env, H(fields));
        char dest[32];
        jhandle cache = 0;
        // With room for 16 references, one left behind per round would exceed the frame long
        // before round 200.
        for (int round = 0; round < 200; ++round) {
            // The first round fills cache with the field id, and the later string calls reuse it.
            ctx.stringFieldToText(dest, 31, "str", &cache);
            std::unique_ptr<java_string> s(ctx.getAString("str", &cache));
            java_string replacement("field", -1);
            ctx.setAString(&replacement, "str", &cache);
            std::unique_ptr<java_string> byId(ctx.getStringField(cache));
            // A failed lookup raises an error object in the VM, so these paths must clean up after
            // themselves too.
            EXPECT_EQ(ctx.getClassRef("no/such/Class"), 0);
            const jhandle vmClass = ctx.getClassRef("ewe/sys/Vm");
            ctx.releaseRef(vmClass);
            EXPECT_EQ(ctx.getFieldRef(ctx.cls, "missing", "I"), 0);
            EXPECT_EQ(ctx.amOfType("java/lang/Object"), 1);
            ctx.setNativeData(&dest);
            EXPECT_EQ(ctx.getNativeData(), &dest);
            std::unique_ptr<object_access> copy(ctx.getForNewThread(1));
            java_object fresh(env, 0);
            EXPECT_NE(fresh.getEweSyncObject(), 0);
            const jhandle current = fresh.callSuspendResume(0);
            EXPECT_NE(current, 0);
            // The returned coroutine reference belongs to the caller and has to be freed in every
            // round.
            fresh.freeObject(current);
        }
        EXPECT_STREQ(dest, "field");
    }
    // The block above ends first, so ctx is destroyed while the references of this frame are still
    // valid.
    env->PopLocalFrame(nullptr);
}

}  // namespace
}  // namespace drl::jnitest
