// The login screen's realm list: any bytes as "general/realm_list.slb", read by a login screen
// (no layout, no patchservers.ini: nothing downloads). Every realm index around the list's count
// is asked for, and a login server chosen for each usable one.

#include "source/frontend/CLoginScreen.h"
#include "tests/fuzz/FuzzFiles.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    std::filesystem::create_directories("general");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput(CLoginScreen::kRealmListFile, data, size))
        return 0;
    const auto screen = std::make_unique<CLoginScreen>(nullptr);
    uint32_t count = 0;
    if (size >= 4)
        count = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
    const int32_t last = count < 64 ? static_cast<int32_t>(count) + 1 : 64;
    const int32_t probes[] = {-1, INT32_MIN, INT32_MAX, static_cast<int32_t>(count)};
    for (int32_t realm = 0; realm <= last; ++realm)
    {
        const bool usable = screen->IsRealmUsable(realm);
        if (usable == screen->ChooseLoginServer(realm).empty())
            __builtin_trap(); // a usable realm has a named server, another none
    }
    for (int32_t realm : probes)
        if (screen->IsRealmUsable(realm) == screen->ChooseLoginServer(realm).empty())
            __builtin_trap();
    return 0;
}
