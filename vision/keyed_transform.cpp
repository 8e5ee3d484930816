/*
 * XORs a 1024-byte block with the output of two generators seeded from bytes of the block itself,
 * and supplies the key that sets them up. activeVisionKey reads the environment once and keeps the
 * result; visionKeyFromSetting falls back to the built-in key when parseVisionKey refuses the
 * text. Parsing fills a private copy that is handed over only after all the fields have passed, so
 * a refused setting cannot leave a half-changed key.
 */
#include "vision/keyed_transform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/drl_log.h"
#include "vision/DrlLfsr.h"

namespace drl::vision {

namespace {

// The index is the field number that setField switches on: 0 and 1 the masks, 2 and 3 the seeds, 4
// and 5 the warm-ups, 6 the step. Reordering the names breaks that switch.
constexpr const char* kFieldNames[] = {"mask1", "mask2", "seed1", "seed2",
                                       "warmup1", "warmup2", "step"};
constexpr int kFieldCount = 7;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A number of at most 32 bits, decimal or 0x hexadecimal, spanning [begin, end) exactly.
bool parseNumber(const char* begin, const char* end, uint32_t* out) {
  int base = 10;
  // A bare "0x" has only two characters, stays decimal and is refused at the x.
  if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
    base = 16;
    begin += 2;
  }
  if (begin == end) return false;
  uint64_t value = 0;
  for (const char* p = begin; p < end; ++p) {
    int digit;
    if (*p >= '0' && *p <= '9') {
      digit = *p - '0';
    } else if (base == 16 && *p >= 'a' && *p <= 'f') {
      digit = *p - 'a' + 10;
    } else if (base == 16 && *p >= 'A' && *p <= 'F') {
      digit = *p - 'A' + 10;
    } else {
      return false;
    }
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    // Testing after each digit keeps value within 32 bits, so the next multiplication cannot
    // overflow 64 bits however long the text is. 4294967295 passes; 4294967296 fails at its last
    // digit.
    if (value > 0xFFFFFFFFull) return false;
  }
  *out = static_cast<uint32_t>(value);
  return true;
}

bool parsePositions(const char* begin, const char* end, int* positions) {
  for (int k = 0; k < 4; ++k) {
    const char* comma = begin;
    while (comma < end && *comma != ',') ++comma;
    // A comma must end the first three numbers and the end of the text the fourth. "7,301" fails
    // at k = 1 because the text ends early, and "1,2,3,4,5" fails at k = 3 because a comma is
    // left.
    if ((comma == end) != (k == 3)) return false;
    uint32_t value;
    if (!parseNumber(begin, comma, &value) || value > static_cast<uint32_t>(kKeySeedPositionMax)) {
      return false;
    }
    positions[k] = static_cast<int>(value);
    begin = comma + 1;
  }
  return true;
}

// Sets one field from its value text; false with the reason when the value is out of shape.
bool setField(int field, const char* begin, const char* end, VisionKey* key, std::string* reason) {
  const std::string name = kFieldNames[field];
  uint32_t value = 0;
  switch (field) {
    case 0:
    case 1:
      if (parseNumber(begin, end, &value)) {
        // For the paired fields, the field number less the first of its pair selects the
        // generator, 0 or 1.
        key->mask[field] = value;
        return true;
      }
      *reason = "the value of " + name + " must be a 32-bit number (decimal or 0x hexadecimal)";
      return false;
    case 2:
    case 3:
      if (parsePositions(begin, end, key->seed_position[field - 2])) return true;
      *reason = "the value of " + name + " must be four block positions from 0 to " +
                std::to_string(kKeySeedPositionMax) + ", separated by commas";
      return false;
    case 4:
    case 5:
      if (parseNumber(begin, end, &value) && value <= kKeyWarmUpMax) {
        key->warm_up[field - 4] = value;
        return true;
      }
      *reason = "the value of " + name + " must be a byte count from 0 to " +
                std::to_string(kKeyWarmUpMax);
      return false;
    // Field 6, the step, as parseVisionKey passes only 0 to 6.
    default:
      if (parseNumber(begin, end, &value) && value >= kKeyBitStepMin && value <= kKeyBitStepMax) {
        key->bit_step = value;
        return true;
      }
      *reason = "the value of " + name + " must be a bit count from " +
                std::to_string(kKeyBitStepMin) + " to " + std::to_string(kKeyBitStepMax);
      return false;
  }
}

}  // namespace

