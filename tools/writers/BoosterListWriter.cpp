/*
 * Reserves the root and then all records in one run, so that a record is found by its index alone,
 * and fills each record while adding its three texts.
 */
#include "tools/writers/BoosterListWriter.h"

#include "tools/writers/SlbWriter.h"

std::vector<uint8_t> BuildBoosterList(const std::vector<BoosterListEntry>& entries)
{
    constexpr uint32_t kRecordSize = 16;
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(8);
    writer.WriteValue(root, static_cast<int32_t>(entries.size()));
    // With no entries the root's pointer is never set.
    if (entries.empty())
        return writer.Finish();
    const uint32_t records = writer.AddRecord(kRecordSize * entries.size());
    writer.SetPointer(root + 4, records);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const uint32_t record = records + static_cast<uint32_t>(i * kRecordSize);
        writer.WriteValue(record, entries[i].mPackId);
        // Texts are added without an empty check, so an empty one still gets a pointer.
        writer.SetPointer(record + 4, writer.AddString(entries[i].mName));
        writer.SetPointer(record + 8, writer.AddString(entries[i].mDescription));
        writer.SetPointer(record + 12, writer.AddString(entries[i].mIcon));
    }
    return writer.Finish();
}
