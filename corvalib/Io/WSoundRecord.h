#pragma once
// The 28-byte sound record of the sound lists ("audio/master_sounds.slb") and of the event
// mapsets' sound actions: which file to play and how. Read in place from a relocatable data
// file (RelPtr.h), never copied.

#include "corvalib/Io/RelPtr.h"

#include <cstdint>

// Flags of a sound record.
constexpr uint16_t kSoundRecordLoop = 0x01;       // the sound loops
constexpr uint16_t kSoundRecordStreamed = 0x02;   // loaded as music: a streamed Ogg Vorbis file
constexpr uint16_t kSoundRecordPositional = 0x04; // 3D at the event position

struct WSoundRecord
{
    uint32_t mSoundId;              // 0: when not 0, the sound lists' record with this id is used instead
    uint16_t mFlags;                // 4: kSoundRecord* bits
    uint16_t mPriority;             // 6: higher keeps its source longer
    uint16_t mVolume;               // 8: 0 to 100
    uint16_t mVolumeGroup;          // 10: 0 to 9
    float mPitch;                   // 12: 1.0 = as recorded
    float mReferenceDistance;       // 16: world units
    float mMaxDistance;             // 20: world units
    RelPtr<const char> mFileName;   // 24: sound file, or null
};
static_assert(sizeof(WSoundRecord) == 28, "a sound record is 28 bytes");

// The root record of a sound list file: mCount sound records in a row.
struct WSoundListHeader
{
    int32_t mCount;
    RelPtr<const WSoundRecord> mRecords;
};
static_assert(sizeof(WSoundListHeader) == 8, "a sound list header is 8 bytes");
