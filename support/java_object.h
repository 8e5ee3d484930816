/*
 * Declares the object_access implementation that works through a JNI environment, so callers need
 * no JNI types. A typical use gets a class handle, asks for a field or method ID with it, then
 * passes that ID to the accessor or call whose type matches the signature. Field accessors take
 * only the ID, so their target comes from the context, while array and method calls name theirs.
 * The scopes in jni_scopes rely on the exception methods and getNew.
 */
#pragma once
#include "support/object_access.h"

// object_access over the Java Native Interface.
class java_object : public object_access {
public:
    // A JNI environment works only on its own thread, so a context built on env must stay there.
    java_object(void* env, jhandle object);
    // For java_object(env, 0): a literal 0 would otherwise be ambiguous with the class-name form.
    java_object(void* env, int object) : java_object(env, static_cast<jhandle>(object)) {}
    java_object(void* env, const char* className);
    // Explicit because jhandle is a plain integer type: otherwise any integer passed where a
    // java_object is expected would silently become a context.
    explicit java_object(jhandle vm);
    ~java_object() override;

    jhandle getClassRef(jhandle object) override;
    jhandle getClassRef(const char* name) override;
    jhandle getSuperclass(jhandle cls) override;
    jhandle holdRef(jhandle ref) override;
    void releaseRef(jhandle ref) override;
    object_access* setVM(jhandle vm) override;
    // The caller owns the result. contextOnCallingThread calls this on a context that may belong
    // to another thread, so an implementation must not use this object's env; the new context then
    // gets its vm, followed by setNewThread.
    object_access* getNew(jhandle object) override;
    jhandle getFieldRef(jhandle cls, const char* name, const char* sig) override;
    jhandle getStaticFieldRef(jhandle cls, const char* name, const char* sig) override;
    jhandle getMethodRef(jhandle cls, const char* name, const char* sig, jhandle* outCls) override;
    jhandle getStaticMethodRef(jhandle cls, const char* name, const char* sig,
                               jhandle* outCls) override;
    // JNI's own IsAssignableFrom asks whether the first class can be cast to the second, so String
    // then Object is true. Java's Class.isAssignableFrom reads the other way round.
    int isAssignableFrom(jhandle cls1, jhandle cls2) override;
    // The exception stays pending after this call, and the returned handle is a reference the
    // caller passes to freeObject. JavaExceptionAside depends on both: it keeps the handle, clears
    // the exception, and later throws the same handle again.
    jhandle getCurrentException() override;
    void clearCurrentException() override;
    jhandle throwException(jhandle throwable) override;
    jhandle allocObject(jhandle cls) override;
    // Two handles can refer to one object and still differ as integers, so compare objects with
    // this and not with ==.
    int isSameObject(jhandle a, jhandle b) override;
    int monitorEnter(jhandle obj) override;
    int monitorExit(jhandle obj) override;
    double getJdouble(JValue cell) override;
    void setJdouble(JValue* cell, double value) override;

    int getBooleanField(jhandle fieldID) override;
    jhandle getObjectField(jhandle fieldID) override;
    signed char getByteField(jhandle fieldID) override;
    unsigned short getCharField(jhandle fieldID) override;
    short getShortField(jhandle fieldID) override;
    int getIntField(jhandle fieldID) override;
    long long getLongField(jhandle fieldID) override;
    double getDoubleField(jhandle fieldID) override;
    float getFloatField(jhandle fieldID) override;

    void setBooleanField(jhandle fieldID, int value) override;
    void setObjectField(jhandle fieldID, jhandle value) override;
    void setByteField(jhandle fieldID, signed char value) override;
    void setCharField(jhandle fieldID, unsigned short value) override;
    void setShortField(jhandle fieldID, short value) override;
    void setIntField(jhandle fieldID, int value) override;
    void setLongField(jhandle fieldID, long long value) override;
    void setDoubleField(jhandle fieldID, double value) override;
    void setFloatField(jhandle fieldID, float value) override;

    int getStaticBooleanField(jhandle fieldID) override;
    jhandle getStaticObjectField(jhandle fieldID) override;
    signed char getStaticByteField(jhandle fieldID) override;
    unsigned short getStaticCharField(jhandle fieldID) override;
    short getStaticShortField(jhandle fieldID) override;
    int getStaticIntField(jhandle fieldID) override;
    float getStaticFloatField(jhandle fieldID) override;
    long long getStaticLongField(jhandle fieldID) override;
    double getStaticDoubleField(jhandle fieldID) override;

    void setStaticBooleanField(jhandle fieldID, int value) override;
    void setStaticObjectField(jhandle fieldID, jhandle value) override;
    void setStaticByteField(jhandle fieldID, signed char value) override;
    void setStaticCharField(jhandle fieldID, unsigned short value) override;
    void setStaticShortField(jhandle fieldID, short value) override;
    void setStaticIntField(jhandle fieldID, int value) override;
    void setStaticFloatField(jhandle fieldID, float value) override;
    void setStaticLongField(jhandle fieldID, long long value) override;
    void setStaticDoubleField(jhandle fieldID, double value) override;

