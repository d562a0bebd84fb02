#pragma once
// Writes sound lists ("audio/master_sounds.slb"): a relocatable data file whose root is a count
// and a pointer to that many 28-byte sound records (WSoundRecord.h). The same record is the
// sound action of event mapsets, which EventMapSetWriter writes from RecordBytes.

#include "corvalib/Io/WSoundRecord.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SoundListEntry
{
    uint32_t mSoundId = 0;
    uint16_t mFlags = 0;        // kSoundRecord* bits
    uint16_t mPriority = 0;
    uint16_t mVolume = 100;
    uint16_t mVolumeGroup = 0;
    float mPitch = 1.0f;
    float mReferenceDistance = 100.0f;
    float mMaxDistance = 10000.0f;
    std::string mFileName;      // empty: a null file name
};

class SoundListWriter
{
public:
    void AddSound(const SoundListEntry& entry);
    // The whole file.
    std::vector<uint8_t> Build() const;

    // The 28 bytes of the record, its file name field left 0.
    static std::array<uint8_t, sizeof(WSoundRecord)> RecordBytes(const SoundListEntry& entry);

private:
    std::vector<SoundListEntry> mEntries;
};
