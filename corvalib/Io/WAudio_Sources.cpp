// The source pool, making sounds and one-shot play.

#include "corvalib/Io/WAudio.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WAudioLocal.h"
#include "corvalib/Io/WSoundAL.h"
#include "corvalib/Io/WSoundBuffer.h"
#include "corvalib/Io/WStreamSoundAL.h"

#include <algorithm>

using waudio_local::GetState;
using waudio_local::SourceSlot;
using waudio_local::State;

namespace
{
// The slot is taken from the sound bound to it (reclaimed or stolen).
void TakeSlotBack(State& state, SourceSlot& slot)
{
    const auto owner = state.mOwners.find(slot.mSource);
    if (owner != state.mOwners.end())
    {
        // The sound has to learn that it lost its source, or it would go on driving one that now
        // serves another sound.
        owner->second->MarkUnbound();
        state.mOwners.erase(owner);
    }
    // OpenAL refuses to delete a buffer still attached to a source, so the slot must not keep the
    // old one.
    alSourcei(slot.mSource, AL_BUFFER, 0);
}
} // namespace

namespace waudio_local
{
// Tries three things in turn: a slot not in use, a slot whose sound has stopped, and at last a
// slot cut from a playing sound.
SourceSlot* GetFreeSource()
{
    State& state = GetState();
    if (state.mDisabled)
        return &state.mDummySlot;
    if (alcGetCurrentContext() != state.mContext)
        alcMakeContextCurrent(state.mContext);

    SourceSlot* reclaimed = nullptr;
    for (int i = 0; i < state.mPoolCount; ++i)
    {
        SourceSlot& slot = state.mPool[i];
        if (!slot.mInUse)
            return &slot;
        ALint sourceState = AL_INITIAL;
        alGetSourcei(slot.mSource, AL_SOURCE_STATE, &sourceState);
        // Only stopped sources are reclaimed here; a paused one keeps its slot unless it is cut
        // below.
        if (sourceState == AL_STOPPED)
        {
            slot.mInUse = 0;
            TakeSlotBack(state, slot);
            // The scan goes on after the first find, so further stopped slots are freed too, until
            // an unused slot ends it. With slot 1 stopped and slot 2 unused, slot 1 is freed and
            // slot 2 returned.
            if (!reclaimed)
                reclaimed = &slot;
        }
    }
    if (reclaimed)
        return reclaimed;

    // Every source is busy: the last one of the lowest priority (at most 255) is cut.
    SourceSlot* victim = nullptr;
    for (int i = 0; i < state.mPoolCount; ++i)
    {
        SourceSlot& slot = state.mPool[i];
        // The <= lets a later slot win a tie: priorities 300, 20, 5, 5 give slot 3. If all are
        // above 255, no sound is cut and the caller gets the dummy slot.
        if (slot.mPriority <= 255 && (!victim || slot.mPriority <= victim->mPriority))
            victim = &slot;
    }
    if (!victim)
        return &state.mDummySlot;
    // Stopped first, because OpenAL does not let the buffer of a playing source be changed.
    alSourceStop(victim->mSource);
    TakeSlotBack(state, *victim);
    return victim;
}

void InsertActiveByPriority(WSound* sound)
{
    auto& active = GetState().mActive;
    const uint16_t priority = sound->GetPriority();
    // A new sound goes ahead of its equals: 20 put into 30, 20, 10 lands at index 1. The priority
    // must be set before this call, since the place is not worked out again here.
    const auto place = std::find_if(active.begin(), active.end(),
                                    [priority](const WSound* listed) { return listed->GetPriority() <= priority; });
    active.insert(place, sound);
}
} // namespace waudio_local

WSound* WAudio::CreateSource(WSoundBuffer* buffer, const char* fileName)
{
    State& state = GetState();
    WASSERT_TEXT(buffer != nullptr, "soundSource != NULL");
    if (!buffer || state.mDisabled)
        return nullptr;
    // Checked before the record is read, since the pointer may be to one already released.
    if (!waudio_local::IsKnownRecord(buffer))
    {
        LogMessage("WAudio::CreateSource: %p is not a loaded sound buffer\n", static_cast<void*>(buffer));
        return nullptr;
    }
    WSoundAL* sound = nullptr;
    // One buffer means the samples are held whole; LoadSound gives music several, to be refilled
    // while it streams.
    if (buffer->mBufferCount == 1)
        sound = new WSoundAL();
    else
        // A stream made without a name (a one-shot streamed sound) streams its buffer's file.
        sound = new WStreamSoundAL(buffer, fileName ? fileName : buffer->mFileName);
    sound->SetBuffer(buffer);
    state.mLastCreated = sound;
    sound->SetPositional(buffer->mPositional != 0);
    sound->SetLoop(buffer->mLoop == 1);
    return sound;
}

void WAudio::PlaySound(WSoundBuffer* buffer, int group, int volume, uint16_t priority, bool loop, float pitch,
                       const float* position, float referenceDistance, float maxDistance)
{
    if (GetState().mDisabled || !buffer)
        return;
    if (!waudio_local::IsValidGroup(group))
    {
        LogMessage("WAudio::PlaySound: \"%s\" names volume group %d, which does not exist\n", buffer->mFileName,
                   group);
        return;
    }
    auto* sound = static_cast<WSoundAL*>(CreateSource(buffer, nullptr));
    if (!sound)
        return;
    SourceSlot* slot = waudio_local::GetFreeSource();
    // Source 0 is the dummy slot: there is nothing to play on, so the one-shot is dropped.
    if (slot->mSource == 0)
    {
        delete sound;
        return;
    }
    sound->BindToSlot(slot);
    // Replaces the loop setting CreateSource took from the buffer.
    sound->SetLoop(loop);
    sound->SetAutoRelease(true);
    sound->SetPriority(priority);
    sound->SetVolumeGroup(static_cast<uint16_t>(group));
    // Clamped before narrowing, or a volume of -1 would turn into 65535.
    sound->SetVolume(static_cast<uint16_t>(std::clamp(volume, 0, 100)));
    sound->SetPitch(pitch);
    // Comes after SetPriority, which decides the place in the list.
    waudio_local::InsertActiveByPriority(sound);

    const float origin[3] = {0.0f, 0.0f, 0.0f};
    if (!position)
    {
        position = origin;
        referenceDistance = 10000.0f;
        maxDistance = 10000.0f;
    }
    if (buffer->mPositional)
    {
        sound->SetPositional(true);
        sound->SetReferenceDistance(referenceDistance);
        sound->SetMaxDistance(maxDistance);
        sound->SetPosition(position, nullptr, nullptr);
    }
    else
    {
        sound->SetPositional(false);
    }
    sound->Play();
}
