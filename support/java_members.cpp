/*
 * Binds a Java method or field, found by name and signature, to a context of its own so that it
 * can be used repeatedly through typed C++ calls. The handle's constructor sets up a
 * member_context, derives a type letter from the signature and looks up the ID. Each typed call
 * names its letter and passes through serves, which refuses a mismatch, a zero ID or a pending
 * exception; the result is then zero and Java is not touched. The generic call, get and set switch
 * on the stored letter and reuse the typed forms.
 */
#include "support/java_members.h"

#include <cstring>

#include "support/jni_scopes.h"

// Two kinds of context come out of this. For a new thread, object and class are held through
// holdRef, so they do not depend on the native frame that made them. Otherwise the context serves
// the calling thread, and without an object it borrows the caller's class. madeClass_ records the
// class reference to be released here, and stays 0 for a borrowed one.
member_context::member_context(object_access& access, jhandle object, int forNewThread) {
    if (forNewThread) {
        context_.reset(access.getForNewThread(0));
        if (object != 0) {
            const jhandle held = context_->holdRef(object);
            context_->setObject(held);
            // Ownership is claimed only when holdRef gave a reference; a failed hold leaves
            // nothing to release.
            context_->ownsObject = held != 0 ? 1 : 0;
        } else if (access.cls != 0) {
            // The caller's class may be a local reference of its native frame.
            context_->setClass(context_->holdRef(access.cls));
            madeClass_ = context_->cls;
            // The held class is already recorded, and there is no object whose class could be
            // recorded below.
            return;
        }
    } else {
        context_.reset(access.getNew(object));
        if (object == 0) context_->setClass(access.cls);  // shared: the caller's to release
    }
    if (context_->object != 0) madeClass_ = context_->cls;  // looked up by setObject
}

// The body runs before context_ is destroyed, which matters because the class reference is
// released through that context. The test of context_ covers an empty pointer.
member_context::~member_context() {
    if (context_ && madeClass_ != 0) context_->releaseRef(madeClass_);
}

void member_context::setOwnedClass(jhandle cls) {
    // The old class goes first, so cls must not be the very reference already owned here: it would
    // be released and then installed.
    if (madeClass_ != 0) context_->releaseRef(madeClass_);
    madeClass_ = cls;
    context_->setClass(cls);
}

// ---- member_handle ----

member_handle::member_handle(object_access& access, jhandle object, int forNewThread, char letter)
    : context_(access, object, forNewThread), letter_(letter), forNewThread_(forNewThread) {}

// Method and field IDs are neither held nor released: they stay valid while their class is loaded.
member_handle::~member_handle() = default;

// The return type follows the last ')'. "(I)V" gives 'V', "(I)Ljava/lang/String;" gives 'L', and
// "()[B" also gives 'L', since JNI handles arrays as objects. A null signature or one without ')'
// gives 0, a letter that none of the typed calls asks for.
char member_handle::returnLetter(const char* sig) {
    if (sig == nullptr) return 0;
    const char* close = std::strrchr(sig, ')');
    if (close == nullptr) return 0;
    return close[1] == '[' ? 'L' : close[1];
}

// A field signature is the type itself: "I" gives 'I', while "[I" is an array and gives 'L'.
char member_handle::fieldLetter(const char* sig) {
    if (sig == nullptr) return 0;
    return sig[0] == '[' ? 'L' : sig[0];
}

// The gate in front of each typed call and field access. The letter must match because JNI has a
// separate function per type, and using the wrong one for an ID is undefined.
bool member_handle::serves(char letter) const {
    // The VM takes no call or field access over a pending exception.
    return id_ != 0 && letter_ == letter && !drl::javaExceptionPending(*context_.get());
}

// ---- methods ----

method_handle::method_handle(object_access& access, jhandle object, const char* name,
                             const char* sig, int forNewThread, bool isStatic)
    : member_handle(access, object, forNewThread, returnLetter(sig)), static_(isStatic) {
    // An ID of 0 is kept as it is; serves then turns each later call into a no-op with a zero
    // result.
    id_ = isStatic ? context_->getAStaticMethodRef(name, sig)
                   : context_->getAMethodRef(name, sig, nullptr);
}

// Shared path of the typed calls with a result. inst and stat point to the object_access functions
// for the two kinds of method; the static one receives the class, the other the object. A refused
// call returns R{}, which the caller cannot tell from a Java result of zero.
template <typename R, typename Inst, typename Stat>
R method_handle::invoke(char letter, Inst inst, Stat stat, JValue* args, int noEweLock) {
    if (!serves(letter)) return R{};
    object_access& c = *context_.get();
    // The callee gets a usable pointer even when the caller passes null for a method without
    // arguments.
    JValue* a = args != nullptr ? args : &spare_;
    return static_ ? (c.*stat)(c.cls, id_, a, noEweLock) : (c.*inst)(c.object, id_, a, noEweLock);
}

