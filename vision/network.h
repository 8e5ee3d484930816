#ifndef DRL_VISION_NETWORK_H
#define DRL_VISION_NETWORK_H

#include <cstdint>
#include <vector>

namespace drl::vision {

// The 7-28-3 feed-forward network shared by the recognizer and the trainer. One process-wide
// structure without a lock: recognitions and trainings must not overlap.
constexpr int kNetLayers = 3;
constexpr int kNetInputs = 7;
constexpr int kNetHidden = 28;
constexpr int kNetOutputs = 3;
constexpr int kNetWeights = (kNetInputs + 1) * kNetHidden + (kNetHidden + 1) * kNetOutputs;  // 311
constexpr int kNetStateOutputs = (kNetInputs + 1) + (kNetHidden + 1);                          // 37
// Weights, layer outputs, layer errors and weight changes of layers 0 and 1.
constexpr int kNetStateSize = 2 * kNetWeights + 2 * kNetStateOutputs;                           // 696
constexpr int kNetSamples = 20;
constexpr int kNetSampleWidth = 25;

extern int number_hidden_layers;
extern int nodes_per_layer[kNetLayers];
extern int number_input_features;
extern int number_outputs;
extern int number_input_samples;
extern float training_rate;
extern float momentum_rate;
extern float max_allowed_system_error;
extern uint32_t randseed;
extern int iterations;
extern int result;

// Layer tables: wtptr[l] / delw[l] for l = 0, 1 (rows of n(l) + 1 entries into each node of
// layer l + 1); outptr[l] / errptr[l] for l = 0, 1, 2 (layers 0 and 1 with a bias entry last).
extern double* wtptr[kNetLayers - 1];
extern double* delw[kNetLayers - 1];
extern double* outptr[kNetLayers];
extern double* errptr[kNetLayers];

extern float input_feature_sets[kNetSamples][kNetSampleWidth];
extern float outpt[kNetSamples][kNetOutputs];
extern float output_value[kNetSamples][kNetOutputs];

void ulq_feature_setup();
void ulq_build_net();
void ulq_free_net();
bool ulq_net_built();
void ulq_forward(int sample);
void ulq_initialize_weights();
int random0();
// Back-propagation with momentum on sample 0 until the system error is small enough or the
// iteration limit is reached; returns `result` (0).
int ulq_network();

// The state in its stored order, and back.
void ulq_get_state(double* state);
void ulq_set_state(const double* state);

// Sets the network up and builds it; frees it on every way out.
struct UlqNetScope {
  UlqNetScope() {
    ulq_feature_setup();
    ulq_build_net();
  }
  ~UlqNetScope() { ulq_free_net(); }
  UlqNetScope(const UlqNetScope&) = delete;
  UlqNetScope& operator=(const UlqNetScope&) = delete;
};

}  // namespace drl::vision

#endif
