#pragma once
#include <cstdint>

// One pointer-sized integer for every Java reference, field ID, method ID and VM pointer that
// crosses the bridge. 0 is the null reference / missing ID.
using jhandle = std::intptr_t;
