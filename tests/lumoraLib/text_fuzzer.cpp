// Java home names and client buffers from arbitrary bytes: the version reading must stay inside
// the text and within int range, and the text-return rule inside the caller's buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lumoraLib/LinuxVmSearch.h"
#include "lumoraLib/TextReturn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes pick the client buffer's size (-128 to 127) and whether it is there.
  const int clientSize = static_cast<int8_t>(data[0]);
  const bool haveBuffer = (data[1] & 1) != 0;
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  text = text.c_str();  // the part a C string carries

  drl::lumora::parseJavaVersion(text.c_str());
  char* end = nullptr;
  drl::lumora::parseVersionPart(text.c_str(), &end);
  if (end != nullptr && (end < text.c_str() || end > text.c_str() + text.size())) std::abort();

  std::vector<char> buffer(clientSize > 0 ? static_cast<size_t>(clientSize) : 1, '#');
  int outLength = -1;
  int result = drl::lumora::fillClientString(haveBuffer ? buffer.data() : nullptr, text.c_str(), clientSize, &outLength);
  const int needed = static_cast<int>(text.size()) + 1;
  if (!haveBuffer) {
    if (result != 2008 || outLength != needed) std::abort();
  } else if (clientSize >= needed) {
    if (result != 0 || outLength != needed || std::strcmp(buffer.data(), text.c_str()) != 0) std::abort();
  } else if (clientSize > 0) {
    if (result != 2008 || outLength != clientSize || buffer[clientSize - 1] != '\0') std::abort();
  } else if (result != 2008 || outLength != 0 || buffer[0] != '#') {
    std::abort();
  }
  return 0;
}
