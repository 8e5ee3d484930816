// The exception ladders of the object functions, the pod's script calls and switches, the
// elements of a pod, and calls from many threads and many times.
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/lumoraLib/api_fixture.h"

namespace {

using namespace drl::lumora::test;

// One step of an exception ladder: what Java throws and the return code it must become. Subclasses
// are listed beside their base classes to show which clause catches them.
struct Ladder {
  const char* exception;  // the Java exception the member throws, null: none
  int code;
};

using ConnectionLadder = ApiTest;

TEST_F(ConnectionLadder, ConnectMapsEachExceptionKind) {
  // No object has been given yet, so the handle resolves to nothing and connect is not attempted.
  EXPECT_EQ(2009, drlMorvekConnection_connect(5));
  give(kConnection);
  // UnknownHostException is itself an IOException, so its clause has to be tried first or it would
  // come out as 2004. CancellationException falls under IllegalStateException in the same way and
  // shares its 2006.
  const Ladder ladder[] = {
      {nullptr, 0},
      {"java.net.UnknownHostException", 2003},
      {"java.io.IOException", 2004},
      {"java.io.FileNotFoundException", 2004},  // an I/O failure without a clause of its own
      {"com.dralo.DrlUnsupportedVersionException", 2005},
      {"java.lang.IllegalStateException", 2006},
      {"java.util.concurrent.CancellationException", 2006},  // a subclass without a proxy
      {"java.lang.InterruptedException", 1000},
      {"com.dralo.DrlGhostException", 1000},
      {"drl.lumoratest.OddStateException", 1000},
  };
  for (const Ladder& step : ladder) {
    SCOPED_TRACE(step.exception != nullptr ? step.exception : "none");
    // Each pass replaces the failure set by the one before; the first row sets none and checks
    // plain success.
    failWith("MorvekConnection.connect", step.exception != nullptr ? step.exception : "", "refused");
    clearCalls();
    EXPECT_EQ(step.code, drlMorvekConnection_connect(5));
    // The record is the same whether connect succeeds or throws: one lookup, one attempt, no
    // retry.
    EXPECT_EQ("Lumora.getMorvekConnectionByHandle(5)\nMorvekConnection.connect()\n", calls());
  }
  // The same exception raised while the handle is resolved is no connect failure.
  failWith(kConnection.lookup, "java.net.UnknownHostException", "early");
  // The connect codes apply only to exceptions from connect itself. One raised earlier, while the
  // handle is resolved, falls through to 1000.
  EXPECT_EQ(1000, drlMorvekConnection_connect(5));
}

TEST_F(ConnectionLadder, DisconnectAndControllerLookups) {
  int value = kSentinel;
  // Each required pointer is tested with a valid partner, so neither check can hide behind the
  // other.
  EXPECT_EQ(1032, drlMorvekConnection_getBolviBySerial(5, nullptr, &value));
  EXPECT_EQ(1032, drlMorvekConnection_getBolviBySerial(5, "S", nullptr));
  EXPECT_EQ(1032, drlMorvekConnection_getBolviByName(5, nullptr, &value));
  EXPECT_EQ(1032, drlMorvekConnection_getBolviByIndex(5, 0, nullptr));
  EXPECT_EQ(0, callCount());
  EXPECT_EQ(2009, drlMorvekConnection_disconnect(5));
  EXPECT_EQ(2009, drlMorvekConnection_getBolviByIndex(5, 0, &value));
  EXPECT_EQ(kSentinel, value);

  give(kConnection);
  EXPECT_EQ(0, drlMorvekConnection_disconnect(5));
  EXPECT_EQ("MorvekConnection.disconnect()", lastCall());
  // The unary plus turns each captureless lambda into a plain function pointer. Without it the
  // three would have different types, and the braced list could not be deduced.
  for (auto lookup : {+[](int* out) { return drlMorvekConnection_getBolviByIndex(5, 3, out); },
                      +[](int* out) { return drlMorvekConnection_getBolviByName(5, "arm", out); },
                      +[](int* out) { return drlMorvekConnection_getBolviBySerial(5, "S-9", out); }}) {
    value = kSentinel;
    EXPECT_EQ(0, lookup(&value));
    // A lookup without a match succeeds and stores 0, as the root object's lookups do.
    EXPECT_EQ(0, value);
  }
  giveObject("MorvekConnection.getBolviByIndex", kBolvi.javaClass);
  giveObject("MorvekConnection.getBolviBySerialNum", kBolvi.javaClass);
  setIntResult("Lumora.getBolviHandle", 812);
  EXPECT_EQ(0, drlMorvekConnection_getBolviByIndex(5, 3, &value));
  EXPECT_EQ(812, value);
  EXPECT_EQ(0, drlMorvekConnection_getBolviBySerial(5, "S-9", &value));
  // A search is used instead of equality because the record still holds all the earlier calls of
  // this test.
  EXPECT_NE(std::string::npos, calls().find("MorvekConnection.getBolviBySerialNum(S-9)\nLumora.getBolviHandle(Bolvi)\n"));
  // No index code here: whatever Java throws for an index is a general failure.
  value = kSentinel;
  failWith("MorvekConnection.getBolviByIndex", "java.lang.IndexOutOfBoundsException", "3");
  EXPECT_EQ(1000, drlMorvekConnection_getBolviByIndex(5, 3, &value));
  EXPECT_EQ(kSentinel, value);
}

using BolviCalls = ApiTest;

TEST_F(BolviCalls, ConnectionHandleWithoutAnEmptyTest) {
  int value = kSentinel;
  EXPECT_EQ(1032, drlBolvi_getMorvekConnection(8, nullptr));
  EXPECT_EQ(2010, drlBolvi_getMorvekConnection(8, &value));
  give(kBolvi);
  // The controller has been given no connection and answers null. That null is passed on to the
  // handle member and its answer, 31, is stored, whereas the lookups by name or index stop at null
  // and store 0.
  setIntResult("Lumora.getMorvekConnectionHandle", 31);
  EXPECT_EQ(0, drlBolvi_getMorvekConnection(8, &value));
  EXPECT_EQ(31, value);
  EXPECT_EQ("Lumora.getMorvekConnectionHandle(null)", lastCall());
}

TEST_F(BolviCalls, PodByIndexMapsTheIndexExceptionOnly) {
  int value = kSentinel;
  EXPECT_EQ(1032, drlBolvi_getPod(8, 0, nullptr));
  EXPECT_EQ(2010, drlBolvi_getPod(8, 0, &value));
  give(kBolvi);
  giveObject("Bolvi.getPod", kPod.javaClass);
  setIntResult("Lumora.getPodHandle", 900);
  EXPECT_EQ(0, drlBolvi_getPod(8, 4, &value));
  EXPECT_EQ(900, value);
  EXPECT_NE(std::string::npos, calls().find("Bolvi.getPod(4)\nLumora.getPodHandle(Pod)\n"));

  // ArrayIndexOutOfBoundsException is a subclass of IndexOutOfBoundsException and so shares its
  // code. A ghost has no clause in this function and ends as 1000.
  const Ladder ladder[] = {
      {"java.lang.IndexOutOfBoundsException", 2011},
      {"java.lang.ArrayIndexOutOfBoundsException", 2011},
      {"java.lang.IllegalArgumentException", 1000},
      {"com.dralo.DrlGhostException", 1000},
  };
  for (const Ladder& step : ladder) {
    SCOPED_TRACE(step.exception);
    value = kSentinel;
    failWith("Bolvi.getPod", step.exception, "4");
    EXPECT_EQ(step.code, drlBolvi_getPod(8, 4, &value));
    EXPECT_EQ(kSentinel, value);
  }
  // The clause covers the pod's handle too, but not the controller's resolution.
  failWith("Bolvi.getPod", "");
  // With the failure of getPod withdrawn just before, the call gets as far as asking for the pod's
  // handle, so the exception now comes from that second step.
  failWith("Lumora.getPodHandle", "java.lang.IndexOutOfBoundsException", "h");
  EXPECT_EQ(2011, drlBolvi_getPod(8, 4, &value));
  // The failure set on getPodHandle is still in place, but this one strikes first, before the
  // index clause applies.
  failWith(kBolvi.lookup, "java.lang.IndexOutOfBoundsException", "early");
  EXPECT_EQ(1000, drlBolvi_getPod(8, 4, &value));
  EXPECT_EQ(kSentinel, value);
}

// Every pod function with valid arguments; ghost: whether it maps DrlGhostException to 1015.
struct PodRow {
  // One pod function with its other arguments already bound, leaving only the pod handle to pass.
  // The test makes the named member throw.
  const char* name;
  std::function<int(int)> call;
  const char* member;
  bool ghost;
};

// The lambdas copy the pointers, not what they point at, so out and buffer must outlive the
// returned rows. All rows write to the same two places, which is why the test restores them
// between calls.
std::vector<PodRow> podRows(int* out, char* buffer, int size) {
  return {
      {"drlPod_getBolvi", [=](int p) { return drlPod_getBolvi(p, out); }, "Pod.getBolvi", false},
      {"drlPod_getName", [=](int p) { return drlPod_getName(p, buffer, size, out); }, "Pod.getName", false},
      {"drlPod_getId", [=](int p) { return drlPod_getId(p, out); }, "Pod.getId", false},
      {"drlPod_getServoCount", [=](int p) { return drlPod_getServoCount(p, out); }, "Pod.getServoCount", false},
      {"drlPod_getDigoutCount", [=](int p) { return drlPod_getDigoutCount(p, out); }, "Pod.getDigoutCount", false},
      {"drlPod_getSensorCount", [=](int p) { return drlPod_getSensorCount(p, out); }, "Pod.getSensorCount", false},
      {"drlPod_getPropertyHeartbeatTick", [=](int p) { return drlPod_getPropertyHeartbeatTick(p, out); },
       "Pod.getPropertyHeartbeatTick", false},
      {"drlPod_getSensorHeartbeatTick", [=](int p) { return drlPod_getSensorHeartbeatTick(p, out); },
       "Pod.getSensorHeartbeatTick", false},
      {"drlPod_getAction", [=](int p) { return drlPod_getAction(p, out); }, "Pod.getAction", false},
      {"drlPod_isPaused", [=](int p) { return drlPod_isPaused(p, out); }, "Pod.isPaused", false},
      {"drlPod_pause", [=](int p) { return drlPod_pause(p); }, "Pod.pause", true},
      {"drlPod_unpause", [=](int p) { return drlPod_unpause(p); }, "Pod.unpause", true},
      {"drlPod_stopScript", [=](int p) { return drlPod_stopScript(p); }, "Pod.stopScript", true},
      {"drlPod_powerAllServos", [=](int p) { return drlPod_powerAllServos(p, 1); }, "Pod.powerAllServos", true},
      {"drlPod_runQuickScript", [=](int p) { return drlPod_runQuickScript(p, "s", out); }, "Pod.runQuickScript", true},
      {"drlPod_runQuickScriptEx", [=](int p) { return drlPod_runQuickScriptEx(p, "a", "b", out); },
       "Pod.runQuickScript", true},
      {"drlPod_assignMainScript", [=](int p) { return drlPod_assignMainScript(p, "a", "b", out); },
       "Pod.assignMainScript", true},
      {"drlPod_assignMainScriptFromFile", [=](int p) { return drlPod_assignMainScriptFromFile(p, "/f", out); },
       "Pod.assignMainScriptFromFile", true},
      {"drlPod_runMainLines", [=](int p) { return drlPod_runMainLines(p, 1, 2, out); }, "Pod.runMainLines", true},
      {"drlPod_runMainMacro", [=](int p) { return drlPod_runMainMacro(p, "m", 3, out); }, "Pod.runMainMacro", true},
      {"drlPod_runTeachCommand", [=](int p) { return drlPod_runTeachCommand(p, "t"); }, "Pod.runTeachCommand", true},
      {"drlPod_isPodCmdStarted", [=](int p) { return drlPod_isPodCmdStarted(p, 1, out); }, "Pod.isPodCmdStarted", false},
      {"drlPod_isPodCmdFinished", [=](int p) { return drlPod_isPodCmdFinished(p, 1, out); }, "Pod.isPodCmdFinished",
       false},
  };
}

using PodCalls = ApiTest;

TEST_F(PodCalls, ElevenFunctionsMapAGhostPodToTheBadHandleCode) {
  int value = kSentinel;
  char buffer[32] = "untouched";
  std::vector<PodRow> rows = podRows(&value, buffer, sizeof buffer);
  // The exact count stops the test when a row is added or dropped, so the number of ghost
  // functions checked at the end is revised along with it.
  ASSERT_EQ(23u, rows.size());
  int ghosts = 0;
  for (const PodRow& row : rows) {
    SCOPED_TRACE(row.name);
    ghosts += row.ghost ? 1 : 0;
    reset();
    // A handle that names nothing gives the same 1015 as a ghost pod, so callers cannot tell the
    // two apart by the code.
    EXPECT_EQ(1015, row.call(6));
    give(kPod);
    EXPECT_EQ(0, row.call(6)) << lastCall();
    // The successful call above fills the buffer when the row is drlPod_getName, so the marker
    // text is put back before the failing calls.
    std::strcpy(buffer, "untouched");
    // Both exceptions must give the same code, so matching the one class name DrlGhostException
    // would not be enough.
    for (const char* ghost : {"com.dralo.DrlGhostException", "drl.lumoratest.VanishedPodException"}) {
      failWith(row.member, ghost, "vanished");
      value = kSentinel;
      EXPECT_EQ(row.ghost ? 1015 : 1000, row.call(6)) << ghost;
      EXPECT_EQ(kSentinel, value);
      // Raised by the handle's resolution, a ghost is a general failure everywhere.
      failWith(kPod.lookup, ghost, "vanished early");
      EXPECT_EQ(1000, row.call(6));
      // The lookup must work again, or the next exception would be raised there and never by the
      // member.
      failWith(kPod.lookup, "");
    }
    EXPECT_STREQ("untouched", buffer);
  }
  EXPECT_EQ(11, ghosts);
}

TEST_F(PodCalls, ScriptFileLadder) {
  give(kPod);
  // FileNotFoundException has a clause of its own here and gives 1002, though connect reports it
  // as 2004. UnknownHostException goes the other way: it has no clause here and counts as a plain
  // I/O failure.
  const Ladder ladder[] = {
      {"java.io.FileNotFoundException", 1002},   {"java.io.IOException", 2004},
      {"java.io.EOFException", 2004},            {"com.dralo.DrlGhostException", 1015},
      {"java.lang.IllegalStateException", 1000}, {"java.net.UnknownHostException", 2004},
  };
  for (const Ladder& step : ladder) {
    SCOPED_TRACE(step.exception);
    int result = kSentinel;
    failWith("Pod.assignMainScriptFromFile", step.exception, "/scripts/main.txt");
    EXPECT_EQ(step.code, drlPod_assignMainScriptFromFile(6, "/scripts/main.txt", &result));
    EXPECT_EQ(kSentinel, result);
  }
  failWith("Pod.assignMainScriptFromFile", "");
  setIntResult("Pod.assignMainScriptFromFile", 17);
  int result = 0;
  EXPECT_EQ(0, drlPod_assignMainScriptFromFile(6, "/scripts/main.txt", &result));
  EXPECT_EQ(17, result);
  EXPECT_EQ("Pod.assignMainScriptFromFile(/scripts/main.txt)", lastCall());
  // The path is a required pointer, so null gives 1032 although the pod exists and the member
  // would succeed.
  EXPECT_EQ(1032, drlPod_assignMainScriptFromFile(6, nullptr, &result));
}

TEST_F(PodCalls, ScriptCallsPassTheirArgumentsInOrderAndTheResultIsOptional) {
  give(kPod);
  setIntResult("Pod.runQuickScript", 5);
  setIntResult("Pod.assignMainScript", 6);
  setIntResult("Pod.runMainLines", 7);
  setIntResult("Pod.runMainMacro", 8);
  struct Step {
    std::function<int(int*)> call;
    const char* recorded;
    int result;
  };
  // The two quick script functions share one Java member name and therefore one result, 5. Only
  // the recorded arguments show which form was called.
  const Step steps[] = {
      {[](int* out) { return drlPod_runQuickScript(6, "move 1", out); }, "Pod.runQuickScript(move 1)", 5},
      {[](int* out) { return drlPod_runQuickScriptEx(6, "first", "second", out); }, "Pod.runQuickScript(first,second)", 5},
      {[](int* out) { return drlPod_assignMainScript(6, "main", "lib", out); }, "Pod.assignMainScript(main,lib)", 6},
      {[](int* out) { return drlPod_runMainLines(6, 10, -20, out); }, "Pod.runMainLines(10,-20)", 7},
      {[](int* out) { return drlPod_runMainMacro(6, "wave", 3, out); }, "Pod.runMainMacro(wave,3)", 8},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.recorded);
    // A null result pointer is accepted by these calls, unlike the getters, which answer 1032. The
    // script runs all the same.
    EXPECT_EQ(0, step.call(nullptr));
    EXPECT_EQ(step.recorded, lastCall());
    int result = kSentinel;
    EXPECT_EQ(0, step.call(&result));
    EXPECT_EQ(step.result, result);
  }
  EXPECT_EQ(0, drlPod_runTeachCommand(6, "teach 4"));
  EXPECT_EQ("Pod.runTeachCommand(teach 4)", lastCall());

