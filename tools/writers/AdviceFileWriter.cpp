/*
 * Turns a list of advice entries into file bytes: all records are reserved first, then each key is
 * appended and its record pointed at it, keeping the order of the input.
 */
#include "tools/writers/AdviceFileWriter.h"

#include "tools/writers/SlbWriter.h"

std::vector<uint8_t> BuildAdviceFile(const std::vector<AdviceFileEntry>& entries)
{
    constexpr uint32_t kEntrySize = 8;
    SlbWriter writer;
    const uint32_t records = SlbAddCountedRecords(writer, entries.size(), kEntrySize);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const uint32_t record = records + static_cast<uint32_t>(i * kEntrySize);
        writer.SetPointer(record, writer.AddString(entries[i].mKey));
        writer.WriteValue(record + 4, entries[i].mPriority);
    }
    return writer.Finish();
}
