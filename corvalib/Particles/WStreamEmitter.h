#pragma once
// A point emitter that spawns particles at a rate for an emission life, moving with a velocity
// of its own; the rate slows with gPerformanceScale unless the stream says otherwise. Stream
// emitters are the emitters that save streams carry. Main thread only.

#include "corvalib/Particles/WParticleRes.h"
#include "corvalib/Particles/WPointEmitter.h"

class WStreamEmitter : public WPointEmitter
{
public:
    // At most this many particles are spawned by one Update.
    static constexpr int kMaxSpawnsPerUpdate = 1000;
    // Names restored from a stream are cut to this many bytes (with the terminator).
    static constexpr int kMaxStreamName = 80;

    WStreamEmitter() = default;
    ~WStreamEmitter() override;

    // Copies both records and starts the stream: emission life, offset from the point list,
    // velocity, interval, timer. A rate of 0 is refused (logged): the emitter spawns nothing.
    // The record's names are not kept past the call except through SetResource.
    virtual void Setup(const WStreamRes& stream, const WParticleRes& res);
    // With a fixed rotation, the given one is turned by it first. A world-space stream ignores
    // rotations.
    void SetRotation(float w, float x, float y, float z) override;
    bool PreDraw() override;
    bool PostDraw() override;
    // Spawns what the timer allows (at most kMaxSpawnsPerUpdate), ages the emission life, then
    // the emitter update.
    int Update() override;
    // Layout: the particle record (148 bytes), the stream record (80), the record's three
    // names (strings), then life left, interval, base interval, timer, growth and extra scale
    // (4 bytes each).
    void WriteToStream(WDataStream& stream) const override;
    // Reads that layout and sets the emitter up again from it. False (logged) when short or
    // malformed (a rate of 0, values that are not finite).
    bool ReadFromStream(WDataStream& stream) override;
    bool IsStreamable() const override { return true; }

    float GetLifeLeft() const { return mLifeLeft; }
    float GetInterval() const { return mInterval; }
    float GetBaseInterval() const { return mBaseInterval; }
    float GetTimer() const { return mTimer; }
    void SetTimer(float seconds) { mTimer = seconds; }
    float GetExtraScale() const { return mExtraScale; }
    void SetExtraScale(float scale) { mExtraScale = scale; }
    const WStreamRes& GetStreamRes() const { return mEmitterRes; }
    const WParticleRes& GetParticleRes() const { return mRes; }

private:
    void KeepNames();

    float mLifeLeft = 0.0f;
    float mInterval = 0.0f;      // seconds between particles
    float mBaseInterval = 0.0f;
    float mTimer = 0.0f;
    float mVariance = 0.0f;      // interval variance, seconds
    float mGrowth = 0.0f;
    float mExtraScale = 1.0f;
    WParticleRes mRes;           // names point at the buffers below
    WStreamRes mEmitterRes{};    // rate and variance stored as intervals
    char mResourceName[kMaxStreamName] = {};
    char mPointFileName[kMaxStreamName] = {};
    char mPointName[kMaxStreamName] = {};
};
