#pragma once
// The proxy layer's local-reference guard is the support one (support/LocalRef.h).

#include "support/LocalRef.h"

namespace jace {

using drl::LocalRef;

}  // namespace jace
