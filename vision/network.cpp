/*
 * Runs and trains a small sigmoid network whose weights, weight changes, outputs and errors live
 * in four heap blocks reached through per-layer pointer tables. ulq_build_net has to come first:
 * the forward pass, weight initialisation, training and state transfer throw without it. A forward
 * pass reads one row of input_feature_sets and leaves its results in outptr and outpt; training
 * repeats it on row 0 against output_value and corrects the weights. Since this state is global,
 * loading a state or training changes what the next forward pass computes.
 */
#include "vision/network.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "support/DrlFatalException.h"

namespace drl::vision {

int number_hidden_layers = 1;
int nodes_per_layer[kNetLayers] = {kNetInputs, kNetHidden, kNetOutputs};
int number_input_features = kNetInputs;
int number_outputs = kNetOutputs;
int number_input_samples = 1;
float training_rate = 0.25f;
float momentum_rate = 0.125f;
float max_allowed_system_error = 1.5e-6f;
uint32_t randseed = 568731;
int iterations = 60000;
int result = 0;

double* wtptr[kNetLayers - 1] = {};
double* delw[kNetLayers - 1] = {};
double* outptr[kNetLayers] = {};
double* errptr[kNetLayers] = {};

float input_feature_sets[kNetSamples][kNetSampleWidth] = {};
float outpt[kNetSamples][kNetOutputs] = {};
float output_value[kNetSamples][kNetOutputs] = {};

namespace {

constexpr int kOutputBlock = kNetStateOutputs + kNetOutputs;  // layer 2 has no bias entry

struct NetBlocks {
  std::unique_ptr<double[]> weights;
  std::unique_ptr<double[]> changes;
  std::unique_ptr<double[]> outputs;
  std::unique_ptr<double[]> errors;
};
// The layer tables hold bare pointers into these blocks, so whoever replaces or frees a block must
// also reset the tables.
NetBlocks gBlocks;

void requireNet(const char* who) {
  if (!ulq_net_built()) throw DrlFatalException(who, "Network not built.");
}

}  // namespace

// Training can lower the two rates in place, so this restores them before a new run. The iteration
// limit is not touched and keeps whatever value it was given.
void ulq_feature_setup() {
  number_hidden_layers = 1;
  nodes_per_layer[0] = kNetInputs;
  nodes_per_layer[1] = kNetHidden;
  nodes_per_layer[2] = kNetOutputs;
  number_input_features = kNetInputs;
  number_outputs = kNetOutputs;
  number_input_samples = 1;
  training_rate = 0.25f;
  momentum_rate = 0.125f;
  max_allowed_system_error = 1.5e-6f;
  randseed = 568731;
}

// The zero-filled blocks are cut up by layer: the first 8 * 28 = 224 weights lead into the hidden
// layer, the other 29 * 3 = 87 into the output layer. Outputs and errors start their layers at 0,
// 8 and 37.
void ulq_build_net() {
  gBlocks.weights = std::make_unique<double[]>(kNetWeights);
  gBlocks.changes = std::make_unique<double[]>(kNetWeights);
  gBlocks.outputs = std::make_unique<double[]>(kOutputBlock);
  gBlocks.errors = std::make_unique<double[]>(kOutputBlock);
  wtptr[0] = gBlocks.weights.get();
  wtptr[1] = wtptr[0] + (kNetInputs + 1) * kNetHidden;
  delw[0] = gBlocks.changes.get();
  delw[1] = delw[0] + (kNetInputs + 1) * kNetHidden;
  outptr[0] = gBlocks.outputs.get();
  outptr[1] = outptr[0] + kNetInputs + 1;
  outptr[2] = outptr[1] + kNetHidden + 1;
  errptr[0] = gBlocks.errors.get();
  errptr[1] = errptr[0] + kNetInputs + 1;
  errptr[2] = errptr[1] + kNetHidden + 1;
  // The forward pass never writes the two bias entries, so this 1.0 lasts until ulq_set_state
  // replaces it with the stored value.
  outptr[0][kNetInputs] = 1.0;
  outptr[1][kNetHidden] = 1.0;
}

void ulq_free_net() {
  gBlocks = NetBlocks{};
  for (auto& p : wtptr) p = nullptr;
  for (auto& p : delw) p = nullptr;
  for (auto& p : outptr) p = nullptr;
  for (auto& p : errptr) p = nullptr;
}

bool ulq_net_built() { return gBlocks.weights != nullptr; }

void ulq_forward(int sample) {
  requireNet("ulq_forward");
  if (sample < 0 || sample >= kNetSamples) throw DrlFatalException("ulq_forward", "Sample out of range.");
  for (int i = 0; i < kNetInputs; ++i) outptr[0][i] = static_cast<double>(input_feature_sets[sample][i]);
  for (int l = 0; l < 2; ++l) {
    const int inputs = nodes_per_layer[l] + 1;
    for (int j = 0; j < nodes_per_layer[l + 1]; ++j) {
      const double* w = wtptr[l] + j * inputs;
      // Products are double, but the running sum is narrowed to float after each one; summing in
      // double would round differently and could shift the outputs.
      float sum = 0.0f;
      for (int i = 0; i < inputs; ++i) {
        sum = static_cast<float>(static_cast<double>(sum) + w[i] * outptr[l][i]);
      }
      outptr[l + 1][j] = 1.0 / (std::exp(-static_cast<double>(sum)) + 1.0);
    }
  }
  for (int j = 0; j < kNetOutputs; ++j) outpt[sample][j] = static_cast<float>(outptr[2][j]);
}

// Unsigned arithmetic wraps modulo 2^32, and bits 16 to 30 of the new seed give a result of 0 to
// 32767. Equal seeds therefore repeat the same sequence.
int random0() {
  randseed = randseed * 15625u + 22221u;
  return static_cast<int>((randseed / 65536u) % 32768u);
}

void ulq_initialize_weights() {
  requireNet("ulq_initialize_weights");
  for (int i = 0; i < kNetWeights; ++i) {
    // The draw 0 becomes -0.5, 16384 becomes 0 and 32767 lands just below 0.5.
    gBlocks.weights[i] = static_cast<double>(random0()) * (1.0 / 32768.0) - 0.5;
    gBlocks.changes[i] = 0.0;
  }
}

int ulq_network() {
  requireNet("ulq_network");
  // This is 95 percent of the limit, 57000 of 60000. The rates have by then been set to 0.02 and
  // 0.01 at cycle 54000, so the halving leaves 0.01 and 0.005.
  const int half = static_cast<int>(iterations * 0.95);
  int cycle = 0;
  float system_error = 0.0f;
  do {
    ulq_forward(0);
    for (int j = 0; j < kNetOutputs; ++j) {
      const float o = static_cast<float>(outptr[2][j]);
      const float t = output_value[0][j];
      errptr[2][j] = static_cast<double>((t - o) * (1.0f - o) * o);
    }
    // Going from the output layer down makes each layer's errors ready before the weights below it
    // need them. The weights themselves stay unchanged until both layers are done, because back
    // must use the values the forward pass used.
    for (int l = 2; l >= 1; --l) {
      const int inputs = nodes_per_layer[l - 1] + 1;
      double* w = wtptr[l - 1];
      double* dw = delw[l - 1];
      const double rate = training_rate;
      const double momentum = momentum_rate;
      for (int i = 0; i < inputs; ++i) {
        double back = 0.0;
        const double out = outptr[l - 1][i];
        for (int j = 0; j < nodes_per_layer[l]; ++j) {
          const double delta = errptr[l][j];
          double& change = dw[j * inputs + i];
          change = rate * delta * out + momentum * change;
          back += w[j * inputs + i] * delta;
        }
        errptr[l - 1][i] = out * (1.0 - out) * back;
      }
    }
    for (int i = 0; i < kNetWeights; ++i) gBlocks.weights[i] += gBlocks.changes[i];
    float pattern_error = 0.0f;
    for (int j = 0; j < kNetOutputs; ++j) {
      pattern_error += std::fabs(output_value[0][j] - static_cast<float>(outptr[2][j]));
    }
    // With three outputs each off by 0.001 this is 0.003 squared / 2 = 4.5e-6, and training goes
    // on; at 0.0005 each it is about 1.1e-6, below the default limit.
    system_error = pattern_error * pattern_error * 0.5f / static_cast<float>(number_input_samples);
    ++cycle;
    if (cycle == half) {
      training_rate *= 0.5f;
      momentum_rate *= 0.5f;
    }
    if (static_cast<double>(cycle) == iterations * 0.9) {
      training_rate = 0.02f;
      momentum_rate = 0.01f;
    }
  } while (system_error > max_allowed_system_error && cycle < iterations);
  // The last cycle changed the weights after its forward pass, so one more pass brings outptr and
  // outpt in line with them.
  ulq_forward(0);
  result = 0;
  return result;
}

// The buffer must hold 311 + 37 + 37 + 311 = 696 doubles. Output-layer values and errors are left
// out.
void ulq_get_state(double* state) {
  requireNet("ulq_get_state");
  double* p = state;
  for (int i = 0; i < kNetWeights; ++i) *p++ = gBlocks.weights[i];
  for (int i = 0; i < kNetStateOutputs; ++i) *p++ = gBlocks.outputs[i];
  for (int i = 0; i < kNetStateOutputs; ++i) *p++ = gBlocks.errors[i];
  for (int i = 0; i < kNetWeights; ++i) *p++ = gBlocks.changes[i];
}

void ulq_set_state(const double* state) {
  requireNet("ulq_set_state");
  const double* p = state;
  for (int i = 0; i < kNetWeights; ++i) gBlocks.weights[i] = *p++;
  for (int i = 0; i < kNetStateOutputs; ++i) gBlocks.outputs[i] = *p++;
  for (int i = 0; i < kNetStateOutputs; ++i) gBlocks.errors[i] = *p++;
  for (int i = 0; i < kNetWeights; ++i) gBlocks.changes[i] = *p++;
}

}  // namespace drl::vision
