#pragma once
// Writes the loot file "battle/loot_tables.slb" (ItemRecords.h): a count and a pointer to the
// loot tables, each with its weighted component ranges.

#include "source/sharedNetwork/ItemRecords.h"

#include <cstdint>
#include <string>
#include <vector>

class LootTableWriter
{
public:
    void AddTable(uint32_t lootId, std::vector<LootItem> items);

    std::vector<uint8_t> Build() const;
    bool Save(const std::string& path) const;

private:
    struct Table
    {
        uint32_t mLootId;
        std::vector<LootItem> mItems;
    };
    std::vector<Table> mTables;
};
