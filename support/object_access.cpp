/*
 * Bundles what a JNI call needs (environment, VM, an object and its class) into one context and
 * builds larger steps on the primitive calls: creating objects and exceptions, calling methods,
 * reaching fields and moving to another thread. Lookups by name go through contextClass, which
 * derives the class from the object on first need and keeps it in cls. A handle of 0 means none or
 * failure, and a failure may leave a Java exception pending, so the creating steps check for one
 * before they start. Classes looked up for a single step are given back with releaseRef, passing
 * object references with freeObject.
 */
#include "support/object_access.h"

#include <memory>

#include "support/java_string.h"
#include "support/text_convert.h"

object_access::object_access() { init(); }

// Borrows obj: ownsObject stays 0, so releaseMe will not release it. cls stays 0 until
// contextClass needs it.
object_access::object_access(void* environment, jhandle obj) {
    init();
    env = static_cast<JNIEnv*>(environment);
    object = obj;
}

object_access::object_access(void* environment, const char* /*className*/) {
    init();
    env = static_cast<JNIEnv*>(environment);
}

object_access::object_access(jhandle javaVm) {
    init();
    vm = reinterpret_cast<JavaVM*>(javaVm);
}

object_access::~object_access() = default;

void object_access::init() {
    ownsObject = 0;
    clear();
}

// Forgets the references without releasing them and leaves ownsObject as it is. A caller that
// still needs object or cls must save them first, as setNewThread does.
void object_access::clear() {
    eweSyncObject = 0;
    object = 0;
    env = nullptr;
    cls = 0;
    vm = nullptr;
}

object_access* object_access::setVM(jhandle javaVm) {
    clear();
    vm = reinterpret_cast<JavaVM*>(javaVm);
    return this;
}

java_string* object_access::objectToJavaString(jhandle jstring) {
    // The unique_ptr frees the text when the conversion fails; on success the caller becomes its
    // owner.
    auto text = std::make_unique<java_string>();
    if (objectToJavaString(*text, jstring) == 0) return nullptr;
    return text.release();
}

object_access* object_access::setClass(jhandle c) {
    cls = c;
    return this;
}

object_access* object_access::setClass(const char* name) {
    cls = getClassRef(name);
    return this;
}

// Looks the class up at once, unlike the constructor that takes an object. A class set earlier is
// replaced even when obj is 0.
object_access* object_access::setObject(jhandle obj) {
    object = obj;
    cls = obj != 0 ? getClassRef(obj) : 0;
    return this;
}

void object_access::releaseMe() {
    // Clearing the flag and the handle makes a second call do nothing.
    if (ownsObject) {
        releaseRef(object);
        ownsObject = 0;
        object = 0;
    }
}

// Prepares a context on the current thread for use on another one. The receiving thread must call
// setNewThread before using it, because env still belongs to the thread that made the copy. With
// keep 0 neither object nor class is carried over.
object_access* object_access::getForNewThread(int keep) {
    object_access* copy = getNew(0);
    // Asks getVM instead of reading vm, which is null in a context built from an environment.
    // new_thread::threadStart attaches with this value.
    copy->vm = reinterpret_cast<JavaVM*>(getVM());
    // Set before setObject below, whose class lookup runs on the copy while still on this thread.
    copy->env = env;
    if (keep) {
        if (object != 0) {
            copy->ownsObject = 1;
            // JNI local references are valid only on the thread that received them, so the copy
            // gets a held reference of its own. ownsObject tells releaseMe to give it back.
            copy->setObject(holdRef(object));
        } else if (cls != 0) {
            copy->setClass(cls);
        }
    }
    return copy;
}

object_access* object_access::getCopy(int forNewThread) {
    if (forNewThread) return getForNewThread(1);
    object_access* copy = getNew(object);
    // The class is copied over only when there is no object to derive it from.
    if (object == 0) copy->cls = cls;
    return copy;
}

// Switches a context made by getForNewThread to the calling thread by dropping the old env. setVM
// wipes the other fields too, so object and class are saved around it; vm survives because it is
// passed by value before the wipe. ownsObject is untouched, so a held object is still released
// later.
void object_access::setNewThread() {
    const jhandle keptObject = object;
    const jhandle keptClass = cls;
    setVM(reinterpret_cast<jhandle>(vm));
    object = keptObject;
    cls = keptClass;
    // A global class reference serves every thread; looking it up again would leave one behind.
    if (object != 0 && cls == 0) cls = getClassRef(object);
}

