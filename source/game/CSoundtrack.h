#pragma once
// The soundtrack list "audio/soundtrack.slb": which music files play on the front end and, per
// music kind, in battle and on the domain. A relocatable data file (WSlkLoad.h) whose root is
// one SoundtrackList record.
//
// Entry 0 is the front end; then for each music kind in the order 1, 16, 4, 2, 8, 32 the battle
// list and then the domain list (entries 1 and 2 for kind 1, 3 and 4 for kind 16, ... 11 and 12
// for kind 32). A music kind is a faction bit; 64 (Neutral) has no music.
//
// Every name is a NUL-terminated narrow file name ("audio/music/theme.ogg").

#include "corvalib/Io/RelPtr.h"

#include <cstdint>
#include <vector>

constexpr int kSoundtrackEntryCount = 13;

struct SoundtrackEntry
{
    uint32_t mCount;                     // names in the list
    RelPtr<RelPtr<const char>> mNames;   // mCount name fields; null when mCount is 0
};
static_assert(sizeof(SoundtrackEntry) == 8);

struct SoundtrackList
{
    SoundtrackEntry mEntries[kSoundtrackEntryCount];
};
static_assert(sizeof(SoundtrackList) == 104);

// Kinds of playlist, as the front end and the modes ask for them.
enum class PlaylistKind : int32_t
{
    kFrontEnd = 0,
    kDomain = 1,
    kBattle = 2,
};

// The entry index for a kind of playlist and a music kind: 0 for the front end (the music kind
// is ignored); -1 for a music kind other than 1, 2, 4, 8, 16, 32 or a kind of playlist other
// than the three above.
int SoundtrackEntryIndex(int32_t playlistKind, int32_t musicKind);

// A loaded soundtrack list, checked: every name of every entry lies wholly inside the file.
// Owns its buffer.
class CSoundtrack
{
public:
    CSoundtrack() = default;
    CSoundtrack(const CSoundtrack&) = delete;
    CSoundtrack& operator=(const CSoundtrack&) = delete;
    ~CSoundtrack();

    // Loads and checks the file (through the search folders and archives). False, with a log
    // line and nothing kept, when it is missing, too short, or an entry's names do not lie inside
    // the file or are not terminated there.
    bool Load(const char* fileName);
    // The same over a file image already in memory (copied); for tests and the loader above.
    bool LoadImage(const void* image, int32_t length);
    void Free();
    bool IsLoaded() const { return mBuffer != nullptr; }

    // The names of an entry (pointers into the loaded file, valid until Free); empty for an
    // index out of range or when nothing is loaded.
    const std::vector<const char*>& GetNames(int entryIndex) const;

private:
    void* mBuffer = nullptr;                                   // the patched file, owned
    std::vector<const char*> mNames[kSoundtrackEntryCount];    // checked names per entry
};
