// The scenario list: any bytes as "battle/scenario_list.slb" beside an empty campaign table.
// Every scenario of a list that is taken is found by its identifier with its texts read whole,
// and the progress string is written and read around its length.

#include "source/sharedNetwork/CScenarioList.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tools/writers/CampaignListWriter.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    std::filesystem::create_directories("battle");
    if (!CampaignListWriter().Save("battle/campaign.slb"))
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("battle/scenario_list.slb", data, size))
        return 0;
    CScenarioList scenarios;
    scenarios.Load();
    const int count = scenarios.GetScenarioCount();
    const ScenarioListFile* list = scenarios.GetList();
    if (!list)
    {
        if (count != 0)
            __builtin_trap();
        return 0;
    }
    for (int i = 0; i < count && i < 4096; ++i)
    {
        const ScenarioEntry* entry = scenarios.GetScenario(list->mEntries[i].mId);
        if (!entry || entry->mId != list->mEntries[i].mId)
            __builtin_trap();
        FuzzTouchText(entry->mDataFile.Get());
        FuzzTouchText(entry->mTextNamespace.Get());
        FuzzTouchText(entry->mTitle.Get());
        IsQuestScenarioId(entry->mId);
    }
    const std::string progress(static_cast<size_t>(count) + 2, '7');
    scenarios.SetProgress(progress.c_str(), static_cast<int>(progress.size()));
    for (int i = -1; i <= count && i <= 4096; ++i)
    {
        const int digit = scenarios.GetProgressDigit(i);
        if ((digit == 7) != (i >= 0 && i < count))
            __builtin_trap();
    }
    scenarios.FindCampaignIndex(0);
    return 0;
}
