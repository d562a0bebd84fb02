#pragma once
// A particle that moves with velocity, drag and acceleration, fades its colour and alpha and
// grows; drawn as a point. The base of the triangle, sprite, object and text particles.
// Main thread only.

#include "corvalib/Particles/WParticle.h"

#include <cstdint>

struct WParticleRes;

class WPointParticle : public WParticle
{
public:
    WPointParticle() = default;
    ~WPointParticle() override;

    void Reset() override;
    void Draw(WEmitter& emitter) override;
    // Moves, blends the colour, fades and grows; always 0.
    int Update(WEmitter& emitter) override;
    float GetSize() const override;

    // Takes flags, life, velocity, acceleration, colours, drag, fade time, size and growth
    // from the record (ranges drawn from the random generator).
    virtual void Setup(const WParticleRes& res);
    // One colour byte between a and b by the life: with in and out a sine up over the first
    // half of (life - hold) and back over the last; with one of them a square curve; with
    // neither a (logged). Truncated; above 255 gives 255, below 5 gives 0. An endless or zero
    // life, or a hold as long as the life, gives b.
    virtual int Fade(int a, int b, bool in, bool out, float hold) const;

    uint32_t GetFlags() const { return mFlags; }
    uint32_t GetColour() const { return mColour; }
    uint32_t GetStartColour() const { return mStartColour; }
    uint32_t GetEndColour() const { return mEndColour; }
    float GetInitialLife() const { return mInitialLife; }
    const float* GetVelocity() const { return mVelocity; }
    void SetVelocity(const float* velocity);
    const float* GetGainedVelocity() const { return mGainedVelocity; }
    float GetRawSize() const { return mSize; }

protected:
    float mInitialLife = 0.0f;
    float mVelocity[3] = {};       // world units per second
    float mDrag = 0.0f;
    float mAcceleration[3] = {};
    float mGainedVelocity[3] = {}; // from the acceleration so far
    uint32_t mColour = 0xFFFFFFFF;
    uint32_t mStartColour = 0xFFFFFFFF;
    uint32_t mEndColour = 0xFFFFFFFF;
    float mFadeTime = 0.0f;
    float mSize = 1.0f;
    float mGrowth = 0.0f;          // size per second
    uint32_t mFlags = 0;           // the record's particle flags
};
