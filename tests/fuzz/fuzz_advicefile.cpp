// An advisor's advice file ("gui/HUD/advisor_*.slb"): any bytes as the file. A file that passes the
// check is walked whole through the selection every advisor makes, every key read to its end.

#include "source/gameiface/AdviceFile.h"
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
    if (!FuzzWriteInput("advice.slb", data, size))
        return 0;
    AdviceFile file;
    if (!file.Load("advice.slb"))
        return 0;
    for (const AdviceEntry* const entry : file.Select(0xFFFFFFFFu))
        FuzzTouchText(entry->key.Get());
    return 0;
}
