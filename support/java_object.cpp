#include "support/java_object.h"

#include <cstring>
#include <memory>
#include <string>

#include "support/java_string.h"

static_assert(sizeof(JValue) == sizeof(jvalue), "JValue must match jvalue");
static_assert(sizeof(jhandle) == sizeof(jobject), "handles must hold a reference");
static_assert(sizeof(jhandle) == sizeof(jfieldID) && sizeof(jhandle) == sizeof(jmethodID),
              "handles must hold an ID");
static_assert(sizeof(jlong) == sizeof(long long), "long long buffers must match jlong");
static_assert(sizeof(jchar) == sizeof(unsigned short), "unit buffers must match jchar");

namespace {

jobject ref(jhandle h) { return reinterpret_cast<jobject>(h); }
jclass clsRef(jhandle h) { return reinterpret_cast<jclass>(h); }
jstring strRef(jhandle h) { return reinterpret_cast<jstring>(h); }
jfieldID fid(jhandle h) { return reinterpret_cast<jfieldID>(h); }
jmethodID mid(jhandle h) { return reinterpret_cast<jmethodID>(h); }
template <typename T>
T arrRef(jhandle h) {
    return reinterpret_cast<T>(h);
}
jhandle handle(const void* p) { return reinterpret_cast<jhandle>(p); }

// The VM wants "ewe/sys/Vm", not the descriptor "Lewe/sys/Vm;". Array forms ("[I", "[Lx/Y;") stay.
std::string plainClassName(const char* name) {
    const std::size_t len = std::strlen(name);
    if (len >= 3 && name[0] == 'L' && name[len - 1] == ';') return std::string(name + 1, len - 2);
    return std::string(name, len);
}

// A failed lookup raises an exception of its own. The caller's pending exception (if any) is set
// aside before the lookup, so that no lookup runs with an exception pending, and raised again after
// the lookup's own one is cleared.
class LookupHygiene {
public:
    explicit LookupHygiene(JNIEnv* env) : env_(env), saved_(env->ExceptionOccurred()) {
        if (saved_ != nullptr) env_->ExceptionClear();
    }
    ~LookupHygiene() {
        if (env_->ExceptionCheck()) env_->ExceptionClear();
        if (saved_ != nullptr) {
            env_->Throw(saved_);
            env_->DeleteLocalRef(saved_);
        }
    }
    LookupHygiene(const LookupHygiene&) = delete;
    LookupHygiene& operator=(const LookupHygiene&) = delete;

private:
    JNIEnv* env_;
    jthrowable saved_;
};

// Call functions read no argument for a method without parameters, but get a valid array anyway.
jvalue* callArgs(JValue* args, jvalue& spare) {
    return args != nullptr ? reinterpret_cast<jvalue*>(args) : &spare;
}

// Runs body between the Ewe monitor operations unless noEweLock.
template <typename Body>
auto withEweLock(object_access& access, int noEweLock, Body body) -> decltype(body()) {
    struct Exit {
        object_access& a;
        int skip;
        ~Exit() {
            if (!skip) a.eweMonitorExit();
        }
    };
    if (!noEweLock) access.eweMonitorEnter();
    Exit exit{access, noEweLock};
    return body();
}

JNIEnv* attach(JavaVM* vm) {
    if (vm == nullptr) return nullptr;
    void* env = nullptr;
    vm->AttachCurrentThread(&env, nullptr);
    return static_cast<JNIEnv*>(env);
}

}  // namespace

java_object::java_object(void* environment, jhandle obj) : object_access(environment, obj) {
    if (obj != 0) cls = getClassRef(obj);
}

java_object::java_object(void* environment, const char* className)
    : object_access(environment, className) {
    cls = getClassRef(className);
}

java_object::java_object(jhandle javaVm) : object_access(javaVm) { env = attach(vm); }

java_object::~java_object() {
    releaseMe();
    if (eweSyncObject != 0) releaseRef(eweSyncObject);
}

jhandle java_object::getClassRef(jhandle obj) {
    if (obj == 0) return 0;
    LookupHygiene hygiene(env);
    jclass local = env->GetObjectClass(ref(obj));
    if (local == nullptr) return 0;
    jobject global = env->NewGlobalRef(local);
    env->DeleteLocalRef(local);
    return handle(global);
}

