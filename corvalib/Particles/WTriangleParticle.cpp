/*
 * Draws a particle as a triangle with one corner at its position and two at random offsets from
 * it. Create takes particles from one static pool and Release hands them back there. Setup picks
 * the offsets once, so the triangle keeps its shape while the position moves.
 */
#include "corvalib/Particles/WTriangleParticle.h"

#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Particles/WParticleRandom.h"
#include "corvalib/Particles/WParticleRes.h"

namespace
{

WParticlePool<WTriangleParticle>& Pool()
{
    // Built on the first call, so its users need no start-up order.
    static WParticlePool<WTriangleParticle> pool;
    return pool;
}

} // namespace

WTriangleParticle::~WTriangleParticle() = default;

WTriangleParticle* WTriangleParticle::Create()
{
    return Pool().Acquire();
}

int WTriangleParticle::GetPoolSize()
{
    return Pool().GetSize();
}

int WTriangleParticle::GetPoolUsed()
{
    return Pool().GetUsed();
}

void WTriangleParticle::Reset()
{
    WPointParticle::Reset();
    for (int i = 0; i < 3; ++i)
        mCorner0[i] = mCorner1[i] = 0.0f;
}

void WTriangleParticle::Setup(const WParticleRes& res)
{
    WPointParticle::Setup(res);
    for (int i = 0; i < 3; ++i)
    {
        // Each axis is drawn on its own: size 2 gives offsets from -2 to 2.
        mCorner0[i] = ParticleUniform(-res.size, res.size);
        mCorner1[i] = ParticleUniform(-res.size, res.size);
    }
}

void WTriangleParticle::Draw(WEmitter&)
{
    if ((mColour & 0xFF) == 0)
        return;
    const float b[3] = {mPosition[0] + mCorner0[0], mPosition[1] + mCorner0[1], mPosition[2] + mCorner0[2]};
    const float c[3] = {mPosition[0] + mCorner1[0], mPosition[1] + mCorner1[1], mPosition[2] + mCorner1[2]};
    gRenderState->SetColor(mColour);
    gRenderer->Triangle(mPosition, b, c);
}

void WTriangleParticle::Release()
{
    Pool().Release(this);
}
