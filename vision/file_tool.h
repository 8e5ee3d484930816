#ifndef DRL_VISION_FILE_TOOL_H
#define DRL_VISION_FILE_TOOL_H

#include <cstdint>
#include <string>

#include "vision/ulq_image.h"

namespace drl::vision {

// Statuses of the file-driven training and recognition tool.
constexpr int kToolOk = 0;
constexpr int kToolNoImage = 100;         // slot 0 empty, or a null text argument
constexpr int kToolTrainFiles = 200;      // feature or profile file not written, or a refused name
constexpr int kToolTrainState = 201;      // network state file not written
constexpr int kToolTrainList = 202;       // class list not appended
constexpr int kToolSegmentFailed = 300;   // background fit failed
constexpr int kToolNoClassList = -1;      // recognition: class list missing

// Trains (mode 1) or recognises (any other mode) every object of the colour image (interleaved
// triples) in slot 0 against the class data files in `directory`. Returns 0 or the first failing
// status above; slots 1 to 4 are freed, slot 0 is left as it was.
int ulq_dralo_control(int mode, int invert, const char* label, const char* class_name,
                      const char* directory, float w0, float w1, float w2, float k, int order,
                      int32_t min_size, int32_t max_size);

int drlQevSegmentObj(const ULQIMAGE* colour, ULQIMAGE* out, int invert, int order, float k,
                     float w0, float w1, float w2, int32_t min_size, int32_t max_size);
int drlQevObjFeatures(ULQIMAGE* object, ULQIMAGE* contour, int32_t area, int32_t x_min,
                      int32_t y_min, int32_t x_max, int32_t y_max, float centre_x, float centre_y,
                      float* features, int n_radial, float* radial);
int drlQevTrain(const char* class_name, const char* directory, const float* radial, int n_radial,
                const float* features);
int drlQevRecognize(const char* directory, const char* label, const float* features,
                    const float* radial, int n_radial);
int ulq_ann_training(const char* directory, const char* class_name, const float* features);
void ulq_get_features(const float* features);
int ulq_write_out_training(const char* path);
int ulq_read_in_training(const char* path);
int ulq_read_feature_set(const char* path, float* features);
int ulq_feature_recognition(const char* path, const float* features, float* result);

// A class name the data folder can hold: 1 to 254 characters, no white space, no "/", "\" or "..".
bool ulq_class_name_ok(const char* name);

// directory + "/" + class name + suffix.
std::string ulq_data_path(const char* directory, const char* name, const char* suffix);

// Maximum number of classes read from the class list.
constexpr int kToolMaxClasses = 1024;

// The work buffer that receives the class name of the last feature file read.
extern char strbuf[256];

}  // namespace drl::vision

#endif
