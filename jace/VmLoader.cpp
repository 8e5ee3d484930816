#include "jace/VmLoader.h"

namespace jace {

VmLoader::~VmLoader() = default;

}  // namespace jace