  // Only the first text is a required pointer; a missing second one fails before the pod is called.
  int result = kSentinel;
  EXPECT_EQ(1032, drlPod_runQuickScript(6, nullptr, &result));
  EXPECT_EQ(1032, drlPod_runQuickScriptEx(6, nullptr, "b", &result));
  EXPECT_EQ(1032, drlPod_assignMainScript(6, nullptr, "b", &result));
  EXPECT_EQ(1032, drlPod_runMainMacro(6, nullptr, 1, &result));
  EXPECT_EQ(1032, drlPod_runTeachCommand(6, nullptr));
  // The steps above left both member names in the record, so without clearing it the searches
  // below would find them.
  clearCalls();
  // A null second text is not tested as a pointer and ends as the general 1000. The searches below
  // confirm that neither script member was reached.
  EXPECT_EQ(1000, drlPod_runQuickScriptEx(6, "a", nullptr, &result));
  EXPECT_EQ(1000, drlPod_assignMainScript(6, "a", nullptr, &result));
  EXPECT_EQ(kSentinel, result);
  EXPECT_EQ(std::string::npos, calls().find("Pod.runQuickScript")) << calls();
  EXPECT_EQ(std::string::npos, calls().find("Pod.assignMainScript")) << calls();
}

TEST_F(PodCalls, SwitchesAndTheController) {
  give(kPod);
  // Only the low byte of the switch decides: 256 is 0x100 with a low byte of 0 and means off,
  // while 257 is 0x101 and means on. -1 has a low byte of 0xFF, so it is on too.
  const std::pair<int, const char*> power[] = {{1, "true"},   {255, "true"},   {257, "true"}, {-1, "true"},
                                               {0, "false"},  {256, "false"},  {512, "false"}};
  for (const auto& [on, recorded] : power) {
    EXPECT_EQ(0, drlPod_powerAllServos(6, on));
    EXPECT_EQ(std::string("Pod.powerAllServos(") + recorded + ")", lastCall()) << on;
  }
  EXPECT_EQ(0, drlPod_pause(6));
  EXPECT_EQ(0, drlPod_unpause(6));
  EXPECT_EQ(0, drlPod_stopScript(6));
  // The pod is looked up again between the two calls, so no function relies on an object that an
  // earlier one resolved.
  EXPECT_NE(std::string::npos, calls().find("Pod.pause()\nLumora.getPodByHandle(6)\nPod.unpause()\n"));

  int value = kSentinel;
  // The pod has no controller set and answers null, which is handed on to getBolviHandle as it is;
  // 444 is what that member returns for it.
  setIntResult("Lumora.getBolviHandle", 444);
  EXPECT_EQ(0, drlPod_getBolvi(6, &value));
  EXPECT_EQ(444, value);
  EXPECT_EQ("Lumora.getBolviHandle(null)", lastCall());
}

