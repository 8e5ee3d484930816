#ifndef DRL_VISION_ULQ_IMAGE_H
#define DRL_VISION_ULQ_IMAGE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace drl::vision {

// One image. Pixel (x, y) of plane k is byte k * pixel_count + y * width + x; three-byte images
// straight from the camera keep interleaved triples instead (only the grey conversion reads them).
struct ULQIMAGE {
  char name[256] = {};
  int32_t bytes_per_pixel = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pixel_count = 0;
  std::unique_ptr<unsigned char[]> pixels;
  // Size of the pixel buffer; every copy into the image is checked against it.
  std::size_t buffer_size = 0;
};

using UlqImagePtr = std::unique_ptr<ULQIMAGE>;

constexpr int kUlqSlotCount = 40;

// The working slots shared by segmentation (2), measurement (5, 6, 9) and the file tool (0 to 4).
// Process-wide and without a lock: one caller at a time.
extern std::array<UlqImagePtr, kUlqSlotCount> ulqimag;

// The image in a slot, or null when the slot is empty. A slot number outside 0..39 throws.
ULQIMAGE* ulq_slot(int slot);

// Replaces the slot's image by a record with a zeroed buffer of byte_count bytes (no size field set).
ULQIMAGE* ulq_create_structure(int slot, std::size_t byte_count);
// Replaces the slot's image by a zeroed image of the given size.
ULQIMAGE* ulq_allocate_structure(int slot, int width, int height, int bytes_per_pixel);
// Frees the slot's image; an empty slot stays empty.
void ulq_free_structure(int slot);
// Copies name, sizes and pixels; the destination's buffer must be large enough (checked).
void ulq_copy_structure(const ULQIMAGE* source, ULQIMAGE* destination);

UlqImagePtr allocate_ulq(int width, int height, int bytes_per_pixel);
void free_ulq(UlqImagePtr& image);
void drl_clear_ulq(ULQIMAGE* image);
// Pixel bytes only, images of equal size (checked).
void drl_copy_ulq(const ULQIMAGE* source, ULQIMAGE* destination);

// pixel_count * bytes_per_pixel, the bytes an image's operations touch.
std::size_t ulq_byte_count(const ULQIMAGE& image);

// The one conversion from a float to a pixel byte: truncation toward zero, keeping the low 8 bits
// of the integer (two's complement, so -1 gives 255 and 256 gives 0), without clamping.
// Non-finite values give 0.
unsigned char ulq_to_byte_wide(float value);
inline unsigned char ulq_to_byte(float value) {
  // Inline for the per-pixel loops: within the int range the plain conversion is the truncation.
  // Everything else (NaN fails both tests) takes the out-of-line path.
  if (value > -2147483648.0f && value < 2147483648.0f) {
    return static_cast<unsigned char>(static_cast<uint32_t>(static_cast<int32_t>(value)) & 0xFFu);
  }
  return ulq_to_byte_wide(value);
}
// ulq_to_byte of count values; the same bytes, in a loop the compiler can vectorise.
void ulq_to_bytes(const float* values, std::size_t count, unsigned char* out);

// Truncation toward zero into a coordinate; false when the value is not finite or the integer
// would not fit a 32-bit int (the pixel is then skipped by the caller).
bool ulq_to_coord(float value, int32_t* out);

// Throws DrlFatalException(who, "Image missing or of the wrong size.") unless the image exists,
// has the given bytes per pixel (0: any) and its buffer holds its pixels.
void ulq_check_image(const char* who, const ULQIMAGE* image, int bytes_per_pixel = 0);

// Frees a slot when the scope ends, whatever way it ends.
class UlqSlotGuard {
 public:
  explicit UlqSlotGuard(int slot) : slot_(slot) { ulq_slot(slot); }
  ~UlqSlotGuard() { ulqimag[static_cast<std::size_t>(slot_)].reset(); }
  UlqSlotGuard(const UlqSlotGuard&) = delete;
  UlqSlotGuard& operator=(const UlqSlotGuard&) = delete;

 private:
  int slot_;  // checked by the allocation it guards
};

}  // namespace drl::vision

#endif
