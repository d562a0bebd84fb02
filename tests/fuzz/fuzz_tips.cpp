// The tutorial tips file: any bytes as a nation's "tips.ini" in a per-user folder below the
// working folder. What is read is written back and read again: the same seen names and the
// same switch.

#include "source/game/CTutorialTips.h"
#include "source/game/PerUserFolder.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace
{
const std::filesystem::path kTipsFile = "peruser/fuzz/nation/tips.ini";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    std::filesystem::create_directories(kTipsFile.parent_path());
    gPerUserFolder = (std::filesystem::current_path() / "peruser").u16string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    {
        std::ofstream out(kTipsFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            return 0;
    }
    CTutorialTips tips;
    tips.SetUser(u"fuzz", u"nation");
    CTutorialTips::SeenSet seen;
    if (!tips.Load(&seen))
        __builtin_trap(); // the file is there
    const bool enabled = tips.IsEnabled();
    for (const std::string& name : seen)
        if (!CTutorialTips::IsSeen(name, seen) || name.empty())
            __builtin_trap();
    tips.Save(&seen);
    CTutorialTips::SeenSet again;
    if (!tips.Load(&again) || again != seen || tips.IsEnabled() != enabled)
        __builtin_trap(); // what was written reads back the same
    return 0;
}