// One getter of a pod's element, called with the pod handle, the element's index and the result
// pointer. The lookup is the pod's member that takes the index, and badIndex is the code for an
// index it rejects: 1022 for servos, 2012 for digouts, 2013 for sensors.
struct ElementRow {
  const char* name;
  std::function<int(int, int, int*)> call;
  const char* lookup;
  const char* javaClass;
  const char* member;
  int badIndex;
};

// This fits functions that take just pod, index and result. The servo property getter has one
// argument more, so its row is written out with the property fixed at 12.
#define ELEMENT_ROW(fn, lookup, cls, member, code) \
  ElementRow{#fn, [](int p, int i, int* out) { return fn(p, i, out); }, lookup, cls, member, code}

const ElementRow kElements[] = {
    ELEMENT_ROW(drlServo_getPort, "Pod.getServo", "com.dralo.lumora.Servo", "Servo.getPort", 1022),
    ELEMENT_ROW(drlServo_getMod, "Pod.getServo", "com.dralo.lumora.Servo", "Servo.getMod", 1022),
    ElementRow{"drlServo_getPropertyValue", [](int p, int i, int* out) { return drlServo_getPropertyValue(p, i, 12, out); },
               "Pod.getServo", "com.dralo.lumora.Servo", "Servo.getPropertyValue", 1022},
    ELEMENT_ROW(drlDigout_getPort, "Pod.getDigout", "com.dralo.lumora.Digout", "Digout.getPort", 2012),
    ELEMENT_ROW(drlDigout_getMod, "Pod.getDigout", "com.dralo.lumora.Digout", "Digout.getMod", 2012),
    ELEMENT_ROW(drlDigout_getValue, "Pod.getDigout", "com.dralo.lumora.Digout", "Digout.getValue", 2012),
    ELEMENT_ROW(drlSensor_getPort, "Pod.getSensor", "com.dralo.lumora.Sensor", "Sensor.getPort", 2013),
    ELEMENT_ROW(drlSensor_getMod, "Pod.getSensor", "com.dralo.lumora.Sensor", "Sensor.getMod", 2013),
    ELEMENT_ROW(drlSensor_getValue, "Pod.getSensor", "com.dralo.lumora.Sensor", "Sensor.getValue", 2013),
    ELEMENT_ROW(drlSensor_getType, "Pod.getSensor", "com.dralo.lumora.Sensor", "Sensor.getType", 2013),
};

using ElementCalls = ApiTest;

TEST_F(ElementCalls, PodThenIndexThenTheElementsValue) {
  for (const ElementRow& row : kElements) {
    SCOPED_TRACE(row.name);
    reset();
    int value = kSentinel;
    EXPECT_EQ(1032, row.call(6, 0, nullptr));
    EXPECT_EQ(0, callCount());
    // The handle is judged before the index, so valid and impossible indices alike give the bad
    // pod code.
    for (int index : {0, -1, 99}) EXPECT_EQ(1015, row.call(6, index, &value));

    give(kPod);
    // The pod answers null for the element: a failure of the Java side, the null is never called.
    clearCalls();
    // A null element is not reported as a bad index: only an index exception from the pod earns
    // that code.
    EXPECT_EQ(1000, row.call(6, 2, &value));
    EXPECT_EQ(std::string::npos, calls().find(row.member)) << calls();

    giveObject(row.lookup, row.javaClass);
    setIntResult(row.member, 77);
    clearCalls();
    EXPECT_EQ(0, row.call(6, 2, &value));
    EXPECT_EQ(77, value);
    EXPECT_EQ(0, row.call(6, 2, &value));  // looked up again, nothing cached
    // The text stops before the member's argument list because that differs between rows: most
    // record (), the property getter records (12).
    std::string once = std::string("Lumora.getPodByHandle(6)\n") + row.lookup + "(2)\n" + row.member;
    // This counts how often the whole sequence of pod lookup, element lookup and member call
    // occurs. Two calls must give two complete sequences.
    EXPECT_EQ(2u, [&] {
      size_t n = 0;
      for (size_t at = calls().find(once); at != std::string::npos; at = calls().find(once, at + 1)) ++n;
      return n;
    }());

    // The ladder is built inside the loop because its first two codes depend on the row.
    const Ladder lookupLadder[] = {
        {"java.lang.IndexOutOfBoundsException", row.badIndex},
        {"java.lang.ArrayIndexOutOfBoundsException", row.badIndex},
        {"java.lang.IllegalArgumentException", 1000},
        {"com.dralo.DrlGhostException", 1000},
    };
    for (const Ladder& step : lookupLadder) {
      value = kSentinel;
      failWith(row.lookup, step.exception, "2");
      EXPECT_EQ(step.code, row.call(6, 2, &value)) << step.exception;
      EXPECT_EQ(kSentinel, value);
    }
    // The element must be found again, so that the next exception comes from its own member.
    failWith(row.lookup, "");
    // An index exception from the element itself is not an index lookup.
    failWith(row.member, "java.lang.IndexOutOfBoundsException", "late");
    EXPECT_EQ(1000, row.call(6, 2, &value));
    EXPECT_EQ(kSentinel, value);
  }
}

TEST_F(ElementCalls, ServoPropertyClause) {
  give(kPod);
  giveObject("Pod.getServo", "com.dralo.lumora.Servo");
  setIntResult("Servo.getPropertyValue", 1500);
  int value = kSentinel;
  EXPECT_EQ(0, drlServo_getPropertyValue(6, 1, 10, &value));
  EXPECT_EQ(1500, value);
  EXPECT_EQ("Servo.getPropertyValue(10)", lastCall());
  value = kSentinel;
  failWith("Servo.getPropertyValue", "java.lang.IllegalArgumentException", "no such property");
  EXPECT_EQ(1023, drlServo_getPropertyValue(6, 1, 999, &value));
  // NumberFormatException is a subclass of IllegalArgumentException, so it gets the same 1023.
  failWith("Servo.getPropertyValue", "java.lang.NumberFormatException", "a subclass");
  EXPECT_EQ(1023, drlServo_getPropertyValue(6, 1, 999, &value));
  failWith("Servo.getPropertyValue", "");
  // The clause for a bad property covers only the read of the property. The same exception from
  // the servo lookup stays a general failure.
  failWith("Pod.getServo", "java.lang.IllegalArgumentException", "not the property");
  EXPECT_EQ(1000, drlServo_getPropertyValue(6, 1, 999, &value));
  EXPECT_EQ(kSentinel, value);
}

using Threads = ApiTest;

TEST_F(Threads, CallsFromNewThreadsAttachThemselves) {
  give(kPod);
  giveObject("Pod.getSensor", "com.dralo.lumora.Sensor");
  setIntResult("Sensor.getValue", 512);
  // This is taken before any thread starts, as the baseline that the count must return to.
  const int before = javaThreadCount();
  std::vector<std::thread> threads;
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    // The thread's number is captured by value because the loop goes on changing t. The vector is
    // captured by reference and outlives the threads, which are joined below. Each thread writes
    // only its own element, so no lock is needed.
    threads.emplace_back([&failures, t] {
      for (int i = 0; i < 200; ++i) {
        int value = 0;
        if (drlSensor_getValue(6, i % 4, &value) != 0 || value != 512) ++failures[t];
      }
    });
  }
  // Joining comes before the failures are read and the Java threads counted; earlier, both could
  // still be changing.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(0, failures[t]) << "thread " << t;
  // Threads that the calls attached are detached when they end.
  EXPECT_EQ(before, javaThreadCount());
}

