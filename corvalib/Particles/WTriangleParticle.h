#pragma once
// A particle drawn as a triangle of its position and two corner offsets. Pooled.
// Main thread only.

#include "corvalib/Particles/WParticlePool.h"
#include "corvalib/Particles/WPointParticle.h"

class WTriangleParticle : public WPointParticle
{
public:
    WTriangleParticle() = default;
    ~WTriangleParticle() override;

    // A reset particle from the pool.
    static WTriangleParticle* Create();
    static int GetPoolSize();
    static int GetPoolUsed();

    void Reset() override;
    void Setup(const WParticleRes& res) override;
    void Draw(WEmitter& emitter) override;
    void Release() override;

    const float* GetCorner(int index) const { return index == 0 ? mCorner0 : mCorner1; }

private:
    friend class WParticlePool<WTriangleParticle>;

    float mCorner0[3] = {}; // offsets from the position
    float mCorner1[3] = {};
    int mPoolIndex = -1;
};