VisionKey builtinVisionKey() {
  // Primitive feedback polynomials x^32 + x^22 + x^2 + x + 1 and x^32 + x^7 + x^5 + x^3 + x^2 + x + 1,
  // so neither register cycles early for any seed but 0.
  VisionKey key{};
  // Bit n stands for x^n and the leading x^32 has no bit: 0x00400007 sets bits 22, 2, 1 and 0, and
  // 0xAF sets bits 7, 5, 3, 2, 1 and 0.
  key.mask[0] = 0x00400007u;
  key.mask[1] = 0x000000AFu;
  const int seeds[2][4] = {{7, 301, 618, 1020}, {3, 512, 777, 1023}};
  std::memcpy(key.seed_position, seeds, sizeof seeds);
  key.warm_up[0] = 97;
  key.warm_up[1] = 211;
  key.bit_step = 11;
  return key;
}

bool parseVisionKey(const char* text, VisionKey* key, std::string* reason) {
  VisionKey parsed = builtinVisionKey();
  bool seen[kFieldCount] = {};
  const char* p = text;
  int index = 0;
  for (;;) {
    while (isSpace(*p)) ++p;
    if (*p == '\0') break;
    ++index;
    const char* begin = p;
    while (*p != '\0' && !isSpace(*p)) ++p;
    // The search is bounded by the current word, so an equals sign in a later field is not taken
    // for this one.
    const char* eq = static_cast<const char*>(std::memchr(begin, '=', static_cast<size_t>(p - begin)));
    int field = -1;
    for (int f = 0; eq != nullptr && f < kFieldCount; ++f) {
      // The length is compared as well as the text, so neither "mask" nor "mask10" passes for
      // mask1. A word without an equals sign skips the loop and is refused below.
      if (static_cast<size_t>(eq - begin) == std::strlen(kFieldNames[f]) &&
          std::strncmp(begin, kFieldNames[f], static_cast<size_t>(eq - begin)) == 0) {
        field = f;
      }
    }
    if (field < 0) {
      *reason = "field " + std::to_string(index) +
                " is not one of mask1=, mask2=, seed1=, seed2=, warmup1=, warmup2=, step=";
      return false;
    }
    if (seen[field]) {
      *reason = std::string(kFieldNames[field]) + " is given twice";
      return false;
    }
    seen[field] = true;
    if (!setField(field, eq + 1, p, &parsed, reason)) return false;
  }
  for (int f = 0; f < kFieldCount; ++f) {
    if (!seen[f]) {
      *reason = std::string(kFieldNames[f]) + " is missing (all seven fields are needed)";
      return false;
    }
  }
  *key = parsed;
  return true;
}

VisionKey visionKeyFromSetting(const char* value, std::string* refusal) {
  refusal->clear();
  VisionKey key = builtinVisionKey();
  // Null means no setting and is no refusal. A value of white space alone is refused, since mask1
  // is then missing.
  if (value == nullptr) return key;
  std::string reason;
  if (!parseVisionKey(value, &key, &reason)) {
    *refusal = std::string(kVisionKeyVariable) + " refused: " + reason +
               "; the built-in key stays in force.";
    return builtinVisionKey();
  }
  return key;
}

const VisionKey& activeVisionKey() {
  // The static is initialised once even when threads race for it, so later changes to the
  // environment have no effect and a refusal is reported once.
  static const VisionKey key = [] {
    std::string refusal;
    const VisionKey k = visionKeyFromSetting(std::getenv(kVisionKeyVariable), &refusal);
    if (!refusal.empty()) {
      std::fprintf(stderr, "drlBolviJni: %s\n", refusal.c_str());
      std::fflush(stderr);
      if (g_logLevel >= 0) drl_log("%s", refusal.c_str());
    }
    return k;
  }();
  return key;
}

void keyedTransform(const VisionKey& key, const uint8_t* in, uint8_t* out) {
  auto seedOf = [&](int g) {
    uint32_t seed = 0;
    // Bytes 0x12, 0x34, 0x56, 0x78 at the four positions give the seed 0x12345678.
    for (int k = 0; k < 4; ++k) seed = (seed << 8) | in[key.seed_position[g][k]];
    return seed;
  };
  DrlLfsr first(key.mask[0], seedOf(0), key.warm_up[0]);
  DrlLfsr second(key.mask[1], seedOf(1), key.warm_up[1]);
  for (int i = 0; i < kKeyedBlockSize; ++i) {
    // Both generators advance once per byte, so byte i depends on its position as well as on the
    // seeds.
    const uint8_t k1 = first.generateCryptoByte(key.bit_step);
    const uint8_t k2 = second.generateCryptoByte(key.bit_step);
    const uint8_t byte = static_cast<uint8_t>(in[i] ^ k1 ^ k2);
    // A zero result ends the content and is not written itself: at i = 100 the 924 bytes from 100
    // to 1023 become spaces.
    if (byte == 0) {
      std::memset(out + i, 0x20, static_cast<size_t>(kKeyedBlockSize - i));
      return;
    }
    out[i] = byte;
  }
}

}  // namespace drl::vision
