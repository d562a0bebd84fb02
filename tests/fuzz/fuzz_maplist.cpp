// The map list: any bytes as "maps/map_file_list.slb". Every entry of a list that is taken is
// read whole and found again by its identifier.

#include "source/sharedNetwork/CMapList.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    std::filesystem::create_directories("maps");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("maps/map_file_list.slb", data, size))
        return 0;
    CMapList maps;
    maps.Load();
    const int count = maps.GetNumMaps();
    if (count < 0)
        __builtin_trap();
    for (int i = -1; i <= count && i <= 4096; ++i)
    {
        const MapListEntry* entry = maps.GetMap(i);
        if ((entry != nullptr) != (i >= 0 && i < count))
            __builtin_trap();
        if (!entry)
            continue;
        if (strnlen(entry->mFileName, sizeof(entry->mFileName)) >= sizeof(entry->mFileName))
            __builtin_trap(); // names are terminated inside their field
        const MapListEntry* found = maps.FindMap(entry->mId);
        if (!found || found->mId != entry->mId)
            __builtin_trap();
    }
    return 0;
}
