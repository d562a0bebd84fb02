// The troop graphics table: any bytes as "characters/chargraphics.slb". Every record that is
// kept is read whole: its texts, remap pairs, levels and their pieces and bindings.

#include "source/graphics/TroopGfxInfo.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    std::filesystem::create_directories("characters");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("characters/chargraphics.slb", data, size))
        return 0;
    TroopGfxTable table;
    if (!table.Load("characters/chargraphics.slb"))
    {
        if (!table.GetRecords().empty())
            __builtin_trap(); // a refused table is empty
        return 0;
    }
    for (const TroopGfxInfo* info : table.GetRecords())
    {
        FuzzTouchText(info->picture.Get());
        FuzzTouchText(info->skeleton.Get());
        FuzzTouchText(TroopGfxAnimListName(*info));
        volatile int32_t sum = 0;
        for (int32_t i = 0; i < info->remapCount; ++i)
            sum = sum + info->remaps[static_cast<size_t>(i)].from + info->remaps[static_cast<size_t>(i)].to;
        for (int32_t i = 0; i < info->lodCount; ++i)
        {
            const WPieceDescription* piece = info->lods[static_cast<size_t>(i)].pieces.Get();
            FuzzTouchText(piece->modelName.Get());
            for (uint32_t b = 0; b < piece->bindingCount; ++b)
                FuzzTouchText(piece->bindings[b].name.Get());
        }
    }
    return 0;
}
