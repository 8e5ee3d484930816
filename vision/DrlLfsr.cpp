/*
 * Steps a 32-bit shift register that xors the mask into its state whenever a one leaves at the
 * top. Bytes are made of eight such steps, and the constructor discards warm_up of them before
 * first use.
 */
#include "vision/DrlLfsr.h"

namespace drl::vision {

DrlLfsr::DrlLfsr(uint32_t mask, uint32_t state, uint32_t warm_up) : mask_(mask), state_(state) {
  for (uint32_t i = 0; i < warm_up; ++i) generateCryptoByte();
}

DrlLfsr::~DrlLfsr() {
  // Through volatile, so the wipe is not dropped as a store to an object about to die.
  *static_cast<volatile uint32_t*>(&mask_) = 0;
  *static_cast<volatile uint32_t*>(&state_) = 0;
}

unsigned DrlLfsr::shiftLeft(unsigned bit) {
  const unsigned out = state_ >> 31;
  state_ = (state_ << 1) | (bit & 1u);
  return out;
}

unsigned DrlLfsr::churnBit(unsigned bit) {
  const unsigned out = shiftLeft(bit);
  if (out != 0) state_ ^= mask_;
  return out;
}

uint8_t DrlLfsr::churnByte(uint8_t byte) {
  unsigned out = 0;
  // Input bits enter from the highest down, and the first bit to leave becomes the highest of the
  // result.
  for (int i = 7; i >= 0; --i) out = (out << 1) | churnBit((byte >> i) & 1u);
  return static_cast<uint8_t>(out);
}

void DrlLfsr::junkBits(uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) churnBit(0);
}

uint8_t DrlLfsr::generateCryptoByte(uint32_t n) {
  // For n above 8 the register makes n steps and the last eight form the byte: n = 32 drops 24
  // bits. Smaller values still cost eight steps.
  if (n > 8) junkBits(n - 8);
  return churnByte(0);
}

}  // namespace drl::vision
