#pragma once

namespace jace {
namespace proxy {
namespace java {
namespace lang {

// Does nothing; calling it links in the translation unit of the standard exception proxies, whose
// enlisters then register java.lang.Throwable and the exceptions the C API tells apart.
void enlistStandardExceptions();

}  // namespace lang
}  // namespace java
}  // namespace proxy
}  // namespace jace
