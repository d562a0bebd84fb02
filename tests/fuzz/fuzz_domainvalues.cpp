// The domain rule values: any bytes as "general/domainServerValues.slb". A record that is taken
// builds both experience tables; every derived value is then asked for, at the edges of the
// level limits and of the 32-bit range, and the economy block's tables are read to their counts.

#include "source/sharedNetwork/CDomainServerConstants.h"
#include "tests/fuzz/FuzzFiles.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    std::filesystem::create_directories("general");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("general/domainServerValues.slb", data, size))
        return 0;
    UnloadDomainServerValues();
    const bool loaded = LoadDomainServerValues();
    if (loaded != (gDomainServerValues != nullptr))
        __builtin_trap();
    const uint32_t experiences[] = {0, 1, 299, 300, 0x7FFFFFFFu, 0xFFFFFFFFu};
    for (const uint32_t xp : experiences)
    {
        const int32_t player = GetPlayerLevelForXP(xp);
        const int32_t unit = GetUnitLevelForXP(xp);
        if (player < 0 || player >= MAX_PLAYER_LEVELS || unit < 0 || unit >= MAX_PLAYER_LEVELS)
            __builtin_trap();
    }
    const int32_t levels[] = {INT32_MIN, -1, 0, 1, 99, 100, INT32_MAX};
    for (const int32_t level : levels)
    {
        GetPlayerXPForLevel(level);
        GetUnitXPForLevel(level);
        GetCappedLinearValue(level);
        GetLinearValue(level);
        GetXPScaleForLevelDifference(level, 5);
        GetXPScaleForLevelDifference(5, level);
    }
    std::string text;
    FormatGroupedNumber(INT32_MIN, text);
    // The economy block after the record: its tables are read to their counts.
    if (const DomainEconomyValues* const economy = GetDomainEconomyValues())
    {
        if (!loaded || economy->growthCount < 0 || economy->growthCount > kMaxEconomySteps ||
            economy->foodBonusCount < 0 || economy->foodBonusCount > kMaxEconomySteps)
            __builtin_trap();
        volatile float sum = 0.0f;
        for (int32_t i = 0; i < economy->growthCount; ++i)
            sum = sum + economy->growth[i].value;
        for (int32_t i = 0; i < economy->foodBonusCount; ++i)
            sum = sum + economy->foodBonus[i].value;
    }
    UnloadDomainServerValues();
    return 0;
}
