// The block archive reader: any bytes as an archive image, looked up by names taken from the
// input. Every entry handed out must lie inside the image.

#include "corvalib/Io/WPackedBlockFile.h"
#include "corvalib/Utils/WMemInit.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    // The first byte says how many of the last bytes are a name to look up.
    const size_t nameLength = std::min<size_t>(data[0] % 72, size - 1);
    const std::string name(reinterpret_cast<const char*>(data + size - nameLength), nameLength);
    const size_t imageSize = size - 1 - nameLength;

    auto* image = static_cast<uint8_t*>(TrackedMalloc(imageSize ? imageSize : 1));
    if (imageSize > 0)
        std::memcpy(image, data + 1, imageSize);

    WPackedBlockFile archive;
    archive.SetName("fuzz.blk");
    if (!archive.Attach(image, static_cast<int32_t>(imageSize), false))
    {
        TrackedFree(image);
        return 0;
    }
    for (const char* asked : {name.c_str(), "a", "gui/a.slb", "GUI\\A.SLB", ""})
    {
        const void* entry = nullptr;
        int32_t length = 0;
        if (archive.Find(asked, &entry, &length) != 0)
            continue;
        const auto* bytes = static_cast<const uint8_t*>(entry);
        if (length < 0 || bytes < image || bytes + length > image + imageSize)
            __builtin_trap();
        char copy[64];
        int32_t copied = 0;
        const int result = archive.CopyEntry(asked, copy, sizeof(copy), &copied);
        if ((result == 0) != (copied <= static_cast<int32_t>(sizeof(copy))))
            __builtin_trap();
    }
    archive.Release(); // frees the image
    return 0;
}
