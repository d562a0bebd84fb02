/*
 * Turns a relocatable list file into per-entry vectors of music file names that callers can read
 * without further checks. Load fetches the file and hands it to LoadImage, which copies and
 * patches it, then checks every listed name before keeping anything. The names point into that one
 * copied buffer, so Free ends the life of both together. SoundtrackEntryIndex supplies the index
 * that GetNames expects.
 */
#include "source/game/CSoundtrack.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WSlkLoad.h"
#include "corvalib/Utils/WMemInit.h"

#include <cstdint>
#include <cstring>

namespace
{
// The music kinds in the order of their entries: kind k's battle list is entry 1 + 2i.
constexpr int32_t kMusicKindOrder[] = {1, 16, 4, 2, 8, 32};

// GetNames returns a reference, so its empty answer needs an object that outlives the call.
const std::vector<const char*> kNoNames;

// Compares the size with the bytes left instead of adding it to the pointer, so a huge size cannot
// wrap round and pass.
bool Inside(const uint8_t* begin, const uint8_t* end, const void* at, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(at);
    return p >= begin && p <= end && size <= static_cast<size_t>(end - p);
}
} // namespace

int SoundtrackEntryIndex(int32_t playlistKind, int32_t musicKind)
{
    if (playlistKind == static_cast<int32_t>(PlaylistKind::kFrontEnd))
        return 0;
    if (playlistKind != static_cast<int32_t>(PlaylistKind::kDomain) &&
        playlistKind != static_cast<int32_t>(PlaylistKind::kBattle))
        return -1;
    for (int i = 0; i < static_cast<int>(std::size(kMusicKindOrder)); ++i)
    {
        // Music kind 4 stands at i = 2, so its battle list is entry 1 + 4 = 5 and its domain list
        // is entry 6.
        if (kMusicKindOrder[i] == musicKind)
            return 1 + 2 * i + (playlistKind == static_cast<int32_t>(PlaylistKind::kDomain) ? 1 : 0);
    }
    return -1;
}

CSoundtrack::~CSoundtrack()
{
    Free();
}

bool CSoundtrack::Load(const char* fileName)
{
    Free();
    void* image = nullptr;
    int32_t length = 0;
    if (WFile::LoadFileCopy(fileName, &image, &length) != 0 || !image)
    {
        LogMessage("Soundtrack list %s could not be loaded\n", fileName);
        return false;
    }
    const bool loaded = LoadImage(image, length);
    // LoadImage works on its own copy, so the file image can be released whether or not the list
    // was accepted.
    WFile::FreeFile(image);
    if (!loaded)
        LogMessage("Soundtrack list %s refused\n", fileName);
    return loaded;
}

bool CSoundtrack::LoadImage(const void* image, int32_t length)
{
    Free();
    // The root is read as a whole record, so anything under its 104 bytes is refused, as is a
    // negative length.
    if (!image || length < static_cast<int32_t>(sizeof(SoundtrackList)))
    {
        LogMessage("Soundtrack list: %d bytes, shorter than its root\n", length);
        return false;
    }
    void* buffer = TrackedMalloc(static_cast<size_t>(length));
    if (!buffer)
        return false;
    std::memcpy(buffer, image, static_cast<size_t>(length));
    if (!ApplyPatchTrailer(buffer, length))
    {
        TrackedFree(buffer);
        return false;
    }

    // Every name field and every name must lie inside the file, each name terminated there.
    const auto* begin = static_cast<const uint8_t*>(buffer);
    const uint8_t* end = begin + length;
    const auto* root = static_cast<const SoundtrackList*>(buffer);
    // Names are gathered locally, so a refusal halfway through the entries leaves the object
    // empty.
    std::vector<const char*> names[kSoundtrackEntryCount];
    for (int entry = 0; entry < kSoundtrackEntryCount; ++entry)
    {
        const SoundtrackEntry& record = root->mEntries[entry];
        if (record.mCount == 0)
            continue;
        const RelPtr<const char>* fields = record.mNames.Get();
        // The count is limited first, so that the multiplication in the range check cannot
        // overflow. A 1000-byte file can hold at most 250 of these 4-byte fields.
        if (!fields || record.mCount > static_cast<uint32_t>(length) / sizeof(RelPtr<const char>) ||
            !Inside(begin, end, fields, record.mCount * sizeof(RelPtr<const char>)))
        {
            LogMessage("Soundtrack list: entry %d lists %u names outside the file\n", entry, record.mCount);
            TrackedFree(buffer);
            return false;
        }
        // The name fields are read in place as 32-bit values.
        if (reinterpret_cast<uintptr_t>(fields) % alignof(RelPtr<const char>) != 0)
        {
            LogMessage("Soundtrack list: entry %d lists its names off a 4-byte boundary\n", entry);
            TrackedFree(buffer);
            return false;
        }
        for (uint32_t i = 0; i < record.mCount; ++i)
        {
            const char* name = fields[i].Get();
            const auto* at = reinterpret_cast<const uint8_t*>(name);
            // The order matters: the name must start inside the buffer before memchr may search
            // from it to the end.
            if (!name || !Inside(begin, end, name, 1) || !std::memchr(name, 0, static_cast<size_t>(end - at)))
            {
                LogMessage("Soundtrack list: name %u of entry %d is missing or not terminated\n", i, entry);
                TrackedFree(buffer);
                return false;
            }
            names[entry].push_back(name);
        }
    }
    // Reached only when every entry has passed. From here the object owns the buffer, and IsLoaded
    // answers true.
    mBuffer = buffer;
    for (int entry = 0; entry < kSoundtrackEntryCount; ++entry)
        mNames[entry] = std::move(names[entry]);
    return true;
}

void CSoundtrack::Free()
{
    // The names point into the buffer, so they go before it is released. Clearing mBuffer
    // afterwards makes a second Free harmless.
    for (auto& list : mNames)
        list.clear();
    if (mBuffer)
        TrackedFree(mBuffer);
    mBuffer = nullptr;
}

const std::vector<const char*>& CSoundtrack::GetNames(int entryIndex) const
{
    if (!mBuffer || entryIndex < 0 || entryIndex >= kSoundtrackEntryCount)
        return kNoNames;
    return mNames[entryIndex];
}
