/*
 * Writes the loot tables as linked records: a root with the count, one array of tables, and a
 * separate item array for each table that has items. Tables keep the order in which they were
 * added, and repeated loot ids are not merged.
 */
#include "tools/writers/LootTableWriter.h"

#include "tools/writers/SlbWriter.h"
#include "tools/writers/TableWriterFiles.h"

#include <cstddef>

void LootTableWriter::AddTable(uint32_t lootId, std::vector<LootItem> items)
{
    mTables.push_back({lootId, std::move(items)});
}

std::vector<uint8_t> LootTableWriter::Build() const
{
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(sizeof(LootTableFile));
    writer.WriteValue(root + offsetof(LootTableFile, mCount), static_cast<int32_t>(mTables.size()));
    if (!mTables.empty())
    {
        const uint32_t tables = writer.AddRecord(sizeof(LootTable) * mTables.size());
        writer.SetPointer(root + offsetof(LootTableFile, mTables), tables);
        for (size_t i = 0; i < mTables.size(); ++i)
        {
            const uint32_t at = tables + static_cast<uint32_t>(i * sizeof(LootTable));
            writer.WriteValue(at + offsetof(LootTable, mLootId), mTables[i].mLootId);
            writer.WriteValue(at + offsetof(LootTable, mItemCount), static_cast<int32_t>(mTables[i].mItems.size()));
            // An empty table keeps its id and a count of 0, but gets no item record and no
            // pointer.
            if (mTables[i].mItems.empty())
                continue;
            const uint32_t items = writer.AddRecord(sizeof(LootItem) * mTables[i].mItems.size());
            // The items are copied as one block of memory, so LootItem must match the file's
            // record layout exactly, padding included.
            writer.Write(items, mTables[i].mItems.data(), sizeof(LootItem) * mTables[i].mItems.size());
            writer.SetPointer(at + offsetof(LootTable, mItems), items);
        }
    }
    return writer.Finish();
}

bool LootTableWriter::Save(const std::string& path) const
{
    const std::vector<uint8_t> bytes = Build();
    return TableWriterSave(path, bytes);
}