// There is no conversion between types: on a method returning long (letter 'J') this gives 0
// without calling it. The other typed calls are just as strict.
int method_handle::callInt(JValue* args, int noEweLock) {
    return invoke<int>('I', &object_access::callIntMethod, &object_access::callStaticIntMethod,
                       args, noEweLock);
}
double method_handle::callDouble(JValue* args, int noEweLock) {
    return invoke<double>('D', &object_access::callDoubleMethod,
                          &object_access::callStaticDoubleMethod, args, noEweLock);
}
signed char method_handle::callByte(JValue* args, int noEweLock) {
    return invoke<signed char>('B', &object_access::callByteMethod,
                               &object_access::callStaticByteMethod, args, noEweLock);
}
unsigned short method_handle::callChar(JValue* args, int noEweLock) {
    return invoke<unsigned short>('C', &object_access::callCharMethod,
                                  &object_access::callStaticCharMethod, args, noEweLock);
}
short method_handle::callShort(JValue* args, int noEweLock) {
    return invoke<short>('S', &object_access::callShortMethod,
                         &object_access::callStaticShortMethod, args, noEweLock);
}
long long method_handle::callLong(JValue* args, int noEweLock) {
    return invoke<long long>('J', &object_access::callLongMethod,
                             &object_access::callStaticLongMethod, args, noEweLock);
}
float method_handle::callFloat(JValue* args, int noEweLock) {
    return invoke<float>('F', &object_access::callFloatMethod,
                         &object_access::callStaticFloatMethod, args, noEweLock);
}
int method_handle::callBoolean(JValue* args, int noEweLock) {
    return invoke<int>('Z', &object_access::callBooleanMethod,
                       &object_access::callStaticBooleanMethod, args, noEweLock);
}
// Serves methods returning arrays as well, because returnLetter maps '[' to 'L'.
jhandle method_handle::callObject(JValue* args, int noEweLock) {
    return invoke<jhandle>('L', &object_access::callObjectMethod,
                           &object_access::callStaticObjectMethod, args, noEweLock);
}
// Follows the same steps as invoke, but has no result to hand back.
void method_handle::callVoid(JValue* args, int noEweLock) {
    if (!serves('V')) return;
    object_access& c = *context_.get();
    JValue* a = args != nullptr ? args : &spare_;
    if (static_) {
        c.callStaticVoidMethod(c.cls, id_, a, noEweLock);
    } else {
        c.callVoidMethod(c.object, id_, a, noEweLock);
    }
}

// Picks the typed call by the handle's own letter, so the letter test in serves cannot fail here;
// a zero ID or a pending exception still can. The cell starts zeroed, so a refused or void call
// returns all zero.
JValue method_handle::call(JValue* args, int noEweLock) {
    JValue cell{};
    switch (letter_) {
        case 'Z': cell.z = static_cast<unsigned char>(callBoolean(args, noEweLock)); break;
        case 'B': cell.b = callByte(args, noEweLock); break;
        case 'C': cell.c = callChar(args, noEweLock); break;
        case 'S': cell.s = callShort(args, noEweLock); break;
        case 'I': cell.i = callInt(args, noEweLock); break;
        case 'J': cell.j = callLong(args, noEweLock); break;
        case 'F': cell.f = callFloat(args, noEweLock); break;
        // A double is placed in the cell by the context's setJdouble and not by a plain member
        // assignment; field_handle::set reads it back with the matching getJdouble.
        case 'D': context_->setJdouble(&cell, callDouble(args, noEweLock)); break;
        case 'L': cell.l = callObject(args, noEweLock); break;
        case 'V': callVoid(args, noEweLock); break;
        default: break;
    }
    return cell;
}

a_method::a_method(object_access& access, jhandle object, const char* name, const char* sig,
                   int forNewThread)
    : method_handle(access, object, name, sig, forNewThread, false) {}

// Binds to the object that access currently has. If that is 0, the method is looked up on the
// class of access, but there is then no receiver for an instance call.
a_method::a_method(object_access& access, const char* name, const char* sig, int forNewThread)
    : method_handle(access, access.object, name, sig, forNewThread, false) {}

// The object only serves to supply the class; when access has none, its cls is used instead.
a_static_method::a_static_method(object_access& access, const char* name, const char* sig,
                                 int forNewThread)
    : method_handle(access, access.object, name, sig, forNewThread, true) {}

// ---- fields ----

field_handle::field_handle(object_access& access, jhandle object, const char* name,
                           const char* sig, int forNewThread, bool isStatic)
    : member_handle(access, object, forNewThread, fieldLetter(sig)), static_(isStatic) {
    // As with methods, a zero ID disables the handle: reads give zero and writes do nothing.
    id_ = isStatic ? context_->getAStaticFieldRef(name, sig) : context_->getAFieldRef(name, sig);
}

// Unlike the method calls, the accessors receive just the field ID, so the object or class comes
// from the state of the context. Replacing either there changes what is read.
template <typename R, typename Inst, typename Stat>
R field_handle::read(char letter, Inst inst, Stat stat) {
    if (!serves(letter)) return R{};
    object_access& c = *context_.get();
    return static_ ? (c.*stat)(id_) : (c.*inst)(id_);
}

