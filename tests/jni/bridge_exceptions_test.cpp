/*
 * Checks how java_object creates and raises Java exceptions. The first test makes a round trip:
 * seenByJava calls a static Java method, that method ends up in the native throwVia registered by
 * SetUp, and the text it returns tells what the Java side caught. The other two tests call
 * java_object directly from C++, to see that references are balanced over many rounds and that a
 * pending exception is not replaced.
 */
#include "bridge_fixture.h"

#include <memory>
#include <string>

#include "support/java_string.h"

namespace drl::jnitest {
namespace {

// The native method behind Thrower.throwVia: what a NativeBolvi method does when it fails.
void JNICALL throwVia(JNIEnv* env, jclass cls, jstring className, jstring message) {
    // The native method is static, so there is no object to wrap; the context gets only its class,
    // on the next line.
    java_object ctx(env, 0);
    ctx.setClass(H(cls));
    java_string name(ctx, H(className));
    std::unique_ptr<char[]> nameText(name.toText());
    // Stays a null pointer when Java passed null, so throwNewException can tell a missing message
    // from an empty one; the two pick different constructors.
    std::unique_ptr<char[]> messageText;
    if (message != nullptr) messageText.reset(java_string(ctx, H(message)).toText());
    ctx.throwNewException(nameText.get(), messageText.get());
}

class Exceptions : public BridgeTest {
protected:
    // The base SetUp must come first, because it supplies env and the local frame that holds the
    // class reference.
    void SetUp() override {
        BridgeTest::SetUp();
        thrower = findClass("drl/jni/Thrower");
        // A registration belongs to the Java class and outlives the fixture object, which gtest
        // builds anew for each test, so one success per process is enough. A failed attempt
        // returns before the flag is set, and the next test tries again.
        static bool registered = false;
        if (!registered) {
            JNINativeMethod method{const_cast<char*>("throwVia"),
                                   const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;)V"),
                                   reinterpret_cast<void*>(&throwVia)};
            ASSERT_EQ(env->RegisterNatives(thrower, &method, 1), 0);
            registered = true;
        }
        callAndCatch = env->GetStaticMethodID(thrower, "callAndCatch",
                                              "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
        ASSERT_NE(callAndCatch, nullptr);
    }

    // What the Java caller of the native method caught.
    std::string seenByJava(const char* className, const char* messageUtf8) {
        jstring name = env->NewStringUTF(className);
        jstring message = messageUtf8 != nullptr ? env->NewStringUTF(messageUtf8) : nullptr;
        auto result = static_cast<jstring>(env->CallStaticObjectMethod(thrower, callAndCatch, name, message));
        // Whatever throwVia raised must have been caught in Java; a pending exception here means
        // it escaped callAndCatch.
        EXPECT_FALSE(env->ExceptionCheck());
        std::string text = javaText(H(result));
        // The table test calls this in a loop inside one local frame, so the references are given
        // back on each call.
        env->DeleteLocalRef(result);
        env->DeleteLocalRef(name);
        if (message != nullptr) env->DeleteLocalRef(message);
        return text;
    }

