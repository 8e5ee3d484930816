#ifndef DRL_VISION_BUILTIN_CLASSES_H
#define DRL_VISION_BUILTIN_CLASSES_H

#include "vision/measure.h"
#include "vision/network.h"

namespace drl::vision {

constexpr int kBuiltinClassCount = 10;

// The class tables built into the library (vision/builtin_classes.cpp, written by
// tools/vision_tables from synthetic silhouettes), indexed by class number.
extern const char* const trainedList[kBuiltinClassCount];
extern const float* const featurePtrs[kBuiltinClassCount];
extern const float* const radialProfilePtrs[kBuiltinClassCount];
extern const double* const trainStatePtrs[kBuiltinClassCount];

}  // namespace drl::vision

#endif