// Used heap after full collections, in bytes.
long long usedHeap(JNIEnv* env) {
  // Used after each Java call, because most JNI functions must not be called while an exception is
  // pending.
  auto checked = [env] { EXPECT_FALSE(drl::test::takeJavaException(env)); };
  jclass runtime = env->FindClass("java/lang/Runtime");
  jobject rt = env->CallStaticObjectMethod(runtime, env->GetStaticMethodID(runtime, "getRuntime", "()Ljava/lang/Runtime;"));
  checked();
  jclass system = env->FindClass("java/lang/System");
  jmethodID gc = env->GetStaticMethodID(system, "gc", "()V");
  // System.gc is only a request to the VM, so it is repeated to get a steadier figure.
  for (int i = 0; i < 3; ++i) {
    env->CallStaticVoidMethod(system, gc);
    checked();
  }
  jlong total = env->CallLongMethod(rt, env->GetMethodID(runtime, "totalMemory", "()J"));
  checked();
  jlong free = env->CallLongMethod(rt, env->GetMethodID(runtime, "freeMemory", "()J"));
  checked();
  // Local references are otherwise held until their frame ends or the thread detaches, so they are
  // released by hand.
  env->DeleteLocalRef(rt);
  env->DeleteLocalRef(runtime);
  env->DeleteLocalRef(system);
  return total - free;
}

