/*
 * Declares the abstract context through which native code reads, writes and calls into Java. A
 * context carries a thread's environment plus a current object and class. Operations without an
 * object or class parameter take their target from that state, so it has to be set before they are
 * used. The pure virtual operations are the primitives a derived class supplies, and the
 * non-virtual ones further down are built on them. Since env belongs to one thread, a context
 * changes threads only through the handover calls, not by sharing the pointer.
 */
#pragma once
#include <cstdint>

#include <jni.h>

#include "support/JValue.h"
#include "support/jhandle.h"

// A forward declaration is enough because java_string appears here only behind pointers and
// references. Code that deletes a returned java_string needs the full type, or its destructor
// would not run.
class java_string;

// The typed view of the Java VM that native code holds while it works for one caller.
//
// Every Java reference (object, class, string, array, throwable), field ID, method ID and the VM
// itself travels as a jhandle. Results of failed guards are 0 (0.0, nothing for setters).
// Boolean values are ints 0 or 1; Byte is signed char (buffers: char); Char unsigned short.
class object_access {
public:
    jhandle eweSyncObject;  // once getEweSyncObject fetched it
    // Qualifies the object field: nonzero means the reference must be given up exactly once, by
    // this context.
    int ownsObject;         // object is a global reference this context releases
    // When ownsObject is 0, the reference lives only as long as its supplier keeps it. A JNI local
    // reference ends when the native call returns to Java and is valid only in its own thread.
    jhandle object;         // context object or 0
    // JNI ties this pointer to a single thread; using it from another one is undefined, even while
    // the object reference itself is global.
    JNIEnv* env;            // environment of the thread that uses the context
    jhandle cls;            // context class or 0
    // Unlike env, a JavaVM pointer is valid on every thread, and JNI hands out a thread's own
    // environment through it.
    JavaVM* vm;             // the VM once stored, else null

    // The class has pure virtual operations, so these constructors run only as the base part of a
    // derived object.
    object_access();
    object_access(void* env, jhandle object);
    // A literal 0 matches int exactly and so picks this overload; without it, the call could also
    // be read as a null className.
    object_access(void* env, int object) : object_access(env, static_cast<jhandle>(object)) {}
    object_access(void* env, const char* className);
    explicit object_access(jhandle vm);
    // Contexts are returned as object_access pointers and deleted by the caller, so the destructor
    // must be virtual for the derived part to be destroyed too.
    virtual ~object_access();
    // A memberwise copy would duplicate object together with ownsObject, and two contexts would
    // then release the same global reference. Use getCopy to obtain a second context.
    object_access(const object_access&) = delete;
    object_access& operator=(const object_access&) = delete;

    void init();
    // As ownsObject is left alone, its value after this call no longer describes the object field.
    void clear();  // every field but ownsObject

    // ---- virtual operations, in slot order ----
    virtual jhandle getClassRef(jhandle object) = 0;
    // Common C++ ABIs derive vtable slots from the declarations, so adding, removing or moving a
    // virtual operation shifts the slots after it. Everything that includes this header must then
    // be rebuilt together.
    virtual jhandle getClassRef(const char* name) = 0;
    virtual jhandle getSuperclass(jhandle cls) = 0;
    virtual jhandle holdRef(jhandle ref) = 0;
    virtual void releaseRef(jhandle ref) = 0;
    // Not pure, unlike its neighbours: a derived class may inherit this body or replace it. The VM
    // arrives as a jhandle, while the vm field holds it as a JavaVM pointer.
    virtual object_access* setVM(jhandle vm);
    virtual object_access* getNew(jhandle object) = 0;
    virtual jhandle getFieldRef(jhandle cls, const char* name, const char* sig) = 0;
    virtual jhandle getStaticFieldRef(jhandle cls, const char* name, const char* sig) = 0;
    // A JNI method signature lists the parameters and then the result: (I)V takes one int and
    // returns nothing. An ID for an instance method must not be passed to the static calls.
    virtual jhandle getMethodRef(jhandle cls, const char* name, const char* sig, jhandle* outCls) = 0;
    virtual jhandle getStaticMethodRef(jhandle cls, const char* name, const char* sig,
                                       jhandle* outCls) = 0;
    virtual int isAssignableFrom(jhandle cls1, jhandle cls2) = 0;
    // JNI permits only a few functions while an exception is pending, so look for one after a call
    // that can throw, and clear it before going on with other Java work.
    virtual jhandle getCurrentException() = 0;
    virtual void clearCurrentException() = 0;
    virtual jhandle throwException(jhandle throwable) = 0;
    virtual jhandle allocObject(jhandle cls) = 0;
    virtual int isSameObject(jhandle a, jhandle b) = 0;
    // Java monitors are re-entrant and belong to a thread: two successful enters need two exits,
    // made by the same thread.
    virtual int monitorEnter(jhandle obj) = 0;
    virtual int monitorExit(jhandle obj) = 0;
    virtual double getJdouble(JValue cell) = 0;
    virtual void setJdouble(JValue* cell, double value) = 0;

