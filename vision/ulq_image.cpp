/*
 * Owns the image records of the vision code, either in a process-wide table of slots or handed to
 * the caller as a unique pointer, and converts computed floats to pixel bytes and coordinates.
 * Both allocation routes pass a size check, build a zeroed buffer and then set the size fields.
 * Clearing and copying first compare those fields with the recorded buffer size, so a record made
 * by byte count alone must receive its sizes before its pixels can be used as a source.
 */
#include "vision/ulq_image.h"

#include <cmath>
#include <cstring>

#include "support/DrlFatalException.h"
#include "vision/cpu_features.h"

namespace drl::vision {

std::array<UlqImagePtr, kUlqSlotCount> ulqimag;

namespace {

// The pixel count is bounded before it is multiplied again, which keeps the 64-bit product from
// overflowing. 40000 x 40000 is 1.6e9 pixels and passes with one byte each, but three bytes each
// give 4.8e9 and throw.
std::size_t checkedBytes(const char* who, int width, int height, int bytes_per_pixel) {
  if (width < 0 || height < 0 || bytes_per_pixel < 0) {
    throw DrlFatalException(who, "Negative image size.");
  }
  const int64_t pixels = static_cast<int64_t>(width) * height;
  if (pixels > INT32_MAX || pixels * bytes_per_pixel > INT32_MAX) {
    throw DrlFatalException(who, "Image too large.");
  }
  return static_cast<std::size_t>(pixels * bytes_per_pixel);
}

UlqImagePtr newImage(std::size_t byte_count) {
  auto image = std::make_unique<ULQIMAGE>();
  // An empty image still gets one byte of storage, while buffer_size stays 0 and so admits no
  // pixels.
  image->pixels = std::make_unique<unsigned char[]>(byte_count > 0 ? byte_count : 1);
  image->buffer_size = byte_count;
  return image;
}

void setSize(ULQIMAGE* image, int width, int height, int bytes_per_pixel) {
  image->width = width;
  image->height = height;
  image->bytes_per_pixel = bytes_per_pixel;
  // The int product cannot overflow because callers have already checked the dimensions.
  image->pixel_count = width * height;
}

}  // namespace

ULQIMAGE* ulq_slot(int slot) {
  if (slot < 0 || slot >= kUlqSlotCount) {
    throw DrlFatalException("ulq_slot", "Slot number out of range.", static_cast<uint32_t>(slot));
  }
  return ulqimag[static_cast<std::size_t>(slot)].get();
}

ULQIMAGE* ulq_create_structure(int slot, std::size_t byte_count) {
  // Called only for its range check, which throws before the table is indexed.
  ulq_slot(slot);
  auto& entry = ulqimag[static_cast<std::size_t>(slot)];
  // The new image is complete before the old one is freed, so a failed allocation leaves the slot
  // as it was. Afterwards pointers to the old image dangle.
  entry = newImage(byte_count);
  return entry.get();
}

ULQIMAGE* ulq_allocate_structure(int slot, int width, int height, int bytes_per_pixel) {
  const std::size_t bytes = checkedBytes("ulq_allocate_structure", width, height, bytes_per_pixel);
  ULQIMAGE* image = ulq_create_structure(slot, bytes);
  setSize(image, width, height, bytes_per_pixel);
  return image;
}

void ulq_free_structure(int slot) {
  ulq_slot(slot);
  ulqimag[static_cast<std::size_t>(slot)].reset();
}

std::size_t ulq_byte_count(const ULQIMAGE& image) {
  // Keeps a negative field from turning into a huge unsigned size.
  if (image.pixel_count <= 0 || image.bytes_per_pixel <= 0) return 0;
  return static_cast<std::size_t>(image.pixel_count) * static_cast<std::size_t>(image.bytes_per_pixel);
}

void ulq_check_image(const char* who, const ULQIMAGE* image, int bytes_per_pixel) {
  // Zero width or height is accepted, but zero bytes per pixel is not. The 64-bit product stops a
  // wrapped multiplication from matching pixel_count.
  if (image == nullptr || image->width < 0 || image->height < 0 ||
      static_cast<int64_t>(image->pixel_count) !=
          static_cast<int64_t>(image->width) * static_cast<int64_t>(image->height) ||
      (bytes_per_pixel != 0 && image->bytes_per_pixel != bytes_per_pixel) ||
      image->bytes_per_pixel <= 0 || ulq_byte_count(*image) > image->buffer_size) {
    throw DrlFatalException(who, "Image missing or of the wrong size.");
  }
}

void ulq_copy_structure(const ULQIMAGE* source, ULQIMAGE* destination) {
  ulq_check_image("ulq_copy_structure", source);
  // Only the destination's capacity matters, so a record without sizes is accepted; buffer_size is
  // left alone and a larger buffer stays reusable.
  if (destination == nullptr || ulq_byte_count(*source) > destination->buffer_size) {
    throw DrlFatalException("ulq_copy_structure", "Destination buffer too small.");
  }
  if (source == destination) return;
  std::memcpy(destination->name, source->name, sizeof destination->name);
  destination->name[sizeof destination->name - 1] = '\0';
  setSize(destination, source->width, source->height, source->bytes_per_pixel);
  std::memcpy(destination->pixels.get(), source->pixels.get(), ulq_byte_count(*source));
}

UlqImagePtr allocate_ulq(int width, int height, int bytes_per_pixel) {
  UlqImagePtr image = newImage(checkedBytes("allocate_ulq", width, height, bytes_per_pixel));
  setSize(image.get(), width, height, bytes_per_pixel);
  return image;
}

void free_ulq(UlqImagePtr& image) { image.reset(); }

void drl_clear_ulq(ULQIMAGE* image) {
  ulq_check_image("drl_clear_ulq", image);
  std::memset(image->pixels.get(), 0, ulq_byte_count(*image));
}

void drl_copy_ulq(const ULQIMAGE* source, ULQIMAGE* destination) {
  ulq_check_image("drl_copy_ulq", source);
  ulq_check_image("drl_copy_ulq", destination);
  // Only total bytes are compared; the destination keeps its own name and dimensions.
  if (ulq_byte_count(*source) != ulq_byte_count(*destination)) {
    throw DrlFatalException("drl_copy_ulq", "Images of different sizes.");
  }
  std::memmove(destination->pixels.get(), source->pixels.get(), ulq_byte_count(*source));
}

unsigned char ulq_to_byte_wide(float value) {
  if (!std::isfinite(value)) return 0;
  // Casting a float outside the int range is undefined, hence the test. Inside it, 300.7 becomes
  // 300 and then 44.
  if (value > -2147483648.0f && value < 2147483648.0f) {
    return static_cast<unsigned char>(static_cast<uint32_t>(static_cast<int32_t>(value)) & 0xFFu);
  }
  // Beyond the int range the low 8 bits of the (then integral) value are its remainder modulo 256.
  double rest = std::fmod(static_cast<double>(value), 256.0);
  // Floats of magnitude 2^31 or more are multiples of 256, so 3e9 gives 0.
  if (rest < 0) rest += 256.0;
  return static_cast<unsigned char>(static_cast<int>(rest));
}

namespace {

inline __attribute__((always_inline)) void toBytes(const float* values, std::size_t count, unsigned char* out) {
  constexpr std::size_t kBlock = 64;
  for (std::size_t start = 0; start < count; start += kBlock) {
    const std::size_t end = count - start < kBlock ? count : start + kBlock;
    // Counted, with both comparisons always made, so that the check vectorises too.
    int32_t inside = 0;
    for (std::size_t i = start; i < end; ++i) {
      inside += (values[i] > -2147483648.0f) & (values[i] < 2147483648.0f);
    }
    // One outlier or NaN sends only its own block of up to 64 values down the slower path; 150
    // values form blocks of 64, 64 and 22.
    if (inside == static_cast<int32_t>(end - start)) {
      for (std::size_t i = start; i < end; ++i) {
        out[i] = static_cast<unsigned char>(static_cast<uint32_t>(static_cast<int32_t>(values[i])) & 0xFFu);
      }
    } else {
      for (std::size_t i = start; i < end; ++i) out[i] = ulq_to_byte(values[i]);
    }
  }
}

// Narrowing the converted values to bytes takes packing instructions that the x86-64 baseline
// lacks; with AVX2 the conversion runs eight values at a time.
DRL_VISION_TARGET("avx2") void toBytesAvx2(const float* values, std::size_t count, unsigned char* out) {
  toBytes(values, count, out);
}

}  // namespace

void ulq_to_bytes(const float* values, std::size_t count, unsigned char* out) {
  // The AVX2 variant may run only where the processor supports it; both paths give the same bytes.
  if (cpuHasAvx2()) {
    toBytesAvx2(values, count, out);
  } else {
    toBytes(values, count, out);
  }
}

bool ulq_to_coord(float value, int32_t* out) {
  // On failure out is left untouched. Truncation maps -0.7 to 0, so a point just outside the edge
  // lands on coordinate 0.
  if (!std::isfinite(value) || !(value > -2147483648.0f && value < 2147483648.0f)) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

}  // namespace drl::vision
