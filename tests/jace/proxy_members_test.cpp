// Every member of the twelve robot API proxies reaches the Java member of its name and signature and
// hands back its result: a table with arguments and results that differ from member to member, so
// that a swapped name, signature or call kind shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "jace/JArray.h"
#include "lumoraLib/proxies/Bolvi.h"
#include "lumoraLib/proxies/Cam.h"
#include "lumoraLib/proxies/Cognit.h"
#include "lumoraLib/proxies/Digout.h"
#include "lumoraLib/proxies/Lumora.h"
#include "lumoraLib/proxies/MorvekConnection.h"
#include "lumoraLib/proxies/Pod.h"
#include "lumoraLib/proxies/PodAction.h"
#include "lumoraLib/proxies/ScriptingInfo.h"
#include "lumoraLib/proxies/Sensor.h"
#include "lumoraLib/proxies/Servo.h"
#include "lumoraLib/proxies/ServoProperty.h"
#include "tests/jace/layer_fixture.h"

namespace drl::jacetest {
namespace {

using jace::proxy::java::lang::String;
using jace::proxy::types::JBoolean;
using jace::proxy::types::JFloat;
using jace::proxy::types::JInt;
using namespace jace::proxy::com::dralo::lumora;

// MemberCase names the fixture in the type of its callback, while the fixture's own methods take a
// MemberCase, so one of the two has to be declared ahead. An incomplete type is enough here,
// because the struct uses it only by reference and no callback body appears before the class is
// defined.
class MembersTest;

// One row of the table. The three texts say what the Java side should see and give back, and run
// does the call through a proxy, so a row holds both halves of the comparison. Rows are brace
// lists in field order, and the first three fields share one type, so texts written in the wrong
// order still compile.
struct MemberCase {
  // Class and member joined by a dot, with no argument types. It keys the object that prepare()
  // stores, feeds the hash behind number and boolean results, and is itself the expected text of
  // an S row. Overloads therefore share a key, as the two createMorvekConnection rows do, and are
  // told apart by the call text.
  const char* member;  // the probe's key
  // Compared as a whole with lastCall(), so the order of the arguments, the comma without a blank
  // and the way a value prints are part of the check. An object argument prints as its bare class
  // name, as in Lumora.getPodHandle(Pod), and an int array as [70, 7].
  const char* call;    // the call the Java side records ("" for a static field)
  // Read in two places: prepare() acts on the codes for objects and arrays, and expected() turns
  // the code into text. A new code needs a branch in expected(), and one in prepare() as well if
  // the Java side must be given the object to return.
  const char* result;  // I, Z, F, S, V, IA (int array), O:class, A:element class
  // The fixture comes in as the argument and the lambdas below capture nothing, so the table can
  // be built once and does not hold on to a fixture object. The result comes back already rendered
  // as text, which lets members of different result types share one callback type.
  std::function<std::string(MembersTest&)> run;
};

class MembersTest : public LayerTest {
 public:
  using LayerTest::clearCalls;
  using LayerTest::made;

  // The second parameter has no use for plain values. It is there so that a row is written the
  // same way whatever its member returns, with overload resolution picking the rendering from the
  // proxy's return type.
  std::string render(const JInt& value, const char*) { return std::to_string(value.get()); }
  // Words instead of 0 and 1 keep a boolean apart from a number: a proxy member that returned JInt
  // in a Z row would render digits and fail against "true" or "false".
  std::string render(const JBoolean& value, const char*) { return value.get() ? "true" : "false"; }
  // Floats are compared by bit pattern, since std::to_string prints six decimals and makes close
  // values look alike: 0.0000001f would print as 0.000000, the same as zero.
  std::string render(const JFloat& value, const char*) { return bits(value.get()); }
  // Null gets a marker of its own before getCString() is reached. An S row expects the member key,
  // so the marker fails the row with a text that names the cause.
  std::string render(const String& value, const char*) { return value.isNull() ? "<null>" : value.getCString(); }
  // Objects and arrays: whether the proxy holds the object the Java member returned.
  std::string render(const jace::proxy::JObject& value, const char* member) {
    // Tested ahead of the comparison so that null has its own text. Object and array rows expect
    // "same", so "<null>" fails just as "other" does, but the message tells a lost result from a
    // wrong one.
    if (value.isNull()) return "<null>";
    // Fetches the object that prepare() stored under this key. The member text a callback passes
    // must therefore equal the first field of its row, or the comparison runs against another
    // entry.
    jace::LocalRef expected(env, result(member));
    // JNI references are handles, and two handles to one object need not be equal as pointers, so
    // the VM has to be asked. Contents do not count: an equal but separate array gives "other".
    return env->IsSameObject(value.getJavaJniObject(), expected.get()) ? "same" : "other";
  }

  // Gives the float's 32 bits as a decimal number. 1.5f has the pattern 0x3FC00000 and yields
  // "1069547520"; 0.0f yields "0" and -0.0f yields "2147483648", so even the sign of zero counts.
  static std::string bits(float value) {
    uint32_t word = 0;
    // Copying the bytes is the defined way to read the pattern; reading the float through a cast
    // pointer would break the aliasing rules. The copy needs float to be as wide as uint32_t.
    std::memcpy(&word, &value, sizeof word);
    return std::to_string(word);
  }

  // Runs one case and checks its result and the call the Java side saw.
  void check(const MemberCase& c);

  // Hands the Java side the object a member should return, so it has to run before the proxy call.
  // The codes I, Z, F, S and V match no branch and store nothing: the expected value of the first
  // four comes from the key itself, and V has none.
  void prepare(const MemberCase& c) {
    std::string result = c.result;
    // With a start position of 0, rfind can match at the front only, so this is a prefix test. For
    // "O:com.dralo.lumora.Pod" it returns 0, and substr(2) drops the two marker characters, which
    // leaves com.dralo.lumora.Pod as the class to make.
    if (result.rfind("O:", 0) == 0) {
      // The object is made for this row, and render() checks identity, so a proxy that came back
      // with some other object of the right class would still fail.
      jace::LocalRef object(env, make(result.substr(2)));
      setResult(c.member, object.get());
    } else if (result.rfind("A:", 0) == 0) {
      // The text after "A:" is the class of the elements, not of the array. The length of two has
      // no effect on the outcome, because render() compares the array object and reads neither its
      // length nor its elements.
      jace::LocalRef array(env, makeArray(result.substr(2), 2));
      setResult(c.member, array.get());
    } else if (result == "IA") {
      // The code IA starts with I, so the "A:" test above passes it by and it is matched whole
      // here. NewIntArray leaves the elements at zero, which is enough when only the identity of
      // the array is compared.
      jace::LocalRef array(env, env->NewIntArray(2));
      setResult(c.member, array.get());
    }
  }