TEST_F(Threads, ManyCallsFromOneThreadLeaveNothingBehind) {
  give(kPod);
  const std::string script(2048, 'x');  // each call makes a Java string of it
  // A warm-up round, so that what the first calls load and keep is already in the heap when the
  // baseline is taken.
  for (int i = 0; i < 500; ++i) ASSERT_EQ(0, drlPod_runQuickScript(6, script.c_str(), nullptr));
  reset();
  // The reset also took away the pod object, which has to be given again before the measured
  // calls.
  give(kPod);
  const long long heapBefore = usedHeap(env);
  const int threadsBefore = javaThreadCount();
  for (int i = 0; i < 20000; ++i) {
    ASSERT_EQ(0, drlPod_runQuickScript(6, script.c_str(), nullptr));
    int value;
    ASSERT_EQ(0, drlPod_getId(6, &value));
    // The record keeps the 2048-character script of every call, so left to grow it would look like
    // the leak being tested for.
    if (i % 2000 == 0) clearCalls();  // the probe's own record of the calls
  }
  // Dropping the probe's record and results before measuring leaves only what the calls themselves
  // held on to. The bound below is 4 MiB, about a tenth of what leaked texts would take, which
  // leaves room for noise in the heap figure.
  reset();
  // 20000 leaked texts would hold some 40 MB.
  EXPECT_LT(usedHeap(env) - heapBefore, 4LL << 20);
  // All these calls came from one thread, so the number of Java threads must not have moved.
  EXPECT_EQ(threadsBefore, javaThreadCount());
}