jhandle java_object::getClassRef(const char* name) {
    if (name == nullptr) return 0;
    const std::string plain = plainClassName(name);
    LookupHygiene hygiene(env);
    jclass local = env->FindClass(plain.c_str());
    if (local == nullptr) return 0;
    jobject global = env->NewGlobalRef(local);
    env->DeleteLocalRef(local);
    return handle(global);
}

jhandle java_object::getSuperclass(jhandle c) {
    return c != 0 ? handle(env->GetSuperclass(clsRef(c))) : 0;
}

jhandle java_object::holdRef(jhandle r) { return r != 0 ? handle(env->NewGlobalRef(ref(r))) : 0; }

void java_object::releaseRef(jhandle r) {
    if (r != 0) env->DeleteGlobalRef(ref(r));
}

object_access* java_object::setVM(jhandle javaVm) {
    // The old environment may belong to another thread (setNewThread runs on the new one): the
    // sync object, a global reference, is released through the calling thread's own.
    const jhandle sync = eweSyncObject;
    JavaVM* const previous = vm;
    object_access::setVM(javaVm);
    env = attach(vm);
    if (sync != 0) {
        JNIEnv* here = env != nullptr ? env : attach(previous);
        if (here != nullptr) here->DeleteGlobalRef(ref(sync));
    }
    return this;
}

object_access* java_object::getNew(jhandle obj) {
    auto fresh = std::make_unique<java_object>(env, 0);
    if (obj != 0) fresh->setObject(obj);
    return fresh.release();
}

jhandle java_object::getFieldRef(jhandle c, const char* name, const char* sig) {
    if (c == 0 || name == nullptr || sig == nullptr) return 0;
    LookupHygiene hygiene(env);
    return handle(env->GetFieldID(clsRef(c), name, sig));
}

jhandle java_object::getStaticFieldRef(jhandle c, const char* name, const char* sig) {
    if (c == 0 || name == nullptr || sig == nullptr) return 0;
    LookupHygiene hygiene(env);
    return handle(env->GetStaticFieldID(clsRef(c), name, sig));
}

jhandle java_object::getMethodRef(jhandle c, const char* name, const char* sig, jhandle* outCls) {
    if (outCls != nullptr) *outCls = c;
    if (c == 0 || name == nullptr || sig == nullptr) return 0;
    LookupHygiene hygiene(env);
    return handle(env->GetMethodID(clsRef(c), name, sig));
}

jhandle java_object::getStaticMethodRef(jhandle c, const char* name, const char* sig,
                                        jhandle* outCls) {
    if (outCls != nullptr) *outCls = c;
    if (c == 0 || name == nullptr || sig == nullptr) return 0;
    LookupHygiene hygiene(env);
    return handle(env->GetStaticMethodID(clsRef(c), name, sig));
}

int java_object::isAssignableFrom(jhandle cls1, jhandle cls2) {
    if (cls1 == 0 || cls2 == 0) return 0;
    return env->IsAssignableFrom(clsRef(cls1), clsRef(cls2)) ? 1 : 0;
}

jhandle java_object::getCurrentException() { return handle(env->ExceptionOccurred()); }

void java_object::clearCurrentException() { env->ExceptionClear(); }

jhandle java_object::throwException(jhandle throwable) {
    if (throwable == 0) return 0;
    return env->Throw(reinterpret_cast<jthrowable>(throwable)) == 0 ? 0 : throwable;
}

jhandle java_object::allocObject(jhandle c) {
    return c != 0 ? handle(env->AllocObject(clsRef(c))) : 0;
}

int java_object::isSameObject(jhandle a, jhandle b) {
    return env->IsSameObject(ref(a), ref(b)) ? 1 : 0;
}

int java_object::monitorEnter(jhandle obj) { return obj != 0 ? env->MonitorEnter(ref(obj)) : JNI_ERR; }

int java_object::monitorExit(jhandle obj) { return obj != 0 ? env->MonitorExit(ref(obj)) : JNI_ERR; }

double java_object::getJdouble(JValue cell) {
    double value;
    std::memcpy(&value, &cell, sizeof value);
    return value;
}

void java_object::setJdouble(JValue* cell, double value) { std::memcpy(cell, &value, sizeof value); }

