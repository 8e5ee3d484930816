#pragma once
// The Java boolean value (defined with the other primitive types).

#include "jace/proxy/types/JPrimitive.h"
