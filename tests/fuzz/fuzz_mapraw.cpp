// Battle maps in the older layout: any bytes as "maps/fuzz.raw" (FuzzMap.h), loaded with a
// margin from 0 to 44 (the largest that fits) taken from the first byte.

#include "tests/fuzz/FuzzMap.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    std::filesystem::create_directories("maps");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const unsigned margin = size > 0 ? data[0] % 45u : 0u;
    FuzzMap::Run("maps/fuzz.raw", "maps/fuzz.raw", margin, data, size);
    return 0;
}
