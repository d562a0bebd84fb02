// Terrain tables: any bytes as "terrain/terrain.slb". A taken table hands out all 89 records, each
// name a text inside the file.

#include "source/graphics/TerrainTable.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    std::filesystem::create_directories("terrain");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("terrain/terrain.slb", data, size))
        return 0;
    TerrainTable table;
    if (!table.Load("terrain/terrain.slb"))
        return 0;
    for (int i = 0; i < TerrainTable::kRecordCount; ++i)
    {
        const TerrainInfo* info = table.GetInfo(i);
        if (!info)
            __builtin_trap();
        FuzzTouchText(TerrainTable::Name(*info));
    }
    return 0;
}
