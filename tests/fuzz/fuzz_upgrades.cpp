// The upgrade list: any bytes as "general/upgrades.slb". Every upgrade of a list that is taken
// is read whole, its texts included, and the numbers around the count are asked for.

#include "source/sharedNetwork/CUpgradeList.h"
#include "tests/fuzz/FuzzFiles.h"

#include <climits>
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
    if (!FuzzWriteInput("general/upgrades.slb", data, size))
        return 0;
    CUpgradeList upgrades;
    const bool loaded = upgrades.Load();
    const int32_t count = upgrades.GetNumUpgrades();
    if (!loaded && count != 0)
        __builtin_trap(); // a refused list is empty
    for (int32_t n = 0; n <= count + 1 && n <= 4096; ++n)
    {
        const UpgradeEntry* entry = upgrades.GetEntry(n);
        if ((entry != nullptr) != (n >= 1 && n <= count))
            __builtin_trap();
        if (!entry)
            continue;
        FuzzTouchText(entry->name.Get());
        FuzzTouchText(entry->description.Get());
        volatile uint32_t sum = entry->cost + entry->prerequisites[2] + entry->modifierIndex + entry->modifierAmount;
        (void)sum;
    }
    upgrades.GetEntry(INT32_MIN);
    upgrades.GetEntry(INT32_MAX);
    return 0;
}
