/*
 * Plays one loaded buffer on an OpenAL source borrowed from a shared pool. Setters keep their
 * value in the sound and also send it to the source when one is bound and audio is on, so a sound
 * can be set up before it has a source. Play takes a pool slot if needed, and BindToSlot then
 * sends the kept values to the source. The sound holds the slot through Stop, until its destructor
 * gives it back or MarkUnbound makes it forget the slot.
 */
#include "corvalib/Io/WSoundAL.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WAudioLocal.h"
#include "corvalib/Io/WSoundBuffer.h"

#include <algorithm>

using waudio_local::GetState;
using waudio_local::SourceSlot;

namespace
{
// A start of the same buffer closer than this to another one is dropped (the repeat guard).
constexpr float kRepeatGuardSeconds = 0.1f;
} // namespace

WSoundAL::~WSoundAL()
{
    waudio_local::State& state = GetState();
    const bool audioOn = !state.mDisabled;
    if (audioOn && IsPlaying())
        Stop();
    LogMessage("Deleted sound at %p\n", static_cast<void*>(this));
    if (mSlot && mBound)
    {
        if (audioOn && mSlot->mSource != 0)
            alSourcei(mSlot->mSource, AL_BUFFER, 0);
        mSlot->mInUse = 0;
        // The owner entry goes only if it still names this sound, so another sound's claim on the
        // source survives.
        const auto owner = state.mOwners.find(mSlot->mSource);
        if (owner != state.mOwners.end() && owner->second == this)
            state.mOwners.erase(owner);
    }
    mSlot = nullptr;
    mBound = false;
}

uint32_t WSoundAL::GetSourceName() const
{
    return (mBound && mSlot) ? mSlot->mSource : 0;
}

// Without a source, or with audio off, the answer is AL_INITIAL, which makes both IsPlaying and
// IsPaused false.
int32_t WSoundAL::GetSourceState() const
{
    const ALuint source = GetSourceName();
    if (source == 0 || GetState().mDisabled)
        return AL_INITIAL;
    ALint value = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &value);
    return value;
}

bool WSoundAL::SourceLoops() const
{
    return mLoop;
}

void WSoundAL::SetVolume(uint16_t volume)
{
    mVolume = std::min<uint16_t>(volume, 100);
    // With the group at 50 and the volume at 80 the gain is 0.5 x 0.8 = 0.4.
    mGain = waudio_local::GroupGain(mVolumeGroup, mVolume);
    if (const ALuint source = GetSourceName(); source != 0 && !GetState().mDisabled)
        alSourcef(source, AL_GAIN, mGain);
}

bool WSoundAL::PassesRepeatGuard() const
{
    const waudio_local::State& state = GetState();
    // The group is checked before it indexes mGroupScale. A group whose scale is not above 0 has
    // no guard.
    if (!waudio_local::IsValidGroup(mVolumeGroup) || !(state.mGroupScale[mVolumeGroup] > 0.0f) || !mBuffer)
        return true;
    for (auto it = state.mActive.rbegin(); it != state.mActive.rend(); ++it)
    {
        const auto* other = dynamic_cast<const WSoundAL*>(*it);
        if (!other || other == this || !other->mBound || other->mBuffer != mBuffer || !other->IsPlaying())
            continue;
        // The offset is a position in the samples, not time since the start: at pitch 2.0 the 0.1
        // s window passes in 0.05 s. Another sound at 0.05 blocks this start; one at 0.25 lets the
        // search go on.
        ALfloat offset = 0.0f;
        alGetSourcef(other->GetSourceName(), AL_SEC_OFFSET, &offset);
        if (offset < kRepeatGuardSeconds)
            return false;
    }
    return true;
}

void WSoundAL::Play()
{
    if (GetState().mDisabled || !PassesRepeatGuard())
        return;
    if (!mBound)
    {
        if (!mBuffer)
            return;
        SourceSlot* slot = waudio_local::GetFreeSource();
        // A slot with source name 0 means that no source could be had.
        if (slot->mSource == 0)
            return;
        BindToSlot(slot);
    }
    // The group's volume may have changed since mGain was computed, so the gain is worked out
    // again, after binding so that it reaches the source.
    SetVolume(mVolume);
    const ALuint source = GetSourceName();
    alSourcei(source, AL_LOOPING, SourceLoops() ? AL_TRUE : AL_FALSE);
    // alSourcePlay on a playing source would restart it from the beginning.
    if (GetSourceState() != AL_PLAYING)
        alSourcePlay(source);
}