namespace {

// The context class, looked up from the object (and kept) when the context has none yet.
jhandle contextClass(object_access& access) {
    // A class that is already set wins over the object's own, so setClass can direct the lookups
    // below to another class.
    if (access.cls == 0) access.cls = access.getClassRef(access.object);
    return access.cls;
}

// Whether an exception is pending, without keeping a local reference to it.
bool exceptionPending(object_access& access) {
    const jhandle pending = access.getCurrentException();
    if (pending == 0) return false;
    access.freeObject(pending);
    return true;
}

}  // namespace

// Calls no constructor; createANewObject allocates and constructs.
jhandle object_access::allocNew() { return allocObject(contextClass(*this)); }

jhandle object_access::getAFieldRef(const char* name, const char* sig) {
    return getFieldRef(contextClass(*this), name, sig);
}

jhandle object_access::getAStaticFieldRef(const char* name, const char* sig) {
    return getStaticFieldRef(contextClass(*this), name, sig);
}

jhandle object_access::getAMethodRef(const char* name, const char* sig, jhandle* outCls) {
    return getMethodRef(contextClass(*this), name, sig, outCls);
}

jhandle object_access::getAStaticMethodRef(const char* name, const char* sig) {
    return getStaticMethodRef(contextClass(*this), name, sig, nullptr);
}

int object_access::amOfType(jhandle other) { return isAssignableFrom(contextClass(*this), other); }

int object_access::amOfType(const char* name) {
    const jhandle other = getClassRef(name);
    // A name that cannot be resolved counts as no match. The class reference found here is
    // released once the test is done.
    if (other == 0) return 0;
    const int result = amOfType(other);
    releaseRef(other);
    return result;
}

// Two different JNI references can name the same object, so comparing the handles themselves would
// not do.
int object_access::amSameAs(jhandle other) { return isSameObject(object, other); }

java_string* object_access::getStringField(jhandle fieldID) {
    const jhandle jstring = getObjectField(fieldID);
    java_string* text = objectToJavaString(jstring);
    // The Java reference serves the conversion only and is dropped here; the caller owns the
    // returned text.
    freeObject(jstring);
    return text;
}

// The callMy methods act on the context's object and pass 0 as the last argument. The void form is
// the exception: it leaves that choice to its caller as noEweLock.
int object_access::callMyIntMethod(jhandle m, JValue* args) { return callIntMethod(object, m, args, 0); }
double object_access::callMyDoubleMethod(jhandle m, JValue* args) {
    return callDoubleMethod(object, m, args, 0);
}
signed char object_access::callMyByteMethod(jhandle m, JValue* args) {
    return callByteMethod(object, m, args, 0);
}
unsigned short object_access::callMyCharMethod(jhandle m, JValue* args) {
    return callCharMethod(object, m, args, 0);
}
short object_access::callMyShortMethod(jhandle m, JValue* args) {
    return callShortMethod(object, m, args, 0);
}
long long object_access::callMyLongMethod(jhandle m, JValue* args) {
    return callLongMethod(object, m, args, 0);
}
float object_access::callMyFloatMethod(jhandle m, JValue* args) {
    return callFloatMethod(object, m, args, 0);
}
int object_access::callMyBooleanMethod(jhandle m, JValue* args) {
    return callBooleanMethod(object, m, args, 0);
}
jhandle object_access::callMyObjectMethod(jhandle m, JValue* args) {
    return callObjectMethod(object, m, args, 0);
}
void object_access::callMyVoidMethod(jhandle m, JValue* args, int noEweLock) {
    callVoidMethod(object, m, args, noEweLock);
}

