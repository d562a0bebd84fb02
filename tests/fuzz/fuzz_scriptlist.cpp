// A script list (cards and buildings share the format): any bytes as "cards/script_list.slb".
// Every record of a list that is taken is found by its id and its file name read whole.

#include "source/sharedNetwork/CScriptList.h"
#include "tests/fuzz/FuzzFiles.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    std::filesystem::create_directories("cards");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("cards/script_list.slb", data, size))
        return 0;
    CScriptList scripts;
    if (!scripts.Load("cards/script_list.slb"))
    {
        if (!scripts.GetEntries().empty())
            __builtin_trap(); // a refused list is empty
        return 0;
    }
    for (const ScriptListEntry* entry : scripts.GetEntries())
    {
        if (!entry)
            continue;
        const auto id = static_cast<int32_t>(entry->scriptID);
        const ScriptListEntry* found = scripts.GetScript(id);
        if (!found || found->scriptID != entry->scriptID)
            __builtin_trap();
        FuzzTouchText(found->fileName.Get());
    }
    scripts.GetScript(INT32_MIN);
    scripts.GetScript(INT32_MAX);
    return 0;
}
