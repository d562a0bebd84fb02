// The patch step of relocatable data files: any bytes as a loaded file. A buffer that is patched
// must hold only slots that resolve inside its data part.

#include "corvalib/Io/RelPtr.h"
#include "corvalib/Io/WSlkLoad.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // Heap buffers are 4-aligned; so is this one.
    std::vector<uint32_t> words((size + 3) / 4 + 1);
    auto* buffer = reinterpret_cast<uint8_t*>(words.data());
    if (size > 0)
        std::memcpy(buffer, data, size);
    const std::vector<uint8_t> before(buffer, buffer + size);

    if (!ApplyPatchTrailer(buffer, static_cast<int32_t>(size)))
    {
        // memcmp takes no null pointer, even for 0 bytes (the copy of an empty input has none).
        if (size > 0 && std::memcmp(before.data(), buffer, size) != 0)
            __builtin_trap(); // a refused buffer is left as it was
        return 0;
    }

    int16_t count = 0;
    uint16_t version = 0;
    std::memcpy(&count, buffer + size - 8, 2);
    std::memcpy(&version, buffer + size - 6, 2);
    if (count <= 0)
        return 0;
    const size_t top = version == 2 ? size - 12 : size - 8;
    const size_t dataEnd = top - 8 * static_cast<size_t>(count);
    for (int i = 0; i < count; ++i)
    {
        uint32_t slot = 0;
        std::memcpy(&slot, buffer + dataEnd + 8 * static_cast<size_t>(i), 4);
        const auto* field = reinterpret_cast<const RelPtr<const uint8_t>*>(buffer + slot);
        const uint8_t* target = field->Get();
        if (!target || target < buffer || target >= buffer + dataEnd)
            __builtin_trap();
    }
    return 0;
}