// The static forms read cls directly and do not derive it from the object. Fetching the method
// with getAStaticMethodRef on the same context fills cls first; otherwise setClass or setObject
// must have run.
int object_access::callMyStaticIntMethod(jhandle m, JValue* args) {
    return callStaticIntMethod(cls, m, args, 0);
}
double object_access::callMyStaticDoubleMethod(jhandle m, JValue* args) {
    return callStaticDoubleMethod(cls, m, args, 0);
}
signed char object_access::callMyStaticByteMethod(jhandle m, JValue* args) {
    return callStaticByteMethod(cls, m, args, 0);
}
unsigned short object_access::callMyStaticCharMethod(jhandle m, JValue* args) {
    return callStaticCharMethod(cls, m, args, 0);
}
short object_access::callMyStaticShortMethod(jhandle m, JValue* args) {
    return callStaticShortMethod(cls, m, args, 0);
}
long long object_access::callMyStaticLongMethod(jhandle m, JValue* args) {
    return callStaticLongMethod(cls, m, args, 0);
}
float object_access::callMyStaticFloatMethod(jhandle m, JValue* args) {
    return callStaticFloatMethod(cls, m, args, 0);
}
int object_access::callMyStaticBooleanMethod(jhandle m, JValue* args) {
    return callStaticBooleanMethod(cls, m, args, 0);
}
jhandle object_access::callMyStaticObjectMethod(jhandle m, JValue* args) {
    return callStaticObjectMethod(cls, m, args, 0);
}
void object_access::callMyStaticVoidMethod(jhandle m, JValue* args, int noEweLock) {
    callStaticVoidMethod(cls, m, args, noEweLock);
}

jhandle object_access::createNewObject(jhandle c, const char* ctorSig, JValue* args) {
    // Allocating or running a constructor over a pending exception is not allowed by the VM.
    if (exceptionPending(*this)) return 0;
    // The constructor is looked up before the allocation, so a wrong signature leaves no half-made
    // object behind.
    const jhandle ctor = getMethodRef(c, "<init>", ctorSig, nullptr);
    if (ctor == 0) return 0;
    const jhandle made = allocObject(c);
    if (made == 0) return 0;
    callVoidMethod(made, ctor, args, 0);
    return made;  // also when the constructor threw: its exception stays pending
}

jhandle object_access::createNewObject(const char* className, const char* ctorSig, JValue* args) {
    const jhandle c = getClassRef(className);
    if (c == 0) return 0;
    const jhandle made = createNewObject(c, ctorSig, args);
    // Reached whether or not construction worked, so the class reference is given back in both
    // cases.
    releaseRef(c);
    return made;
}

jhandle object_access::createANewObject(const char* ctorSig, JValue* args) {
    // This class stays in the context for later calls, so unlike the variant taking a name nothing
    // is released here.
    const jhandle c = contextClass(*this);
    if (c == 0) return 0;
    return createNewObject(c, ctorSig, args);
}

// Builds the throwable without throwing it. A null message selects the constructor without
// arguments, any other the one taking a String, so the class must have the matching constructor.
jhandle object_access::createNewException(const char* className, const char* message) {
    // Checked before the class lookup as well, so an exception already on its way is left in
    // place.
    if (exceptionPending(*this)) return 0;
    const jhandle c = getClassRef(className);
    if (c == 0) return 0;
    JValue arg{};
    JValue* args = nullptr;
    const char* sig = "()V";
    jhandle jmessage = 0;
    if (message != nullptr) {
        jmessage = newString(new java_string(message, -1), 1);
        if (jmessage == 0) {  // out of memory, pending
            releaseRef(c);
            return 0;
        }
        arg.l = jmessage;
        args = &arg;
        sig = "(Ljava/lang/String;)V";
    }
    // May return an object although its constructor threw; throwNewException checks for that
    // before throwing.
    const jhandle throwable = createNewObject(c, sig, args);
    freeObject(jmessage);
    releaseRef(c);
    return throwable;
}

jhandle object_access::throwNewException(const char* className, const char* message) {
    const jhandle throwable = createNewException(className, message);
    if (throwable == 0) return 0;
    if (exceptionPending(*this)) {
        // The constructor threw: that exception is what the caller sees.
        freeObject(throwable);
        return 0;
    }
    const jhandle result = throwException(throwable);
    // The reference is dropped only when the throw failed; otherwise the result goes back to the
    // caller.
    if (result == 0) freeObject(throwable);
    return result;
}

