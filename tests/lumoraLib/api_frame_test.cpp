// The frame of the object functions, over tables of the functions that read one value of the
// object a handle names, and the root object's functions.
#include <functional>
#include <vector>

#include "tests/lumoraLib/api_fixture.h"

namespace {

using namespace drl::lumora::test;

// One int getter under test. The kind supplies the lookup, the class and the bad-handle code the
// shared test expects, so covering another getter takes one more row.
struct IntRow {
  const char* name;
  const HandleKind* kind;
  std::function<int(int, int*)> call;
  const char* member;  // the Java member whose int the function stores
};

// One text getter under test; call takes the handle, the buffer, its size and the pointer for the
// length.
struct TextRow {
  const char* name;
  const HandleKind* kind;
  std::function<int(int, char*, int, int*)> call;
  const char* member;
};

// The stringised function name labels failures, and the captureless lambda gives every function
// the same callable shape. The kind is stored by address, so it has to be an object with static
// lifetime such as the fixture's constants.
#define INT_ROW(fn, kind, member) IntRow{#fn, &kind, [](int h, int* out) { return fn(h, out); }, member}
#define TEXT_ROW(fn, kind, member) \
  TextRow{#fn, &kind, [](int h, char* b, int s, int* l) { return fn(h, b, s, l); }, member}

// The table is built on first use and lives until the process ends, so references to its rows stay
// valid.
const std::vector<IntRow>& intRows() {
  static const std::vector<IntRow> rows = {
      INT_ROW(drlMorvekConnection_getBolviCount, kConnection, "MorvekConnection.getBolviCount"),
      INT_ROW(drlMorvekConnection_getBolviListMod, kConnection, "MorvekConnection.getBolviListMod"),
      INT_ROW(drlMorvekConnection_getRepResponseTimeMs, kConnection, "MorvekConnection.getRepResponseTimeMs"),
      INT_ROW(drlBolvi_getConfigId, kBolvi, "Bolvi.getConfigId"),
      INT_ROW(drlBolvi_getPropertyHeartbeatInterval, kBolvi, "Bolvi.getPropertyHeartbeatInterval"),
      INT_ROW(drlBolvi_getSensorHeartbeatInterval, kBolvi, "Bolvi.getSensorHeartbeatInterval"),
      INT_ROW(drlBolvi_getPodCount, kBolvi, "Bolvi.getPodCount"),
      INT_ROW(drlBolvi_getRepResponseTimeMs, kBolvi, "Bolvi.getRepResponseTimeMs"),
      INT_ROW(drlPod_getId, kPod, "Pod.getId"),
      INT_ROW(drlPod_getServoCount, kPod, "Pod.getServoCount"),
      INT_ROW(drlPod_getDigoutCount, kPod, "Pod.getDigoutCount"),
      INT_ROW(drlPod_getSensorCount, kPod, "Pod.getSensorCount"),
      INT_ROW(drlPod_getPropertyHeartbeatTick, kPod, "Pod.getPropertyHeartbeatTick"),
      INT_ROW(drlPod_getSensorHeartbeatTick, kPod, "Pod.getSensorHeartbeatTick"),
      INT_ROW(drlPod_getAction, kPod, "Pod.getAction"),
  };
  return rows;
}

const std::vector<TextRow>& textRows() {
  static const std::vector<TextRow> rows = {
      TEXT_ROW(drlMorvekConnection_getName, kConnection, "MorvekConnection.getName"),
      TEXT_ROW(drlMorvekConnection_getRepName, kConnection, "MorvekConnection.getRepName"),
      TEXT_ROW(drlMorvekConnection_getRepLocation, kConnection, "MorvekConnection.getRepLocation"),
      TEXT_ROW(drlBolvi_getName, kBolvi, "Bolvi.getName"),
      TEXT_ROW(drlBolvi_getSerialNumber, kBolvi, "Bolvi.getSerialNumber"),
      TEXT_ROW(drlBolvi_getFirmwareVersion, kBolvi, "Bolvi.getFirmwareVersion"),
      TEXT_ROW(drlBolvi_getConfigName, kBolvi, "Bolvi.getConfigName"),
      TEXT_ROW(drlBolvi_getRepName, kBolvi, "Bolvi.getRepName"),
      TEXT_ROW(drlBolvi_getRepLocation, kBolvi, "Bolvi.getRepLocation"),
      TEXT_ROW(drlPod_getName, kPod, "Pod.getName"),
  };
  return rows;
}

using IntFunctions = ApiTest;

// The order of the checks is part of the contract: a null result pointer wins over a bad handle,
// and a bad handle is found before the member is called.
TEST_F(IntFunctions, PointerTestThenHandleThenTheStoredValue) {
  for (const IntRow& row : intRows()) {
    SCOPED_TRACE(row.name);
    // All rows share one fixture, so without this the object given for an earlier row of the same
    // kind would still answer and the bad-handle check would fail.
    reset();
    int value = kSentinel;
    // 1032 before the handle is looked at: nothing reaches Java.
    EXPECT_EQ(1032, row.call(7, nullptr));
    EXPECT_EQ(0, callCount());
    // A handle that names nothing: the kind's code, only the lookup made, nothing stored.
    EXPECT_EQ(row.kind->badHandle, row.call(7, &value));
    // Comparing the whole record, not just its end, proves that the lookup was the only call.
    EXPECT_EQ(std::string(row.kind->lookup) + "(7)\n", calls());
    EXPECT_EQ(kSentinel, value);

    give(*row.kind);
    // A large negative number shows that the sign and all the bytes of the int arrive.
    setIntResult(row.member, -123456789);
    EXPECT_EQ(0, row.call(7, &value));
    EXPECT_EQ(-123456789, value);
    EXPECT_EQ(std::string(row.member) + "()", lastCall());

    // A Java exception in the member or in the handle's lookup: 1000, nothing stored.
    value = kSentinel;
    failWith(row.member, "java.lang.IndexOutOfBoundsException", "no");
    EXPECT_EQ(1000, row.call(7, &value));
    // This withdraws the member's failure, so that the next 1000 can come from the lookup alone.
    failWith(row.member, "");
    // An exception in the lookup is not the same as a lookup that finds nothing: the first gives
    // 1000, the second the kind's own code.
    failWith(row.kind->lookup, "com.dralo.DrlGhostException", "gone");
    EXPECT_EQ(1000, row.call(7, &value));
    EXPECT_EQ(kSentinel, value);
  }
}

using TextFunctions = ApiTest;

TEST_F(TextFunctions, FollowTheTextRuleAndStoreNothingOnFailure) {
  for (const TextRow& row : textRows()) {
    SCOPED_TRACE(row.name);
    reset();
    char buffer[64];
    // The filler makes any write to the buffer visible, even that of a lone terminator.
    std::memset(buffer, '#', sizeof buffer);
    int length = kSentinel;
    EXPECT_EQ(row.kind->badHandle, row.call(3, buffer, sizeof buffer, &length));
    EXPECT_EQ(kSentinel, length);
    EXPECT_EQ('#', buffer[0]);

    give(*row.kind);
    // The stand-in's text is the member's name: NULL buffer gives the size needed.
    const int needed = static_cast<int>(std::strlen(row.member)) + 1;
    // Lengths include the terminator: "Pod.getName" has 11 characters and needs 12 bytes. A buffer
    // of exactly that size then succeeds.
    EXPECT_EQ(2008, row.call(3, nullptr, 0, &length));
    EXPECT_EQ(needed, length);
    EXPECT_EQ(0, row.call(3, buffer, needed, &length));
    EXPECT_STREQ(row.member, buffer);
    EXPECT_EQ(needed, length);
    // A buffer that is too small still receives what fits: size 5 holds "Pod." and a terminator.
    // The length is then the 5 bytes used, not the size needed, so a caller that wants the full
    // size must pass a null buffer.
    EXPECT_EQ(2008, row.call(3, buffer, 5, &length));
    EXPECT_EQ(std::string(row.member).substr(0, 4), buffer);
    EXPECT_EQ(5, length);

    // A null Java string is the empty text; other texts arrive as UTF-8.
    setNullText(row.member);
    // The empty text still takes one byte for its terminator, hence a length of 1.
    EXPECT_EQ(0, row.call(3, buffer, sizeof buffer, &length));
    EXPECT_STREQ("", buffer);
    EXPECT_EQ(1, length);
    setTextResult(row.member, "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC");
    // The length pointer is optional, in contrast to the value pointer of the int getters.
    EXPECT_EQ(0, row.call(3, buffer, sizeof buffer, nullptr));
    EXPECT_STREQ("Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC", buffer);

    // Buffer and length hold the last success, so both are set back before the check that a
    // failure leaves them alone.
    std::memset(buffer, '#', sizeof buffer);
    length = kSentinel;
    failWith(row.member, "java.lang.IllegalStateException", "no");
    EXPECT_EQ(1000, row.call(3, buffer, sizeof buffer, &length));
    EXPECT_EQ(kSentinel, length);
    EXPECT_EQ('#', buffer[0]);
  }
}

using FlagFunctions = ApiTest;

TEST_F(FlagFunctions, StoreExactlyZeroOrOne) {
  struct FlagRow {
    const char* name;
    std::function<int(int, int*)> call;
    const char* member;
    // This is the argument list as the probe records it, which shows the command number reaching
    // Java unchanged: -9 keeps its sign, and 40000 would not fit a signed 16-bit type.
    const char* arguments;
  };
  const FlagRow rows[] = {
      {"drlPod_isPaused", [](int h, int* out) { return drlPod_isPaused(h, out); }, "Pod.isPaused", "()"},
      {"drlPod_isPodCmdStarted", [](int h, int* out) { return drlPod_isPodCmdStarted(h, -9, out); },
       "Pod.isPodCmdStarted", "(-9)"},
      {"drlPod_isPodCmdFinished", [](int h, int* out) { return drlPod_isPodCmdFinished(h, 40000, out); },
       "Pod.isPodCmdFinished", "(40000)"},
  };
  for (const FlagRow& row : rows) {
    SCOPED_TRACE(row.name);
    reset();
    int flag = kSentinel;
    EXPECT_EQ(1032, row.call(1, nullptr));
    EXPECT_EQ(1015, row.call(1, &flag));
    EXPECT_EQ(kSentinel, flag);
    give(kPod);
    setBoolResult(row.member, true);
    EXPECT_EQ(0, row.call(1, &flag));
    // Every byte of the sentinel is non-zero, so a function that stored just one byte would leave
    // 0x5A5A5A01 and fail here.
    EXPECT_EQ(1, flag);
    EXPECT_EQ(std::string(row.member) + row.arguments, lastCall());
    // The flag still holds 1 at this point, so the 0 expected below must really have been stored.
    setBoolResult(row.member, false);
    EXPECT_EQ(0, row.call(1, &flag));
    EXPECT_EQ(0, flag);
    // A ghost pod is not one of the ghost functions' concern here: 1000.
    flag = kSentinel;
    failWith(row.member, "com.dralo.DrlGhostException", "gone");
    EXPECT_EQ(1000, row.call(1, &flag));
    EXPECT_EQ(kSentinel, flag);
  }
}

using RootFunctions = ApiTest;

TEST_F(RootFunctions, VersionAndNameTexts) {
  char buffer[64];
  int length = 0;
  EXPECT_EQ(0, drlLumora_getVersion(buffer, sizeof buffer, &length));
  EXPECT_STREQ("Lumora.getLumoraVersion", buffer);
  EXPECT_EQ(2008, drlLumora_getName(nullptr, 0, &length));
  // The sizeof of the literal counts its terminator, 15 bytes here, which is the same way the
  // function counts.
  EXPECT_EQ(static_cast<int>(sizeof "Lumora.getName"), length);
  setTextResult("Lumora.getName", "My App");
  // Seven bytes are exactly enough for the six characters of "My App" and the terminator.
  EXPECT_EQ(0, drlLumora_getName(buffer, 7, &length));
  EXPECT_STREQ("My App", buffer);
  setNullText("Lumora.getLumoraVersion");
  EXPECT_EQ(0, drlLumora_getVersion(buffer, sizeof buffer, &length));
  EXPECT_EQ(1, length);
}

TEST_F(RootFunctions, CreateConnectionWithOptionalHandle) {
  int handle = kSentinel;
  EXPECT_EQ(1032, drlLumora_createMorvekConnection(nullptr, &handle));
  EXPECT_EQ(1032, drlLumora_createMorvekConnectionEx(nullptr, 1, &handle));
  EXPECT_EQ(0, callCount());

  giveObject("Lumora.createMorvekConnection", kConnection.javaClass);
  setIntResult("Lumora.getMorvekConnectionHandle", 4711);
  clearCalls();
  // Without a handle pointer the connection is still created, but its handle is not asked for, so
  // the record ends after the creation.
  EXPECT_EQ(0, drlLumora_createMorvekConnection("hub.local", nullptr));
  EXPECT_EQ("Lumora.createMorvekConnection(hub.local)\n", calls());
  // The extended form passes its number on as a second argument, even a negative one.
  EXPECT_EQ(0, drlLumora_createMorvekConnectionEx("hub.local", -3, &handle));
  EXPECT_EQ(4711, handle);
  EXPECT_EQ("Lumora.createMorvekConnection(hub.local)\nLumora.createMorvekConnection(hub.local,-3)\n"
            "Lumora.getMorvekConnectionHandle(MorvekConnection)\n",
            calls());

  // A failure after the creation: 1000 and no handle.
  handle = kSentinel;
  // The connection itself has been created when this exception strikes; the caller just gets no
  // handle for it.
  failWith("Lumora.getMorvekConnectionHandle", "java.lang.IllegalStateException", "late");
  EXPECT_EQ(1000, drlLumora_createMorvekConnection("hub.local", &handle));
  EXPECT_EQ(kSentinel, handle);
}

TEST_F(RootFunctions, RemoveConnectionOnlyWhenTheHandleNamesOne) {
  // Removing an unknown connection counts as success, where other connection functions answer
  // 2009. The record shows that the lookup ran and the removal did not.
  EXPECT_EQ(0, drlLumora_removeMorvekConnection(12));
  EXPECT_EQ("Lumora.getMorvekConnectionByHandle(12)\n", calls());
  give(kConnection);
  clearCalls();
  EXPECT_EQ(0, drlLumora_removeMorvekConnection(12));
  EXPECT_EQ("Lumora.getMorvekConnectionByHandle(12)\nLumora.removeMorvekConnection(MorvekConnection)\n", calls());
  failWith("Lumora.removeMorvekConnection", "java.lang.IllegalArgumentException", "no");
  EXPECT_EQ(1000, drlLumora_removeMorvekConnection(12));
}

TEST_F(RootFunctions, CountsAndLookups) {
  int value = kSentinel;
  EXPECT_EQ(1032, drlLumora_getMorvekConnectionCount(nullptr));
  EXPECT_EQ(1032, drlLumora_getMorvekConnectionListMod(nullptr));
  EXPECT_EQ(1032, drlLumora_getMorvekConnection(0, nullptr));
  // Both the text and the result pointer are required, and either one missing is caught before any
  // Java call.
  EXPECT_EQ(1032, drlLumora_getBolviByName(nullptr, &value));
  EXPECT_EQ(1032, drlLumora_getBolviByName("x", nullptr));
  EXPECT_EQ(1032, drlLumora_getBolviBySerial(nullptr, &value));
  EXPECT_EQ(0, callCount());

  setIntResult("Lumora.getMorvekConnectionCount", 3);
  EXPECT_EQ(0, drlLumora_getMorvekConnectionCount(&value));
  EXPECT_EQ(3, value);
  setIntResult("Lumora.getMorvekConnectionListMod", 99);
  EXPECT_EQ(0, drlLumora_getMorvekConnectionListMod(&value));
  EXPECT_EQ(99, value);

  // Lookups that find nothing store 0 and succeed.
  for (auto lookup : {+[](int* out) { return drlLumora_getMorvekConnection(2, out); },
                      +[](int* out) { return drlLumora_getBolviByName("arm", out); },
                      +[](int* out) { return drlLumora_getBolviBySerial("S-1", out); }}) {
    value = kSentinel;
    EXPECT_EQ(0, lookup(&value));
    // The sentinel is overwritten with 0, so callers must test the value as well as the return
    // code to learn whether something was found.
    EXPECT_EQ(0, value);
  }
  // The serial lookup reaches a Java member with a different name, getBolviBySerialNum. No handle
  // call follows any of the three lookups, as there is no object to ask about.
  EXPECT_EQ("Lumora.getMorvekConnectionCount()\nLumora.getMorvekConnectionListMod()\nLumora.getMorvekConnection(2)\n"
            "Lumora.getBolviByName(arm)\nLumora.getBolviBySerialNum(S-1)\n",
            calls());

  // With objects to find, each lookup takes two steps: the member returns the object, then the
  // root translates it into the handle that is stored.
  giveObject("Lumora.getMorvekConnection", kConnection.javaClass);
  giveObject("Lumora.getBolviByName", kBolvi.javaClass);
  giveObject("Lumora.getBolviBySerialNum", kBolvi.javaClass);
  setIntResult("Lumora.getMorvekConnectionHandle", 501);
  setIntResult("Lumora.getBolviHandle", 502);
  EXPECT_EQ(0, drlLumora_getMorvekConnection(2, &value));
  EXPECT_EQ(501, value);
  EXPECT_EQ(0, drlLumora_getBolviByName("arm", &value));
  EXPECT_EQ(502, value);
  // A new number is set because value still holds 502, which would hide a lookup that stored
  // nothing.
  setIntResult("Lumora.getBolviHandle", 503);
  EXPECT_EQ(0, drlLumora_getBolviBySerial("S-1", &value));
  EXPECT_EQ(503, value);
  EXPECT_EQ("Lumora.getBolviHandle(Bolvi)", lastCall());

  // No index code for the root's connection list.
  value = kSentinel;
  // The caller gets the general 1000 here, whereas drlBolvi_getPod answers the same exception with
  // 2011.
  failWith("Lumora.getMorvekConnection", "java.lang.IndexOutOfBoundsException", "9");
  EXPECT_EQ(1000, drlLumora_getMorvekConnection(9, &value));
  EXPECT_EQ(kSentinel, value);
}

}  // namespace