    jclass thrower = nullptr;
    jmethodID callAndCatch = nullptr;
};

// The expected text is the dotted class name, a bar and the message, or "none" when the Java
// caller caught nothing.
TEST_F(Exceptions, SeenFromAJavaCaller) {
    struct Case {
        const char* className;
        const char* message;
        std::string seen;
    };
    // The percent signs must arrive unchanged, so the message may not be used as a format string.
    const Case cases[] = {
        {"drl/jni/StandInException", "bad value %s at %d%%", "drl.jni.StandInException|bad value %s at %d%%"},
        {"drl/jni/StandInException", "caf\xC3\xA9 \xE2\x82\xAC", "drl.jni.StandInException|caf\xC3\xA9 \xE2\x82\xAC"},
        {"Ldrl/jni/StandInException;", "descriptor form", "drl.jni.StandInException|descriptor form"},
        {"java/lang/IllegalStateException", "", "java.lang.IllegalStateException|"},
        {"no/such/Exception", "lost", "none"},
        // Without a message only a no-argument constructor will do.
        {"drl/jni/StandInException", nullptr, "none"},
        {"drl/jni/PlainException", nullptr, "drl.jni.PlainException|null"},
        {"drl/jni/PlainException", "no String constructor", "none"},
        // A constructor that throws: the Java caller sees that exception.
        {"drl/jni/FailingException", "m", "java.lang.IllegalArgumentException|constructor refused m"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(seenByJava(c.className, c.message), c.seen)
            << c.className << " / " << (c.message ? c.message : "(null)");
    }
}

// Counts the global references that the bridge makes and releases.
class CountingContext : public java_object {
public:
    using java_object::java_object;
    // Nonzero references obtained minus nonzero references released; 0 means the two balance.
    int live = 0;
    // The qualified call reaches the base version; an unqualified one would recurse without end.
    jhandle getClassRef(const char* name) override { return counted(java_object::getClassRef(name)); }
    jhandle getClassRef(jhandle obj) override { return counted(java_object::getClassRef(obj)); }
    jhandle holdRef(jhandle r) override { return counted(java_object::holdRef(r)); }
    void releaseRef(jhandle r) override {
        if (r != 0) --live;
        java_object::releaseRef(r);
    }

private:
    jhandle counted(jhandle r) {
        if (r != 0) ++live;
        return r;
    }
};

TEST_F(Exceptions, NoReferenceOutlivesTheCall) {
    // A frame of 16 local references: a local reference left behind per round would overflow it.
    ASSERT_EQ(env->PushLocalFrame(16), 0);
    {
        CountingContext ctx(env, 0);
        for (int round = 0; round < 100; ++round) {
            // The result is 0 even when the throw succeeds, so success shows only in the pending
            // exception.
            EXPECT_EQ(ctx.throwNewException("drl/jni/StandInException", "again"), 0);
            ASSERT_TRUE(env->ExceptionCheck());
            // Needed before the next creation, which is refused while an exception is pending.
            env->ExceptionClear();
            const jhandle made = ctx.createNewException("drl/jni/PlainException", nullptr);
            ASSERT_NE(made, 0);
            ctx.freeObject(made);
            EXPECT_EQ(ctx.throwNewException("no/such/Exception", "x"), 0);
            const jhandle square = ctx.createNewObject("drl/jni/Square", "()V", nullptr);
            EXPECT_NE(square, 0);
            ctx.freeObject(square);
            EXPECT_EQ(ctx.amOfType("java/lang/Object"), 0);  // no context class
        }
        // One reference lost per round would read 100 here.
        EXPECT_EQ(ctx.live, 0) << "global references left behind";
    }
    env->PopLocalFrame(nullptr);
}

TEST_F(Exceptions, NothingIsThrownOverAPendingException) {
    java_object ctx(env, 0);
    env->ThrowNew(findClass("java/lang/IllegalStateException"), "first");
    EXPECT_EQ(ctx.createNewException("drl/jni/StandInException", "second"), 0);
    EXPECT_EQ(ctx.throwNewException("drl/jni/StandInException", "second"), 0);
    // Also clears the first exception, without which the creation below would return 0 again.
    EXPECT_EQ(takeExceptionClass(), "java.lang.IllegalStateException");

    const jhandle throwable = ctx.createNewException("drl/jni/StandInException", "raised");
    ASSERT_NE(throwable, 0);
    // Creating an exception does not raise it; that is left to throwException.
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(ctx.throwException(throwable), 0);
    EXPECT_EQ(takeExceptionClass(), "drl.jni.StandInException");
    EXPECT_EQ(ctx.throwException(0), 0);
    EXPECT_FALSE(env->ExceptionCheck());
}

}  // namespace
}  // namespace drl::jnitest
