// The DDS level walk: any bytes as a DDS file. A file that is taken must have every level inside
// the data with the size its sides give; each level is then flipped (on a copy) as an upload
// would flip it.

#include "source/graphics/CDDSLoader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CDDSLoader::Layout layout;
    if (!CDDSLoader::ReadLayout(data, static_cast<int64_t>(size), layout))
        return 0;
    if (layout.blockBytes != 8 && layout.blockBytes != 16)
        __builtin_trap();
    std::vector<uint8_t> copy;
    for (const CDDSLoader::Level& level : layout.levels)
    {
        const uint64_t blocks = static_cast<uint64_t>((level.width + 3) / 4) * static_cast<uint64_t>((level.height + 3) / 4);
        if (level.width < 1 || level.height < 1 || level.size != blocks * static_cast<uint64_t>(layout.blockBytes) ||
            level.offset < CDDSLoader::kDataOffset || level.offset + level.size > size)
            __builtin_trap();
        // Big levels are checked by their sizes only: the flip's cost is not what is fuzzed.
        if (level.size > (1u << 20))
            continue;
        copy.assign(data + level.offset, data + level.offset + level.size);
        CDDSLoader::FlipLevel(copy.data(), level.width, level.height, layout.fourCC);
        CDDSLoader::FlipLevel(copy.data(), level.width, level.height, layout.fourCC);
        for (size_t i = 0; i < copy.size(); ++i)
            if (copy[i] != data[level.offset + i])
                __builtin_trap(); // flipping twice gives the level back
    }
    return 0;
}
