#include "jace/proxy/java/lang/Object.h"

namespace jace {
namespace proxy {
namespace java {
namespace lang {

JACE_PROXY_DEFINE(Object, "java/lang/Object", ::jace::proxy::JObject(::jace::proxy::JObject::NO_OP));

Object::Object() : JObject(NO_OP) {}

}  // namespace lang
}  // namespace java
}  // namespace proxy
}  // namespace jace