void WSoundAL::BindToSlot(SourceSlot* slot)
{
    waudio_local::State& state = GetState();
    if (!slot || slot->mSource == 0 || state.mDisabled)
        return;
    const ALuint source = slot->mSource;
    slot->mInUse = 1;
    // The slot's priority is what stealing reads, so it must be this sound's, not the last one's.
    slot->mPriority = mPriority;
    mSlot = slot;
    mBound = true;
    state.mOwners[source] = this;
    if (mBuffer)
    {
        // A stream queues its buffers instead, and OpenAL refuses queueing on a source that has a
        // static buffer attached.
        if (!mBuffer->IsStream())
            alSourcei(source, AL_BUFFER, static_cast<ALint>(mBuffer->mBufferNames[0]));
        // This is the address of the slot's name, not a copy. Sounds sharing the buffer overwrite
        // it, so the last one bound counts.
        mBuffer->mSource = &slot->mSource;
    }
    alSourcef(source, AL_PITCH, mPitch);
    alSourcef(source, AL_GAIN, mGain);
    alSourcefv(source, AL_POSITION, mPosition);
    alSourcefv(source, AL_VELOCITY, mVelocity);
    alSourcei(source, AL_LOOPING, SourceLoops() ? AL_TRUE : AL_FALSE);
    // A source keeps what its last sound set; this sound's placement replaces it.
    alSourcei(source, AL_SOURCE_RELATIVE, mRelative ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_REFERENCE_DISTANCE, mReferenceDistance);
    alSourcef(source, AL_MAX_DISTANCE, mMaxDistance);
}

// The slot's in-use mark and owner entry are left alone. Afterwards the destructor has nothing to
// give back, and the next Play takes a new slot.
void WSoundAL::MarkUnbound()
{
    mSlot = nullptr;
    mBound = false;
}

void WSoundAL::Stop()
{
    if (const ALuint source = GetSourceName(); source != 0 && !GetState().mDisabled)
        alSourceStop(source);
}

bool WSoundAL::IsPlaying() const
{
    return GetSourceState() == AL_PLAYING;
}

bool WSoundAL::Service()
{
    return true;
}

void WSoundAL::SetPositional(bool positional)
{
    // Kept unbound as well, so the source gets it when the sound is bound.
    mRelative = !positional;
    const ALuint source = GetSourceName();
    if (source == 0 || GetState().mDisabled)
        return;
    if (!positional)
        alSourcefv(source, AL_POSITION, mPosition);
    // On a relative source OpenAL reads the position as an offset from the listener, so 0, 0, 0 is
    // at the listener.
    alSourcei(source, AL_SOURCE_RELATIVE, positional ? AL_FALSE : AL_TRUE);
}

void WSoundAL::SetReferenceDistance(float distance)
{
    mReferenceDistance = distance;
    if (const ALuint source = GetSourceName(); source != 0 && !GetState().mDisabled)
        alSourcef(source, AL_REFERENCE_DISTANCE, distance);
}

void WSoundAL::SetMaxDistance(float distance)
{
    mMaxDistance = distance;
    if (const ALuint source = GetSourceName(); source != 0 && !GetState().mDisabled)
        alSourcef(source, AL_MAX_DISTANCE, distance);
}

void WSoundAL::SetPosition(const float* position, const float*, const float*)
{
    if (!position)
        return;
    std::copy(position, position + 3, mPosition);
    if (const ALuint source = GetSourceName(); source != 0 && !GetState().mDisabled)
        alSourcefv(source, AL_POSITION, mPosition);
}

void WSoundAL::GetPosition(float* outPosition, float* outVelocity, float* outDirection) const
{
    if (outPosition)
        std::copy(mPosition, mPosition + 3, outPosition);
    if (outVelocity)
        std::fill(outVelocity, outVelocity + 3, 0.0f);
    if (outDirection)
        std::fill(outDirection, outDirection + 3, 0.0f);
}

void WSoundAL::SetPitch(float pitch)
{
    mPitch = pitch;
    if (const ALuint source = GetSourceName(); source != 0 && !GetState().mDisabled)
        alSourcef(source, AL_PITCH, pitch);
}

void WSoundAL::Pause()
{
    if (const ALuint source = GetSourceName(); source != 0 && !GetState().mDisabled)
        alSourcePause(source);
}

void WSoundAL::Resume()
{
    // alSourcePlay continues a paused source where it stopped. Going through Play means the repeat
    // guard applies here too.
    Play();
}

bool WSoundAL::IsPaused() const
{
    return GetSourceState() == AL_PAUSED;
}

void WSoundAL::SetPriority(uint16_t priority)
{
    mPriority = priority;
    // Stealing reads the slot's copy, so a bound sound updates both.
    if (mBound && mSlot)
        mSlot->mPriority = priority;
}

uint16_t WSoundAL::GetPriority() const
{
    return mPriority;
}

const char* WSoundAL::GetName() const
{
    return mBuffer ? mBuffer->mFileName : "";
}