// ---- fields: an instance field needs the object, a static one the context class, and both the ID;
// otherwise the getters return 0 and the setters do nothing ----
namespace {

template <typename R> R fromJni(R value) { return value; }
jhandle fromJni(jobject value) { return handle(value); }
int fromJniBool(jboolean value) { return value != JNI_FALSE ? 1 : 0; }

template <typename V> V toJni(V value) { return value; }
jobject toJni(jhandle value) { return ref(value); }

template <typename R, typename Target, typename JR>
R getField(JNIEnv* env, JR (JNIEnv::*get)(Target, jfieldID), Target target, jhandle f) {
    if (target == nullptr || f == 0) return R{};
    return static_cast<R>(fromJni((env->*get)(target, fid(f))));
}

template <typename Target, typename JV, typename V>
void setField(JNIEnv* env, void (JNIEnv::*set)(Target, jfieldID, JV), Target target, jhandle f,
              V value) {
    if (target != nullptr && f != 0) (env->*set)(target, fid(f), toJni(value));
}

jboolean boolToJni(int value) { return value != 0 ? JNI_TRUE : JNI_FALSE; }

}  // namespace

int java_object::getBooleanField(jhandle f) {
    return fromJniBool(getField<jboolean>(env, &JNIEnv::GetBooleanField, ref(object), f));
}
void java_object::setBooleanField(jhandle f, int value) {
    setField(env, &JNIEnv::SetBooleanField, ref(object), f, boolToJni(value));
}
int java_object::getStaticBooleanField(jhandle f) {
    return fromJniBool(getField<jboolean>(env, &JNIEnv::GetStaticBooleanField, clsRef(cls), f));
}
void java_object::setStaticBooleanField(jhandle f, int value) {
    setField(env, &JNIEnv::SetStaticBooleanField, clsRef(cls), f, boolToJni(value));
}

jhandle java_object::getObjectField(jhandle f) {
    return getField<jhandle>(env, &JNIEnv::GetObjectField, ref(object), f);
}
void java_object::setObjectField(jhandle f, jhandle value) {
    setField(env, &JNIEnv::SetObjectField, ref(object), f, value);
}
jhandle java_object::getStaticObjectField(jhandle f) {
    return getField<jhandle>(env, &JNIEnv::GetStaticObjectField, clsRef(cls), f);
}
void java_object::setStaticObjectField(jhandle f, jhandle value) {
    setField(env, &JNIEnv::SetStaticObjectField, clsRef(cls), f, value);
}

signed char java_object::getByteField(jhandle f) {
    return getField<signed char>(env, &JNIEnv::GetByteField, ref(object), f);
}
void java_object::setByteField(jhandle f, signed char value) {
    setField(env, &JNIEnv::SetByteField, ref(object), f, value);
}
signed char java_object::getStaticByteField(jhandle f) {
    return getField<signed char>(env, &JNIEnv::GetStaticByteField, clsRef(cls), f);
}
void java_object::setStaticByteField(jhandle f, signed char value) {
    setField(env, &JNIEnv::SetStaticByteField, clsRef(cls), f, value);
}

unsigned short java_object::getCharField(jhandle f) {
    return getField<unsigned short>(env, &JNIEnv::GetCharField, ref(object), f);
}
void java_object::setCharField(jhandle f, unsigned short value) {
    setField(env, &JNIEnv::SetCharField, ref(object), f, value);
}
unsigned short java_object::getStaticCharField(jhandle f) {
    return getField<unsigned short>(env, &JNIEnv::GetStaticCharField, clsRef(cls), f);
}
void java_object::setStaticCharField(jhandle f, unsigned short value) {
    setField(env, &JNIEnv::SetStaticCharField, clsRef(cls), f, value);
}

short java_object::getShortField(jhandle f) {
    return getField<short>(env, &JNIEnv::GetShortField, ref(object), f);
}
void java_object::setShortField(jhandle f, short value) {
    setField(env, &JNIEnv::SetShortField, ref(object), f, value);
}
short java_object::getStaticShortField(jhandle f) {
    return getField<short>(env, &JNIEnv::GetStaticShortField, clsRef(cls), f);
}
void java_object::setStaticShortField(jhandle f, short value) {
    setField(env, &JNIEnv::SetStaticShortField, clsRef(cls), f, value);
}

