// The started flag and the root object, as every object function sees them.
#pragma once

namespace jace::proxy::com::dralo::lumora {
class Lumora;
}

namespace drl::lumora {

using LumoraProxy = jace::proxy::com::dralo::lumora::Lumora;

// Set as soon as the VM exists; never cleared.
bool vmStarted() noexcept;

// The root object; null until the start has created it, and for good when its creation failed.
// Once set it never changes and lives until the process ends.
LumoraProxy* rootObject() noexcept;

}  // namespace drl::lumora
