/*
 * Writes scenario entries as a counted array with their texts linked by pointer. AddScenario
 * copies entries in, and their order is kept in the file. Build reserves the root, then the whole
 * array, then fills each entry and adds its texts; Save passes the result to TableWriterSave.
 */
#include "tools/writers/ScenarioListWriter.h"

#include "source/sharedNetwork/ScenarioRecords.h"
#include "tools/writers/SlbWriter.h"
#include "tools/writers/TableWriterFiles.h"

#include <cstddef>

void ScenarioListWriter::AddScenario(const ScenarioListWriterEntry& entry)
{
    mEntries.push_back(entry);
}

std::vector<uint8_t> ScenarioListWriter::Build() const
{
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(sizeof(ScenarioListFile));
    writer.WriteValue(root + offsetof(ScenarioListFile, mCount), static_cast<int32_t>(mEntries.size()));
    // With no scenarios the root holds a count of 0 and its pointer is left unset.
    if (!mEntries.empty())
    {
        const uint32_t records = writer.AddRecord(sizeof(ScenarioEntry) * mEntries.size());
        writer.SetPointer(root + offsetof(ScenarioListFile, mEntries), records);
        for (size_t i = 0; i < mEntries.size(); ++i)
        {
            const ScenarioListWriterEntry& entry = mEntries[i];
            // Entries are 32 bytes apart, so entry 2 starts 64 bytes into the array.
            const uint32_t at = records + static_cast<uint32_t>(i * sizeof(ScenarioEntry));
            writer.WriteValue(at + offsetof(ScenarioEntry, mId), entry.mId);
            writer.WriteValue(at + offsetof(ScenarioEntry, mReserved16), entry.mReserved16);
            writer.WriteValue(at + offsetof(ScenarioEntry, mFlags), entry.mFlags);
            writer.WriteValue(at + offsetof(ScenarioEntry, mReserved24), entry.mReserved24);
            writer.WriteValue(at + offsetof(ScenarioEntry, mKind), entry.mKind);
            // Declared inside the loop because it captures this entry's offset. An empty text adds
            // no string and leaves its field without a pointer.
            const auto text = [&](size_t field, const std::string& value) {
                if (!value.empty())
                    writer.SetPointer(at + static_cast<uint32_t>(field), writer.AddString(value));
            };
            text(offsetof(ScenarioEntry, mDataFile), entry.mDataFile);
            text(offsetof(ScenarioEntry, mTextNamespace), entry.mTextNamespace);
            text(offsetof(ScenarioEntry, mTitle), entry.mTitle);
        }
    }
    return writer.Finish();
}

bool ScenarioListWriter::Save(const std::string& path) const
{
    const std::vector<uint8_t> bytes = Build();
    return TableWriterSave(path, bytes);
}