int java_object::getIntField(jhandle f) {
    return getField<int>(env, &JNIEnv::GetIntField, ref(object), f);
}
void java_object::setIntField(jhandle f, int value) {
    setField(env, &JNIEnv::SetIntField, ref(object), f, value);
}
int java_object::getStaticIntField(jhandle f) {
    return getField<int>(env, &JNIEnv::GetStaticIntField, clsRef(cls), f);
}
void java_object::setStaticIntField(jhandle f, int value) {
    setField(env, &JNIEnv::SetStaticIntField, clsRef(cls), f, value);
}

long long java_object::getLongField(jhandle f) {
    return getField<long long>(env, &JNIEnv::GetLongField, ref(object), f);
}
void java_object::setLongField(jhandle f, long long value) {
    setField(env, &JNIEnv::SetLongField, ref(object), f, value);
}
long long java_object::getStaticLongField(jhandle f) {
    return getField<long long>(env, &JNIEnv::GetStaticLongField, clsRef(cls), f);
}
void java_object::setStaticLongField(jhandle f, long long value) {
    setField(env, &JNIEnv::SetStaticLongField, clsRef(cls), f, value);
}

double java_object::getDoubleField(jhandle f) {
    return getField<double>(env, &JNIEnv::GetDoubleField, ref(object), f);
}
void java_object::setDoubleField(jhandle f, double value) {
    setField(env, &JNIEnv::SetDoubleField, ref(object), f, value);
}
double java_object::getStaticDoubleField(jhandle f) {
    return getField<double>(env, &JNIEnv::GetStaticDoubleField, clsRef(cls), f);
}
void java_object::setStaticDoubleField(jhandle f, double value) {
    setField(env, &JNIEnv::SetStaticDoubleField, clsRef(cls), f, value);
}

float java_object::getFloatField(jhandle f) {
    return getField<float>(env, &JNIEnv::GetFloatField, ref(object), f);
}
void java_object::setFloatField(jhandle f, float value) {
    setField(env, &JNIEnv::SetFloatField, ref(object), f, value);
}
float java_object::getStaticFloatField(jhandle f) {
    return getField<float>(env, &JNIEnv::GetStaticFloatField, clsRef(cls), f);
}
void java_object::setStaticFloatField(jhandle f, float value) {
    setField(env, &JNIEnv::SetStaticFloatField, clsRef(cls), f, value);
}

// ---- array regions: nothing for array 0; a region outside the array leaves the VM's exception ----
void java_object::getByteArrayRegion(jhandle a, int start, int length, char* buf) {
    if (a != 0) env->GetByteArrayRegion(arrRef<jbyteArray>(a), start, length, reinterpret_cast<jbyte*>(buf));
}
void java_object::getCharArrayRegion(jhandle a, int start, int length, unsigned short* buf) {
    if (a != 0) env->GetCharArrayRegion(arrRef<jcharArray>(a), start, length, buf);
}
void java_object::getShortArrayRegion(jhandle a, int start, int length, short* buf) {
    if (a != 0) env->GetShortArrayRegion(arrRef<jshortArray>(a), start, length, buf);
}
void java_object::getIntArrayRegion(jhandle a, int start, int length, int* buf) {
    if (a != 0) env->GetIntArrayRegion(arrRef<jintArray>(a), start, length, buf);
}
void java_object::getLongArrayRegion(jhandle a, int start, int length, long long* buf) {
    if (a != 0) env->GetLongArrayRegion(arrRef<jlongArray>(a), start, length, reinterpret_cast<jlong*>(buf));
}
void java_object::getFloatArrayRegion(jhandle a, int start, int length, float* buf) {
    if (a != 0) env->GetFloatArrayRegion(arrRef<jfloatArray>(a), start, length, buf);
}
void java_object::getDoubleArrayRegion(jhandle a, int start, int length, double* buf) {
    if (a != 0) env->GetDoubleArrayRegion(arrRef<jdoubleArray>(a), start, length, buf);
}
void java_object::getBooleanArrayRegion(jhandle a, int start, int length, unsigned char* buf) {
    if (a == 0) return;
    env->GetBooleanArrayRegion(arrRef<jbooleanArray>(a), start, length, buf);
    if (env->ExceptionCheck()) return;
    for (int i = 0; i < length; ++i) buf[i] = buf[i] != 0 ? 1 : 0;
}

