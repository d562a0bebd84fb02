// The doodad list: any bytes as "doodads/doodad_list.slb". Every type of a list that is taken is
// read whole, its names included, and looked up by id and by faction.

#include "source/game/CDoodadManager.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    std::filesystem::create_directories("doodads");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("doodads/doodad_list.slb", data, size))
        return 0;
    CDoodadManager doodads;
    doodads.Load();
    const int32_t count = doodads.GetCount();
    if (!doodads.IsLoaded() && count != 0)
        __builtin_trap(); // a refused list is empty
    for (int32_t i = -1; i <= count && i <= 4096; ++i)
    {
        const DoodadType* type = doodads.GetType(i);
        if ((type != nullptr) != (i >= 0 && i < count))
            __builtin_trap();
        if (!type)
            continue;
        for (const DoodadVariant& variant : type->variants)
        {
            FuzzTouchText(variant.modelFile.Get());
            FuzzTouchText(variant.secondName.Get());
        }
        if (doodads.FindDoodad(type->id) == nullptr)
            __builtin_trap();
        const DoodadVariant* variant = FindDoodadCategory(type, 0xFF);
        if (variant)
            FuzzTouchText(variant->modelFile.Get());
    }
    doodads.GetDoodadIndex(0);
    doodads.Unload();
    return 0;
}
