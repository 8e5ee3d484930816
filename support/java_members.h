#pragma once
#include <memory>

#include "support/JValue.h"
#include "support/object_access.h"

// The private context of a member handle or an an_object, made from the caller's context and an
// object (0: the caller's context class, if any).
// - Without forNewThread: a context on the caller's thread that borrows the object, usable
//   within the caller's native call.
// - With it: a context that owns a global reference to the object (or the class), usable after
//   the caller's call has returned and, once setNewThread has run there, on another thread.
// The class reference that the context looked up for itself is released with it.
class member_context {
public:
    member_context(object_access& access, jhandle object, int forNewThread);
    ~member_context();
    member_context(const member_context&) = delete;
    member_context& operator=(const member_context&) = delete;

    object_access* get() const { return context_.get(); }
    object_access* operator->() const { return context_.get(); }
    // The context class becomes cls, which this context made and releases.
    void setOwnedClass(jhandle cls);

private:
    std::unique_ptr<object_access> context_;
    jhandle madeClass_ = 0;
};

// One Java method or field, looked up once by name and signature. Every typed operation checks
// first that the member was found, that its type letter is the one the operation serves and
// that no Java exception is pending; otherwise getters and calls return 0 and setters do nothing.
// Type letters are those of Java signatures; an array type counts as 'L'.
class member_handle {
public:
    virtual ~member_handle();
    member_handle(const member_handle&) = delete;
    member_handle& operator=(const member_handle&) = delete;

    char typeLetter() const { return letter_; }
    object_access* context() const { return context_.get(); }

    // The letter following the last ')' of a method signature ('[' gives 'L'); 0 without ')'.
    static char returnLetter(const char* sig);
    // The first letter of a field signature ('[' gives 'L'); 0 for null.
    static char fieldLetter(const char* sig);

protected:
    member_handle(object_access& access, jhandle object, int forNewThread, char letter);
    bool serves(char letter) const;

    jhandle id_ = 0;
    member_context context_;
    char letter_;
    int forNewThread_;
};

// Calls of a method handle on the context object (instance) or the context class (static).
class method_handle : public member_handle {
public:
    jhandle getMethodRef() const { return id_; }

    int callInt(JValue* args, int noEweLock);
    double callDouble(JValue* args, int noEweLock);
    signed char callByte(JValue* args, int noEweLock);
    unsigned short callChar(JValue* args, int noEweLock);
    short callShort(JValue* args, int noEweLock);
    long long callLong(JValue* args, int noEweLock);
    float callFloat(JValue* args, int noEweLock);
    int callBoolean(JValue* args, int noEweLock);
    jhandle callObject(JValue* args, int noEweLock);
    void callVoid(JValue* args, int noEweLock);
    // The typed call of the return letter; the result in the cell's member of that type. The
    // cell starts all zero, and stays so for 'V', an unknown letter or a failed check.
    JValue call(JValue* args, int noEweLock);

protected:
    method_handle(object_access& access, jhandle object, const char* name, const char* sig,
                  int forNewThread, bool isStatic);

private:
    template <typename R, typename Inst, typename Stat>
    R invoke(char letter, Inst inst, Stat stat, JValue* args, int noEweLock);

    bool static_;
    JValue spare_{};  // the argument array of a call made without one
};

class a_method : public method_handle {
public:
    a_method(object_access& access, jhandle object, const char* name, const char* sig,
             int forNewThread);
    // On the object of access.
    a_method(object_access& access, const char* name, const char* sig, int forNewThread);
};

class a_static_method : public method_handle {
public:
    a_static_method(object_access& access, const char* name, const char* sig, int forNewThread);
};

// Reads and writes of a field handle on the context object (instance) or class (static).
class field_handle : public member_handle {
public:
    jhandle getFieldRef() const { return id_; }

    int getInt();
    double getDouble();
    signed char getByte();
    unsigned short getChar();
    short getShort();
    long long getLong();
    float getFloat();
    int getBoolean();
    jhandle getObject();

    void setInt(int value);
    void setDouble(double value);
    void setByte(signed char value);
    void setChar(unsigned short value);
    void setShort(short value);
    void setLong(long long value);
    void setFloat(float value);
    void setBoolean(int value);
    void setObject(jhandle value);

    // The field in the cell's member of its type; the cell starts all zero (so a field that was
    // not found gives an all-zero cell).
    JValue get();
    // The typed setter of the field's letter with the cell's member of that type.
    void set(JValue value);

protected:
    field_handle(object_access& access, jhandle object, const char* name, const char* sig,
                 int forNewThread, bool isStatic);

private:
    template <typename R, typename Inst, typename Stat>
    R read(char letter, Inst inst, Stat stat);
    template <typename V, typename Inst, typename Stat>
    void write(char letter, Inst inst, Stat stat, V value);

    bool static_;
};

class a_field : public field_handle {
public:
    a_field(object_access& access, jhandle object, const char* name, const char* sig,
            int forNewThread);
    a_field(object_access& access, const char* name, const char* sig, int forNewThread);
};

class a_static_field : public field_handle {
public:
    a_static_field(object_access& access, jhandle object, const char* name, const char* sig,
                   int forNewThread);
    a_static_field(object_access& access, const char* name, const char* sig, int forNewThread);
};