void java_object::setByteArrayRegion(jhandle a, int start, int length, const char* buf) {
    if (a != 0)
        env->SetByteArrayRegion(arrRef<jbyteArray>(a), start, length, reinterpret_cast<const jbyte*>(buf));
}
void java_object::setCharArrayRegion(jhandle a, int start, int length, const unsigned short* buf) {
    if (a != 0) env->SetCharArrayRegion(arrRef<jcharArray>(a), start, length, buf);
}
void java_object::setShortArrayRegion(jhandle a, int start, int length, const short* buf) {
    if (a != 0) env->SetShortArrayRegion(arrRef<jshortArray>(a), start, length, buf);
}
void java_object::setIntArrayRegion(jhandle a, int start, int length, const int* buf) {
    if (a != 0) env->SetIntArrayRegion(arrRef<jintArray>(a), start, length, buf);
}
void java_object::setLongArrayRegion(jhandle a, int start, int length, const long long* buf) {
    if (a != 0)
        env->SetLongArrayRegion(arrRef<jlongArray>(a), start, length, reinterpret_cast<const jlong*>(buf));
}
void java_object::setFloatArrayRegion(jhandle a, int start, int length, const float* buf) {
    if (a != 0) env->SetFloatArrayRegion(arrRef<jfloatArray>(a), start, length, buf);
}
void java_object::setDoubleArrayRegion(jhandle a, int start, int length, const double* buf) {
    if (a != 0) env->SetDoubleArrayRegion(arrRef<jdoubleArray>(a), start, length, buf);
}
void java_object::setBooleanArrayRegion(jhandle a, int start, int length, const unsigned char* buf) {
    if (a == 0) return;
    const auto array = arrRef<jbooleanArray>(a);
    const jsize size = env->GetArrayLength(array);
    if (start < 0 || length < 0 || start > size - length || length == 0) {
        // Out of range (the VM raises its own exception) or nothing to copy.
        env->SetBooleanArrayRegion(array, start, length, buf);
        return;
    }
    // The VM stores the bytes as they are; Java only knows 0 and 1.
    jboolean chunk[256];
    for (int done = 0; done < length;) {
        const int n = length - done < 256 ? length - done : 256;
        for (int i = 0; i < n; ++i) chunk[i] = buf[done + i] != 0 ? JNI_TRUE : JNI_FALSE;
        env->SetBooleanArrayRegion(array, start + done, n, chunk);
        done += n;
    }
}

jhandle java_object::getObjectArrayElement(jhandle a, int index) {
    return a != 0 ? handle(env->GetObjectArrayElement(arrRef<jobjectArray>(a), index)) : 0;
}

void java_object::setObjectArrayElement(jhandle a, int index, jhandle value) {
    if (a != 0) env->SetObjectArrayElement(arrRef<jobjectArray>(a), index, ref(value));
}

int java_object::objectToJavaString(java_string& out, jhandle text) {
    if (text == 0) return 0;
    const jstring s = strRef(text);
    const jsize length = env->GetStringLength(s);
    const jchar* units = env->GetStringChars(s, nullptr);
    if (units == nullptr) return 0;
    struct Release {
        JNIEnv* env;
        jstring s;
        const jchar* units;
        ~Release() { env->ReleaseStringChars(s, units); }
    } release{env, s, units};
    out.make(units, length);
    return 1;
}

int java_object::arrayLength(jhandle a) {
    return a != 0 ? env->GetArrayLength(arrRef<jarray>(a)) : 0;
}

jhandle java_object::newString(java_string* text, int deleteIt) {
    if (text == nullptr) return 0;
    std::unique_ptr<java_string> owned(deleteIt ? text : nullptr);
    const jchar none = 0;
    const jchar* units = text->chars != nullptr ? text->chars : &none;
    return handle(env->NewString(units, text->chars != nullptr ? text->length : 0));
}

jhandle java_object::newArray(const char* type, int length) {
    if (type == nullptr) return 0;
    switch (type[0]) {
        case 'Z': return handle(env->NewBooleanArray(length));
        case 'B': return handle(env->NewByteArray(length));
        case 'C': return handle(env->NewCharArray(length));
        case 'S': return handle(env->NewShortArray(length));
        case 'I': return handle(env->NewIntArray(length));
        case 'J': return handle(env->NewLongArray(length));
        case 'F': return handle(env->NewFloatArray(length));
        case 'D': return handle(env->NewDoubleArray(length));
        case 'L':
        case '[': {
            jclass element = env->FindClass(plainClassName(type).c_str());
            if (element == nullptr) return 0;
            jobjectArray array = env->NewObjectArray(length, element, nullptr);
            env->DeleteLocalRef(element);
            return handle(array);
        }
        default: return 0;
    }
}

