/*
 * Calls Java methods and constructors through java_object contexts in a running VM and compares
 * results, fields and pending exceptions. A test wraps an object or a class in a context, looks up
 * ids by name and signature, packs the arguments into JValue cells and passes both to the call for
 * the wanted result type. H turns a JNI reference into the handle the bridge works with, J turns
 * it back, and handle 0 stands for none. Side effects are read back from fields, in part with
 * plain JNI, so that a bridge error cannot hide itself.
 */
#include "bridge_fixture.h"

namespace drl::jnitest {
namespace {

using Calls = BridgeTest;

// The cell is cleared first because its members share storage and a later call reads such a cell
// as a long.
JValue intCell(int v) {
    JValue cell{};
    cell.i = v;
    return cell;
}

TEST_F(Calls, InstanceMethodsWithEveryResultKind) {
    jobject methods = newObject("drl/jni/Methods");
    java_object ctx(env, H(methods));
    // Looks up an instance method id in the context's class. A missing method only records a
    // failure and yields 0; the call that follows then returns zero instead of crashing.
    auto m = [&](const char* name, const char* sig) {
        const jhandle id = ctx.getAMethodRef(name, sig, nullptr);
        EXPECT_NE(id, 0) << name;
        return id;
    };
    const jhandle obj = ctx.object;

    JValue two[2] = {intCell(40), intCell(2)};
    EXPECT_EQ(ctx.callIntMethod(obj, m("addInt", "(II)I"), two, 0), 42);
    JValue cell{};
    // The value needs more than 32 bits, so a path that cut it down to an int would give a wrong
    // product.
    cell.j = 0x0123456789abcdLL;
    EXPECT_EQ(ctx.callLongMethod(obj, m("shiftLong", "(J)J"), &cell, 0), 0x0123456789abcdLL << 4);
    ctx.setJdouble(&cell, 5.0);
    EXPECT_EQ(ctx.getJdouble(cell), 5.0);
    EXPECT_EQ(ctx.callDoubleMethod(obj, m("half", "(D)D"), &cell, 0), 2.5);
    cell.f = 1.25f;
    // Here and in the other floating-point calls the values are exact in binary, so plain equality
    // is enough.
    EXPECT_EQ(ctx.callFloatMethod(obj, m("twice", "(F)F"), &cell, 1), 2.5f);
    // z covers only part of the cell; writing j first wipes the bits left over from the float.
    cell.j = 0;
    cell.z = 0;
    EXPECT_EQ(ctx.callBooleanMethod(obj, m("not", "(Z)Z"), &cell, 0), 1);
    cell.b = 5;
    EXPECT_EQ(ctx.callByteMethod(obj, m("negByte", "(B)B"), &cell, 0), -5);
    // 0xFFFE plus one must come back as 0xFFFF. A result treated as signed would show up as -1.
    cell.c = 0xFFFE;
    EXPECT_EQ(ctx.callCharMethod(obj, m("nextChar", "(C)C"), &cell, 0), 0xFFFF);
    cell.s = -300;
    EXPECT_EQ(ctx.callShortMethod(obj, m("negShort", "(S)S"), &cell, 0), 300);

    // Object arguments travel in the reference member of the cell.
    JValue refs[2];
    refs[0].l = H(env->NewStringUTF("self"));
    // The receiver is passed as its own second argument, which gives the "true" in the expected
    // text.
    refs[1].l = obj;
    const jhandle described =
        ctx.callObjectMethod(obj, m("describe", "(Ljava/lang/String;Ljava/lang/Object;)Ljava/lang/String;"), refs, 0);
    EXPECT_EQ(javaText(described), "self/true");

    JValue seven = intCell(7);
    ctx.callVoidMethod(obj, m("record", "(I)V"), &seven, 0);
    // A void call has no result to compare, so the stored value is read with plain JNI.
    EXPECT_EQ(env->GetIntField(methods, env->GetFieldID(J<jclass>(ctx.cls), "last", "I")), 7);

    // No argument array for a method without parameters; the callMy forms use the context object.
    EXPECT_EQ(ctx.callMyIntMethod(m("answer", "()I"), nullptr), 42);
    // The cell was filled as an int but is read as a long. That gives 7 only because intCell
    // cleared the remaining bytes, and 7 shifted by 4 is 112.
    EXPECT_EQ(ctx.callMyLongMethod(m("shiftLong", "(J)J"), &seven), 7 << 4);
    JValue eight = intCell(8);
    ctx.callMyVoidMethod(m("record", "(I)V"), &eight, 0);
    EXPECT_EQ(env->GetIntField(methods, env->GetFieldID(J<jclass>(ctx.cls), "last", "I")), 8);
}

TEST_F(Calls, StaticMethodsWithEveryResultKind) {
    // Built from a class name, this context supplies the class handle that the static calls take
    // in place of an object.
    java_object ctx(env, "drl/jni/Methods");
    const jhandle c = ctx.cls;
    auto m = [&](const char* name, const char* sig) {
        const jhandle id = ctx.getAStaticMethodRef(name, sig);
        EXPECT_NE(id, 0) << name;
        return id;
    };
    JValue two[2] = {intCell(-1), intCell(-2)};
    EXPECT_EQ(ctx.callStaticIntMethod(c, m("sAddInt", "(II)I"), two, 0), -3);
    JValue cell{};
    cell.j = -1;
    // -1 shifted left by 4 is -16, so the sign has to survive in both directions.
    EXPECT_EQ(ctx.callStaticLongMethod(c, m("sShiftLong", "(J)J"), &cell, 0), -16);
    cell.d = -3.0;
    EXPECT_EQ(ctx.callStaticDoubleMethod(c, m("sHalf", "(D)D"), &cell, 0), -1.5);
    cell.f = 4.0f;
    EXPECT_EQ(ctx.callStaticFloatMethod(c, m("sTwice", "(F)F"), &cell, 0), 8.0f);
    cell.j = 0;
    cell.z = 1;
    EXPECT_EQ(ctx.callStaticBooleanMethod(c, m("sNot", "(Z)Z"), &cell, 0), 0);
    cell.b = -128;
    // Negating -128 gives 128, which does not fit a Java byte and wraps back to -128.
    EXPECT_EQ(ctx.callStaticByteMethod(c, m("sNegByte", "(B)B"), &cell, 0), -128);
    cell.c = 'a';
    EXPECT_EQ(ctx.callStaticCharMethod(c, m("sNextChar", "(C)C"), &cell, 0), 'b');
    cell.s = 1;
    EXPECT_EQ(ctx.callStaticShortMethod(c, m("sNegShort", "(S)S"), &cell, 0), -1);

    JValue refs[2];
    refs[0].l = H(env->NewStringUTF("kind"));
    refs[1].l = H(newObject("drl/jni/Square"));
    EXPECT_EQ(javaText(ctx.callStaticObjectMethod(
                  c, m("sDescribe", "(Ljava/lang/String;Ljava/lang/Object;)Ljava/lang/String;"), refs, 0)),
              "kind:drl.jni.Square");

    JValue nine = intCell(9);
    ctx.callMyStaticVoidMethod(m("sRecord", "(I)V"), &nine, 0);
    EXPECT_EQ(env->GetStaticIntField(J<jclass>(c), env->GetStaticFieldID(J<jclass>(c), "sLast", "I")), 9);
    EXPECT_EQ(ctx.callMyStaticIntMethod(m("sAddInt", "(II)I"), two), -3);

    // A Java exception stays pending for the caller.
    ctx.callStaticVoidMethod(c, m("boom", "()V"), nullptr, 0);
    EXPECT_EQ(takeExceptionClass(), "java.lang.IllegalStateException");
}

// Each call leaves out just one thing, the target or the method, while the other is valid. A call
// that ran anyway would show: answer returns 42 and sAddInt would return 3, not 0.
TEST_F(Calls, NoTargetOrNoMethodReturnsZero) {
    jobject methods = newObject("drl/jni/Methods");
    java_object ctx(env, H(methods));
    const jhandle answer = ctx.getAMethodRef("answer", "()I", nullptr);
    const jhandle sAdd = ctx.getAStaticMethodRef("sAddInt", "(II)I");
    JValue two[2] = {intCell(1), intCell(2)};
    EXPECT_EQ(ctx.callIntMethod(0, answer, nullptr, 0), 0);
    EXPECT_EQ(ctx.callIntMethod(ctx.object, 0, nullptr, 0), 0);
    EXPECT_EQ(ctx.callObjectMethod(0, answer, nullptr, 0), 0);
    EXPECT_EQ(ctx.callDoubleMethod(0, answer, nullptr, 0), 0.0);
    ctx.callVoidMethod(0, answer, nullptr, 0);
    EXPECT_EQ(ctx.callStaticIntMethod(0, sAdd, two, 0), 0);
    EXPECT_EQ(ctx.callStaticIntMethod(ctx.cls, 0, two, 0), 0);
    ctx.callStaticVoidMethod(0, sAdd, two, 0);
    // A context made from handle 0 has neither object nor class, so the callMy forms have no
    // target of their own.
    java_object empty(env, 0);
    EXPECT_EQ(empty.callMyIntMethod(answer, nullptr), 0);
    EXPECT_EQ(empty.callMyStaticIntMethod(sAdd, two), 0);
}

TEST_F(Calls, CreatingObjects) {
    java_object ctx(env, 0);
    JValue side = intCell(7);
    // Three ways to create are covered: by class name, by class handle and from the context's own
    // class. The side field tells the constructors apart, 7 from the argument and 1 from the
    // constructor without parameters.
    const jhandle square = ctx.createNewObject("drl/jni/Square", "(I)V", &side);
    ASSERT_NE(square, 0);
    java_object view(env, square);
    EXPECT_EQ(view.getIntField(view.getAFieldRef("side", "I")), 7);
    EXPECT_EQ(view.createANewObject("()V", nullptr) != 0, true);

    const jhandle squareClass = ctx.getClassRef("drl/jni/Square");
    const jhandle plain = ctx.createNewObject(squareClass, "()V", nullptr);
    // The view is pointed at the second object, and the field is looked up again through it.
    view.setObject(plain);
    EXPECT_EQ(view.getIntField(view.getAFieldRef("side", "I")), 1);

    // An unknown constructor, an unknown class and a null class each give 0. The first two lookups
    // raise a Java error in JNI, so the check after them shows that the bridge cleared it.
    EXPECT_EQ(ctx.createNewObject("drl/jni/Square", "(J)V", nullptr), 0);
    EXPECT_EQ(ctx.createNewObject("no/such/Class", "()V", nullptr), 0);
    EXPECT_EQ(ctx.createNewObject(static_cast<jhandle>(0), "()V", nullptr), 0);
    EXPECT_FALSE(env->ExceptionCheck());

    // A constructor that throws: the object is returned and its exception stays pending.
    JValue message{};
    message.l = H(env->NewStringUTF("m"));
    EXPECT_NE(ctx.createNewObject("drl/jni/FailingException", "(Ljava/lang/String;)V", &message), 0);
    EXPECT_EQ(takeExceptionClass(), "java.lang.IllegalArgumentException");
    ctx.releaseRef(squareClass);
}

TEST_F(Calls, EweOperationsWithStandInClasses) {
    java_object ctx(env, 0);
    java_object vmView(env, "ewe/sys/Vm");
    const jhandle fetches = vmView.getAStaticFieldRef("syncFetches", "I");
    // The counter is static and may have been raised by earlier tests, so only the difference is
    // compared.
    const int before = vmView.getStaticIntField(fetches);
    const jhandle sync = ctx.getEweSyncObject();
    ASSERT_NE(sync, 0);
    EXPECT_EQ(ctx.getEweSyncObject(), sync);
    EXPECT_EQ(vmView.getStaticIntField(fetches), before + 1) << "fetched once per context";
    // Two references to one object can have different handle values, so identity is asked of the
    // VM.
    EXPECT_TRUE(ctx.isSameObject(sync, vmView.getStaticObjectField(
                                           vmView.getAStaticFieldRef("SYNC", "Ljava/lang/Object;"))));

    jobject recorder = newObject("drl/jni/Recorder");
    jstring data = env->NewStringUTF("data");
    // The 77 is the callback's own result coming back, and the field seen shows which argument
    // arrived.
    EXPECT_EQ(ctx.callBack(H(recorder), H(data)), 77);
    java_object recorderView(env, H(recorder));
    EXPECT_TRUE(ctx.isSameObject(
        recorderView.getObjectField(recorderView.getAFieldRef("seen", "Ljava/lang/Object;")), H(data)));

    java_object coroutines(env, "ewe/sys/Coroutine");
    const jhandle current =
        coroutines.getStaticObjectField(coroutines.getAStaticFieldRef("current", "Lewe/sys/Coroutine;"));
    // With handle 0 the call hands back the current coroutine; with a coroutine given, as below,
    // it wakes that one and returns 0.
    EXPECT_TRUE(ctx.isSameObject(ctx.callSuspendResume(0), current));

    // This class overrides the wakeup and counts both versions separately, so 1 and 0 prove a call
    // that bypasses virtual dispatch.
    jobject loud = newObject("ewe/sys/LoudCoroutine");
    EXPECT_EQ(ctx.callSuspendResume(H(loud)), 0);
    java_object loudView(env, H(loud));
    EXPECT_EQ(loudView.getIntField(loudView.getAFieldRef("wakeups", "I")), 1)
        << "Coroutine's own wakeup, not the override";
    EXPECT_EQ(loudView.getIntField(loudView.getAFieldRef("overriddenWakeups", "I")), 0);

    // Enter and exit must stay paired in this order, since a monitor can be left only by the
    // thread that holds it.
    EXPECT_EQ(ctx.eweMonitorEnter(), 0);
    EXPECT_EQ(ctx.eweMonitorExit(), 0);
    EXPECT_EQ(ctx.getWindowHandle(H(loud)), 0);
}

}  // namespace
}  // namespace drl::jnitest
