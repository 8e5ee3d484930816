/*
 * Defines a sibling of DrlGhostException under DrlException; a handler for it must stand before
 * one for the base.
 */
#include "lumoraLib/proxies/DrlUnsupportedVersionException.h"

namespace jace::proxy::com::dralo {

JACE_PROXY_DEFINE(DrlUnsupportedVersionException, "com/dralo/DrlUnsupportedVersionException", JACE_EXCEPTION_BASES(DrlException));

JACE_EXCEPTION_CONSTRUCTORS_DEFINE(DrlUnsupportedVersionException, JACE_EXCEPTION_BASES(DrlException));

}  // namespace jace::proxy::com::dralo
