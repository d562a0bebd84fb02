/*
 * Collects light records and lays them out as a lights file in a zero-filled buffer of the final
 * size. The typed add methods go through one helper that fills only the vectors the light type
 * uses. Build then copies the header values and the fields of each record to fixed offsets, in the
 * order of adding.
 */
#include "tools/writers/LightsFileWriter.h"

#include "tools/writers/WriterFiles.h"

#include <cstring>

namespace
{
// Does no bounds check and never grows the buffer, so it must already reach at + size.
void PutAt(std::vector<uint8_t>& out, size_t at, const void* value, size_t size)
{
    std::memcpy(out.data() + at, value, size);
}
} // namespace

void LightsFileWriter::Add(WLightsRecordType type, const float* position, const float* direction, uint32_t colour)
{
    WLightsFileRecord record;
    record.type = static_cast<int16_t>(type);
    // A null vector keeps the default of a new record. A given one must point to as many floats as
    // the record's array holds.
    if (position)
        std::memcpy(record.position, position, sizeof(record.position));
    if (direction)
        std::memcpy(record.direction, direction, sizeof(record.direction));
    record.colour = colour;
    mRecords.push_back(record);
}

void LightsFileWriter::AddAmbient(uint32_t colour)
{
    Add(WLightsRecordType::kAmbient, nullptr, nullptr, colour);
}

void LightsFileWriter::AddDirectional(const float direction[3], uint32_t colour)
{
    Add(WLightsRecordType::kDirectional, nullptr, direction, colour);
}

void LightsFileWriter::AddPoint(const float position[3], uint32_t colour)
{
    Add(WLightsRecordType::kPoint, position, nullptr, colour);
}

void LightsFileWriter::AddRecord(const WLightsFileRecord& record)
{
    mRecords.push_back(record);
}

std::vector<uint8_t> LightsFileWriter::Build() const
{
    const size_t first = kTableOffset + 4;
    // With the 60-byte header, records start at 64. Two records of 68 bytes make 200 bytes in
    // total, the second starting at 132; bytes that no field covers stay zero.
    std::vector<uint8_t> out(first + mRecords.size() * kLightsRecordSize, 0);
    const int16_t count = static_cast<int16_t>(mRecords.size());
    PutAt(out, kLightsCountOffset, &count, sizeof(count));
    const uint32_t table = kTableOffset;
    PutAt(out, kLightsTableOffset, &table, sizeof(table));
    for (size_t i = 0; i < mRecords.size(); ++i)
    {
        const WLightsFileRecord& record = mRecords[i];
        const size_t at = first + i * kLightsRecordSize;
        PutAt(out, at + kLightsTypeOffset, &record.type, sizeof(record.type));
        PutAt(out, at + kLightsPositionOffset, record.position, sizeof(record.position));
        PutAt(out, at + kLightsDirectionOffset, record.direction, sizeof(record.direction));
        PutAt(out, at + kLightsColourOffset, &record.colour, sizeof(record.colour));
    }
    return out;
}

bool LightsFileWriter::Save(const std::string& path) const
{
    return WriterSaveBytes(path, Build());
}
