// Sky tables: any bytes as "general/skybox.slb". A taken table hands out every entry, with its
// model name, material bindings and lights inside the file.

#include "source/graphics/SkyboxTable.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    std::filesystem::create_directories("general");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("general/skybox.slb", data, size))
        return 0;
    SkyboxTable table;
    if (!table.Load("general/skybox.slb"))
        return 0;
    volatile float sum = 0.0f;
    for (int i = 0; i < table.GetEntryCount(); ++i)
    {
        const SkyboxEntry* entry = table.GetEntry(i);
        if (!entry)
            __builtin_trap();
        if (entry->mModel.modelName)
            FuzzTouchText(entry->mModel.modelName.Get());
        for (uint32_t b = 0; b < entry->mModel.bindingCount; ++b)
            if (entry->mModel.bindings.Get()[b].name)
                FuzzTouchText(entry->mModel.bindings.Get()[b].name.Get());
        for (int l = 0; l < entry->mLightCount; ++l)
            sum = sum + entry->mLights.Get()[l].mDirection[2];
    }
    return 0;
}
