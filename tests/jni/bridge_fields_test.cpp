/*
 * Exercises java_object's access to instance and static fields, arrays, a native pointer kept in a
 * Java object, and string fields. The tests look up a field handle or make an array, write through
 * the bridge, then read back through the bridge, raw JNI or a Java method that reports what it
 * sees. Handles of 0 and contexts without an object or class must give zero results and write
 * nothing. Where a call is meant to raise a Java exception, the test takes it at once, since the
 * fixture fails a test that leaves one pending.
 */
#include "bridge_fixture.h"

#include <cstring>
#include <vector>

#include "support/java_string.h"

namespace drl::jnitest {
namespace {

class Fields : public BridgeTest {
protected:
    // Made afresh for each test, so instance fields start from their Java initial values; static
    // fields belong to the class and carry over between tests.
    jobject fields = nullptr;
    void SetUp() override {
        BridgeTest::SetUp();
        fields = newObject("drl/jni/Fields");
    }
    // Lets Java code judge the field, so a setter and getter that share the same mistake cannot
    // agree with each other unnoticed.
    bool javaSays(java_object& ctx, const char* method) {
        const jhandle m = ctx.getAMethodRef(method, "()Z", nullptr);
        return ctx.callMyBooleanMethod(m, nullptr) == 1;
    }
    bool javaSaysStatic(java_object& ctx, const char* method) {
        const jhandle m = ctx.getAStaticMethodRef(method, "()Z");
        return ctx.callMyStaticBooleanMethod(m, nullptr) == 1;
    }
};

// Reads the initial values first, then writes new ones and reads them back. The values sit at the
// edges of their types, so a wrong width or sign shows.
TEST_F(Fields, InstanceFieldOfEveryType) {
    java_object ctx(env, H(fields));
    const jhandle z = ctx.getAFieldRef("z", "Z"), b = ctx.getAFieldRef("b", "B"),
                  c = ctx.getAFieldRef("c", "C"), s = ctx.getAFieldRef("s", "S"),
                  i = ctx.getAFieldRef("i", "I"), j = ctx.getAFieldRef("j", "J"),
                  f = ctx.getAFieldRef("f", "F"), d = ctx.getAFieldRef("d", "D"),
                  o = ctx.getAFieldRef("str", "Ljava/lang/String;");
    for (jhandle id : {z, b, c, s, i, j, f, d, o}) ASSERT_NE(id, 0);

    EXPECT_EQ(ctx.getBooleanField(z), 1);
    EXPECT_EQ(ctx.getByteField(b), -1);
    // Java's char is unsigned; read as a signed 16-bit value this would be -1.
    EXPECT_EQ(ctx.getCharField(c), 65535);
    EXPECT_EQ(ctx.getShortField(s), -2);
    EXPECT_EQ(ctx.getIntField(i), 0x12345678);
    // Needs 57 bits, so passing it through a 32-bit int would lose the upper part.
    EXPECT_EQ(ctx.getLongField(j), 0x123456789abcdefLL);
    // 1.5 and -2.25 are exact in binary, so plain equality is enough.
    EXPECT_EQ(ctx.getFloatField(f), 1.5f);
    EXPECT_EQ(ctx.getDoubleField(d), -2.25);
    EXPECT_EQ(javaText(ctx.getObjectField(o)), "field");

    ctx.setBooleanField(z, 0);
    EXPECT_FALSE(javaSays(ctx, "zIsTrue"));
    // Any nonzero value is true, also one whose low byte is 0.
    ctx.setBooleanField(z, 256);
    // 256 is 0x100, and cutting it to the 8-bit jboolean would leave 0; the setter has to reduce
    // it to 0 or 1 before storing.
    EXPECT_EQ(ctx.getBooleanField(z), 1);
    EXPECT_TRUE(javaSays(ctx, "zIsTrue"));
    ctx.setByteField(b, 100);
    // Half of a surrogate pair, yet a valid char, because a Java char may hold any 16-bit value.
    ctx.setCharField(c, 0xD800);
    ctx.setShortField(s, -32768);
    ctx.setIntField(i, -7);
    // In two's complement this is 0x8000000000000001, with bits set in both 32-bit halves.
    ctx.setLongField(j, -0x7fffffffffffffffLL);
    ctx.setFloatField(f, -0.5f);
    ctx.setDoubleField(d, 1e-300);
    jstring other = env->NewStringUTF("other");
    ctx.setObjectField(o, H(other));
    // Read with raw JNI, which works because the handle is the jfieldID itself in integer form.
    EXPECT_EQ(env->GetByteField(fields, J<jfieldID>(b)), 100);
    EXPECT_EQ(ctx.getCharField(c), 0xD800);
    EXPECT_EQ(ctx.getShortField(s), -32768);
    EXPECT_EQ(ctx.getIntField(i), -7);
    EXPECT_EQ(ctx.getLongField(j), -0x7fffffffffffffffLL);
    EXPECT_EQ(ctx.getFloatField(f), -0.5f);
    EXPECT_EQ(ctx.getDoubleField(d), 1e-300);
    // Two JNI references to one object may differ in value, so identity is asked of the VM and not
    // compared with ==.
    EXPECT_TRUE(ctx.isSameObject(ctx.getObjectField(o), H(other)));
}

TEST_F(Fields, StaticFieldOfEveryType) {
    // Bound to a class by name, with no object, which is all that static fields need.
    java_object ctx(env, "drl/jni/Fields");
    ASSERT_NE(ctx.cls, 0);
    const jhandle z = ctx.getAStaticFieldRef("sz", "Z"), b = ctx.getAStaticFieldRef("sb", "B"),
                  c = ctx.getAStaticFieldRef("sc", "C"), s = ctx.getAStaticFieldRef("ss", "S"),
                  i = ctx.getAStaticFieldRef("si", "I"), j = ctx.getAStaticFieldRef("sj", "J"),
                  f = ctx.getAStaticFieldRef("sf", "F"), d = ctx.getAStaticFieldRef("sd", "D"),
                  o = ctx.getAStaticFieldRef("sstr", "Ljava/lang/String;");
    for (jhandle id : {z, b, c, s, i, j, f, d, o}) ASSERT_NE(id, 0);

    EXPECT_EQ(ctx.getStaticBooleanField(z), 1);
    EXPECT_EQ(ctx.getStaticByteField(b), -3);
    EXPECT_EQ(ctx.getStaticCharField(c), 0xE9);
    EXPECT_EQ(ctx.getStaticShortField(s), -4);
    EXPECT_EQ(ctx.getStaticIntField(i), -5);
    EXPECT_EQ(ctx.getStaticLongField(j), -0x7000000000000000LL);
    EXPECT_EQ(ctx.getStaticFloatField(f), 0.25f);
    EXPECT_EQ(ctx.getStaticDoubleField(d), 1e300);
    EXPECT_EQ(javaText(ctx.getStaticObjectField(o)), "static");

    // 512 has a zero low byte like 256 above, so it checks the same reduction for static fields.
    ctx.setStaticBooleanField(z, 512);
    EXPECT_TRUE(javaSaysStatic(ctx, "szIsTrue"));
    ctx.setStaticBooleanField(z, 0);
    EXPECT_FALSE(javaSaysStatic(ctx, "szIsTrue"));
    ctx.setStaticByteField(b, -128);
    ctx.setStaticCharField(c, 0xFFFF);
    ctx.setStaticShortField(s, 32767);
    ctx.setStaticIntField(i, 1 << 30);
    // Bit 40 lies outside an int; a value cut to 32 bits would come back as 0.
    ctx.setStaticLongField(j, 1LL << 40);
    ctx.setStaticFloatField(f, 3.0f);
    ctx.setStaticDoubleField(d, -4.0);
    // Handle 0 stores a Java null, which reads back as handle 0.
    ctx.setStaticObjectField(o, 0);
    EXPECT_EQ(ctx.getStaticByteField(b), -128);
    EXPECT_EQ(ctx.getStaticCharField(c), 0xFFFF);
    EXPECT_EQ(ctx.getStaticShortField(s), 32767);
    EXPECT_EQ(ctx.getStaticIntField(i), 1 << 30);
    EXPECT_EQ(ctx.getStaticLongField(j), 1LL << 40);
    EXPECT_EQ(ctx.getStaticFloatField(f), 3.0f);
    EXPECT_EQ(ctx.getStaticDoubleField(d), -4.0);
    EXPECT_EQ(ctx.getStaticObjectField(o), 0);
    // This flag and the string below are put back because static values outlast the test.
    ctx.setStaticBooleanField(z, 1);
    jstring back = env->NewStringUTF("static");
    ctx.setStaticObjectField(o, H(back));
}

// Raw JNI does not check for a null object or field ID, so the bridge has to stop such calls
// itself: getters return 0 and setters do nothing.
TEST_F(Fields, NoObjectOrNoClassMeansNoVmCall) {
    // Supplies valid field IDs. They belong to the class, so they can be handed to the empty
    // context, where only the object or class is lacking.
    java_object withObject(env, H(fields));
    const jhandle i = withObject.getAFieldRef("i", "I");
    const jhandle d = withObject.getAFieldRef("d", "D");
    const jhandle si = withObject.getAStaticFieldRef("si", "I");
    ASSERT_NE(i, 0);
    ASSERT_NE(si, 0);

    java_object empty(env, 0);
    EXPECT_EQ(empty.getIntField(i), 0);
    EXPECT_EQ(empty.getDoubleField(d), 0.0);
    // The handle names an int field, so the type is wrong for this getter and the next; the 0
    // comes from the missing object, before the type could matter.
    EXPECT_EQ(empty.getBooleanField(i), 0);
    EXPECT_EQ(empty.getObjectField(i), 0);
    empty.setIntField(i, 99);
    empty.setDoubleField(d, 99.0);
    EXPECT_EQ(empty.getStaticIntField(si), 0);
    empty.setStaticIntField(si, 99);
    // The opposite case: the object is there but the field handle is 0.
    EXPECT_EQ(withObject.getIntField(0), 0);
    withObject.setIntField(0, 99);
    EXPECT_EQ(withObject.getStaticIntField(0), 0);
    // 99 marks the writes that should have been dropped; finding it would mean that one got
    // through.
    EXPECT_NE(withObject.getIntField(i), 99);
    EXPECT_NE(withObject.getStaticIntField(si), 99);
    EXPECT_EQ(empty.getAFieldRef("i", "I"), 0);
}

TEST_F(Fields, ArrayRegionsInAndOutOfRange) {
    java_object ctx(env, 0);
    // An unknown type letter and a null type both give 0, and neither may leave an exception,
    // since nothing here takes one.
    EXPECT_EQ(ctx.newArray("Q", 5), 0);
    EXPECT_EQ(ctx.newArray(nullptr, 5), 0);
    const jhandle ints = ctx.newArray("I", 5);
    ASSERT_NE(ints, 0);
    EXPECT_EQ(ctx.arrayLength(ints), 5);
    EXPECT_EQ(ctx.arrayLength(0), 0);
    // Filled with 9 so that the zeros read next must have come from the new array.
    int got[5] = {9, 9, 9, 9, 9};
    ctx.getIntArrayRegion(ints, 0, 5, got);
    EXPECT_EQ(std::vector<int>(got, got + 5), std::vector<int>(5, 0));

    const int in[3] = {1, -2, 3};
    // Fills elements 2 to 4, making the array 0, 0, 1, -2, 3; reading four from index 1 then gives
    // 0, 1, -2, 3.
    ctx.setIntArrayRegion(ints, 2, 3, in);
    ctx.getIntArrayRegion(ints, 1, 4, got);
    EXPECT_EQ(std::vector<int>(got, got + 4), (std::vector<int>{0, 1, -2, 3}));

    // Out of range: the VM's exception, nothing copied.
    int untouched[6] = {7, 7, 7, 7, 7, 7};
    // Start 3 plus count 3 ends at 6, past the length of 5.
    ctx.getIntArrayRegion(ints, 3, 3, untouched);
    EXPECT_EQ(takeExceptionClass(), "java.lang.ArrayIndexOutOfBoundsException");
    EXPECT_EQ(untouched[0], 7);
    ctx.setIntArrayRegion(ints, -1, 2, in);
    EXPECT_EQ(takeExceptionClass(), "java.lang.ArrayIndexOutOfBoundsException");
    // With array handle 0 both calls do nothing and raise nothing, unlike a bad range.
    ctx.getIntArrayRegion(0, 0, 1, untouched);
    ctx.setIntArrayRegion(0, 0, 1, in);

    // Every element type: a whole region in and out, then a region that runs past the end.
    struct Typed {
        const char* type;
        // In bytes; four elements of this size are compared after the round trip.
        std::size_t elementSize;
    };
    for (const Typed& t : {Typed{"B", 1}, Typed{"C", 2}, Typed{"S", 2}, Typed{"J", 8},
                           Typed{"F", 4}, Typed{"D", 8}, Typed{"Z", 1}}) {
        const jhandle array = ctx.newArray(t.type, 4);
        ASSERT_NE(array, 0) << t.type;
        // Aligned for the widest element, since the bytes are passed as long long or double too.
        // Four 8-byte elements fill src; dst has twice that, the second half for the region that
        // must fail.
        alignas(8) unsigned char src[32];
        alignas(8) unsigned char dst[64];
        // Gives the bytes 1 to 32, all different, so shifted or swapped elements show up.
        for (unsigned k = 0; k < sizeof src; ++k) src[k] = static_cast<unsigned char>(k + 1);
        const float fs[4] = {1.5f, -2.f, 0.f, 8.f};
        const double ds[4] = {1.5, -2., 0., 8.};
        if (t.type[0] == 'F') std::memcpy(src, fs, sizeof fs);
        if (t.type[0] == 'D') std::memcpy(src, ds, sizeof ds);
        // Booleans must already be 0 or 1 here: the setter turns other nonzero bytes into 1, and
        // the comparison with src would then fail.
        if (t.type[0] == 'Z') std::memcpy(src, "\1\0\1\1", 4);
        std::memset(dst, 0, sizeof dst);
        // Zeroed with the rest of dst; the failing read is pointed here so it cannot disturb the
        // good copy.
        unsigned char* past = dst + 32;
        // The three calls of each case write the whole array, read it back, and then ask for three
        // elements from index 2, which ends at 5 in an array of 4.
        switch (t.type[0]) {
            case 'B':
                ctx.setByteArrayRegion(array, 0, 4, reinterpret_cast<char*>(src));
                ctx.getByteArrayRegion(array, 0, 4, reinterpret_cast<char*>(dst));
                ctx.getByteArrayRegion(array, 2, 3, reinterpret_cast<char*>(past));
                break;
            case 'C':
                ctx.setCharArrayRegion(array, 0, 4, reinterpret_cast<unsigned short*>(src));
                ctx.getCharArrayRegion(array, 0, 4, reinterpret_cast<unsigned short*>(dst));
                ctx.getCharArrayRegion(array, 2, 3, reinterpret_cast<unsigned short*>(past));
                break;
            case 'S':
                ctx.setShortArrayRegion(array, 0, 4, reinterpret_cast<short*>(src));
                ctx.getShortArrayRegion(array, 0, 4, reinterpret_cast<short*>(dst));
                ctx.getShortArrayRegion(array, 2, 3, reinterpret_cast<short*>(past));
                break;
            case 'J':
                ctx.setLongArrayRegion(array, 0, 4, reinterpret_cast<long long*>(src));
                ctx.getLongArrayRegion(array, 0, 4, reinterpret_cast<long long*>(dst));
                ctx.getLongArrayRegion(array, 2, 3, reinterpret_cast<long long*>(past));
                break;
            case 'F':
                ctx.setFloatArrayRegion(array, 0, 4, reinterpret_cast<float*>(src));
                ctx.getFloatArrayRegion(array, 0, 4, reinterpret_cast<float*>(dst));
                ctx.getFloatArrayRegion(array, 2, 3, reinterpret_cast<float*>(past));
                break;
            case 'D':
                ctx.setDoubleArrayRegion(array, 0, 4, reinterpret_cast<double*>(src));
                ctx.getDoubleArrayRegion(array, 0, 4, reinterpret_cast<double*>(dst));
                ctx.getDoubleArrayRegion(array, 2, 3, reinterpret_cast<double*>(past));
                break;
            case 'Z':
                ctx.setBooleanArrayRegion(array, 0, 4, src);
                ctx.getBooleanArrayRegion(array, 0, 4, dst);
                ctx.getBooleanArrayRegion(array, 2, 3, past);
                break;
        }
        // Taken within the loop, because the next round's newArray must not run with an exception
        // pending.
        EXPECT_EQ(takeExceptionClass(), "java.lang.ArrayIndexOutOfBoundsException") << t.type;
        EXPECT_EQ(std::memcmp(src, dst, 4 * t.elementSize), 0) << t.type;
        // For "B", copying element 2 despite the bad range would have put 3 here.
        EXPECT_EQ(past[0], 0) << t.type << ": nothing copied from a region outside the array";
    }

    // Booleans reach Java as 0 or 1 whatever nonzero byte the caller gave.
    const jhandle flags = ctx.newArray("Z", 3);
    const unsigned char raw[3] = {2, 0, 0x80};
    ctx.setBooleanArrayRegion(flags, 0, 3, raw);
    jboolean seen[3];
    // Raw JNI shows the stored bytes as they are, without the bridge's getter in between.
    env->GetBooleanArrayRegion(J<jbooleanArray>(flags), 0, 3, seen);
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[1], 0);
    EXPECT_EQ(seen[2], 1);
    // Start 2 plus count 2 ends at 4 in an array of 3, so the boolean setter must report a bad
    // range like the others.
    ctx.setBooleanArrayRegion(flags, 2, 2, raw);
    EXPECT_EQ(takeExceptionClass(), "java.lang.ArrayIndexOutOfBoundsException");
}

TEST_F(Fields, ObjectArrays) {
    java_object ctx(env, 0);
    // newArray takes the descriptor of the element, not of the array; the array's own class has
    // one more bracket in front.
    const jhandle strings = ctx.newArray("Ljava/lang/String;", 3);
    ASSERT_NE(strings, 0);
    const jhandle stringArrayClass = ctx.getClassRef("[Ljava/lang/String;");
    EXPECT_TRUE(env->IsInstanceOf(J(strings), J<jclass>(stringArrayClass)));
    EXPECT_EQ(ctx.getObjectArrayElement(strings, 0), 0);
    jstring text = env->NewStringUTF("x");
    ctx.setObjectArrayElement(strings, 1, H(text));
    EXPECT_EQ(javaText(ctx.getObjectArrayElement(strings, 1)), "x");
    // The result is not looked at, since the exception is the outcome for an index equal to the
    // length.
    ctx.getObjectArrayElement(strings, 3);
    EXPECT_EQ(takeExceptionClass(), "java.lang.ArrayIndexOutOfBoundsException");
    EXPECT_EQ(ctx.getObjectArrayElement(0, 0), 0);

    const jhandle matrix = ctx.newArray("[I", 2);
    ASSERT_NE(matrix, 0);
    const jhandle matrixClass = ctx.getClassRef("[[I");
    EXPECT_TRUE(env->IsInstanceOf(J(matrix), J<jclass>(matrixClass)));

    // Here the VM's error stays pending for the caller, whereas getClassRef returns 0 for an
    // unknown class and leaves nothing pending.
    EXPECT_EQ(ctx.newArray("Lno/such/Element;", 2), 0);
    EXPECT_EQ(takeExceptionClass(), "java.lang.NoClassDefFoundError");
    // Class references from getClassRef are global, so popping the test's local frame would not
    // free them.
    ctx.releaseRef(stringArrayClass);
    ctx.releaseRef(matrixClass);
}

TEST_F(Fields, NativeDataKeepsWholePointers) {
    java_object wide(env, H(fields));
    int anchor = 0;
    // Only stored and compared, never dereferenced. Cut to 32 bits it would come back as
    // 0x345678a0.
    void* high = reinterpret_cast<void*>(static_cast<std::intptr_t>(0x7f12345678a0LL));
    wide.setNativeData(high);
    EXPECT_EQ(wide.getNativeData(), high);
    wide.setNativeData(&anchor);
    EXPECT_EQ(wide.getNativeData(), &anchor);

    // The object's store is narrower than a pointer: 0x1234 fits, the 47-bit value does not, and
    // the earlier pointer must then survive.
    java_object narrow(env, H(newObject("drl/jni/IntNativeData")));
    void* small = reinterpret_cast<void*>(static_cast<std::intptr_t>(0x1234));
    narrow.setNativeData(small);
    EXPECT_EQ(narrow.getNativeData(), small);
    narrow.setNativeData(high);  // does not fit: not stored cut short
    EXPECT_EQ(narrow.getNativeData(), small);

    // An object with nowhere to keep the pointer ignores the write and reads as null.
    java_object none(env, H(newObject("drl/jni/Square")));
    none.setNativeData(small);
    EXPECT_EQ(none.getNativeData(), nullptr);
}

TEST_F(Fields, StringFields) {
    java_object ctx(env, H(fields));
    // Holds the field handle between calls: 0 means not looked up yet, and the first successful
    // lookup fills it.
    jhandle cache = 0;
    std::unique_ptr<java_string> value(ctx.getAString("str", &cache));
    ASSERT_TRUE(value);
    EXPECT_NE(cache, 0);
    // A filled cache wins over the name and type, so a field that does not exist still yields the
    // cached handle.
    EXPECT_EQ(ctx.checkFieldRef("ignored", "I", &cache), cache);
    std::unique_ptr<char[]> text(value->toText());
    EXPECT_STREQ(text.get(), "field");

    char dest[16];
    // The maximum leaves out the terminator, so 15 is the limit for 16 bytes, and a maximum of 3
    // writes up to 4 bytes.
    ctx.stringFieldToText(dest, 15, "str", nullptr);
    EXPECT_STREQ(dest, "field");
    ctx.stringFieldToText(dest, 3, "str", &cache);
    EXPECT_STREQ(dest, "fie");
    std::memset(dest, 'x', sizeof dest);
    ctx.stringFieldToText(dest, -1, "str", nullptr);
    EXPECT_EQ(dest[0], 0);
    EXPECT_EQ(dest[1], 'x') << "a negative maximum writes only the terminator";
    // Old text is put in first, so an empty result proves that the terminator was written for a
    // null field, and below for a missing one.
    std::strcpy(dest, "old");
    ctx.stringFieldToText(dest, 15, "nullStr", nullptr);
    EXPECT_STREQ(dest, "");
    std::strcpy(dest, "old");
    ctx.stringFieldToText(dest, 15, "missing", nullptr);
    EXPECT_STREQ(dest, "");
    ctx.stringFieldToText(nullptr, 15, "str", nullptr);
    EXPECT_EQ(ctx.getAString("nullStr", nullptr), nullptr);

    // Length -1 takes the text up to its terminator. It is decoded as UTF-8, so 5 bytes become the
    // 4 units checked below.
    java_string replacement("caf\xC3\xA9", -1);
    // Hands back its argument, which still belongs to the caller; here it lives on the stack.
    EXPECT_EQ(ctx.setAString(&replacement, "str", nullptr), &replacement);
    jhandle fieldID = ctx.getAFieldRef("str", "Ljava/lang/String;");
    std::unique_ptr<java_string> back(ctx.getStringField(fieldID));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->length, 4);
    EXPECT_EQ(back->chars[3], 0xE9);
    ctx.stringFieldToText(dest, 15, "str", nullptr);
    EXPECT_STREQ(dest, "caf\xE9") << "native text keeps the low byte of each unit";
    ctx.setStringField("str", 0, nullptr);
    EXPECT_EQ(ctx.getStringField("str", nullptr), 0);
}

}  // namespace
}  // namespace drl::jnitest
