#pragma once
// The quest scenario record as a scenario data file stores it (a relocatable data file whose root
// is ScenarioData), and the four-character code helper its editor reads codes with.
//
// Little-endian, 32-bit counts, no padding beyond what is listed. A code is a four-character
// code with the first character in the high byte. Lists are (count, RelPtr) pairs and texts are
// RelPtr<const char>; the editor never edits the file image, it reads it into a
// ScenarioDataModel (source/editor).

#include "corvalib/Io/RelPtr.h"
#include "source/sharedNetwork/ItemRecords.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The plain values at the start of the record, in file order (offsets 0 to 87).
struct ScenarioDataValues
{
    uint32_t mHeaderWord = 0;  // kept as loaded; neither shown, changed nor exported
    uint16_t mPlayerCPmin = 0;
    uint16_t mPlayerCPmax = 0;
    uint32_t mMapType = 0;
    float mEnemyCPmultiplier[3] = {1.0f, 1.0f, 1.0f};     // enemyCPmultiplier, ..2, ..3
    float mEnemyLevelMultiplier[3] = {1.0f, 1.0f, 1.0f};  // enemyLevelMultiplier, ..2, ..3
    uint32_t mMap = 0;         // map id
    int16_t mReward[6] = {};   // gold, wood, stone, food, favor, shard
    uint16_t mRewardType = 0;  // index into kRewardTypeNames
    uint16_t mRewardSpecial = 0;
    int16_t mTimeLimit = 0;
    int16_t mTimeResponse = 0; // index into kTimeResponseNames
    int32_t mLootTableId = 0;
    uint32_t mCost[6] = {};    // gold, wood, stone, food, favor, shard: the price of taking it
};
static_assert(sizeof(ScenarioDataValues) == 88, "the plain part of the scenario record is 88 bytes");

// "requirement": who may take the quest.
struct ScenarioRequirement
{
    uint32_t mPlayerCPReq;
    int32_t mQuestID;       // a quest code; -1 for none
    int32_t mTier;
    uint32_t mExcFactionID; // bit set of excluded factions (kFactionBits)
    uint32_t mReqFactionID;
    int32_t mReqTier1;
    int32_t mReqTier2;
};
static_assert(sizeof(ScenarioRequirement) == 28, "scenario requirement is 28 bytes");

// "dependency": a quest that must be done first. The editor keeps a header record first whose
// mPlayerCPReq, mReqTier1 and mReqTier2 are the shared conditions (mQuestID_d -1, mTier 0).
struct ScenarioDependency
{
    uint32_t mPlayerCPReq;
    int32_t mQuestID_d;     // a quest code; -1 for none
    int32_t mTier;
    int32_t mReqTier1;
    int32_t mReqTier2;
};
static_assert(sizeof(ScenarioDependency) == 20, "scenario dependency is 20 bytes");

constexpr int kScenarioRegionSlots = 8;

// The values of an AI action or an end condition ("ai_action", "victoryCondition",
// "failureCondition"), without the text slot that follows them.
struct ScenarioActionFields
{
    uint32_t mAction;
    uint32_t mUnitID;                        // code
    uint32_t mTargetID;                      // code
    uint32_t mRegion[kScenarioRegionSlots];  // region codes; the list ends at the first 0
    uint32_t mType;                          // a number, or a code from 1048576 up
    uint32_t mTimer;
    uint32_t mCount;
    uint32_t mTier;
};
static_assert(sizeof(ScenarioActionFields) == 60);

// AI actions and end conditions share one layout.
struct ScenarioAction
{
    ScenarioActionFields mFields;
    RelPtr<const char> mText;  // offset 60
};
static_assert(sizeof(ScenarioAction) == 64, "AI action and end condition records are 64 bytes");
using AiAction = ScenarioAction;
using EndCondition = ScenarioAction;

// The values of an AI event ("ai_event") up to its text slot.
struct AiEventFields
{
    uint32_t mEventID;
    uint32_t mEventUnitID;                   // code
    uint32_t mEventRegionID;                 // code
    uint32_t mEventAction;
    uint32_t mEventTier;
    uint32_t mUnitID;                        // trigger unit, code
    uint32_t mTargetID;                      // trigger target, code
    uint32_t mRegion[kScenarioRegionSlots];  // region codes; the list ends at the first 0
    uint32_t mType;                          // code; 11 and 12 take names from "ai_event::type_BH"
    uint32_t mTimer;
    uint32_t mCount;
    uint32_t mTier;
    uint32_t mReserved;                      // offset 76: kept, never shown nor exported
};
static_assert(sizeof(AiEventFields) == 80);

struct AiEvent
{
    AiEventFields mFields;
    RelPtr<const char> mTriggerText;  // offset 80
    uint8_t mDone;                    // bDone
    uint8_t mPadding[3];
};
static_assert(sizeof(AiEvent) == 88, "AI event record is 88 bytes");

// "chestItems".
struct ChestItem
{
    uint32_t mChestID;            // code
    int32_t mChestRewardGold;
    int32_t mChestRewardWood;
    int32_t mChestRewardStone;
    int32_t mChestRewardFood;
    int32_t mChestRewardShard;
    uint32_t mChestLootTableID;   // code
    uint32_t mLootVariance;
};
static_assert(sizeof(ChestItem) == 32, "chest item is 32 bytes");
// Loot tables are LootTable (12 bytes) and LootItem (28 bytes) of ItemRecords.h.

template <typename T>
struct ScenarioList
{
    uint32_t mCount;
    RelPtr<T> mRecords;
};
static_assert(sizeof(ScenarioList<ChestItem>) == 8);

// The root of a scenario data file.
struct ScenarioData
{
    ScenarioDataValues mValues;
    ScenarioList<ScenarioRequirement> mRequirements;  // 88
    ScenarioList<ScenarioDependency> mDependencies;   // 96
    ScenarioList<AiAction> mAiActions;                // 104
    ScenarioList<AiEvent> mAiEvents;                  // 112
    ScenarioList<EndCondition> mVictoryConditions;    // 120
    ScenarioList<EndCondition> mFailureConditions;    // 128
    ScenarioList<ChestItem> mChestItems;              // 136
    ScenarioList<LootTable> mLootTables;              // 144
};
static_assert(sizeof(ScenarioData) == 152, "scenario record is 152 bytes");
static_assert(offsetof(ScenarioData, mLootTables) == 144);

// The code of a text: its first four characters, the first in the high byte, missing ones as
// zero bytes; "...." (what FourCCToString shows for 0 and -1) gives 0.
uint32_t FourCCFromText(std::string_view text);
