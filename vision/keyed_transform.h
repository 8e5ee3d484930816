#ifndef DRL_VISION_KEYED_TRANSFORM_H
#define DRL_VISION_KEYED_TRANSFORM_H

#include <cstdint>
#include <string>

namespace drl::vision {

constexpr int kKeyedBlockSize = 1024;

// The key of the block transform: per generator a tap mask, the four block positions whose bytes
// form its seed (the first one the most significant byte) and the number of bytes it discards
// before use; and the bit step of both. The block producer must use the same values.
struct VisionKey {
  uint32_t mask[2];
  int seed_position[2][4];
  uint32_t warm_up[2];
  uint32_t bit_step;
};

// The environment variable that replaces the built-in key, e.g.
//   DRL_VISION_KEY="mask1=0x00400007 mask2=0x000000AF seed1=7,301,618,1020 seed2=3,512,777,1023
//                   warmup1=97 warmup2=211 step=11"
// (those are the built-in values): the seven fields each once, in any order, separated by white
// space; numbers decimal or 0x hexadecimal.
constexpr const char* kVisionKeyVariable = "DRL_VISION_KEY";
constexpr int kKeySeedPositionMax = kKeyedBlockSize - 1;
constexpr uint32_t kKeyWarmUpMax = 1u << 20;
constexpr uint32_t kKeyBitStepMin = 9;
constexpr uint32_t kKeyBitStepMax = 64;

VisionKey builtinVisionKey();

// Parses a setting. On refusal returns false and says why in *reason; the reason never quotes the
// setting, which is key material.
bool parseVisionKey(const char* text, VisionKey* key, std::string* reason);

// The key a setting value gives: the parsed one, or the built-in key when value is null or
// refused (then *refusal holds the whole message, else it is cleared).
VisionKey visionKeyFromSetting(const char* value, std::string* refusal);

// The key in force for this process: read from the environment at the first call. A refused
// setting is reported once, on standard error and in the native log, without its text.
const VisionKey& activeVisionKey();

// out[i] = in[i] ^ k1 ^ k2 with k1, k2 the next bytes of the two generators, until an output byte
// is 0: from there on every output byte is a space (0x20).
void keyedTransform(const VisionKey& key, const uint8_t* in, uint8_t* out);

}  // namespace drl::vision

#endif