    // buf must have room for length elements, as no size is passed. Bytes arrive as plain char,
    // whose sign depends on the platform: Java's -1 reads as 255 where char is unsigned, so cast
    // to signed char before widening.
    void getByteArrayRegion(jhandle array, int start, int length, char* buf) override;
    void getCharArrayRegion(jhandle array, int start, int length, unsigned short* buf) override;
    void getShortArrayRegion(jhandle array, int start, int length, short* buf) override;
    void getIntArrayRegion(jhandle array, int start, int length, int* buf) override;
    void getLongArrayRegion(jhandle array, int start, int length, long long* buf) override;
    void getFloatArrayRegion(jhandle array, int start, int length, float* buf) override;
    void getDoubleArrayRegion(jhandle array, int start, int length, double* buf) override;
    void getBooleanArrayRegion(jhandle array, int start, int length, unsigned char* buf) override;

    void setByteArrayRegion(jhandle array, int start, int length, const char* buf) override;
    void setCharArrayRegion(jhandle array, int start, int length,
                            const unsigned short* buf) override;
    void setShortArrayRegion(jhandle array, int start, int length, const short* buf) override;
    void setIntArrayRegion(jhandle array, int start, int length, const int* buf) override;
    void setLongArrayRegion(jhandle array, int start, int length, const long long* buf) override;
    void setFloatArrayRegion(jhandle array, int start, int length, const float* buf) override;
    void setDoubleArrayRegion(jhandle array, int start, int length, const double* buf) override;
    void setBooleanArrayRegion(jhandle array, int start, int length,
                               const unsigned char* buf) override;

    // JNI has no region copy for object arrays, so elements move one at a time. Its getter makes a
    // new local reference each time, which a long loop should free as it goes.
    jhandle getObjectArrayElement(jhandle array, int index) override;
    void setObjectArrayElement(jhandle array, int index, jhandle value) override;

    // java_string's constructor passes itself in while still null and ignores the result, so a
    // failure must leave out untouched. This override would hide the base overloads of the same
    // name, hence the using declaration.
    int objectToJavaString(java_string& out, jhandle jstring) override;
    using object_access::objectToJavaString;
    int arrayLength(jhandle array) override;
    jhandle newString(java_string* text, int deleteIt) override;
    jhandle newArray(const char* type, int length) override;
    void freeObject(jhandle ref) override;
    jhandle getWindowHandle(jhandle window) override;
    jhandle callSuspendResume(jhandle coroutine) override;
    jhandle getVM() override;
    int callBack(jhandle callback, jhandle data) override;
    void threadEnding() override;

    // args carries no count, so the array must match the method's signature: (IJ)V needs two
    // cells. In JNI a result means nothing while an exception is pending, so check
    // drl::javaExceptionPending before using it.
    int callIntMethod(jhandle object, jhandle methodID, JValue* args, int noEweLock) override;
    double callDoubleMethod(jhandle object, jhandle methodID, JValue* args, int noEweLock) override;
    signed char callByteMethod(jhandle object, jhandle methodID, JValue* args,
                               int noEweLock) override;
    unsigned short callCharMethod(jhandle object, jhandle methodID, JValue* args,
                                  int noEweLock) override;
    short callShortMethod(jhandle object, jhandle methodID, JValue* args, int noEweLock) override;
    long long callLongMethod(jhandle object, jhandle methodID, JValue* args,
                             int noEweLock) override;
    float callFloatMethod(jhandle object, jhandle methodID, JValue* args, int noEweLock) override;
    int callBooleanMethod(jhandle object, jhandle methodID, JValue* args, int noEweLock) override;
    jhandle callObjectMethod(jhandle object, jhandle methodID, JValue* args,
                             int noEweLock) override;
    void callVoidMethod(jhandle object, jhandle methodID, JValue* args, int noEweLock) override;

    int callStaticIntMethod(jhandle cls, jhandle methodID, JValue* args, int noEweLock) override;
    double callStaticDoubleMethod(jhandle cls, jhandle methodID, JValue* args,
                                  int noEweLock) override;
    signed char callStaticByteMethod(jhandle cls, jhandle methodID, JValue* args,
                                     int noEweLock) override;
    unsigned short callStaticCharMethod(jhandle cls, jhandle methodID, JValue* args,
                                        int noEweLock) override;
    short callStaticShortMethod(jhandle cls, jhandle methodID, JValue* args,
                                int noEweLock) override;
    long long callStaticLongMethod(jhandle cls, jhandle methodID, JValue* args,
                                   int noEweLock) override;
    float callStaticFloatMethod(jhandle cls, jhandle methodID, JValue* args,
                                int noEweLock) override;
    int callStaticBooleanMethod(jhandle cls, jhandle methodID, JValue* args,
                                int noEweLock) override;
    jhandle callStaticObjectMethod(jhandle cls, jhandle methodID, JValue* args,
                                   int noEweLock) override;
    void callStaticVoidMethod(jhandle cls, jhandle methodID, JValue* args,
                              int noEweLock) override;

    // Unlike monitorEnter and monitorExit, this pair takes no object, so the caller cannot choose
    // what it acts on.
    int eweMonitorEnter() override;
    int eweMonitorExit() override;
};
