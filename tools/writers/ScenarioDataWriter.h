#pragma once
// Writes a scenario data file (the file a scenario list entry names): one 152-byte scenario
// record whose first 88 bytes are plain values and whose last 64 bytes are eight (count,
// pointer) lists: requirements (28-byte records), dependencies (20), AI actions (64, text
// pointer at 60), AI events (88, text pointer at 80), victory and failure conditions (64, text
// pointer at 60), chest items (32) and loot tables (12-byte LootTable records with their items).

#include "source/sharedNetwork/ScenarioData.h"
#include "source/sharedNetwork/ItemRecords.h"

#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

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
    // The same from a record of the list's type (ScenarioData.h); its text slot is ignored.
    template <typename T>
        requires(!std::is_convertible_v<const T&, std::span<const uint8_t>>)
    bool AddRecord(List list, const T& record, const std::string& text = {})
    {
        return AddRecord(list, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&record), sizeof(T)), text);
    }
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
