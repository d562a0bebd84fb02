#pragma once
// Records of the scenario list "battle/scenario_list.slb" and the campaign table
// "battle/campaign.slb" (CScenarioList), both relocatable data files read in place.

#include "corvalib/Io/RelPtr.h"

#include <cstdint>

// Scenario kind of a quest whose end shows the quest feedback dialog.
constexpr int32_t kScenarioKindQuestFeedback = 3;

struct ScenarioEntry
{
    uint32_t mId;                       // four-character code: 'Q…' quests, 'P…' start areas,
                                        // 'RAID', 'trny'
    RelPtr<const char> mDataFile;       // the scenario's data file
    RelPtr<const char> mTextNamespace;  // dotted namespace of the text database; may be null or ""
    RelPtr<const char> mTitle;          // title key / quest name
    uint32_t mReserved16;
    uint32_t mFlags;
    uint32_t mReserved24;
    int32_t mKind;
};
static_assert(sizeof(ScenarioEntry) == 32, "scenario entry is 32 bytes");

struct ScenarioListFile
{
    int32_t mCount;
    RelPtr<ScenarioEntry> mEntries;
};
static_assert(sizeof(ScenarioListFile) == 8);

struct CampaignEntry
{
    uint32_t mId;
    uint8_t mData[28]; // carried unchanged
};
static_assert(sizeof(CampaignEntry) == 32, "campaign entry is 32 bytes");

struct CampaignFile
{
    int32_t mCount;
    RelPtr<CampaignEntry> mEntries;
};
static_assert(sizeof(CampaignFile) == 8);
