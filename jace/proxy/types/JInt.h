#pragma once
// The Java int value (defined with the other primitive types).

#include "jace/proxy/types/JPrimitive.h"
