// The god list and the flag list: any bytes as both files (their roots have the same shape), each
// loaded, every entry of an accepted list read, and flags drawn from the flag list over the pattern
// files the seeds name: good ones, a short one, a long one and one with stray bytes.

#include "source/frontend/FrontEndGlobals.h"
#include "tests/fuzz/FuzzFiles.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

namespace
{
volatile size_t sSink;

void SavePattern(const char* name, size_t size, uint8_t stray)
{
    std::vector<uint8_t> pattern(size);
    for (size_t i = 0; i < size; ++i)
        pattern[i] = i % 3 == 0 ? kFlagPatternFirst : i % 3 == 1 ? kFlagPatternSecond : kFlagPatternEmpty;
    if (size > 100)
        pattern[100] = stray;
    WFile::SaveFile(name, pattern.data(), static_cast<int32_t>(size), true);
}

void ReadGods()
{
    if (gGodFileList == nullptr)
        return;
    for (uint32_t i = 0; i <= gGodFileList->numGodFiles; ++i)
    {
        const char* name = GetGodName(i);
        const char* file = GetGodFile(i);
        if ((i < gGodFileList->numGodFiles) != (file != nullptr) || (i < gGodFileList->numGodFiles && !name))
            __builtin_trap(); // an accepted list has every god's name and file
        sSink = sSink + (name ? std::strlen(name) : 0) + (file ? std::strlen(file) : 0);
    }
}

void DrawFlags(uint8_t colourSeed)
{
    if (gFlagList == nullptr)
        return;
    const uint32_t flags = std::min<uint32_t>(GetNumFlags(), 6);
    const uint32_t symbols = std::min<uint32_t>(GetNumSymbols(), 6);
    for (uint32_t i = 0; i <= std::max(flags, symbols); ++i)
    {
        const char* flag = GetFlagFile(i);
        const char* symbol = GetSymbolFile(i);
        sSink = sSink + (flag ? std::strlen(flag) : 0) + (symbol ? std::strlen(symbol) : 0);
        FlagData flagData{};
        flagData.flagIndex = static_cast<uint8_t>(std::min(i, flags));
        flagData.symbolIndex = static_cast<uint8_t>(std::min(i, symbols));
        std::memset(&flagData.flagColor1, colourSeed, 4 * sizeof(FlagColour));
        std::vector<uint8_t> pixels(kFlagPixelBytes);
        const bool drawFlag = (i & 1) == 0;
        DrawFlagPixels(flagData, drawFlag, true, std::span<uint8_t, kFlagPixelBytes>(pixels));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    std::filesystem::create_directories("gui/front_end");
    std::filesystem::create_directories("flags");
    SavePattern("flags/flag_plain.pat", kFlagPatternBytes, kFlagPatternFirst);
    SavePattern("flags/flag_cross.pat", kFlagPatternBytes - 1, kFlagPatternFirst);
    SavePattern("flags/flag_halves.pat", kFlagPatternBytes, 7);
    SavePattern("flags/symbol_bar.pat", kFlagPatternBytes + 1, kFlagPatternFirst);
    SavePattern("flags/symbol_disc.pat", kFlagPatternBytes, kFlagPatternSecond);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput(kGodListFile, data, size) || !FuzzWriteInput(kFlagListFile, data, size))
        return 0;
    LoadGodList();
    ReadGods();
    LoadFlagList();
    DrawFlags(size > 0 ? data[0] : 0);
    FreeGodList();
    FreeFlagList();
    if (gGodFileList != nullptr || gFlagList != nullptr || GetGodName(0) != nullptr || GetFlagFile(0) != nullptr)
        __builtin_trap();
    return 0;
}