jhandle object_access::getEweSyncObject() {
    // The first successful fetch is kept for the life of the context's state. A failed one leaves
    // 0, so the next call tries again.
    if (eweSyncObject != 0) return eweSyncObject;
    if (exceptionPending(*this)) return 0;  // no Java code runs over a pending exception
    const jhandle vmClass = getClassRef("ewe/sys/Vm");
    if (vmClass == 0) return 0;
    const jhandle method =
        getStaticMethodRef(vmClass, "getSyncObject", "()Ljava/lang/Object;", nullptr);
    if (method != 0) {
        // Kept as a global reference: the context may outlive the native frame that fetched it.
        const jhandle local = callStaticObjectMethod(vmClass, method, nullptr, 1);
        if (local != 0) {
            eweSyncObject = holdRef(local);
            freeObject(local);
        }
    }
    releaseRef(vmClass);
    return eweSyncObject;
}

// A Java object carries the pointer in a long field where it has one; an int field only holds
// pointers whose value fits in 32 bits, others are not stored rather than stored cut.
void object_access::setNativeData(void* data) {
    const auto value = reinterpret_cast<std::intptr_t>(data);
    const jhandle wide = getAFieldRef("nativeData", "J");
    if (wide != 0) {
        setLongField(wide, static_cast<long long>(value));
        return;
    }
    const jhandle narrow = getAFieldRef("nativeData", "I");
    // Narrows and widens again to see whether the value survives. With 64-bit pointers 0x12345678
    // comes back unchanged and is stored, while 0x100000000 comes back as 0 and leaves the field
    // as it was. 0x80000000 is refused too, since it comes back sign-extended.
    if (narrow != 0 && value == static_cast<std::intptr_t>(static_cast<std::int32_t>(value))) {
        setIntField(narrow, static_cast<int>(value));
    }
}

void* object_access::getNativeData() {
    // Tries the long field first, in the same order as setNativeData, so both use the same field.
    const jhandle wide = getAFieldRef("nativeData", "J");
    if (wide != 0) return reinterpret_cast<void*>(static_cast<std::intptr_t>(getLongField(wide)));
    const jhandle narrow = getAFieldRef("nativeData", "I");
    // Widening with sign undoes the narrowing in setNativeData, so a value that passed its check
    // comes back whole.
    if (narrow != 0) return reinterpret_cast<void*>(static_cast<std::intptr_t>(getIntField(narrow)));
    return nullptr;
}

jhandle object_access::checkFieldRef(const char* name, const char* sig, jhandle* cache) {
    // A filled cache is returned without looking at name or sig, so one slot must serve one field
    // of one class. A failed lookup stores 0, which makes the next call search again.
    if (cache != nullptr && *cache != 0) return *cache;
    const jhandle field = getAFieldRef(name, sig);
    if (cache != nullptr) *cache = field;
    return field;
}

// Returns a Java reference that the caller has to free, as getAString does; the overload taking a
// field ID returns converted text instead.
jhandle object_access::getStringField(const char* name, jhandle* cache) {
    const jhandle field = checkFieldRef(name, "Ljava/lang/String;", cache);
    return field != 0 ? getObjectField(field) : 0;
}

void object_access::setStringField(const char* name, jhandle jstring, jhandle* cache) {
    const jhandle field = checkFieldRef(name, "Ljava/lang/String;", cache);
    // Without such a field nothing is written.
    if (field != 0) setObjectField(field, jstring);
}

java_string* object_access::getAString(const char* name, jhandle* cache) {
    const jhandle jstring = getStringField(name, cache);
    java_string* text = objectToJavaString(jstring);
    freeObject(jstring);
    return text;
}

void object_access::stringFieldToText(char* dest, int max, const char* name, jhandle* cache) {
    if (dest == nullptr) return;
    // Written before anything can fail, so each later early return leaves an empty string. dest
    // therefore needs room for one byte even when max is 0.
    dest[0] = 0;
    std::unique_ptr<java_string> text(getAString(name, cache));
    // A negative max would mean "no limit" to txtcpy, which the caller's buffer cannot promise.
    if (!text || max < 0) return;
    std::unique_ptr<char[]> native(text->toNativeText(-1));
    if (native) txtcpy(dest, native.get(), max);
}

java_string* object_access::setAString(java_string* text, const char* name, jhandle* cache) {
    // The 0 leaves text with the caller, to whom it is also returned.
    const jhandle jstring = newString(text, 0);
    // A 0 handle has two meanings. For a null text it is the value to store, and the field becomes
    // null; for a real text the string could not be made, and the field keeps its old value.
    if (jstring == 0 && text != nullptr && !text->isNull()) return text;  // out of memory, pending
    setStringField(name, jstring, cache);
    freeObject(jstring);
    return text;
}