    // No object is passed, so these accessors work on the context's current object, and the field
    // ID must come from that object's class or a superclass. A result of 0 can be the field's real
    // value or the mark of a failed guard; check the context beforehand where the difference
    // matters.
    virtual int getBooleanField(jhandle fieldID) = 0;
    virtual jhandle getObjectField(jhandle fieldID) = 0;
    // Byte is signed and Char is not: the bits 0xFF read as the Byte -1, while 0xFFFF read as a
    // Char gives 65535.
    virtual signed char getByteField(jhandle fieldID) = 0;
    virtual unsigned short getCharField(jhandle fieldID) = 0;
    virtual short getShortField(jhandle fieldID) = 0;
    virtual int getIntField(jhandle fieldID) = 0;
    virtual long long getLongField(jhandle fieldID) = 0;
    virtual double getDoubleField(jhandle fieldID) = 0;
    virtual float getFloatField(jhandle fieldID) = 0;

    // The setters return nothing, so a failed guard leaves no trace in the result.
    virtual void setBooleanField(jhandle fieldID, int value) = 0;
    virtual void setObjectField(jhandle fieldID, jhandle value) = 0;
    virtual void setByteField(jhandle fieldID, signed char value) = 0;
    virtual void setCharField(jhandle fieldID, unsigned short value) = 0;
    virtual void setShortField(jhandle fieldID, short value) = 0;
    virtual void setIntField(jhandle fieldID, int value) = 0;
    virtual void setLongField(jhandle fieldID, long long value) = 0;
    virtual void setDoubleField(jhandle fieldID, double value) = 0;
    virtual void setFloatField(jhandle fieldID, float value) = 0;

    // Static fields belong to a class, so these accessors depend on the context's class instead of
    // an instance, and need IDs from getStaticFieldRef.
    virtual int getStaticBooleanField(jhandle fieldID) = 0;
    virtual jhandle getStaticObjectField(jhandle fieldID) = 0;
    virtual signed char getStaticByteField(jhandle fieldID) = 0;
    virtual unsigned short getStaticCharField(jhandle fieldID) = 0;
    virtual short getStaticShortField(jhandle fieldID) = 0;
    virtual int getStaticIntField(jhandle fieldID) = 0;
    virtual float getStaticFloatField(jhandle fieldID) = 0;
    virtual long long getStaticLongField(jhandle fieldID) = 0;
    virtual double getStaticDoubleField(jhandle fieldID) = 0;

    virtual void setStaticBooleanField(jhandle fieldID, int value) = 0;
    virtual void setStaticObjectField(jhandle fieldID, jhandle value) = 0;
    virtual void setStaticByteField(jhandle fieldID, signed char value) = 0;
    virtual void setStaticCharField(jhandle fieldID, unsigned short value) = 0;
    virtual void setStaticShortField(jhandle fieldID, short value) = 0;
    virtual void setStaticIntField(jhandle fieldID, int value) = 0;
    virtual void setStaticFloatField(jhandle fieldID, float value) = 0;
    virtual void setStaticLongField(jhandle fieldID, long long value) = 0;
    virtual void setStaticDoubleField(jhandle fieldID, double value) = 0;

    // start and length count elements, not bytes, and the caller provides the buffer. With start 2
    // and length 3 the region is elements 2, 3 and 4; for a long array that takes a buffer of 3 *
    // 8 = 24 bytes.
    virtual void getByteArrayRegion(jhandle array, int start, int length, char* buf) = 0;
    virtual void getCharArrayRegion(jhandle array, int start, int length, unsigned short* buf) = 0;
    virtual void getShortArrayRegion(jhandle array, int start, int length, short* buf) = 0;
    virtual void getIntArrayRegion(jhandle array, int start, int length, int* buf) = 0;
    virtual void getLongArrayRegion(jhandle array, int start, int length, long long* buf) = 0;
    virtual void getFloatArrayRegion(jhandle array, int start, int length, float* buf) = 0;
    virtual void getDoubleArrayRegion(jhandle array, int start, int length, double* buf) = 0;
    // Booleans in a buffer take one byte each, although a single boolean travels as an int
    // elsewhere in this class. An int array cannot stand in for this buffer.
    virtual void getBooleanArrayRegion(jhandle array, int start, int length, unsigned char* buf) = 0;

