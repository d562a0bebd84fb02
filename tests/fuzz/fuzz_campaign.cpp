// The campaign table: any bytes as "battle/campaign.slb" beside an empty scenario list. Every
// campaign of a table that is taken is found by its identifier and read whole.

#include "source/sharedNetwork/CScenarioList.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tools/writers/ScenarioListWriter.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    std::filesystem::create_directories("battle");
    if (!ScenarioListWriter().Save("battle/scenario_list.slb"))
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("battle/campaign.slb", data, size))
        return 0;
    CScenarioList scenarios;
    scenarios.Load();
    const CampaignFile* campaigns = scenarios.GetCampaigns();
    const int count = scenarios.GetCampaignCount();
    if (!campaigns)
    {
        if (count != 0 || scenarios.FindCampaignIndex(0) != 0)
            __builtin_trap();
        return 0;
    }
    for (int i = 0; i < count && i < 4096; ++i)
    {
        const CampaignEntry& entry = campaigns->mEntries[i];
        const int found = scenarios.FindCampaignIndex(entry.mId);
        if (found < 0 || found > i)
            __builtin_trap(); // the first campaign with the id
        volatile uint8_t sum = 0;
        for (const uint8_t byte : entry.mData)
            sum = sum + byte;
    }
    if (scenarios.FindCampaignIndex(0xFFFFFFFFu) > count)
        __builtin_trap();
    return 0;
}