void java_object::freeObject(jhandle r) {
    if (r != 0) env->DeleteLocalRef(ref(r));
}

jhandle java_object::getWindowHandle(jhandle) { return 0; }

jhandle java_object::callSuspendResume(jhandle coroutine) {
    if (env == nullptr || env->ExceptionCheck()) return 0;  // no Java code over a pending one
    const jhandle coroutineClass = getClassRef("Lewe/sys/Coroutine;");
    if (coroutineClass == 0) return 0;
    jhandle result = 0;
    jvalue spare{};
    if (coroutine != 0) {
        const jhandle wakeup = getMethodRef(coroutineClass, "wakeup", "()V", nullptr);
        if (wakeup != 0) {
            env->CallNonvirtualVoidMethodA(ref(coroutine), clsRef(coroutineClass), mid(wakeup), &spare);
            env->ExceptionCheck();
        }
    } else {
        const jhandle getCurrent =
            getStaticMethodRef(coroutineClass, "getCurrent", "()Lewe/sys/Coroutine;", nullptr);
        if (getCurrent != 0) {
            result = handle(env->CallStaticObjectMethodA(clsRef(coroutineClass), mid(getCurrent), &spare));
            env->ExceptionCheck();
        }
    }
    releaseRef(coroutineClass);
    return result;
}

jhandle java_object::getVM() {
    JavaVM* javaVm = nullptr;
    if (env == nullptr || env->GetJavaVM(&javaVm) != JNI_OK) return 0;
    return handle(javaVm);
}

int java_object::callBack(jhandle callback, jhandle data) {
    if (env == nullptr || env->ExceptionCheck()) return 0;  // no Java code over a pending one
    const jhandle vmClass = getClassRef("Lewe/sys/Vm;");
    if (vmClass == 0) return 0;
    int result = 0;
    const jhandle method = getStaticMethodRef(
        vmClass, "callInSystemQueue", "(Lewe/sys/CallBack;Ljava/lang/Object;)I", nullptr);
    if (method != 0) {
        jvalue args[2];
        args[0].l = ref(callback);
        args[1].l = ref(data);
        result = env->CallStaticIntMethodA(clsRef(vmClass), mid(method), args);
        env->ExceptionCheck();
    }
    releaseRef(vmClass);
    return result;
}

void java_object::threadEnding() {}

// ---- calls: nothing without a target and a method ID ----
// The result is handed back with whatever the method threw left pending for the caller; the
// ExceptionCheck only tells the VM that the bridge looked.
#define DRL_CALL(Target, JniCall, fail, convert)                                          \
    if ((Target) == 0 || methodID == 0) return fail;                                      \
    return withEweLock(*this, noEweLock, [&] {                                            \
        jvalue spare{};                                                                   \
        const auto result = env->JniCall(Target, mid(methodID), callArgs(args, spare));   \
        env->ExceptionCheck();                                                            \
        return convert(result);                                                           \
    })

#define DRL_AS_IS(x) (x)
#define DRL_AS_BOOL(x) ((x) != JNI_FALSE ? 1 : 0)
#define DRL_AS_HANDLE(x) handle(x)

