/*
 * Decodes a lights file already in memory into records. It checks once that the header and the
 * whole table fit, so the copying loop needs no bounds checks of its own.
 */
#include "corvalib/Graphics/WLightsFile.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFileBytes.h"

#include <cstring>

bool ReadLightsFile(const uint8_t* data, size_t length, const char* name, std::vector<WLightsFileRecord>& outRecords)
{
    outRecords.clear();
    // The 32-bit table offset at 56 ends exactly at byte 60, so this length covers both header
    // reads below.
    if (!data || length < static_cast<size_t>(kLightsHeaderSize))
    {
        LogMessage("Lights file %s refused: %zu bytes is too short\n", name, length);
        return false;
    }
    const int16_t count = FileReadAt<int16_t>(data, kLightsCountOffset);
    const uint32_t table = FileReadAt<uint32_t>(data, kLightsTableOffset);
    // 64-bit sums keep a table offset near the 32-bit maximum from wrapping and passing the check.
    // For 2 records and offset 100, first is 104 and end 240.
    const uint64_t first = static_cast<uint64_t>(table) + 4;
    const uint64_t end = first + static_cast<uint64_t>(count < 0 ? 0 : count) * kLightsRecordSize;
    // With no records the table offset is not checked, as nothing is read through it.
    if (count < 0 || (count > 0 && end > length))
    {
        LogMessage("Lights file %s refused: %d records at %u do not fit its %zu bytes\n", name, count, table, length);
        return false;
    }
    outRecords.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const size_t at = static_cast<size_t>(first) + static_cast<size_t>(i) * kLightsRecordSize;
        WLightsFileRecord& record = outRecords[static_cast<size_t>(i)];
        record.type = FileReadAt<int16_t>(data, at + kLightsTypeOffset);
        std::memcpy(record.position, data + at + kLightsPositionOffset, sizeof(record.position));
        std::memcpy(record.direction, data + at + kLightsDirectionOffset, sizeof(record.direction));
        record.colour = FileReadAt<uint32_t>(data, at + kLightsColourOffset);
    }
    return true;
}
