// The building options table ("gui/HUD/button_list.slb"): any bytes as the file. A table that
// passes the check is walked whole: every record's options, their texts and parameter pairs.

#include "source/gameiface/BuildingOptionTable.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("button_list.slb", data, size))
        return 0;
    BuildingOptionTable table;
    if (!table.Load("button_list.slb"))
        return 0;
    for (uint32_t i = 0; i < table.GetCount(); ++i)
    {
        const BuildingOptionRecord* const record = table.At(i);
        table.Find(record->mTypeId);
        for (const BuildingOption& option : record->mOptions)
        {
            FuzzTouchText(option.mLabel.Get());
            FuzzTouchText(option.mIcon.Get());
            FuzzTouchText(option.mTooltip.Get());
            for (uint32_t p = 0; p < option.mParamCount; ++p)
            {
                FuzzTouchText(option.mParams.Get()[p].mName.Get());
                FuzzTouchText(option.mParams.Get()[p].mValue.Get());
            }
        }
    }
    return 0;
}
