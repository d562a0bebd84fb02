// The store's booster pack types ("general/boosters.slb"): any bytes as the file. A table that
// passes the check is walked whole, every text read to its end.

#include "source/gameiface/CBoosterTypes.h"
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
    if (!FuzzWriteInput("boosters.slb", data, size))
        return 0;
    CBoosterTypes types;
    if (!types.Load("boosters.slb"))
        return 0;
    for (int32_t i = 0; i < types.GetCount(); ++i)
    {
        const BoosterTypeRecord* record = types.Find(static_cast<uint32_t>(i));
        FuzzTouchText(record->mName.Get());
        FuzzTouchText(record->mDescription.Get());
        FuzzTouchText(record->mIcon.Get());
    }
    return 0;
}