// V is deduced from the setter's argument, so the setters need not name it. A refused write is
// silent; nothing tells the caller that the value was not stored.
template <typename V, typename Inst, typename Stat>
void field_handle::write(char letter, Inst inst, Stat stat, V value) {
    if (!serves(letter)) return;
    object_access& c = *context_.get();
    if (static_) {
        (c.*stat)(id_, value);
    } else {
        (c.*inst)(id_, value);
    }
}

int field_handle::getInt() {
    return read<int>('I', &object_access::getIntField, &object_access::getStaticIntField);
}
double field_handle::getDouble() {
    return read<double>('D', &object_access::getDoubleField, &object_access::getStaticDoubleField);
}
signed char field_handle::getByte() {
    return read<signed char>('B', &object_access::getByteField, &object_access::getStaticByteField);
}
unsigned short field_handle::getChar() {
    return read<unsigned short>('C', &object_access::getCharField,
                                &object_access::getStaticCharField);
}
short field_handle::getShort() {
    return read<short>('S', &object_access::getShortField, &object_access::getStaticShortField);
}
long long field_handle::getLong() {
    return read<long long>('J', &object_access::getLongField, &object_access::getStaticLongField);
}
float field_handle::getFloat() {
    return read<float>('F', &object_access::getFloatField, &object_access::getStaticFloatField);
}
int field_handle::getBoolean() {
    return read<int>('Z', &object_access::getBooleanField, &object_access::getStaticBooleanField);
}
// Covers array fields too, as fieldLetter maps them to 'L'.
jhandle field_handle::getObject() {
    return read<jhandle>('L', &object_access::getObjectField,
                         &object_access::getStaticObjectField);
}

void field_handle::setInt(int value) {
    write('I', &object_access::setIntField, &object_access::setStaticIntField, value);
}
void field_handle::setDouble(double value) {
    write('D', &object_access::setDoubleField, &object_access::setStaticDoubleField, value);
}
void field_handle::setByte(signed char value) {
    write('B', &object_access::setByteField, &object_access::setStaticByteField, value);
}
void field_handle::setChar(unsigned short value) {
    write('C', &object_access::setCharField, &object_access::setStaticCharField, value);
}
void field_handle::setShort(short value) {
    write('S', &object_access::setShortField, &object_access::setStaticShortField, value);
}
void field_handle::setLong(long long value) {
    write('J', &object_access::setLongField, &object_access::setStaticLongField, value);
}
void field_handle::setFloat(float value) {
    write('F', &object_access::setFloatField, &object_access::setStaticFloatField, value);
}
void field_handle::setBoolean(int value) {
    write('Z', &object_access::setBooleanField, &object_access::setStaticBooleanField, value);
}
void field_handle::setObject(jhandle value) {
    write('L', &object_access::setObjectField, &object_access::setStaticObjectField, value);
}

// Field counterpart of method_handle::call: one member of the zeroed cell is filled according to
// the letter, and an unknown letter returns the cell still zero.
JValue field_handle::get() {
    JValue cell{};
    switch (letter_) {
        case 'Z': cell.z = static_cast<unsigned char>(getBoolean()); break;
        case 'B': cell.b = getByte(); break;
        case 'C': cell.c = getChar(); break;
        case 'S': cell.s = getShort(); break;
        case 'I': cell.i = getInt(); break;
        case 'J': cell.j = getLong(); break;
        case 'F': cell.f = getFloat(); break;
        case 'D': context_->setJdouble(&cell, getDouble()); break;
        case 'L': cell.l = getObject(); break;
        default: break;
    }
    return cell;
}

// Reads just the cell member that the field's letter names. For a field of signature "S" the
// caller must have filled value.s; a number put in value.i is not converted.
void field_handle::set(JValue value) {
    switch (letter_) {
        case 'Z': setBoolean(value.z); break;
        case 'B': setByte(value.b); break;
        case 'C': setChar(value.c); break;
        case 'S': setShort(value.s); break;
        case 'I': setInt(value.i); break;
        case 'J': setLong(value.j); break;
        case 'F': setFloat(value.f); break;
        // Goes through the context for the same reason as in get: both directions must agree on
        // how a double lies in the cell.
        case 'D': setDouble(context_->getJdouble(value)); break;
        case 'L': setObject(value.l); break;
        default: break;
    }
}

a_field::a_field(object_access& access, jhandle object, const char* name, const char* sig,
                 int forNewThread)
    : field_handle(access, object, name, sig, forNewThread, false) {}

// Uses the current object of access at construction; a later change of that object does not move
// this handle to the new one.
a_field::a_field(object_access& access, const char* name, const char* sig, int forNewThread)
    : field_handle(access, access.object, name, sig, forNewThread, false) {}

a_static_field::a_static_field(object_access& access, jhandle object, const char* name,
                               const char* sig, int forNewThread)
    : field_handle(access, object, name, sig, forNewThread, true) {}

// Works without an object as well, since the context then takes the class of access, which is
// enough to find and use a static field.
a_static_field::a_static_field(object_access& access, const char* name, const char* sig,
                               int forNewThread)
    : field_handle(access, access.object, name, sig, forNewThread, true) {}
