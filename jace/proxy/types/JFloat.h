#pragma once
// The Java float value (defined with the other primitive types).

#include "jace/proxy/types/JPrimitive.h"
