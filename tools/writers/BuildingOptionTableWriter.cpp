/*
 * Builds the option table in one pass: the root, a run of fixed-size records, and the texts and
 * pairs they point to. Fields are written at literal byte offsets rather than through a struct, so
 * the size constants and the offsets in the loops must change together.
 */
#include "tools/writers/BuildingOptionTableWriter.h"

#include "tools/writers/SlbWriter.h"

namespace
{
// A 4-byte type id and six options of 28 bytes: 4 + 6 * 28 = 172.
constexpr uint32_t kRecordSize = 172;
constexpr uint32_t kOptionSize = 28;
constexpr uint32_t kPairSize = 8;

void PointAtText(SlbWriter& writer, uint32_t slot, const std::string& text)
{
    // An empty text leaves the slot untouched, which is how a missing label, icon or tooltip is
    // stored.
    if (!text.empty())
        writer.SetPointer(slot, writer.AddString(text));
}
} // namespace

std::vector<uint8_t> BuildBuildingOptionTable(const std::vector<BuildingOptionWriterRecord>& records)
{
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(8);
    writer.WriteValue(root, static_cast<uint32_t>(records.size()));
    if (records.empty())
        return writer.Finish();
    const uint32_t first = writer.AddRecord(kRecordSize * records.size());
    writer.SetPointer(root + 4, first);
    for (size_t i = 0; i < records.size(); ++i)
    {
        const uint32_t record = first + static_cast<uint32_t>(i * kRecordSize);
        writer.WriteValue(record, records[i].mTypeId);
        for (size_t k = 0; k < records[i].mOptions.size(); ++k)
        {
            const BuildingOptionWriterEntry& entry = records[i].mOptions[k];
            // Option 2 starts 4 + 2 * 28 = 60 bytes into its record.
            const uint32_t option = record + 4 + static_cast<uint32_t>(k * kOptionSize);
            PointAtText(writer, option, entry.mLabel);
            PointAtText(writer, option + 4, entry.mIcon);
            writer.WriteValue(option + 8, entry.mParam);
            writer.WriteValue(option + 12, entry.mCommand);
            PointAtText(writer, option + 16, entry.mTooltip);
            writer.WriteValue(option + 20, static_cast<uint32_t>(entry.mParams.size()));
            // The count of 0 is already written, and the pair pointer at option + 24 stays unset.
            if (entry.mParams.empty())
                continue;
            const uint32_t pairs = writer.AddRecord(kPairSize * entry.mParams.size());
            writer.SetPointer(option + 24, pairs);
            for (size_t p = 0; p < entry.mParams.size(); ++p)
            {
                const uint32_t pair = pairs + static_cast<uint32_t>(p * kPairSize);
                // Keys and values skip PointAtText, so even an empty one gets a pointer.
                writer.SetPointer(pair, writer.AddString(entry.mParams[p].first));
                writer.SetPointer(pair + 4, writer.AddString(entry.mParams[p].second));
            }
        }
    }
    return writer.Finish();
}
