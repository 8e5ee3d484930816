/*
 * Compares the bridge's string conversions with the VM's own. A table of awkward UTF-16 sequences
 * is encoded by both sides, decoded again, and passed into Java and back, and must come out unit
 * for unit the same. The last test fixes what null and empty text become. The VM uses modified
 * UTF-8: a zero unit takes two bytes, and a surrogate is encoded by itself in three, so a lone one
 * survives.
 */
#include "bridge_fixture.h"

#include <memory>
#include <string>
#include <vector>

#include "support/java_string.h"
#include "support/mutf8.h"
#include "support/text_convert.h"

namespace drl::jnitest {
namespace {

using Strings = BridgeTest;
using Units = std::vector<unsigned short>;

// Never null, also for no units.
const unsigned short* dataOf(const Units& units) {
    // Static, so the address stays valid after the return; it is handed out with a length of 0 and
    // not read as text.
    static const unsigned short none = 0;
    return units.empty() ? &none : units.data();
}

const std::vector<Units>& unitTable() {
    // 0x7F, 0x80, 0x7FF and 0x800 lie on both sides of the steps from one to two and from two to
    // three bytes.
    static const std::vector<Units> table = {
        {},
        {'A'},
        {0x0000},
        {'a', 0x0000, 'b'},
        {0x007F, 0x0080, 0x07FF, 0x0800},
        {0xD83D, 0xDE00},          // a pair
        {0xD83D},                  // lone high surrogate
        {0xDE00, 'x'},             // lone low surrogate
        {0xDE00, 0xD83D},          // reversed pair
        {0xFFFF, 0xFFFE, 0xFEFF},
        {0x00E9, 0x20AC, 0x0000, 0xFFFF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF},
    };
    return table;
}

TEST_F(Strings, EncoderMatchesTheVm) {
    for (const Units& units : unitTable()) {
        const int len = static_cast<int>(units.size());
        jstring js = env->NewString(dataOf(units), len);
        ASSERT_NE(js, nullptr);
        const char* vmBytes = env->GetStringUTFChars(js, nullptr);
        // Reading up to the terminator is enough, because a zero unit is encoded as C0 80 and no
        // zero byte occurs inside.
        const std::string expected(vmBytes);
        env->ReleaseStringUTFChars(js, vmBytes);

        std::unique_ptr<char[]> ours(toTextUtf8(dataOf(units), len));
        EXPECT_EQ(std::string(ours.get()), expected) << "units of length " << len;
        // The size leaves out the terminator: 'a', 0, 'b' takes 1 + 2 + 1 = 4 bytes, and a
        // surrogate pair 3 + 3 = 6.
        EXPECT_EQ(sizeofEncodedJavaUtf8String(dataOf(units), len), env->GetStringUTFLength(js));

        // And the VM's bytes decode back to the units.
        std::unique_ptr<unsigned short[]> back(utf8ToUnicode(expected.c_str(), static_cast<int>(expected.size())));
        // The decoder returns no length, so the count of the original units bounds the comparison.
        EXPECT_EQ(Units(back.get(), back.get() + len), units);
        env->DeleteLocalRef(js);
    }
}

TEST_F(Strings, JavaStringsEnterAndLeaveAsUnits) {
    java_object ctx(env, 0);
    for (const Units& units : unitTable()) {
        java_string text(dataOf(units), static_cast<int>(units.size()));
        // With 0 as the second argument the text stays with the caller, as it must for an object
        // on the stack.
        const jhandle js = ctx.newString(&text, 0);
        ASSERT_NE(js, 0);
        EXPECT_EQ(env->GetStringLength(J<jstring>(js)), static_cast<jsize>(units.size()));
        java_string back(ctx, js);
        EXPECT_FALSE(back.isNull());
        EXPECT_EQ(Units(back.chars, back.chars + back.length), units);
        ctx.freeObject(js);
    }
}

TEST_F(Strings, NullsAndEmpties) {
    java_object ctx(env, 0);
    EXPECT_EQ(ctx.objectToJavaString(static_cast<jhandle>(0)), nullptr);
    java_string untouched("keep", -1);
    // A null source returns 0 and leaves the target's old text alone, as the length of 4 shows.
    EXPECT_EQ(ctx.objectToJavaString(untouched, 0), 0);
    EXPECT_EQ(untouched.length, 4);
    java_string fromNull(ctx, 0);
    EXPECT_TRUE(fromNull.isNull());

    EXPECT_EQ(ctx.newString(nullptr, 1), 0);
    java_string nullText;
    // A java_string that holds null becomes an empty Java string, whereas a null pointer to one,
    // as above, gives handle 0.
    const jhandle empty = ctx.newString(&nullText, 0);
    ASSERT_NE(empty, 0);
    EXPECT_EQ(env->GetStringLength(J<jstring>(empty)), 0);

    jstring emptyJava = env->NewStringUTF("");
    std::unique_ptr<java_string> converted(ctx.objectToJavaString(H(emptyJava)));
    ASSERT_TRUE(converted);
    // Empty and null stay distinct when coming from Java: length 0, but not null.
    EXPECT_FALSE(converted->isNull());
    EXPECT_EQ(converted->length, 0);

    // newString with deleteIt takes the text over.
    const jhandle owned = ctx.newString(new java_string("gone", -1), 1);
    EXPECT_EQ(javaText(owned), "gone");
}

}  // namespace
}  // namespace drl::jnitest
