/*
 * Collects font names and ids, then lays them out through SlbWriter as a root, one block of 8-byte
 * records and the name strings those records point to.
 */
#include "tools/writers/FontListWriter.h"

#include "tools/writers/SlbWriter.h"
#include "tools/writers/WriterFiles.h"

namespace
{
constexpr uint32_t kRootSize = 12;
constexpr uint32_t kCountOffset = 4;
constexpr uint32_t kRecordsPointerOffset = 8;
constexpr uint32_t kRecordSize = 8;
constexpr uint32_t kIdOffset = 4;
} // namespace

void FontListWriter::AddFont(std::string_view fileName, uint32_t id)
{
    mEntries.push_back({std::string(fileName), id});
}

std::vector<uint8_t> FontListWriter::Finish(int version) const
{
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(kRootSize);
    writer.WriteValue(root + kCountOffset, static_cast<int32_t>(mEntries.size()));
    if (!mEntries.empty())
    {
        const uint32_t records = writer.AddRecord(kRecordSize * mEntries.size());
        writer.SetPointer(root + kRecordsPointerOffset, records);
        for (size_t i = 0; i < mEntries.size(); ++i)
        {
            // Record 2 starts at records + 16, with its name pointer in bytes 0 to 3 and its id in
            // bytes 4 to 7.
            const uint32_t record = records + static_cast<uint32_t>(i) * kRecordSize;
            writer.WriteValue(record + kIdOffset, mEntries[i].mId);
            writer.SetPointer(record, writer.AddString(mEntries[i].mFileName));
        }
    }
    return writer.Finish(version);
}

bool FontListWriter::Save(const std::string& path, int version) const
{
    // An empty result means the build failed, so Save answers false and never touches `path`.
    const std::vector<uint8_t> bytes = Finish(version);
    return !bytes.empty() && WriterSaveBytes(path, bytes);
}
