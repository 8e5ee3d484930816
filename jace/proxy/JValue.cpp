/*
 * Holds one raw jvalue, zeroed through its 64-bit member so that l reads as null.
 */
#include "jace/proxy/JValue.h"

namespace jace {
namespace proxy {

JValue::JValue() : value_() { value_.j = 0; }
JValue::~JValue() = default;
void JValue::setJavaJniValue(jvalue value) { value_ = value; }
jvalue JValue::getJavaJniValue() const { return value_; }

}  // namespace proxy
}  // namespace jace