  std::string expected(const MemberCase& c) {
    std::string result = c.result;
    // The hash is a signed 32-bit value, so an int result can be negative; std::to_string keeps
    // the minus sign here and in render().
    jint hash = javaHash(c.member);
    if (result == "I") return std::to_string(hash);
    // The lowest bit decides. That also works below zero in two's complement: -3 & 1 is 1 and
    // gives "true".
    if (result == "Z") return (hash & 1) != 0 ? "true" : "false";
    // The hash becomes a float first and is then divided in single precision. Since bits are
    // compared, the Java side must keep this order; a division in double could end one bit away.
    // The conversion itself rounds beyond 2^24, where 16777217 becomes 16777216.
    if (result == "F") return bits(static_cast<float>(hash) / 1000.0f);
    // The key carries the class name, so Lumora.getName and Pod.getName expect different texts
    // although the Java members have the same name and signature.
    if (result == "S") return c.member;
    // A void member has nothing to render, so its callback returns this word after the call. What
    // such a row really tests is the recorded call.
    if (result == "V") return "void";
    // The rows with an object, a class array or an int array end here. prepare() stored an object
    // for them, and render() answers "same" when the proxy hands back that very one.
    return "same";
  }
};

// The table, grouped by proxy class. An int or string argument carries its place: in row n,
// counted from 1, argument k, counted from 0, is 1000 + 10 * n + k or the text "a", n, "_", k. Row
// 2 thus passes a2_0 and 1021. These values stand in the call text and again in the callback, and
// the two must match.
const std::vector<MemberCase>& cases() {
  // Built on the first call and kept from then on. Building it stores literals and lambdas and
  // touches no Java object, since the String and JInt arguments are made inside the callbacks,
  // when a row runs.
  static const std::vector<MemberCase> all = {
    {"Lumora.createMorvekConnection", "Lumora.createMorvekConnection(a1_0)", "O:com.dralo.lumora.MorvekConnection",
     [](MembersTest& t) {
       // An instance member needs a live Java object behind the proxy. The template argument picks
       // the proxy type and the text names the Java class, so the two must name the same class;
       // the compiler does not compare them.
       auto target = t.made<Lumora>("com.dralo.lumora.Lumora");
       // Drops whatever making the target has recorded, so that the call below is the first to
       // count. With these two steps swapped, a recorded construction would push callCount() past
       // one.
       t.clearCalls();
       return t.render(target.createMorvekConnection(String("a1_0")), "Lumora.createMorvekConnection");
     }},
    {"Lumora.createMorvekConnection", "Lumora.createMorvekConnection(a2_0,1021)", "O:com.dralo.lumora.MorvekConnection",
     [](MembersTest& t) {
       auto target = t.made<Lumora>("com.dralo.lumora.Lumora");
       t.clearCalls();
       // This overload shares its key with the row above, so the result cannot tell the two apart;
       // the recorded text with two arguments does. prepare() stores a new object under the key
       // for this row.
       return t.render(target.createMorvekConnection(String("a2_0"), JInt(1021)), "Lumora.createMorvekConnection");
     }},
    {"Lumora.removeMorvekConnection", "Lumora.removeMorvekConnection(MorvekConnection)", "V",
     [](MembersTest& t) {
       auto target = t.made<Lumora>("com.dralo.lumora.Lumora");
       t.clearCalls();
       // The argument is made after clearCalls(), so the expected count of one holds only if
       // making it leaves no record. The recorded text shows the class of the argument, but not
       // which object arrived.
       target.removeMorvekConnection(t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection"));
       return std::string("void");
     }},
    {"Lumora.getMorvekConnectionCount", "Lumora.getMorvekConnectionCount()", "I",
     [](MembersTest& t) {
       auto target = t.made<Lumora>("com.dralo.lumora.Lumora");
       t.clearCalls();
       return t.render(target.getMorvekConnectionCount(), "Lumora.getMorvekConnectionCount");
     }},
    {"Lumora.getMorvekConnection", "Lumora.getMorvekConnection(1050)", "O:com.dralo.lumora.MorvekConnection",
     [](MembersTest& t) {
       auto target = t.made<Lumora>("com.dralo.lumora.Lumora");
       t.clearCalls();
       // The stored object is found by member and not by argument, so 1050, which is row 5 and
       // argument 0, need not be an index that exists.
       return t.render(target.getMorvekConnection(JInt(1050)), "Lumora.getMorvekConnection");
     }},
    {"Lumora.getMorvekConnections", "Lumora.getMorvekConnections()", "A:com.dralo.lumora.MorvekConnection",
     [](MembersTest& t) {
       auto target = t.made<Lumora>("com.dralo.lumora.Lumora");
       t.clearCalls();
       // An array result goes to the object overload of render(). The Java array is compared as a
       // whole, and its elements are not read through the proxy.
       return t.render(target.getMorvekConnections(), "Lumora.getMorvekConnections");
     }},
    {"Lumora.getMorvekConnectionListMod", "Lumora.getMorvekConnectionListMod()", "I",
     [](MembersTest& t) {
       auto target = t.made<Lumora>("com.dralo.lumora.Lumora");
       t.clearCalls();
       return t.render(target.getMorvekConnectionListMod(), "Lumora.getMorvekConnectionListMod");
     }},
    {"Lumora.getMorvekConnectionByHandle", "Lumora.getMorvekConnectionByHandle(1080)", "O:com.dralo.lumora.MorvekConnection",
     [](MembersTest& t) {
       auto target = t.made<Lumora>("com.dralo.lumora.Lumora");
       t.clearCalls();
       // Takes an int and returns a connection, just like getMorvekConnection, so a proxy that
       // used the wrong name would still find a member with a fitting signature. The recorded name
       // gives it away.
       return t.render(target.getMorvekConnectionByHandle(JInt(1080)), "Lumora.getMorvekConnectionByHandle");
     }},
    {"Lumora.getMorvekConnectionHandle", "Lumora.getMorvekConnectionHandle(MorvekConnection)", "I",
     [](MembersTest& t) {
       auto target = t.made<Lumora>("com.dralo.lumora.Lumora");
       t.clearCalls();
       // The number returned is the hash of the key and does not depend on the connection passed
       // in. That the argument reached Java shows in the recorded call alone.
       return t.render(target.getMorvekConnectionHandle(t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection")), "Lumora.getMorvekConnectionHandle");
     }},
    {"Lumora.getBolviByHandle", "Lumora.getBolviByHandle(1100)", "O:com.dralo.lumora.Bolvi",
     [](MembersTest& t) {
       auto target = t.made<Lumora>("com.dralo.lumora.Lumora");
       t.clearCalls();
       return t.render(target.getBolviByHandle(JInt(1100)), "Lumora.getBolviByHandle");
     }},
    {"Lumora.getBolviByName", "Lumora.getBolviByName(a11_0)", "O:com.dralo.lumora.Bolvi",
     [](MembersTest& t) {
       auto target = t.made<Lumora>("com.dralo.lumora.Lumora");
       t.clearCalls();
       // The lookups by name and by serial number both take a string and return a Bolvi. The
       // differing names and the arguments a11_0 and a12_0 keep this row and the next apart.
       return t.render(target.getBolviByName(String("a11_0")), "Lumora.getBolviByName");
     }},
    {"Lumora.getBolviBySerialNum", "Lumora.getBolviBySerialNum(a12_0)", "O:com.dralo.lumora.Bolvi",
     [](MembersTest& t) {
       auto target = t.made<Lumora>("com.dralo.lumora.Lumora");
       t.clearCalls();
       return t.render(target.getBolviBySerialNum(String("a12_0")), "Lumora.getBolviBySerialNum");
     }},
    {"Lumora.getBolviHandle", "Lumora.getBolviHandle(Bolvi)", "I",
     [](MembersTest& t) {
       auto target = t.made<Lumora>("com.dralo.lumora.Lumora");
       t.clearCalls();
       return t.render(target.getBolviHandle(t.made<Bolvi>("com.dralo.lumora.Bolvi")), "Lumora.getBolviHandle");
     }},
    {"Lumora.getPodByHandle", "Lumora.getPodByHandle(1140)", "O:com.dralo.lumora.Pod",
     [](MembersTest& t) {
       auto target = t.made<Lumora>("com.dralo.lumora.Lumora");
       t.clearCalls();
       return t.render(target.getPodByHandle(JInt(1140)), "Lumora.getPodByHandle");
     }},
    {"Lumora.getPodHandle", "Lumora.getPodHandle(Pod)", "I",
     [](MembersTest& t) {
       auto target = t.made<Lumora>("com.dralo.lumora.Lumora");
       t.clearCalls();
       // Same shape as getBolviHandle, but a JNI signature spells out the parameter class, so the
       // two members need different signatures as well as different names.
       return t.render(target.getPodHandle(t.made<Pod>("com.dralo.lumora.Pod")), "Lumora.getPodHandle");
     }},
    {"Lumora.generateHandle", "Lumora.generateHandle()", "I",
     [](MembersTest& t) {
       // A static method has no target, and so no clearCalls() either: the row relies on the
       // loop's reset() to start the count at zero. The call itself is still recorded and expected
       // once.
       return t.render(Lumora::generateHandle(), "Lumora.generateHandle");
     }},
    {"Lumora.getName", "Lumora.getName()", "S",
     [](MembersTest& t) {
       auto target = t.made<Lumora>("com.dralo.lumora.Lumora");
       t.clearCalls();
       // A string goes to its own overload of render(), not to the one for objects, so its text is
       // compared and the identity of the Java string plays no part.
       return t.render(target.getName(), "Lumora.getName");
     }},
    {"Lumora.getLumoraVersion", "Lumora.getLumoraVersion()", "S",
     [](MembersTest& t) {
       return t.render(Lumora::getLumoraVersion(), "Lumora.getLumoraVersion");
     }},
    {"Lumora.toString", "Lumora.toString()", "S",
     [](MembersTest& t) {
       auto target = t.made<Lumora>("com.dralo.lumora.Lumora");
       t.clearCalls();
       // java.lang.Object has a toString() too, so this call would work on a class without one of
       // its own. The key as result, together with the recorded call, shows that the version in
       // the Java Lumora class answered.
       return t.render(target.toString(), "Lumora.toString");
     }},
    {"Lumora.LUMORA_VER_STR", "", "S",
     [](MembersTest& t) {
       // A static field is read through a proxy function of the same name. Reading it must leave
       // no recorded call, so the row's call text is empty and the loop expects a count of zero.
       // The value follows the same rule as that of a string method.
       return t.render(Lumora::LUMORA_VER_STR(), "Lumora.LUMORA_VER_STR");
     }},
    {"Lumora.DRL_XML_VER_STR", "", "S",
     [](MembersTest& t) {
       return t.render(Lumora::DRL_XML_VER_STR(), "Lumora.DRL_XML_VER_STR");
     }},
    {"Lumora.nextHandle", "", "I",
     [](MembersTest& t) {
       // A field read, unlike generateHandle above, which is a recorded method call. The expected
       // value is the hash of the key and not a running number, so it does not matter which rows
       // ran before.
       return t.render(Lumora::nextHandle(), "Lumora.nextHandle");
     }},
    {"Pod.getServoCount", "Pod.getServoCount()", "I",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       return t.render(target.getServoCount(), "Pod.getServoCount");
     }},
    {"Pod.getServo", "Pod.getServo(1240)", "O:com.dralo.lumora.Servo",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       // The result class is part of a JNI signature, so getServo, getDigout and getSensor need
       // three different ones although they take the same int.
       return t.render(target.getServo(JInt(1240)), "Pod.getServo");
     }},
    {"Pod.getServos", "Pod.getServos()", "A:com.dralo.lumora.Servo",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       // One letter separates this member from getServo, but the result is an array and not an
       // object. The A: code makes prepare() store the matching kind.
       return t.render(target.getServos(), "Pod.getServos");
     }},
    {"Pod.powerAllServos", "Pod.powerAllServos(true)", "V",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       // This row passes true and the setAutoReconnectEnabled row passes false, so both boolean
       // values are seen crossing to Java.
       target.powerAllServos(JBoolean(true));
       return std::string("void");
     }},
    {"Pod.getDigoutCount", "Pod.getDigoutCount()", "I",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       return t.render(target.getDigoutCount(), "Pod.getDigoutCount");
     }},
    {"Pod.getDigout", "Pod.getDigout(1280)", "O:com.dralo.lumora.Digout",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       return t.render(target.getDigout(JInt(1280)), "Pod.getDigout");
     }},
    {"Pod.getDigouts", "Pod.getDigouts()", "A:com.dralo.lumora.Digout",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       return t.render(target.getDigouts(), "Pod.getDigouts");
     }},
    {"Pod.getSensorCount", "Pod.getSensorCount()", "I",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       return t.render(target.getSensorCount(), "Pod.getSensorCount");
     }},
    {"Pod.getSensor", "Pod.getSensor(1310)", "O:com.dralo.lumora.Sensor",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       return t.render(target.getSensor(JInt(1310)), "Pod.getSensor");
     }},
    {"Pod.getSensors", "Pod.getSensors()", "A:com.dralo.lumora.Sensor",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       return t.render(target.getSensors(), "Pod.getSensors");
     }},
    {"Pod.getBolvi", "Pod.getBolvi()", "O:com.dralo.lumora.Bolvi",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       return t.render(target.getBolvi(), "Pod.getBolvi");
     }},
    {"Pod.getName", "Pod.getName()", "S",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       return t.render(target.getName(), "Pod.getName");
     }},
    {"Pod.getId", "Pod.getId()", "I",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       // Pod, Digout, Servo and Sensor each have a getId() that returns an int. The class name in
       // the recorded call shows which of them was reached.
       return t.render(target.getId(), "Pod.getId");
     }},
    {"Pod.getPropertyHeartbeatTick", "Pod.getPropertyHeartbeatTick()", "I",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       return t.render(target.getPropertyHeartbeatTick(), "Pod.getPropertyHeartbeatTick");
     }},
    {"Pod.getSensorHeartbeatTick", "Pod.getSensorHeartbeatTick()", "I",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       // Shares its signature with getPropertyHeartbeatTick and differs in one word of the name,
       // so a mix-up would run without an error and show in the recorded name.
       return t.render(target.getSensorHeartbeatTick(), "Pod.getSensorHeartbeatTick");
     }},
    {"Pod.getAction", "Pod.getAction()", "I",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       return t.render(target.getAction(), "Pod.getAction");
     }},
    {"Pod.isGhost", "Pod.isGhost()", "Z",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       // A boolean result has two values, so isGhost and isPaused may well agree by chance. In Z
       // rows it is mostly the recorded call that tells members apart.
       return t.render(target.isGhost(), "Pod.isGhost");
     }},
    {"Pod.isPaused", "Pod.isPaused()", "Z",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       return t.render(target.isPaused(), "Pod.isPaused");
     }},
    {"Pod.pause", "Pod.pause()", "V",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       // pause, unpause and stopScript take nothing and return nothing, so the recorded name is
       // the one thing that separates them. A proxy member that did nothing would still come back
       // with "void" here and then fail on a count of zero.
       target.pause();
       return std::string("void");
     }},
    {"Pod.unpause", "Pod.unpause()", "V",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       target.unpause();
       return std::string("void");
     }},
    {"Pod.stopScript", "Pod.stopScript()", "V",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       target.stopScript();
       return std::string("void");
     }},
    {"Pod.runQuickScript", "Pod.runQuickScript(a44_0)", "I",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       // Reaches the overload with one string. Its expected number equals that of the next row,
       // because both share the key Pod.runQuickScript.
       return t.render(target.runQuickScript(String("a44_0")), "Pod.runQuickScript");
     }},
    {"Pod.runQuickScript", "Pod.runQuickScript(a45_0,a45_1)", "I",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       // Both arguments are strings, so a swapped pair would still fit the signature. The suffixes
       // _0 and _1 mark the position, and a swap would be recorded as a45_1,a45_0.
       return t.render(target.runQuickScript(String("a45_0"), String("a45_1")), "Pod.runQuickScript");
     }},
    {"Pod.assignMainScript", "Pod.assignMainScript(a46_0,a46_1)", "I",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       // Two strings in and an int out, the same JNI signature as the runQuickScript overload
       // above, so the name alone separates the two lookups.
       return t.render(target.assignMainScript(String("a46_0"), String("a46_1")), "Pod.assignMainScript");
     }},
    {"Pod.assignMainScriptFromFile", "Pod.assignMainScriptFromFile(a47_0)", "I",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       return t.render(target.assignMainScriptFromFile(String("a47_0")), "Pod.assignMainScriptFromFile");
     }},
    {"Pod.runMainLines", "Pod.runMainLines(1480,1481)", "I",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       // Row 48, arguments 0 and 1. Two different numbers are needed, since two equal ints would
       // look the same in either order.
       return t.render(target.runMainLines(JInt(1480), JInt(1481)), "Pod.runMainLines");
     }},
    {"Pod.runMainMacro", "Pod.runMainMacro(a49_0,1491)", "I",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       // The index counts positions in the whole argument list and not the ints in it. The string
       // is argument 0, so the int is argument 1 and gets 1000 + 10 * 49 + 1 = 1491.
       return t.render(target.runMainMacro(String("a49_0"), JInt(1491)), "Pod.runMainMacro");
     }},
    {"Pod.runTeachCommand", "Pod.runTeachCommand(a50_0)", "V",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       // Nothing comes back from this member, so a50_0 in the recorded call is the evidence that
       // the string arrived intact.
       target.runTeachCommand(String("a50_0"));
       return std::string("void");
     }},
    {"Pod.isPodCmdStarted", "Pod.isPodCmdStarted(1510)", "Z",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       return t.render(target.isPodCmdStarted(JInt(1510)), "Pod.isPodCmdStarted");
     }},
    {"Pod.isPodCmdFinished", "Pod.isPodCmdFinished(1520)", "Z",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       // Same shape as isPodCmdStarted, with a result of two values. The name and the arguments
       // 1510 and 1520 in the recorded calls keep the rows apart.
       return t.render(target.isPodCmdFinished(JInt(1520)), "Pod.isPodCmdFinished");
     }},
    {"Pod.getScriptingInfo", "Pod.getScriptingInfo()", "O:com.dralo.lumora.ScriptingInfo",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       return t.render(target.getScriptingInfo(), "Pod.getScriptingInfo");
     }},
    {"Pod.getScriptingInfo", "Pod.getScriptingInfo(ScriptingInfo)", "O:com.dralo.lumora.ScriptingInfo",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       // The argument and the stored result are two objects of the same class, so a proxy that
       // handed its argument back would render as "other". As the argument is made after the
       // clearing, making it must not add to the count.
       return t.render(target.getScriptingInfo(t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo")), "Pod.getScriptingInfo");
     }},
    {"Pod.getScriptingMod", "Pod.getScriptingMod()", "I",
     [](MembersTest& t) {
       auto target = t.made<Pod>("com.dralo.lumora.Pod");
       t.clearCalls();
       return t.render(target.getScriptingMod(), "Pod.getScriptingMod");
     }},
    {"Digout.getId", "Digout.getId()", "I",
     [](MembersTest& t) {
       auto target = t.made<Digout>("com.dralo.lumora.Digout");
       t.clearCalls();
       return t.render(target.getId(), "Digout.getId");
     }},
    {"Digout.getMod", "Digout.getMod()", "I",
     [](MembersTest& t) {
       auto target = t.made<Digout>("com.dralo.lumora.Digout");
       t.clearCalls();
       return t.render(target.getMod(), "Digout.getMod");
     }},
    {"Digout.getPod", "Digout.getPod()", "O:com.dralo.lumora.Pod",
     [](MembersTest& t) {
       auto target = t.made<Digout>("com.dralo.lumora.Digout");
       t.clearCalls();
       // Digout, Servo and Sensor each have a getPod() without arguments that returns a Pod. The
       // stored object is new for each of those rows, and the recorded call names the class.
       return t.render(target.getPod(), "Digout.getPod");
     }},
    {"Digout.getPort", "Digout.getPort()", "I",
     [](MembersTest& t) {
       auto target = t.made<Digout>("com.dralo.lumora.Digout");
       t.clearCalls();
       return t.render(target.getPort(), "Digout.getPort");
     }},
    {"Digout.getValue", "Digout.getValue()", "I",
     [](MembersTest& t) {
       auto target = t.made<Digout>("com.dralo.lumora.Digout");
       t.clearCalls();
       return t.render(target.getValue(), "Digout.getValue");
     }},
    {"Cam.getAvgResponseTimeMs", "Cam.getAvgResponseTimeMs()", "I",
     [](MembersTest& t) {
       auto target = t.made<Cam>("com.dralo.lumora.Cam");
       t.clearCalls();
       return t.render(target.getAvgResponseTimeMs(), "Cam.getAvgResponseTimeMs");
     }},
    {"Cam.getCognits", "Cam.getCognits()", "A:com.dralo.lumora.Cognit",
     [](MembersTest& t) {
       auto target = t.made<Cam>("com.dralo.lumora.Cam");
       t.clearCalls();
       return t.render(target.getCognits(), "Cam.getCognits");
     }},
    {"Cam.getConnectionLocation", "Cam.getConnectionLocation()", "S",
     [](MembersTest& t) {
       auto target = t.made<Cam>("com.dralo.lumora.Cam");
       t.clearCalls();
       // The Java side answers with the key, so the text compared is "Cam.getConnectionLocation"
       // and not a location.
       return t.render(target.getConnectionLocation(), "Cam.getConnectionLocation");
     }},
    {"Cam.getConnectionType", "Cam.getConnectionType()", "S",
     [](MembersTest& t) {
       auto target = t.made<Cam>("com.dralo.lumora.Cam");
       t.clearCalls();
       return t.render(target.getConnectionType(), "Cam.getConnectionType");
     }},
    {"Cam.getImageHeight", "Cam.getImageHeight()", "I",
     [](MembersTest& t) {
       auto target = t.made<Cam>("com.dralo.lumora.Cam");
       t.clearCalls();
       return t.render(target.getImageHeight(), "Cam.getImageHeight");
     }},
    {"Cam.getImageWidth", "Cam.getImageWidth()", "I",
     [](MembersTest& t) {
       auto target = t.made<Cam>("com.dralo.lumora.Cam");
       t.clearCalls();
       // Height and width share a signature, so a crossed pair in the proxy would compile and run.
       // The recorded name exposes it.
       return t.render(target.getImageWidth(), "Cam.getImageWidth");
     }},
    {"Cam.getName", "Cam.getName()", "S",
     [](MembersTest& t) {
       auto target = t.made<Cam>("com.dralo.lumora.Cam");
       t.clearCalls();
       return t.render(target.getName(), "Cam.getName");
     }},
    {"Cam.getMorvekConnection", "Cam.getMorvekConnection()", "O:com.dralo.lumora.MorvekConnection",
     [](MembersTest& t) {
       auto target = t.made<Cam>("com.dralo.lumora.Cam");
       t.clearCalls();
       return t.render(target.getMorvekConnection(), "Cam.getMorvekConnection");
     }},
    {"Cam.getRepName", "Cam.getRepName()", "S",
     [](MembersTest& t) {
       auto target = t.made<Cam>("com.dralo.lumora.Cam");
       t.clearCalls();
       return t.render(target.getRepName(), "Cam.getRepName");
     }},
    {"Cam.getSegImageData", "Cam.getSegImageData([70, 7])", "IA",
     [](MembersTest& t) {
       auto target = t.made<Cam>("com.dralo.lumora.Cam");
       t.clearCalls();
       // The braces make a vector of two elements, 70 and 7, and the record [70, 7] checks both
       // length and order; in parentheses the same numbers would mean seventy elements of value 7.
       // The array passed in is not the one prepare() stored, so a proxy that returned its
       // argument would give "other".
       return t.render(target.getSegImageData(jace::JArray<JInt>(std::vector<JInt>{70, 7})), "Cam.getSegImageData");
     }},
    {"Cam.getVisionMod", "Cam.getVisionMod()", "I",
     [](MembersTest& t) {
       auto target = t.made<Cam>("com.dralo.lumora.Cam");
       t.clearCalls();
       return t.render(target.getVisionMod(), "Cam.getVisionMod");
     }},
    {"Cam.isGhost", "Cam.isGhost()", "Z",
     [](MembersTest& t) {
       auto target = t.made<Cam>("com.dralo.lumora.Cam");
       t.clearCalls();
       return t.render(target.isGhost(), "Cam.isGhost");
     }},
    {"Cam.subscribe", "Cam.subscribe(1730)", "V",
     [](MembersTest& t) {
       auto target = t.made<Cam>("com.dralo.lumora.Cam");
       t.clearCalls();
       // The numbering runs on past the array argument: that was row 70, this is row 73, and 1000
       // + 10 * 73 + 0 gives 1730.
       target.subscribe(JInt(1730));
       return std::string("void");
     }},
    {"Cam.unsubscribe", "Cam.unsubscribe()", "V",
     [](MembersTest& t) {
       auto target = t.made<Cam>("com.dralo.lumora.Cam");
       t.clearCalls();
       target.unsubscribe();
       return std::string("void");
     }},
    {"Cognit.getAlpha", "Cognit.getAlpha()", "F",
     [](MembersTest& t) {
       auto target = t.made<Cognit>("com.dralo.lumora.Cognit");
       t.clearCalls();
       // JNI has a separate call function for each primitive result type, and the Cognit rows with
       // code F go through the float one. Both sides are compared as bit patterns, so a value
       // changed in its last bit fails the row.
       return t.render(target.getAlpha(), "Cognit.getAlpha");
     }},
    {"Cognit.getAngle", "Cognit.getAngle()", "F",
     [](MembersTest& t) {
       auto target = t.made<Cognit>("com.dralo.lumora.Cognit");
       t.clearCalls();
       return t.render(target.getAngle(), "Cognit.getAngle");
     }},
    {"Cognit.getArea", "Cognit.getArea()", "F",
     [](MembersTest& t) {
       auto target = t.made<Cognit>("com.dralo.lumora.Cognit");
       t.clearCalls();
       return t.render(target.getArea(), "Cognit.getArea");
     }},
    {"Cognit.getBeta", "Cognit.getBeta()", "F",
     [](MembersTest& t) {
       auto target = t.made<Cognit>("com.dralo.lumora.Cognit");
       t.clearCalls();
       return t.render(target.getBeta(), "Cognit.getBeta");
     }},
    {"Cognit.getCenX", "Cognit.getCenX()", "F",
     [](MembersTest& t) {
       auto target = t.made<Cognit>("com.dralo.lumora.Cognit");
       t.clearCalls();
       return t.render(target.getCenX(), "Cognit.getCenX");
     }},
    {"Cognit.getCenY", "Cognit.getCenY()", "F",
     [](MembersTest& t) {
       auto target = t.made<Cognit>("com.dralo.lumora.Cognit");
       t.clearCalls();
       // Only the last letter separates getCenY from getCenX, and the Max and Min pairs below are
       // alike in this. The recorded name tells a swapped pair apart even where two float values
       // lie close together.
       return t.render(target.getCenY(), "Cognit.getCenY");
     }},
    {"Cognit.getMaxX", "Cognit.getMaxX()", "F",
     [](MembersTest& t) {
       auto target = t.made<Cognit>("com.dralo.lumora.Cognit");
       t.clearCalls();
       return t.render(target.getMaxX(), "Cognit.getMaxX");
     }},
    {"Cognit.getMaxY", "Cognit.getMaxY()", "F",
     [](MembersTest& t) {
       auto target = t.made<Cognit>("com.dralo.lumora.Cognit");
       t.clearCalls();
       return t.render(target.getMaxY(), "Cognit.getMaxY");
     }},
    {"Cognit.getMinX", "Cognit.getMinX()", "F",
     [](MembersTest& t) {
       auto target = t.made<Cognit>("com.dralo.lumora.Cognit");
       t.clearCalls();
       return t.render(target.getMinX(), "Cognit.getMinX");
     }},
    {"Cognit.getMinY", "Cognit.getMinY()", "F",
     [](MembersTest& t) {
       auto target = t.made<Cognit>("com.dralo.lumora.Cognit");
       t.clearCalls();
       return t.render(target.getMinY(), "Cognit.getMinY");
     }},
    {"Cognit.getRecogError", "Cognit.getRecogError()", "F",
     [](MembersTest& t) {
       auto target = t.made<Cognit>("com.dralo.lumora.Cognit");
       t.clearCalls();
       return t.render(target.getRecogError(), "Cognit.getRecogError");
     }},
    {"Cognit.getRecogName", "Cognit.getRecogName()", "S",
     [](MembersTest& t) {
       auto target = t.made<Cognit>("com.dralo.lumora.Cognit");
       t.clearCalls();
       return t.render(target.getRecogName(), "Cognit.getRecogName");
     }},
    {"MorvekConnection.connect", "MorvekConnection.connect()", "V",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       // The row asks for one recorded call and asserts nothing about the state of the connection
       // afterwards. connectAsync in the next row has the same signature, so the name decides
       // between them.
       target.connect();
       return std::string("void");
     }},
    {"MorvekConnection.connectAsync", "MorvekConnection.connectAsync()", "V",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       target.connectAsync();
       return std::string("void");
     }},
    {"MorvekConnection.disconnect", "MorvekConnection.disconnect()", "V",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       target.disconnect();
       return std::string("void");
     }},
    {"MorvekConnection.isConnected", "MorvekConnection.isConnected()", "Z",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       return t.render(target.isConnected(), "MorvekConnection.isConnected");
     }},
    {"MorvekConnection.isConnecting", "MorvekConnection.isConnecting()", "Z",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       // Differs from isConnected in its ending and returns a boolean too, so the rendered values
       // may be equal; the recorded name settles which member ran.
       return t.render(target.isConnecting(), "MorvekConnection.isConnecting");
     }},
    {"MorvekConnection.getConnectionStatus", "MorvekConnection.getConnectionStatus()", "I",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       return t.render(target.getConnectionStatus(), "MorvekConnection.getConnectionStatus");
     }},
    {"MorvekConnection.getLastConnectionError", "MorvekConnection.getLastConnectionError()", "I",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       return t.render(target.getLastConnectionError(), "MorvekConnection.getLastConnectionError");
     }},
    {"MorvekConnection.isAutoReconnectEnabled", "MorvekConnection.isAutoReconnectEnabled()", "Z",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       return t.render(target.isAutoReconnectEnabled(), "MorvekConnection.isAutoReconnectEnabled");
     }},
    {"MorvekConnection.setAutoReconnectEnabled", "MorvekConnection.setAutoReconnectEnabled(false)", "V",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       // The value set here is not read back. The row for isAutoReconnectEnabled makes its own
       // target and gets its result from the hash of its key, so setter and getter rows do not
       // depend on each other or on their order.
       target.setAutoReconnectEnabled(JBoolean(false));
       return std::string("void");
     }},
    {"MorvekConnection.getAutoReconnectIntervalSec", "MorvekConnection.getAutoReconnectIntervalSec()", "I",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       return t.render(target.getAutoReconnectIntervalSec(), "MorvekConnection.getAutoReconnectIntervalSec");
     }},
    {"MorvekConnection.setAutoReconnectIntervalSec", "MorvekConnection.setAutoReconnectIntervalSec(1970)", "V",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       // 1970 is row 97, argument 0: a marker that is easy to find in a failure message, not an
       // interval with a meaning.
       target.setAutoReconnectIntervalSec(JInt(1970));
       return std::string("void");
     }},
    {"MorvekConnection.getAutoReconnectLimit", "MorvekConnection.getAutoReconnectLimit()", "I",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       return t.render(target.getAutoReconnectLimit(), "MorvekConnection.getAutoReconnectLimit");
     }},
    {"MorvekConnection.setAutoReconnectLimit", "MorvekConnection.setAutoReconnectLimit(1990)", "V",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       target.setAutoReconnectLimit(JInt(1990));
       return std::string("void");
     }},
    {"MorvekConnection.getName", "MorvekConnection.getName()", "S",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       return t.render(target.getName(), "MorvekConnection.getName");
     }},
    {"MorvekConnection.getMorvekVersion", "MorvekConnection.getMorvekVersion()", "S",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       return t.render(target.getMorvekVersion(), "MorvekConnection.getMorvekVersion");
     }},
    {"MorvekConnection.getRepName", "MorvekConnection.getRepName()", "S",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       return t.render(target.getRepName(), "MorvekConnection.getRepName");
     }},
    {"MorvekConnection.getRepLocation", "MorvekConnection.getRepLocation()", "S",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       return t.render(target.getRepLocation(), "MorvekConnection.getRepLocation");
     }},
    {"MorvekConnection.getRepResponseTimeMs", "MorvekConnection.getRepResponseTimeMs()", "I",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       return t.render(target.getRepResponseTimeMs(), "MorvekConnection.getRepResponseTimeMs");
     }},
    {"MorvekConnection.getLumora", "MorvekConnection.getLumora()", "O:com.dralo.lumora.Lumora",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       // The expected Lumora is the one prepare() made for this row. It is not read from the
       // target, so the row tests the way back through the proxy and not how a connection knows
       // its Lumora.
       return t.render(target.getLumora(), "MorvekConnection.getLumora");
     }},
    {"MorvekConnection.getBolviCount", "MorvekConnection.getBolviCount()", "I",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       return t.render(target.getBolviCount(), "MorvekConnection.getBolviCount");
     }},
    {"MorvekConnection.getBolviListMod", "MorvekConnection.getBolviListMod()", "I",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       return t.render(target.getBolviListMod(), "MorvekConnection.getBolviListMod");
     }},
    {"MorvekConnection.getBolviByIndex", "MorvekConnection.getBolviByIndex(2080)", "O:com.dralo.lumora.Bolvi",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       return t.render(target.getBolviByIndex(JInt(2080)), "MorvekConnection.getBolviByIndex");
     }},
    {"MorvekConnection.getBolviByName", "MorvekConnection.getBolviByName(a109_0)", "O:com.dralo.lumora.Bolvi",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       // Lumora has a member with this name and signature as well. The class name is part of both
       // the key and the recorded call, so a proxy bound to the wrong class would not match.
       return t.render(target.getBolviByName(String("a109_0")), "MorvekConnection.getBolviByName");
     }},
    {"MorvekConnection.getBolviBySerialNum", "MorvekConnection.getBolviBySerialNum(a110_0)", "O:com.dralo.lumora.Bolvi",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       return t.render(target.getBolviBySerialNum(String("a110_0")), "MorvekConnection.getBolviBySerialNum");
     }},
    {"MorvekConnection.getBolvis", "MorvekConnection.getBolvis()", "A:com.dralo.lumora.Bolvi",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       return t.render(target.getBolvis(), "MorvekConnection.getBolvis");
     }},
    {"MorvekConnection.getCamCount", "MorvekConnection.getCamCount()", "I",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       return t.render(target.getCamCount(), "MorvekConnection.getCamCount");
     }},
    {"MorvekConnection.getCamListMod", "MorvekConnection.getCamListMod()", "I",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       return t.render(target.getCamListMod(), "MorvekConnection.getCamListMod");
     }},
    {"MorvekConnection.getCamByIndex", "MorvekConnection.getCamByIndex(2140)", "O:com.dralo.lumora.Cam",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       // getBolviByIndex takes the same int, but the result class Cam is part of the JNI
       // signature, so the signature of one does not fit the other. As with the other lookups, the
       // number need not be a valid index.
       return t.render(target.getCamByIndex(JInt(2140)), "MorvekConnection.getCamByIndex");
     }},
    {"MorvekConnection.getCamByName", "MorvekConnection.getCamByName(a115_0)", "O:com.dralo.lumora.Cam",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       return t.render(target.getCamByName(String("a115_0")), "MorvekConnection.getCamByName");
     }},
    {"MorvekConnection.getCams", "MorvekConnection.getCams()", "A:com.dralo.lumora.Cam",
     [](MembersTest& t) {
       auto target = t.made<MorvekConnection>("com.dralo.lumora.MorvekConnection");
       t.clearCalls();
       return t.render(target.getCams(), "MorvekConnection.getCams");
     }},
    {"Bolvi.getConfigId", "Bolvi.getConfigId()", "I",
     [](MembersTest& t) {
       auto target = t.made<Bolvi>("com.dralo.lumora.Bolvi");
       t.clearCalls();
       return t.render(target.getConfigId(), "Bolvi.getConfigId");
     }},
    {"Bolvi.getConfigName", "Bolvi.getConfigName()", "S",
     [](MembersTest& t) {
       auto target = t.made<Bolvi>("com.dralo.lumora.Bolvi");
       t.clearCalls();
       return t.render(target.getConfigName(), "Bolvi.getConfigName");
     }},
    {"Bolvi.getFirmwareVersion", "Bolvi.getFirmwareVersion()", "S",
     [](MembersTest& t) {
       auto target = t.made<Bolvi>("com.dralo.lumora.Bolvi");
       t.clearCalls();
       return t.render(target.getFirmwareVersion(), "Bolvi.getFirmwareVersion");
     }},
    {"Bolvi.getName", "Bolvi.getName()", "S",
     [](MembersTest& t) {
       auto target = t.made<Bolvi>("com.dralo.lumora.Bolvi");
       t.clearCalls();
       return t.render(target.getName(), "Bolvi.getName");
     }},
    {"Bolvi.getMorvekConnection", "Bolvi.getMorvekConnection()", "O:com.dralo.lumora.MorvekConnection",
     [](MembersTest& t) {
       auto target = t.made<Bolvi>("com.dralo.lumora.Bolvi");
       t.clearCalls();
       // Cam has the same member without arguments, while Lumora's member of this name takes an
       // int. The JNI signature therefore differs from Lumora's, and the recorded class differs
       // from Cam's.
       return t.render(target.getMorvekConnection(), "Bolvi.getMorvekConnection");
     }},
    {"Bolvi.getPod", "Bolvi.getPod(2220)", "O:com.dralo.lumora.Pod",
     [](MembersTest& t) {
       auto target = t.made<Bolvi>("com.dralo.lumora.Bolvi");
       t.clearCalls();
       // Unlike getPod() of Digout, Servo and Sensor, this member takes an int and so needs
       // another signature. 2220 is row 122, argument 0.
       return t.render(target.getPod(JInt(2220)), "Bolvi.getPod");
     }},
    {"Bolvi.getPodCount", "Bolvi.getPodCount()", "I",
     [](MembersTest& t) {
       auto target = t.made<Bolvi>("com.dralo.lumora.Bolvi");
       t.clearCalls();
       return t.render(target.getPodCount(), "Bolvi.getPodCount");
     }},
    {"Bolvi.getPods", "Bolvi.getPods()", "A:com.dralo.lumora.Pod",
     [](MembersTest& t) {
       auto target = t.made<Bolvi>("com.dralo.lumora.Bolvi");
       t.clearCalls();
       return t.render(target.getPods(), "Bolvi.getPods");
     }},
    {"Bolvi.getPropertyHeartbeatInterval", "Bolvi.getPropertyHeartbeatInterval()", "I",
     [](MembersTest& t) {
       auto target = t.made<Bolvi>("com.dralo.lumora.Bolvi");
       t.clearCalls();
       // Bolvi has two members that end in Interval and Pod has two that end in Tick, one each for
       // property and sensor. All four take nothing and return an int, so only class and name keep
       // them apart.
       return t.render(target.getPropertyHeartbeatInterval(), "Bolvi.getPropertyHeartbeatInterval");
     }},
    {"Bolvi.getRepLocation", "Bolvi.getRepLocation()", "S",
     [](MembersTest& t) {
       auto target = t.made<Bolvi>("com.dralo.lumora.Bolvi");
       t.clearCalls();
       return t.render(target.getRepLocation(), "Bolvi.getRepLocation");
     }},
    {"Bolvi.getRepName", "Bolvi.getRepName()", "S",
     [](MembersTest& t) {
       auto target = t.made<Bolvi>("com.dralo.lumora.Bolvi");
       t.clearCalls();
       // Cam and MorvekConnection have a getRepName() too. The expected text is the key with the
       // class in front, so the result alone already shows which one answered.
       return t.render(target.getRepName(), "Bolvi.getRepName");
     }},
    {"Bolvi.getRepResponseTimeMs", "Bolvi.getRepResponseTimeMs()", "I",
     [](MembersTest& t) {
       auto target = t.made<Bolvi>("com.dralo.lumora.Bolvi");
       t.clearCalls();
       return t.render(target.getRepResponseTimeMs(), "Bolvi.getRepResponseTimeMs");
     }},
    {"Bolvi.getSensorHeartbeatInterval", "Bolvi.getSensorHeartbeatInterval()", "I",
     [](MembersTest& t) {
       auto target = t.made<Bolvi>("com.dralo.lumora.Bolvi");
       t.clearCalls();
       return t.render(target.getSensorHeartbeatInterval(), "Bolvi.getSensorHeartbeatInterval");
     }},
    {"Bolvi.getSerialNumber", "Bolvi.getSerialNumber()", "S",
     [](MembersTest& t) {
       auto target = t.made<Bolvi>("com.dralo.lumora.Bolvi");
       t.clearCalls();
       return t.render(target.getSerialNumber(), "Bolvi.getSerialNumber");
     }},
    {"Bolvi.isGhost", "Bolvi.isGhost()", "Z",
     [](MembersTest& t) {
       auto target = t.made<Bolvi>("com.dralo.lumora.Bolvi");
       t.clearCalls();
       // Pod, Cam and Bolvi each have an isGhost(). With two possible results among three rows, at
       // least two must agree, so the class name in the recorded call has to tell them apart.
       return t.render(target.isGhost(), "Bolvi.isGhost");
     }},
    {"Servo.getDecelTracksAccel", "Servo.getDecelTracksAccel()", "Z",
     [](MembersTest& t) {
       auto target = t.made<Servo>("com.dralo.lumora.Servo");
       t.clearCalls();
       return t.render(target.getDecelTracksAccel(), "Servo.getDecelTracksAccel");
     }},
    {"Servo.getId", "Servo.getId()", "I",
     [](MembersTest& t) {
       auto target = t.made<Servo>("com.dralo.lumora.Servo");
       t.clearCalls();
       return t.render(target.getId(), "Servo.getId");
     }},
    {"Servo.getMod", "Servo.getMod()", "I",
     [](MembersTest& t) {
       auto target = t.made<Servo>("com.dralo.lumora.Servo");
       t.clearCalls();
       return t.render(target.getMod(), "Servo.getMod");
     }},
    {"Servo.getPod", "Servo.getPod()", "O:com.dralo.lumora.Pod",
     [](MembersTest& t) {
       auto target = t.made<Servo>("com.dralo.lumora.Servo");
       t.clearCalls();
       return t.render(target.getPod(), "Servo.getPod");
     }},
    {"Servo.getPort", "Servo.getPort()", "I",
     [](MembersTest& t) {
       auto target = t.made<Servo>("com.dralo.lumora.Servo");
       t.clearCalls();
       return t.render(target.getPort(), "Servo.getPort");
     }},
    {"Servo.getPropertyMod", "Servo.getPropertyMod(2370)", "I",
     [](MembersTest& t) {
       auto target = t.made<Servo>("com.dralo.lumora.Servo");
       t.clearCalls();
       return t.render(target.getPropertyMod(JInt(2370)), "Servo.getPropertyMod");
     }},
    {"Servo.getPropertyValue", "Servo.getPropertyValue(2380)", "I",
     [](MembersTest& t) {
       auto target = t.made<Servo>("com.dralo.lumora.Servo");
       t.clearCalls();
       // The result is the hash of the key and does not depend on the property asked for, so 2380,
       // row 138 and argument 0, need not name a property. getPropertyMod has the same signature
       // and differs in name and argument.
       return t.render(target.getPropertyValue(JInt(2380)), "Servo.getPropertyValue");
     }},
    {"Servo.isAbsiEnabled", "Servo.isAbsiEnabled()", "Z",
     [](MembersTest& t) {
       auto target = t.made<Servo>("com.dralo.lumora.Servo");
       t.clearCalls();
       return t.render(target.isAbsiEnabled(), "Servo.isAbsiEnabled");
     }},
    {"Servo.isConstProperty", "Servo.isConstProperty(2400)", "Z",
     [](MembersTest& t) {
       auto target = t.made<Servo>("com.dralo.lumora.Servo");
       t.clearCalls();
       return t.render(target.isConstProperty(JInt(2400)), "Servo.isConstProperty");
     }},
    {"Sensor.getId", "Sensor.getId()", "I",
     [](MembersTest& t) {
       auto target = t.made<Sensor>("com.dralo.lumora.Sensor");
       t.clearCalls();
       return t.render(target.getId(), "Sensor.getId");
     }},
    {"Sensor.getMod", "Sensor.getMod()", "I",
     [](MembersTest& t) {
       auto target = t.made<Sensor>("com.dralo.lumora.Sensor");
       t.clearCalls();
       return t.render(target.getMod(), "Sensor.getMod");
     }},
    {"Sensor.getPod", "Sensor.getPod()", "O:com.dralo.lumora.Pod",
     [](MembersTest& t) {
       auto target = t.made<Sensor>("com.dralo.lumora.Sensor");
       t.clearCalls();
       return t.render(target.getPod(), "Sensor.getPod");
     }},
    {"Sensor.getPort", "Sensor.getPort()", "I",
     [](MembersTest& t) {
       auto target = t.made<Sensor>("com.dralo.lumora.Sensor");
       t.clearCalls();
       return t.render(target.getPort(), "Sensor.getPort");
     }},
    {"Sensor.getType", "Sensor.getType()", "I",
     [](MembersTest& t) {
       auto target = t.made<Sensor>("com.dralo.lumora.Sensor");
       t.clearCalls();
       // The number is the hash of this member's key and bears no relation to the TYPE_ fields
       // below, which have keys of their own.
       return t.render(target.getType(), "Sensor.getType");
     }},
    {"Sensor.getValue", "Sensor.getValue()", "I",
     [](MembersTest& t) {
       auto target = t.made<Sensor>("com.dralo.lumora.Sensor");
       t.clearCalls();
       return t.render(target.getValue(), "Sensor.getValue");
     }},
    {"Sensor.TYPE_ADC", "", "I",
     [](MembersTest& t) {
       // The value is a hash that the Java side supplies when the field is read, so a proxy with a
       // number built in would fail here. A static field needs neither a target nor a clearing.
       return t.render(Sensor::TYPE_ADC(), "Sensor.TYPE_ADC");
     }},
    {"Sensor.TYPE_QUADRATURE", "", "I",
     [](MembersTest& t) {
       return t.render(Sensor::TYPE_QUADRATURE(), "Sensor.TYPE_QUADRATURE");
     }},
    {"ScriptingInfo.actionChanged", "ScriptingInfo.actionChanged()", "Z",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       // Eight members of this class end in Changed and share one signature. With two possible
       // results, some of the eight rows must agree, so the recorded call is what proves that the
       // right one ran.
       return t.render(target.actionChanged(), "ScriptingInfo.actionChanged");
     }},
    {"ScriptingInfo.currCmdChanged", "ScriptingInfo.currCmdChanged()", "Z",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.currCmdChanged(), "ScriptingInfo.currCmdChanged");
     }},
    {"ScriptingInfo.errorChanged", "ScriptingInfo.errorChanged()", "Z",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.errorChanged(), "ScriptingInfo.errorChanged");
     }},
    {"ScriptingInfo.mainScriptChanged", "ScriptingInfo.mainScriptChanged()", "Z",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.mainScriptChanged(), "ScriptingInfo.mainScriptChanged");
     }},
    {"ScriptingInfo.pauseChanged", "ScriptingInfo.pauseChanged()", "Z",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.pauseChanged(), "ScriptingInfo.pauseChanged");
     }},
    {"ScriptingInfo.quickScriptChanged", "ScriptingInfo.quickScriptChanged()", "Z",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.quickScriptChanged(), "ScriptingInfo.quickScriptChanged");
     }},
    {"ScriptingInfo.scriptingInfoChanged", "ScriptingInfo.scriptingInfoChanged()", "Z",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.scriptingInfoChanged(), "ScriptingInfo.scriptingInfoChanged");
     }},
    {"ScriptingInfo.waitChanged", "ScriptingInfo.waitChanged()", "Z",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.waitChanged(), "ScriptingInfo.waitChanged");
     }},
    {"ScriptingInfo.getAction", "ScriptingInfo.getAction()", "I",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getAction(), "ScriptingInfo.getAction");
     }},
    {"ScriptingInfo.getPaused", "ScriptingInfo.getPaused()", "Z",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getPaused(), "ScriptingInfo.getPaused");
     }},
    {"ScriptingInfo.getWaitCount", "ScriptingInfo.getWaitCount()", "I",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getWaitCount(), "ScriptingInfo.getWaitCount");
     }},
    {"ScriptingInfo.getCurrCmdLine", "ScriptingInfo.getCurrCmdLine()", "I",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getCurrCmdLine(), "ScriptingInfo.getCurrCmdLine");
     }},
    {"ScriptingInfo.getCurrCmdColumn", "ScriptingInfo.getCurrCmdColumn()", "I",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getCurrCmdColumn(), "ScriptingInfo.getCurrCmdColumn");
     }},
    {"ScriptingInfo.getCurrCmdStartPos", "ScriptingInfo.getCurrCmdStartPos()", "I",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getCurrCmdStartPos(), "ScriptingInfo.getCurrCmdStartPos");
     }},
    {"ScriptingInfo.getCurrCmdEndPos", "ScriptingInfo.getCurrCmdEndPos()", "I",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getCurrCmdEndPos(), "ScriptingInfo.getCurrCmdEndPos");
     }},
    {"ScriptingInfo.getCurrCmdIsInQuick", "ScriptingInfo.getCurrCmdIsInQuick()", "Z",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       // Named like the int getters around it, but the result is a boolean. The row's code Z and
       // the type the proxy returns have to agree, or a number would be compared with "true" or
       // "false".
       return t.render(target.getCurrCmdIsInQuick(), "ScriptingInfo.getCurrCmdIsInQuick");
     }},
    {"ScriptingInfo.getErrorCode", "ScriptingInfo.getErrorCode()", "I",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getErrorCode(), "ScriptingInfo.getErrorCode");
     }},
    {"ScriptingInfo.getErrorDescription", "ScriptingInfo.getErrorDescription()", "S",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       // No error is set up on the target; the text expected is the key.
       return t.render(target.getErrorDescription(), "ScriptingInfo.getErrorDescription");
     }},
    {"ScriptingInfo.getErrorToken", "ScriptingInfo.getErrorToken()", "S",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getErrorToken(), "ScriptingInfo.getErrorToken");
     }},
    {"ScriptingInfo.getErrorLine", "ScriptingInfo.getErrorLine()", "I",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       // The getters for the error repeat those for the current command, with line, column, start,
       // end and the quick flag under another prefix and with the same signatures. A mixed-up
       // prefix shows in the recorded name.
       return t.render(target.getErrorLine(), "ScriptingInfo.getErrorLine");
     }},
    {"ScriptingInfo.getErrorColumn", "ScriptingInfo.getErrorColumn()", "I",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getErrorColumn(), "ScriptingInfo.getErrorColumn");
     }},
    {"ScriptingInfo.getErrorStartPos", "ScriptingInfo.getErrorStartPos()", "I",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getErrorStartPos(), "ScriptingInfo.getErrorStartPos");
     }},
    {"ScriptingInfo.getErrorEndPos", "ScriptingInfo.getErrorEndPos()", "I",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getErrorEndPos(), "ScriptingInfo.getErrorEndPos");
     }},
    {"ScriptingInfo.getErrorIsInQuick", "ScriptingInfo.getErrorIsInQuick()", "Z",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getErrorIsInQuick(), "ScriptingInfo.getErrorIsInQuick");
     }},
    {"ScriptingInfo.getErrorScriptMod", "ScriptingInfo.getErrorScriptMod()", "I",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getErrorScriptMod(), "ScriptingInfo.getErrorScriptMod");
     }},
    {"ScriptingInfo.getErrorSeq", "ScriptingInfo.getErrorSeq()", "I",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getErrorSeq(), "ScriptingInfo.getErrorSeq");
     }},
    {"ScriptingInfo.getErrorRep", "ScriptingInfo.getErrorRep()", "S",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getErrorRep(), "ScriptingInfo.getErrorRep");
     }},
    {"ScriptingInfo.getMainScriptName", "ScriptingInfo.getMainScriptName()", "S",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       // Main script and quick script have five getters each: Name, Text and Rep return strings,
       // Mod and Seq return ints. The two sets match in signature, so the word Main or Quick in
       // the name is the whole difference.
       return t.render(target.getMainScriptName(), "ScriptingInfo.getMainScriptName");
     }},
    {"ScriptingInfo.getMainScriptText", "ScriptingInfo.getMainScriptText()", "S",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getMainScriptText(), "ScriptingInfo.getMainScriptText");
     }},
    {"ScriptingInfo.getMainScriptRep", "ScriptingInfo.getMainScriptRep()", "S",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getMainScriptRep(), "ScriptingInfo.getMainScriptRep");
     }},
    {"ScriptingInfo.getMainScriptMod", "ScriptingInfo.getMainScriptMod()", "I",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getMainScriptMod(), "ScriptingInfo.getMainScriptMod");
     }},
    {"ScriptingInfo.getMainScriptSeq", "ScriptingInfo.getMainScriptSeq()", "I",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getMainScriptSeq(), "ScriptingInfo.getMainScriptSeq");
     }},
    {"ScriptingInfo.getQuickScriptName", "ScriptingInfo.getQuickScriptName()", "S",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getQuickScriptName(), "ScriptingInfo.getQuickScriptName");
     }},
    {"ScriptingInfo.getQuickScriptText", "ScriptingInfo.getQuickScriptText()", "S",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getQuickScriptText(), "ScriptingInfo.getQuickScriptText");
     }},
    {"ScriptingInfo.getQuickScriptRep", "ScriptingInfo.getQuickScriptRep()", "S",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getQuickScriptRep(), "ScriptingInfo.getQuickScriptRep");
     }},
    {"ScriptingInfo.getQuickScriptMod", "ScriptingInfo.getQuickScriptMod()", "I",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getQuickScriptMod(), "ScriptingInfo.getQuickScriptMod");
     }},
    {"ScriptingInfo.getQuickScriptSeq", "ScriptingInfo.getQuickScriptSeq()", "I",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.getQuickScriptSeq(), "ScriptingInfo.getQuickScriptSeq");
     }},
    {"ScriptingInfo.createCopy", "ScriptingInfo.createCopy()", "O:com.dralo.lumora.ScriptingInfo",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       // The result must be the object prepare() stored; a proxy that returned its own target
       // would render as "other". Whether a copy has the same contents as its source is not tested
       // here.
       return t.render(target.createCopy(), "ScriptingInfo.createCopy");
     }},
    {"ScriptingInfo.isUpdatable", "ScriptingInfo.isUpdatable()", "Z",
     [](MembersTest& t) {
       auto target = t.made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
       t.clearCalls();
       return t.render(target.isUpdatable(), "ScriptingInfo.isUpdatable");
     }},
    {"PodAction.getAll", "PodAction.getAll()", "IA",
     [](MembersTest& t) {
       // Static with an int array as result. There is no clearCalls() in this callback, so the
       // expected count of one also depends on prepare() storing the array without leaving a
       // record.
       return t.render(PodAction::getAll(), "PodAction.getAll");
     }},
    {"PodAction.getCount", "PodAction.getCount()", "I",
     [](MembersTest& t) {
       return t.render(PodAction::getCount(), "PodAction.getCount");
     }},
    {"PodAction.getName", "PodAction.getName(2900)", "S",
     [](MembersTest& t) {
       // A static method with an argument: 2900 is row 190, argument 0. It need not be an existing
       // action, because the answer is the key whatever number is passed.
       return t.render(PodAction::getName(JInt(2900)), "PodAction.getName");
     }},
    {"PodAction.IDLE", "", "I",
     [](MembersTest& t) {
       // The rows for PodAction and ServoProperty make no instance, since they use static members
       // throughout. For the fields among them the expected record is empty.
       return t.render(PodAction::IDLE(), "PodAction.IDLE");
     }},
    {"PodAction.STOPPING", "", "I",
     [](MembersTest& t) {
       return t.render(PodAction::STOPPING(), "PodAction.STOPPING");
     }},
    {"PodAction.WORKING", "", "I",
     [](MembersTest& t) {
       return t.render(PodAction::WORKING(), "PodAction.WORKING");
     }},
    {"ServoProperty.getAll", "ServoProperty.getAll()", "IA",
     [](MembersTest& t) {
       // PodAction has static methods with the same three names and signatures, so a proxy bound
       // to the wrong Java class would find them there. The class name in the recorded call shows
       // the mistake.
       return t.render(ServoProperty::getAll(), "ServoProperty.getAll");
     }},
    {"ServoProperty.getCount", "ServoProperty.getCount()", "I",
     [](MembersTest& t) {
       return t.render(ServoProperty::getCount(), "ServoProperty.getCount");
     }},
    {"ServoProperty.getName", "ServoProperty.getName(2960)", "S",
     [](MembersTest& t) {
       return t.render(ServoProperty::getName(JInt(2960)), "ServoProperty.getName");
     }},
    {"ServoProperty.ABSI", "", "I",
     [](MembersTest& t) {
       // A field read leaves no record, so the hash of the key is the whole evidence that the
       // right field was read. Two fields swapped in the proxy are caught by their numbers, as
       // long as the two hashes differ.
       return t.render(ServoProperty::ABSI(), "ServoProperty.ABSI");
     }},
    {"ServoProperty.ACCEL", "", "I",
     [](MembersTest& t) {
       return t.render(ServoProperty::ACCEL(), "ServoProperty.ACCEL");
     }},
    {"ServoProperty.DECEL", "", "I",
     [](MembersTest& t) {
       return t.render(ServoProperty::DECEL(), "ServoProperty.DECEL");
     }},
    {"ServoProperty.INITPOS", "", "I",
     [](MembersTest& t) {
       return t.render(ServoProperty::INITPOS(), "ServoProperty.INITPOS");
     }},
    {"ServoProperty.INVERT", "", "I",
     [](MembersTest& t) {
       return t.render(ServoProperty::INVERT(), "ServoProperty.INVERT");
     }},
    {"ServoProperty.MAXPOS", "", "I",
     [](MembersTest& t) {
       return t.render(ServoProperty::MAXPOS(), "ServoProperty.MAXPOS");
     }},
    {"ServoProperty.MAXSPD", "", "I",
     [](MembersTest& t) {
       return t.render(ServoProperty::MAXSPD(), "ServoProperty.MAXSPD");
     }},
    {"ServoProperty.MINPOS", "", "I",
     [](MembersTest& t) {
       return t.render(ServoProperty::MINPOS(), "ServoProperty.MINPOS");
     }},
    {"ServoProperty.P0POS", "", "I",
     [](MembersTest& t) {
       return t.render(ServoProperty::P0POS(), "ServoProperty.P0POS");
     }},
    {"ServoProperty.PINNED", "", "I",
     [](MembersTest& t) {
       return t.render(ServoProperty::PINNED(), "ServoProperty.PINNED");
     }},
    {"ServoProperty.POS", "", "I",
     [](MembersTest& t) {
       return t.render(ServoProperty::POS(), "ServoProperty.POS");
     }},
    {"ServoProperty.POWER", "", "I",
     [](MembersTest& t) {
       // Row 208, the last one. A row added here or above has to raise the number in the size
       // check at the start of the test.
       return t.render(ServoProperty::POWER(), "ServoProperty.POWER");
     }},
  };
  // Returned by reference to the static vector, so the loop can hold references to its rows
  // without copying them.
  return all;
}

void MembersTest::check(const MemberCase& c) {
  SCOPED_TRACE(c.member);
  reset();
  prepare(c);
  std::string got;
  try {
    got = c.run(*this);
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
    return;
  }
  EXPECT_EQ(got, expected(c));
  if (c.call[0] == '\0') {
    EXPECT_EQ(callCount(), 0);
  } else {
    EXPECT_EQ(callCount(), 1);
    EXPECT_EQ(lastCall(), c.call);
  }
}

TEST_F(MembersTest, EveryMemberReachesItsJavaMemberAndReturnsItsResult) {
  ASSERT_EQ(cases().size(), 208u);
  for (const MemberCase& c : cases()) check(c);
}

// Each member keeps the ID of its own Java member: a second round through the table, with every ID
// found in the first, reaches every member as before without asking the VM once.
TEST_F(MembersTest, EveryMemberKeepsItsOwnIdAfterItsFirstCall) {
  for (const MemberCase& c : cases()) check(c);
  CountedLookups counted(probe());
  for (const MemberCase& c : cases()) check(c);
  EXPECT_EQ(counted.lookups(), 0);
}

}  // namespace
}  // namespace drl::jacetest
