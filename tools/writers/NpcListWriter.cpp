/*
 * Lays out counted 12-byte entries, then adds each entry's texts and links them, leaving the
 * pointer unset where a text is empty.
 */
#include "tools/writers/NpcListWriter.h"

#include "tools/writers/SlbWriter.h"

std::vector<uint8_t> BuildNpcList(const std::vector<NpcListEntry>& entries)
{
    constexpr uint32_t kEntrySize = 12;
    SlbWriter writer;
    const uint32_t records = SlbAddCountedRecords(writer, entries.size(), kEntrySize);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // Value, name and portrait sit at 0, 4 and 8; entry 2 starts 24 bytes into the array.
        const uint32_t record = records + static_cast<uint32_t>(i * kEntrySize);
        writer.WriteValue(record, entries[i].mValue);
        if (!entries[i].mName.empty())
            writer.SetPointer(record + 4, writer.AddString(entries[i].mName));
        if (!entries[i].mPortrait.empty())
            writer.SetPointer(record + 8, writer.AddString(entries[i].mPortrait));
    }
    return writer.Finish();
}