    virtual void setByteArrayRegion(jhandle array, int start, int length, const char* buf) = 0;
    virtual void setCharArrayRegion(jhandle array, int start, int length,
                                    const unsigned short* buf) = 0;
    virtual void setShortArrayRegion(jhandle array, int start, int length, const short* buf) = 0;
    virtual void setIntArrayRegion(jhandle array, int start, int length, const int* buf) = 0;
    virtual void setLongArrayRegion(jhandle array, int start, int length, const long long* buf) = 0;
    virtual void setFloatArrayRegion(jhandle array, int start, int length, const float* buf) = 0;
    virtual void setDoubleArrayRegion(jhandle array, int start, int length, const double* buf) = 0;
    virtual void setBooleanArrayRegion(jhandle array, int start, int length,
                                       const unsigned char* buf) = 0;

    // References move one element at a time; there is no region form for object arrays.
    virtual jhandle getObjectArrayElement(jhandle array, int index) = 0;
    virtual void setObjectArrayElement(jhandle array, int index, jhandle value) = 0;

    // 1 when out holds the string's UTF-16 units, else 0.
    virtual int objectToJavaString(java_string& out, jhandle jstring) = 0;
    // A new java_string (the caller deletes it), or null; nothing stays allocated on null.
    virtual java_string* objectToJavaString(jhandle jstring);
    // An empty array and a failed guard both give 0.
    virtual int arrayLength(jhandle array) = 0;
    // A new Java string of the text's units; deletes text when deleteIt is nonzero.
    virtual jhandle newString(java_string* text, int deleteIt) = 0;
    // 'Z' 'B' 'C' 'S' 'I' 'J' 'F' 'D' primitive arrays; 'L' / '[' object arrays of that class.
    virtual jhandle newArray(const char* type, int length) = 0;
    virtual void freeObject(jhandle ref) = 0;
    virtual jhandle getWindowHandle(jhandle window) = 0;
    virtual jhandle callSuspendResume(jhandle coroutine) = 0;
    virtual jhandle getVM() = 0;
    virtual int callBack(jhandle callback, jhandle data) = 0;
    virtual void threadEnding() = 0;

    virtual int callIntMethod(jhandle object, jhandle methodID, JValue* args, int noEweLock) = 0;
    virtual double callDoubleMethod(jhandle object, jhandle methodID, JValue* args, int noEweLock) = 0;
    virtual signed char callByteMethod(jhandle object, jhandle methodID, JValue* args,
                                       int noEweLock) = 0;
    virtual unsigned short callCharMethod(jhandle object, jhandle methodID, JValue* args,
                                          int noEweLock) = 0;
    virtual short callShortMethod(jhandle object, jhandle methodID, JValue* args, int noEweLock) = 0;
    virtual long long callLongMethod(jhandle object, jhandle methodID, JValue* args,
                                     int noEweLock) = 0;
    virtual float callFloatMethod(jhandle object, jhandle methodID, JValue* args, int noEweLock) = 0;
    virtual int callBooleanMethod(jhandle object, jhandle methodID, JValue* args, int noEweLock) = 0;
    virtual jhandle callObjectMethod(jhandle object, jhandle methodID, JValue* args,
                                     int noEweLock) = 0;
    virtual void callVoidMethod(jhandle object, jhandle methodID, JValue* args, int noEweLock) = 0;

    // The static calls name their class explicitly and need an ID from getStaticMethodRef; the
    // context's current object plays no part in the parameters.
    virtual int callStaticIntMethod(jhandle cls, jhandle methodID, JValue* args, int noEweLock) = 0;
    virtual double callStaticDoubleMethod(jhandle cls, jhandle methodID, JValue* args,
                                          int noEweLock) = 0;
    virtual signed char callStaticByteMethod(jhandle cls, jhandle methodID, JValue* args,
                                             int noEweLock) = 0;
    virtual unsigned short callStaticCharMethod(jhandle cls, jhandle methodID, JValue* args,
                                                int noEweLock) = 0;
    virtual short callStaticShortMethod(jhandle cls, jhandle methodID, JValue* args,
                                        int noEweLock) = 0;
    virtual long long callStaticLongMethod(jhandle cls, jhandle methodID, JValue* args,
                                           int noEweLock) = 0;
    virtual float callStaticFloatMethod(jhandle cls, jhandle methodID, JValue* args,
                                        int noEweLock) = 0;
    virtual int callStaticBooleanMethod(jhandle cls, jhandle methodID, JValue* args,
                                        int noEweLock) = 0;
    virtual jhandle callStaticObjectMethod(jhandle cls, jhandle methodID, JValue* args,
                                           int noEweLock) = 0;
    virtual void callStaticVoidMethod(jhandle cls, jhandle methodID, JValue* args,
                                      int noEweLock) = 0;

