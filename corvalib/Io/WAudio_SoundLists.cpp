// Sound lists: the records of "audio/master_sounds.slb" and its like, found by sound id.

#include "corvalib/Io/WAudio.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WAudioLocal.h"
#include "corvalib/Io/WSlkImage.h"
#include "corvalib/Io/WSoundRecord.h"

#include <vector>

namespace
{
// Loaded lists in load order; each keeps its file. Never destroyed: the file system's own
// state may be gone by the time static objects are.
std::vector<WSlkImage>& SoundLists()
{
    static auto* lists = new std::vector<WSlkImage>();
    return *lists;
}

// Checks in the order the data is reached: the header's size, then the record array it points at,
// then each record's name. Each step reads only what the step before has proved to lie inside the
// file. FindSoundRecord walks the records without checks of its own and relies on this.
bool CheckSoundList(const WSlkImage& image, const char* fileName)
{
    if (image.GetLength() < static_cast<int32_t>(sizeof(WSoundListHeader)))
    {
        LogMessage("Sound list %s: too short for its header\n", fileName);
        return false;
    }
    const auto* header = static_cast<const WSoundListHeader*>(image.GetData());
    if (!image.HoldsRecords(header->mRecords.Get(), header->mCount))
    {
        LogMessage("Sound list %s: %d records do not lie inside the file\n", fileName, header->mCount);
        return false;
    }
    for (int32_t i = 0; i < header->mCount; ++i)
    {
        const char* name = header->mRecords[i].mFileName.Get();
        // A record may have no file name; only a name that is present is checked.
        if (name && !image.HoldsText(name))
        {
            LogMessage("Sound list %s: record %d: the file name runs past the end of the file\n", fileName, i);
            return false;
        }
    }
    return true;
}
} // namespace

bool WAudio::AddSoundList(const char* fileName)
{
    WSlkImage image;
    if (!image.Load(fileName, true))
    {
        LogMessage("Sound list %s could not be loaded\n", fileName ? fileName : "(null)");
        return false;
    }
    if (!CheckSoundList(image, fileName))
        return false;
    // The image joins the lists only after passing every check, so a refused file leaves them
    // unchanged.
    SoundLists().push_back(std::move(image));
    return true;
}

void WAudio::FreeSoundLists()
{
    auto& lists = SoundLists();
    // Popping from the back frees the lists in reverse load order.
    while (!lists.empty())
        lists.pop_back();
}

// Searches the newest list first, so a later list overrides an earlier one: if the first and
// second lists both hold id 7, the second one's record is returned. Within one list the first
// match wins. The result points into the list's image, so it must not be used after
// FreeSoundLists.
const WSoundRecord* WAudio::FindSoundRecord(uint32_t soundId)
{
    const auto& lists = SoundLists();
    for (auto list = lists.rbegin(); list != lists.rend(); ++list)
    {
        const auto* header = static_cast<const WSoundListHeader*>(list->GetData());
        for (int32_t i = 0; i < header->mCount; ++i)
        {
            if (header->mRecords[i].mSoundId == soundId)
                return &header->mRecords[i];
        }
    }
    return nullptr;
}
