// Decoding arbitrary bytes never reads beyond them, its size agrees with the decoder, and what it
// decodes encodes and decodes again to the same units.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "support/mutf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    const int len = static_cast<int>(size);
    const int count = sizeofJavaUtf8String(data, len);
    std::unique_ptr<unsigned short[]> units(new unsigned short[static_cast<std::size_t>(count) + 1]);
    if (javaUtf8ToStringData(data, len, units.get()) != count) std::abort();

    const long long encodedSize = sizeofEncodedJavaUtf8String(units.get(), count);
    std::unique_ptr<unsigned char[]> encoded(new unsigned char[static_cast<std::size_t>(encodedSize) + 1]);
    if (encodeJavaUtf8String(units.get(), count, encoded.get()) != encodedSize) std::abort();
    const int again = sizeofJavaUtf8String(encoded.get(), static_cast<int>(encodedSize));
    if (again != count) std::abort();
    std::unique_ptr<unsigned short[]> back(new unsigned short[static_cast<std::size_t>(again) + 1]);
    javaUtf8ToStringData(encoded.get(), static_cast<int>(encodedSize), back.get());
    if (count > 0 && std::memcmp(back.get(), units.get(), sizeof(unsigned short) * count) != 0) {
        std::abort();
    }
    return 0;
}