    virtual int eweMonitorEnter() = 0;
    virtual int eweMonitorExit() = 0;

    // ---- operations built on the virtual ones ----
    object_access* setClass(jhandle cls);
    object_access* setClass(const char* name);
    object_access* setObject(jhandle object);
    void releaseMe();

    // Moving a context to another thread: getForNewThread (or getCopy(1)) on the old thread,
    // setNewThread on the new one. The caller deletes the new context.
    object_access* getForNewThread(int keep);
    // A zero argument asks for a copy that stays on the current thread; such a copy must not be
    // handed to another one.
    object_access* getCopy(int forNewThread);
    // Must run on the receiving thread before any other operation there, because the old thread's
    // env is not valid on it.
    void setNewThread();

    jhandle allocNew();
    // This and the lookups after it take no class parameter; they depend on the class or object
    // already set in the context.
    jhandle getAFieldRef(const char* name, const char* sig);
    jhandle getAStaticFieldRef(const char* name, const char* sig);
    jhandle getAMethodRef(const char* name, const char* sig, jhandle* outCls);
    jhandle getAStaticMethodRef(const char* name, const char* sig);
    int amOfType(jhandle cls);
    int amOfType(const char* name);
    int amSameAs(jhandle other);
    // Gives native text, whereas the overload that takes a name and a cache gives a Java
    // reference. The two results are released in different ways.
    java_string* getStringField(jhandle fieldID);

    // The My calls supply the context's own object as the target. Only the void form lets the
    // caller choose noEweLock; the others leave that parameter out.
    int callMyIntMethod(jhandle methodID, JValue* args);
    double callMyDoubleMethod(jhandle methodID, JValue* args);
    signed char callMyByteMethod(jhandle methodID, JValue* args);
    unsigned short callMyCharMethod(jhandle methodID, JValue* args);
    short callMyShortMethod(jhandle methodID, JValue* args);
    long long callMyLongMethod(jhandle methodID, JValue* args);
    float callMyFloatMethod(jhandle methodID, JValue* args);
    int callMyBooleanMethod(jhandle methodID, JValue* args);
    jhandle callMyObjectMethod(jhandle methodID, JValue* args);
    void callMyVoidMethod(jhandle methodID, JValue* args, int noEweLock);

    int callMyStaticIntMethod(jhandle methodID, JValue* args);
    double callMyStaticDoubleMethod(jhandle methodID, JValue* args);
    signed char callMyStaticByteMethod(jhandle methodID, JValue* args);
    unsigned short callMyStaticCharMethod(jhandle methodID, JValue* args);
    short callMyStaticShortMethod(jhandle methodID, JValue* args);
    long long callMyStaticLongMethod(jhandle methodID, JValue* args);
    float callMyStaticFloatMethod(jhandle methodID, JValue* args);
    int callMyStaticBooleanMethod(jhandle methodID, JValue* args);
    jhandle callMyStaticObjectMethod(jhandle methodID, JValue* args);
    void callMyStaticVoidMethod(jhandle methodID, JValue* args, int noEweLock);

    // ctorSig selects the constructor and always ends in V: (I)V for one that takes a single int.
    // allocObject and allocNew have no such parameter, so they cannot be told which constructor to
    // use.
    jhandle createNewObject(jhandle cls, const char* ctorSig, JValue* args);
    jhandle createNewObject(const char* className, const char* ctorSig, JValue* args);
    jhandle createANewObject(const char* ctorSig, JValue* args);
    // A new throwable of the class with the message (modified UTF-8, may be null), or 0.
    jhandle createNewException(const char* className, const char* message);
    // 0 when the exception was raised or nothing was made (then nothing new is pending).
    jhandle throwNewException(const char* className, const char* message);
    jhandle getEweSyncObject();

    void setNativeData(void* data);
    void* getNativeData();
    // cache is storage the caller keeps between calls. A field ID is valid only for the class it
    // was looked up in, so give each class and field name its own cache variable.
    jhandle checkFieldRef(const char* name, const char* sig, jhandle* cache);
    jhandle getStringField(const char* name, jhandle* cache);
    void setStringField(const char* name, jhandle jstring, jhandle* cache);
    java_string* getAString(const char* name, jhandle* cache);
    void stringFieldToText(char* dest, int max, const char* name, jhandle* cache);
    java_string* setAString(java_string* text, const char* name, jhandle* cache);

    // Ewe coroutine glue; defined with the coroutine resumer.
    void resume(const jhandle* coroutines, int count);
    jhandle suspendResume(jhandle coroutine);
};
