// Any bytes convert to UTF-16 without surrogate halves left alone, and back to UTF-8 that converts
// the same way again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "jace/Utf16.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::u16string units = jace::utf8ToUtf16(bytes);
  for (size_t i = 0; i < units.size(); ++i) {
    if (units[i] >= 0xD800 && units[i] <= 0xDBFF) {
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) std::abort();
      ++i;
    } else if (units[i] >= 0xDC00 && units[i] <= 0xDFFF) {
      std::abort();
    }
  }
  std::string text = jace::utf16ToUtf8(units);
  if (jace::utf8ToUtf16(text) != units) std::abort();
  if (jace::utf16ToUtf8(jace::utf8ToUtf16(text)) != text) std::abort();
  return 0;
}
