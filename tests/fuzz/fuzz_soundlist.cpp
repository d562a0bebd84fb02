// The sound list reader: any bytes as a sound list file. A list that is taken is searched for
// the id of each of its records, and every record found is read whole, file name included.
// Audio stays off: nothing here needs a device.

#include "corvalib/Io/WAudio.h"
#include "corvalib/Io/WSlkImage.h"
#include "corvalib/Io/WSoundRecord.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// Reads every byte of a record the lists hand out.
void Touch(const WSoundRecord& record)
{
    volatile uint32_t sum = record.mSoundId + record.mFlags + record.mPriority + record.mVolume + record.mVolumeGroup;
    volatile float distance = record.mPitch + record.mReferenceDistance + record.mMaxDistance;
    (void)distance;
    if (const char* name = record.mFileName.Get())
        sum = sum + static_cast<uint32_t>(std::strlen(name));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("fuzz.slb", data, size))
        return 0;

    if (!WAudio::AddSoundList("fuzz"))
    {
        if (WAudio::FindSoundRecord(0) != nullptr)
            __builtin_trap(); // a refused list is not searched
        return 0;
    }
    // The same file patched again, to know which ids it holds; the list above was checked.
    WSlkImage image;
    if (!image.Load("fuzz.slb", false))
        __builtin_trap();
    const auto* header = static_cast<const WSoundListHeader*>(image.GetData());
    for (int32_t i = 0; i < header->mCount; ++i)
    {
        const uint32_t id = header->mRecords[i].mSoundId;
        const WSoundRecord* found = WAudio::FindSoundRecord(id);
        if (!found || found->mSoundId != id)
            __builtin_trap();
        Touch(*found);
    }
    WAudio::FindSoundRecord(0xFFFFFFFFu);
    WAudio::FreeSoundLists();
    return 0;
}
