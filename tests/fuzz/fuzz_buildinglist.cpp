// The building types: any bytes as "buildings/building_list.slb" (no point lists, no script
// list). Every type of a file that is taken is read through the manager: its name, variants'
// point files and model levels whole, its matched stats, the type looked up by its code.

#include "source/sharedNetwork/CBuildingManager.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    std::filesystem::create_directories("buildings");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("buildings/building_list.slb", data, size))
        return 0;
    CBuildingManager buildings;
    buildings.Load();
    const int32_t count = buildings.GetNumBuildingTypes();
    for (int type = -1; type <= 127; ++type)
    {
        const BuildingTypeInfo* info = buildings.GetTypeInfo(static_cast<int8_t>(type));
        if (!info)
            continue;
        FuzzTouchText(info->name.Get());
        for (const BuildingVariant& variant : info->variants)
        {
            FuzzTouchText(variant.pointFile.Get());
            buildings.GetVariantPoints(&variant);
            // The model levels the building display builds from: pieces, names and bindings.
            for (int32_t level = 0; level < variant.numDetailLevels; ++level)
            {
                const WPieceDescription& piece = *variant.detailLevels[level].pieces.Get();
                FuzzTouchText(piece.modelName.Get());
                for (uint32_t binding = 0; binding < piece.bindingCount; ++binding)
                    FuzzTouchText(piece.bindings[binding].name.Get());
            }
        }
        if (const BuildingStats* stats = buildings.GetTypeStats(info))
            if (stats->id != info->typeId)
                __builtin_trap(); // stats are matched by id
        const int32_t found = buildings.FindTypeIndex(info->typeId);
        if (found < 0 || found > type)
            __builtin_trap(); // the first type with the code
        buildings.FindFactionVariant(info, 1);
        buildings.GetTypeId(static_cast<int8_t>(type));
    }
    for (int32_t i = -1; i <= count && i < 4096; ++i)
        buildings.GetStat(i);
    buildings.FreePointLists();
    return 0;
}
