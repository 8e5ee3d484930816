/*
 * Defines the C++ side of the Java exception that the ghost and unsupported-version proxies
 * extend.
 */
#include "lumoraLib/proxies/DrlException.h"

namespace jace::proxy::com::dralo {

JACE_PROXY_DEFINE(DrlException, "com/dralo/DrlException", JACE_EXCEPTION_BASES(::jace::proxy::java::lang::Exception));

JACE_EXCEPTION_CONSTRUCTORS_DEFINE(DrlException, JACE_EXCEPTION_BASES(::jace::proxy::java::lang::Exception));

}  // namespace jace::proxy::com::dralo
