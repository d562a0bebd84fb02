/*
 * Spawns a burst by picking random points in a box around the emitter and passing each one to
 * CreateParticle.
 */
#include "corvalib/Particles/WPointParticleEmitter.h"

#include "corvalib/Utils/WVectorMath.h"

WPointParticleEmitter::~WPointParticleEmitter() = default;

void WPointParticleEmitter::SpawnBurst(const WBurstBox& box, const WParticleRes& res, int count)
{
    float low[3];
    float high[3];
    for (int i = 0; i < 3; ++i)
    {
        low[i] = box.min[i] + mPosition[i];
        high[i] = box.max[i] + mPosition[i];
    }
    const WQuat* rotation = mHasRotation ? &mRotation : nullptr;
    for (int n = 0; n < count; ++n)
    {
        float point[3];
        RandomPointBetween(low, high, point);
        // Only the distance from the emitter is scaled: at x = 10 with scale 2, a point at 11
        // moves to 12.
        if (mScale != 1.0f)
        {
            for (int i = 0; i < 3; ++i)
                point[i] = mPosition[i] + (point[i] - mPosition[i]) * mScale;
        }
        CreateParticle(res, point, rotation);
    }
}
