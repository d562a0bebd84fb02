#pragma once
// Writes a scenario data file (the file a scenario list entry names): one 152-byte scenario
// record whose first 88 bytes are plain values and whose last 64 bytes are eight (count,
// pointer) lists: requirements (28-byte records), dependencies (20), AI actions (64, text
// pointer at 60), AI events (88, text pointer at 80), victory and failure conditions (64, text
// pointer at 60), chest items (32) and loot tables (12-byte LootTable records with their items).

#include "source/sharedNetwork/ItemRecords.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The plain values at the start of the record, in file order.
struct ScenarioDataValues
{
    uint32_t mHeaderWord = 0;
    uint16_t mPlayerCPmin = 0;
    uint16_t mPlayerCPmax = 0;
    uint32_t mMapType = 0;
    float mEnemyCPmultiplier[3] = {1.0f, 1.0f, 1.0f};
    float mEnemyLevelMultiplier[3] = {1.0f, 1.0f, 1.0f};
    uint32_t mMap = 0;
    int16_t mReward[6] = {};   // gold, wood, stone, food, favour, shards
    uint16_t mRewardType = 0;
    uint16_t mRewardSpecial = 0;
    int16_t mTimeLimit = 0;
    int16_t mTimeResponse = 0;
    int32_t mLootTableId = 0;
    uint32_t mCost[6] = {};    // gold, wood, stone, food, favour, shards
};
static_assert(sizeof(ScenarioDataValues) == 88, "the plain part of the scenario record is 88 bytes");

class ScenarioDataWriter
{
public:
    enum List : int
    {
        kRequirements = 0,
        kDependencies,
        kAiActions,
        kAiEvents,
        kVictoryConditions,
        kFailureConditions,
        kChestItems,
        kNumLists
    };

    // Bytes of one record of a list; the text pointer's offset, or −1 when it has none.
    static size_t RecordSize(List list);
    static int TextOffset(List list);

    void SetValues(const ScenarioDataValues& values) { mValues = values; }
    // Appends a record: `bytes` must be RecordSize(list) long (false otherwise); its text field
    // is set to `text` when the list has one and the text is not empty.
    bool AddRecord(List list, std::span<const uint8_t> bytes, const std::string& text = {});
    void AddLootTable(uint32_t lootId, std::vector<LootItem> items);

    std::vector<uint8_t> Build() const;
    bool Save(const std::string& path) const;

private:
    struct Record
    {
        std::vector<uint8_t> mBytes;
        std::string mText;
    };
    struct Loot
    {
        uint32_t mLootId;
        std::vector<LootItem> mItems;
    };

    ScenarioDataValues mValues;
    std::vector<Record> mLists[kNumLists];
    std::vector<Loot> mLoot;
};
