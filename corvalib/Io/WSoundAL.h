#pragma once
// A sound that plays one loaded buffer on a source of the audio system's pool (WAudio.h).
// The source is taken when the sound first plays and kept until the sound is deleted, or
// until the pool takes it back for another sound (once stopped, or by priority).
// Main thread only.

#include "corvalib/Io/WSound.h"

#include <cstdint>

namespace waudio_local
{
struct SourceSlot;
}

class WSoundAL : public WSound
{
public:
    WSoundAL() = default;
    // Stops the sound and gives its source back to the pool.
    ~WSoundAL() override;

    void SetVolume(uint16_t volume) override;
    // The repeat guard first (see WAudio::SetGroupScale); then takes a pool source when it has
    // none (silent when none can be had or without a buffer) and starts it unless it plays.
    void Play() override;
    void Stop() override;
    bool IsPlaying() const override;
    bool Service() override;
    // Only on a sound with a source.
    void SetPositional(bool positional) override;
    void SetReferenceDistance(float distance) override;
    void SetMaxDistance(float distance) override;
    // Velocity and direction are not used.
    void SetPosition(const float* position, const float* velocity, const float* direction) override;
    // Velocity and direction come out as zeros.
    void GetPosition(float* outPosition, float* outVelocity, float* outDirection) const override;
    void SetPitch(float pitch) override;
    void Pause() override;
    void Resume() override;
    bool IsPaused() const override;
    void SetPriority(uint16_t priority) override;
    uint16_t GetPriority() const override;
    const char* GetName() const override;

    // Audio system only. Binds the sound to a pool slot: marks it in use with the sound's
    // priority, records the owner, attaches a single buffer, points the buffer record at the
    // source and sets pitch, gain, position, velocity and looping on it.
    void BindToSlot(waudio_local::SourceSlot* slot);
    // Audio system only: the slot was taken back; forget it without touching the source.
    void MarkUnbound();
    bool IsBound() const { return mBound; }
    uint32_t GetSourceName() const;

protected:
    // The source's AL_SOURCE_STATE; AL_INITIAL when not bound.
    int32_t GetSourceState() const;
    // The AL_LOOPING value the source gets: streams queue their own buffers and never loop.
    virtual bool SourceLoops() const;
    bool PassesRepeatGuard() const;

    waudio_local::SourceSlot* mSlot = nullptr; // null until bound
    float mPitch = 1.0f;
    float mGain = 1.0f;                        // group volume / 100 x volume / 100
    float mPosition[3] = {};
    float mVelocity[3] = {};
    float mReferenceDistance = 1.0f;     // world units; OpenAL's default
    float mMaxDistance = 3.402823466e38f; // world units; OpenAL's default (no limit)
    uint16_t mPriority = 0;
    bool mBound = false;
};
