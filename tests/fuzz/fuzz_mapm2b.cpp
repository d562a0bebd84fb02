// Battle maps in the current layout: any bytes as "maps/fuzz.m2b" (FuzzMap.h).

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
    // No extension: the loader adds ".m2b".
    FuzzMap::Run("maps/fuzz.m2b", "maps/fuzz", 0, data, size);
    return 0;
}
