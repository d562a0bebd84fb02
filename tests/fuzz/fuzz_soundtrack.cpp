// The soundtrack list: any bytes as "audio/soundtrack.slb", loaded through the files, then every
// name of every entry of an accepted list read whole.

#include "source/game/CSoundtrack.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace
{
volatile size_t sSink;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    std::filesystem::create_directories("audio");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("audio/soundtrack.slb", data, size))
        return 0;
    CSoundtrack soundtrack;
    const bool loaded = soundtrack.Load("audio/soundtrack.slb");
    if (loaded != soundtrack.IsLoaded())
        __builtin_trap();
    for (int entry = -1; entry <= kSoundtrackEntryCount; ++entry)
    {
        const auto& names = soundtrack.GetNames(entry);
        if (!loaded && !names.empty())
            __builtin_trap(); // a refused list has no names
        for (const char* name : names)
            sSink = sSink + std::strlen(name);
    }
    soundtrack.Free();
    if (!soundtrack.GetNames(0).empty())
        __builtin_trap();
    return 0;
}
