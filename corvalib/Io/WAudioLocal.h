#pragma once
// Shared by the WAudio*.cpp and sound files only: the audio system's program-wide state.
// OpenAL handles stay in here and in the .cpp files.

#include "corvalib/Io/WAudio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

class WSound;
class WSoundAL;
struct WSoundBuffer;

namespace waudio_local
{
// One source of the pool.
struct SourceSlot
{
    uint8_t mInUse = 0;      // a sound is bound to it
    uint16_t mPriority = 0;  // the bound sound's priority
    ALuint mSource = 0;      // 0: no source (the dummy slot, or generation failed)
};

struct State
{
    bool mDisabled = true;          // no device open: every call is a no-op
    bool mUseDefaultDevice = false; // HardwareSound
    bool mAlutStarted = false;
    ALCdevice* mDevice = nullptr;
    ALCcontext* mContext = nullptr;
    bool mLoopbackOpen = false;     // mDevice is a loopback device

    std::array<SourceSlot, WAUDIO_MAX_SOURCES> mPool{};
    int mPoolCount = 0;
    SourceSlot mDummySlot;          // source 0: "no source"

    std::map<ALuint, WSoundAL*> mOwners;    // source name -> sound bound to it
    std::deque<WSound*> mActive;            // descending priority; music in front
    std::vector<WSoundBuffer*> mBuffers;    // loaded records, load order (shared by name)
    std::vector<WSoundBuffer*> mRecords;    // every record not yet released, listed or not
    std::vector<WSound*> mLiveSounds;       // every sound not yet destroyed
    std::vector<std::vector<WSound*>*> mWalks; // snapshots of Update's walks in progress

    std::array<uint16_t, WAUDIO_MAX_VOLUME_GROUPS> mGroupVolume{}; // 0 until set
    std::array<float, WAUDIO_MAX_VOLUME_GROUPS> mGroupScale{};

    const char* const* mPlaylist = nullptr; // owned by the caller
    int mPlaylistCount = 0;
    int mTrackIndex = 0;
    int mMusicGroup = 0;
    WSound* mMusic = nullptr;
    WSoundBuffer* mMusicBuffer = nullptr;
    WSound* mLastCreated = nullptr;

    int32_t mLoopbackFrequency = 0;         // > 0: Init opens the loopback device
};

State& GetState();

// Group volume / 100 x volume / 100; 0 for a group out of range.
float GroupGain(uint16_t group, uint16_t volume);
bool IsValidGroup(int group);

// Takes a pool source (makes the context current first). Never null: the dummy slot (source 0)
// when nothing can be had.
SourceSlot* GetFreeSource();
// Inserts in front of the first sound whose priority is not above the sound's own.
void InsertActiveByPriority(WSound* sound);
bool IsBufferListed(const WSoundBuffer* buffer);
// Whether the pointer is a record LoadSound made and Release has not freed.
bool IsKnownRecord(const WSoundBuffer* buffer);

// Bookkeeping of every WSound, so that deleting one in the middle of Update's walks and
// releasing a buffer that sounds still point at are both safe.
void RegisterSound(WSound* sound);
void ForgetSound(WSound* sound);

// Drops and reports pending OpenAL errors.
ALenum TakeAlError();
} // namespace waudio_local