// A thread attached from C never returns to Java, so only the layer deletes the local references
// of its calls, and the proxies' global references go with the proxies. Every road through the
// frame, failures and results that are null included, many times on such a thread, leaves the
// thread's local references and the VM's global ones as they were.
TEST_F(Threads, EveryRoadThroughTheFrameLeavesNoReferenceBehind) {
  give(kPod);
  give(kBolvi);
  give(kConnection);
  giveObject("Pod.getSensor", "com.dralo.lumora.Sensor");
  failWith("Pod.getDigout", "java.lang.IndexOutOfBoundsException", "no digout");
  failWith("Pod.pause", "drl.lumoratest.VanishedPodException", "vanished");
  failWith("Bolvi.getPod", "java.lang.ArrayIndexOutOfBoundsException", "no pod");
  failWith("MorvekConnection.connect", "java.net.UnknownHostException", "nowhere");
  setNullText("Pod.getName");
  const std::vector<std::pair<int, std::function<int()>>> calls = {
      {0, [] { int v; return drlSensor_getValue(6, 1, &v); }},
      {2012, [] { int v; return drlDigout_getValue(6, 1, &v); }},
      {1015, [] { return drlPod_pause(6); }},
      {2011, [] { int v; return drlBolvi_getPod(8, 3, &v); }},
      {2003, [] { return drlMorvekConnection_connect(5); }},
      {0, [] { char text[8]; return drlPod_getName(6, text, sizeof text, nullptr); }},
      {2008, [] { int length; return drlBolvi_getName(8, nullptr, 0, &length); }},
      {0, [] { return drlPod_runQuickScriptEx(6, "one", "two", nullptr); }},
      {0, [] { int v; return drlLumora_getBolviByName("nobody", &v); }},
      {0, [] { int v; return drlPod_getBolvi(6, &v); }},
  };
  long locals[2] = {-1, -1};
  long globals[2] = {-1, -1};
  int wrong = 0;
  std::thread([&] {
    auto round = [&] {
      for (const auto& call : calls) wrong += call.second() == call.first ? 0 : 1;
    };
    for (int i = 0; i < 20; ++i) round();
    locals[0] = drl::jacetest::jniLocalRoots();
    globals[0] = drl::jacetest::jniGlobalRoots();
    for (int i = 0; i < 1000; ++i) round();
    locals[1] = drl::jacetest::jniLocalRoots();
    globals[1] = drl::jacetest::jniGlobalRoots();
  }).join();
  EXPECT_EQ(0, wrong);
  EXPECT_EQ(locals[1], locals[0]) << "JNI local references after 1000 rounds";
  // A reference left per call would add 1000 or more; the VM's compilers keep a few of their own.
  EXPECT_LT(globals[1] - globals[0], 50) << "JNI global references after 1000 rounds";
}

}  // namespace
