#include "lumoraLib/TextReturn.h"

#include <climits>
#include <cstring>

#include "lumoraLib/StatusCodes.h"

namespace drl::lumora {

int fillClientString(char* buffer, const char* text, int size, int* outLength) noexcept {
  if (text == nullptr) text = "";
  // All sizes are compared as signed 64-bit values: a negative size must stay negative, and a
  // text near 2 GiB must not wrap the needed size.
  const long long needed = static_cast<long long>(std::strlen(text)) + 1;
  const long long room = size;
  long long written = 0;
  int result = status::kBufferTooSmall;
  if (buffer == nullptr) {
    written = needed;
  } else if (room >= needed) {
    std::memcpy(buffer, text, static_cast<size_t>(needed));
    written = needed;
    result = status::kOk;
  } else if (room > 0) {
    std::memcpy(buffer, text, static_cast<size_t>(room - 1));
    buffer[room - 1] = '\0';
    written = room;
  }
  if (outLength != nullptr) *outLength = written > INT_MAX ? INT_MAX : static_cast<int>(written);
  return result;
}

}  // namespace drl::lumora