int java_object::callIntMethod(jhandle o, jhandle methodID, JValue* args, int noEweLock) {
    DRL_CALL(ref(o), CallIntMethodA, 0, DRL_AS_IS);
}
double java_object::callDoubleMethod(jhandle o, jhandle methodID, JValue* args, int noEweLock) {
    DRL_CALL(ref(o), CallDoubleMethodA, 0.0, DRL_AS_IS);
}
signed char java_object::callByteMethod(jhandle o, jhandle methodID, JValue* args, int noEweLock) {
    DRL_CALL(ref(o), CallByteMethodA, 0, DRL_AS_IS);
}
unsigned short java_object::callCharMethod(jhandle o, jhandle methodID, JValue* args,
                                           int noEweLock) {
    DRL_CALL(ref(o), CallCharMethodA, 0, DRL_AS_IS);
}
short java_object::callShortMethod(jhandle o, jhandle methodID, JValue* args, int noEweLock) {
    DRL_CALL(ref(o), CallShortMethodA, 0, DRL_AS_IS);
}
long long java_object::callLongMethod(jhandle o, jhandle methodID, JValue* args, int noEweLock) {
    DRL_CALL(ref(o), CallLongMethodA, 0, static_cast<long long>);
}
float java_object::callFloatMethod(jhandle o, jhandle methodID, JValue* args, int noEweLock) {
    DRL_CALL(ref(o), CallFloatMethodA, 0.0f, DRL_AS_IS);
}
int java_object::callBooleanMethod(jhandle o, jhandle methodID, JValue* args, int noEweLock) {
    DRL_CALL(ref(o), CallBooleanMethodA, 0, DRL_AS_BOOL);
}
jhandle java_object::callObjectMethod(jhandle o, jhandle methodID, JValue* args, int noEweLock) {
    DRL_CALL(ref(o), CallObjectMethodA, 0, DRL_AS_HANDLE);
}
void java_object::callVoidMethod(jhandle o, jhandle methodID, JValue* args, int noEweLock) {
    if (o == 0 || methodID == 0) return;
    withEweLock(*this, noEweLock, [&] {
        jvalue spare{};
        env->CallVoidMethodA(ref(o), mid(methodID), callArgs(args, spare));
        env->ExceptionCheck();
    });
}

int java_object::callStaticIntMethod(jhandle c, jhandle methodID, JValue* args, int noEweLock) {
    DRL_CALL(clsRef(c), CallStaticIntMethodA, 0, DRL_AS_IS);
}
double java_object::callStaticDoubleMethod(jhandle c, jhandle methodID, JValue* args,
                                           int noEweLock) {
    DRL_CALL(clsRef(c), CallStaticDoubleMethodA, 0.0, DRL_AS_IS);
}
signed char java_object::callStaticByteMethod(jhandle c, jhandle methodID, JValue* args,
                                              int noEweLock) {
    DRL_CALL(clsRef(c), CallStaticByteMethodA, 0, DRL_AS_IS);
}
unsigned short java_object::callStaticCharMethod(jhandle c, jhandle methodID, JValue* args,
                                                 int noEweLock) {
    DRL_CALL(clsRef(c), CallStaticCharMethodA, 0, DRL_AS_IS);
}
short java_object::callStaticShortMethod(jhandle c, jhandle methodID, JValue* args,
                                         int noEweLock) {
    DRL_CALL(clsRef(c), CallStaticShortMethodA, 0, DRL_AS_IS);
}
long long java_object::callStaticLongMethod(jhandle c, jhandle methodID, JValue* args,
                                            int noEweLock) {
    DRL_CALL(clsRef(c), CallStaticLongMethodA, 0, static_cast<long long>);
}
float java_object::callStaticFloatMethod(jhandle c, jhandle methodID, JValue* args,
                                         int noEweLock) {
    DRL_CALL(clsRef(c), CallStaticFloatMethodA, 0.0f, DRL_AS_IS);
}
int java_object::callStaticBooleanMethod(jhandle c, jhandle methodID, JValue* args,
                                         int noEweLock) {
    DRL_CALL(clsRef(c), CallStaticBooleanMethodA, 0, DRL_AS_BOOL);
}
jhandle java_object::callStaticObjectMethod(jhandle c, jhandle methodID, JValue* args,
                                            int noEweLock) {
    DRL_CALL(clsRef(c), CallStaticObjectMethodA, 0, DRL_AS_HANDLE);
}
void java_object::callStaticVoidMethod(jhandle c, jhandle methodID, JValue* args, int noEweLock) {
    if (c == 0 || methodID == 0) return;
    withEweLock(*this, noEweLock, [&] {
        jvalue spare{};
        env->CallStaticVoidMethodA(clsRef(c), mid(methodID), callArgs(args, spare));
        env->ExceptionCheck();
    });
}

#undef DRL_CALL
#undef DRL_AS_IS
#undef DRL_AS_BOOL
#undef DRL_AS_HANDLE

int java_object::eweMonitorEnter() { return 0; }

int java_object::eweMonitorExit() { return 0; }
