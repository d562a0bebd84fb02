#pragma once
// A point emitter that spawns bursts of particles in a box around itself. Main thread only.

#include "corvalib/Particles/WPointEmitter.h"

// The box of a burst: two corners relative to the emitter (the burst entry's bytes 4 and 16).
struct WBurstBox
{
    float min[3];
    float max[3];
};

class WPointParticleEmitter : public WPointEmitter
{
public:
    WPointParticleEmitter() = default;
    ~WPointParticleEmitter() override;

    // `count` particles at random points of the box (scaled about the emitter by its scale),
    // each through CreateParticle with the emitter's rotation.
    virtual void SpawnBurst(const WBurstBox& box, const WParticleRes& res, int count);
};
