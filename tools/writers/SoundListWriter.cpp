/*
 * Turns the collected sounds into a relocatable file: a header, one block of records in the order
 * added, then the file names. Build gets each record's plain fields from RecordBytes and sets the
 * name pointer itself, because a text's offset is known only once SlbWriter has placed it. An
 * empty list gives a header with count 0 and a null pointer.
 */
#include "tools/writers/SoundListWriter.h"

#include "tools/writers/SlbWriter.h"

#include <cstddef>
#include <cstring>

void SoundListWriter::AddSound(const SoundListEntry& entry)
{
    mEntries.push_back(entry);
}

std::array<uint8_t, sizeof(WSoundRecord)> SoundListWriter::RecordBytes(const SoundListEntry& entry)
{
    // Zeroed first, so the file name field and any padding hold 0.
    std::array<uint8_t, sizeof(WSoundRecord)> bytes{};
    const auto put = [&bytes](size_t offset, const auto& value) {
        // Copies as many bytes as the entry's field has, so its type must be as wide as the
        // record's.
        std::memcpy(bytes.data() + offset, &value, sizeof(value));
    };
    put(offsetof(WSoundRecord, mSoundId), entry.mSoundId);
    put(offsetof(WSoundRecord, mFlags), entry.mFlags);
    put(offsetof(WSoundRecord, mPriority), entry.mPriority);
    put(offsetof(WSoundRecord, mVolume), entry.mVolume);
    put(offsetof(WSoundRecord, mVolumeGroup), entry.mVolumeGroup);
    put(offsetof(WSoundRecord, mPitch), entry.mPitch);
    put(offsetof(WSoundRecord, mReferenceDistance), entry.mReferenceDistance);
    put(offsetof(WSoundRecord, mMaxDistance), entry.mMaxDistance);
    return bytes;
}

std::vector<uint8_t> SoundListWriter::Build() const
{
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(sizeof(WSoundListHeader));
    writer.WriteValue(root + offsetof(WSoundListHeader, mCount), static_cast<int32_t>(mEntries.size()));
    if (!mEntries.empty())
    {
        const uint32_t records = writer.AddRecord(sizeof(WSoundRecord) * mEntries.size());
        writer.SetPointer(root + offsetof(WSoundListHeader, mRecords), records);
        for (size_t i = 0; i < mEntries.size(); ++i)
        {
            const uint32_t at = records + static_cast<uint32_t>(i * sizeof(WSoundRecord));
            const auto bytes = RecordBytes(mEntries[i]);
            // The whole record goes in before the name pointer is set; the other order would
            // overwrite the pointer with zeros.
            writer.Write(at, bytes.data(), bytes.size());
            if (!mEntries[i].mFileName.empty())
                writer.SetPointer(at + offsetof(WSoundRecord, mFileName), writer.AddString(mEntries[i].mFileName));
        }
    }
    return writer.Finish();
}
