// DecompressRLE on arbitrary bytes: it must refuse or decode without reading past the input or
// writing past its capacity, and whatever CompressRLE makes must decode back exactly.

#include "corvalib/Utils/WCompressRLE.h"
#include "corvalib/Utils/WMemInit.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks a capacity, so the capacity checks are reached at every size.
    const size_t capacity = static_cast<size_t>(data[0]) * 16;
    const std::span<const uint8_t> input(data + 1, size - 1);

    // Exact-size heap copies, so the sanitizer sees a single byte read or written past either.
    std::vector<uint8_t> source(input.begin(), input.end());
    std::vector<uint8_t> destination(capacity);
    size_t length = 0;
    if (DecompressRLE(source, destination, length) && length > capacity)
        std::abort();

    uint8_t* encoded = nullptr;
    size_t encodedLength = 0;
    if (!CompressRLE(input, encoded, encodedLength))
        std::abort();
    std::vector<uint8_t> decoded(input.size());
    size_t decodedLength = 0;
    if (!DecompressRLE(std::span<const uint8_t>(encoded, encodedLength), decoded, decodedLength) ||
        decodedLength != input.size() || (decodedLength != 0 && std::memcmp(decoded.data(), input.data(), decodedLength) != 0))
        std::abort();
    TrackedFree(encoded);

    uint8_t* copy = nullptr;
    if (input.size() <= 4096 && DecompressBuffer(input, copy) > 0 && copy == nullptr)
        std::abort();
    TrackedFree(copy);
    return 0;
}
