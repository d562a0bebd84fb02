/*
 * Assembles a scenario record from plain values, seven lists of raw fixed-size records and a list
 * of loot tables. SetValues, AddRecord and AddLootTable gather the parts in any order, keeping the
 * order within each list. Build then writes the root and, for each list, a count, an array and
 * pointers to any texts. RecordSize and TextOffset describe each list's layout to both AddRecord
 * and Build.
 */
#include "tools/writers/ScenarioDataWriter.h"

#include "tools/writers/SlbWriter.h"
#include "tools/writers/TableWriterFiles.h"

#include <cstddef>

namespace
{
constexpr uint32_t kRecordSize = sizeof(ScenarioData);
constexpr uint32_t kFirstList = offsetof(ScenarioData, mRequirements);
constexpr uint32_t kLootList = offsetof(ScenarioData, mLootTables);
// Build steps through the seven lists 8 bytes at a time from the first, so they must be
// contiguous: 88 + 8 * 7 = 144, where the loot list begins.
static_assert(kLootList == kFirstList + 8 * ScenarioDataWriter::kNumLists);
} // namespace

size_t ScenarioDataWriter::RecordSize(List list)
{
    // Indexed by List, so the sizes must follow the enum's order, as must the offsets in
    // TextOffset.
    constexpr size_t kSizes[kNumLists] = {sizeof(ScenarioRequirement), sizeof(ScenarioDependency), sizeof(AiAction),
                                          sizeof(AiEvent), sizeof(EndCondition), sizeof(EndCondition),
                                          sizeof(ChestItem)};
    return list >= 0 && list < kNumLists ? kSizes[list] : 0;
}

int ScenarioDataWriter::TextOffset(List list)
{
    constexpr int kOffsets[kNumLists] = {-1, -1, offsetof(AiAction, mText), offsetof(AiEvent, mTriggerText),
                                         offsetof(EndCondition, mText), offsetof(EndCondition, mText), -1};
    // The result -1 stands both for a list without text and for a value outside the enum.
    return list >= 0 && list < kNumLists ? kOffsets[list] : -1;
}

bool ScenarioDataWriter::AddRecord(List list, std::span<const uint8_t> bytes, const std::string& text)
{
    // The range test is needed beside the size test: RecordSize gives 0 for a bad list, so empty
    // bytes would match it and index past mLists.
    if (list < 0 || list >= kNumLists || bytes.size() != RecordSize(list))
        return false;
    // The bytes are copied, so the span need only last for this call.
    mLists[list].push_back({std::vector<uint8_t>(bytes.begin(), bytes.end()), text});
    return true;
}

void ScenarioDataWriter::AddLootTable(uint32_t lootId, std::vector<LootItem> items)
{
    mLoot.push_back({lootId, std::move(items)});
}

std::vector<uint8_t> ScenarioDataWriter::Build() const
{
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(kRecordSize);
    writer.WriteValue(root, mValues);
    for (int l = 0; l < kNumLists; ++l)
    {
        const auto list = static_cast<List>(l);
        // Each list field is a 4-byte count followed by a 4-byte pointer: AI events, list 3, have
        // the count at 88 + 24 = 112 and the pointer at 116.
        const uint32_t field = root + kFirstList + 8 * static_cast<uint32_t>(l);
        const std::vector<Record>& records = mLists[l];
        writer.WriteValue(field, static_cast<uint32_t>(records.size()));
        if (records.empty())
            continue;
        const size_t size = RecordSize(list);
        const uint32_t array = writer.AddRecord(size * records.size());
        writer.SetPointer(field + 4, array);
        for (size_t i = 0; i < records.size(); ++i)
        {
            const uint32_t at = array + static_cast<uint32_t>(i * size);
            writer.Write(at, records[i].mBytes.data(), size);
            // The text pointer is set after the raw bytes are written, because they cover the same
            // slot and would overwrite it.
            if (TextOffset(list) >= 0 && !records[i].mText.empty())
                writer.SetPointer(at + static_cast<uint32_t>(TextOffset(list)), writer.AddString(records[i].mText));
        }
    }
    // Loot is kept out of the loop above because each table owns a further array of items.
    writer.WriteValue(root + kLootList, static_cast<uint32_t>(mLoot.size()));
    if (!mLoot.empty())
    {
        const uint32_t tables = writer.AddRecord(sizeof(LootTable) * mLoot.size());
        writer.SetPointer(root + kLootList + 4, tables);
        for (size_t i = 0; i < mLoot.size(); ++i)
        {
            const uint32_t at = tables + static_cast<uint32_t>(i * sizeof(LootTable));
            writer.WriteValue(at + offsetof(LootTable, mLootId), mLoot[i].mLootId);
            writer.WriteValue(at + offsetof(LootTable, mItemCount), static_cast<int32_t>(mLoot[i].mItems.size()));
            if (mLoot[i].mItems.empty())
                continue;
            const uint32_t items = writer.AddRecord(sizeof(LootItem) * mLoot[i].mItems.size());
            // Items go in as one block of memory, so LootItem's layout in memory is its layout in
            // the file.
            writer.Write(items, mLoot[i].mItems.data(), sizeof(LootItem) * mLoot[i].mItems.size());
            writer.SetPointer(at + offsetof(LootTable, mItems), items);
        }
    }
    return writer.Finish();
}

bool ScenarioDataWriter::Save(const std::string& path) const
{
    const std::vector<uint8_t> bytes = Build();
    return TableWriterSave(path, bytes);
}
