// The animation-list reader: any bytes as a list file. The records may name "a.wam" (present,
// in any case or slash direction) or anything else (missing). Every entry of a taken list has an
// animation, shared ones that of an earlier entry; deleting the list deletes each once.

#include "corvalib/Anim/WAnimList.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tools/writers/WamWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    WamWriter writer(1.0f);
    writer.AddChannel("a", WANIM_TYPE_POSITION, 0, {{0.0f, {1, 2, 3}}});
    writer.Save("a.wam");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("fuzz.slb", data, size))
        return 0;

    {
        WAnimList list;
        list.Load("fuzz");
        for (int i = 0; i < list.GetCount(); ++i)
        {
            WAnimListEntry entry;
            if (list.GetEntry(i, &entry) == nullptr || entry.anim->GetChannelCount() != 1)
                __builtin_trap();
            if (list.FindEntry(entry.id, nullptr) == nullptr)
                __builtin_trap();
        }
    }
    {
        WAnimList one;
        one.LoadOne("fuzz", 0);
        if (one.GetCount() > 1)
            __builtin_trap();
    }
    return 0;
}
