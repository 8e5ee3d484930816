/*
 * Defines a subtype of DrlException, so a C++ handler for DrlException& catches this one too.
 */
#include "lumoraLib/proxies/DrlGhostException.h"

namespace jace::proxy::com::dralo {

JACE_PROXY_DEFINE(DrlGhostException, "com/dralo/DrlGhostException", JACE_EXCEPTION_BASES(DrlException));

JACE_EXCEPTION_CONSTRUCTORS_DEFINE(DrlGhostException, JACE_EXCEPTION_BASES(DrlException));

}  // namespace jace::proxy::com::dralo
