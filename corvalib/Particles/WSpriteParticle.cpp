/*
 * Draws a particle as a camera-facing quad with an image frame, and recycles the objects through
 * one shared pool. Create takes a particle from the pool and Release gives it back; in between it
 * needs SetSprite, since Draw shows nothing without an image. Update advances the animation and
 * the angle before handing movement and colour to the point particle.
 */
#include "corvalib/Particles/WSpriteParticle.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Particles/WEmitter.h"
#include "corvalib/Particles/WParticleRandom.h"
#include "corvalib/Particles/WParticleRes.h"
#include "corvalib/Utils/WDeltaTime.h"

#include <cmath>
#include <numbers>

namespace
{

WParticlePool<WSpriteParticle>& Pool()
{
    // Built on first use, so the pool does not depend on the order in which other static objects
    // are constructed.
    static WParticlePool<WSpriteParticle> pool;
    return pool;
}

constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;

} // namespace

WSpriteParticle::~WSpriteParticle() = default;

WSpriteParticle* WSpriteParticle::Create()
{
    return Pool().Acquire();
}

void WSpriteParticle::Preallocate(int count)
{
    Pool().Reserve(count);
}

int WSpriteParticle::GetPoolSize()
{
    return Pool().GetSize();
}

int WSpriteParticle::GetPoolUsed()
{
    return Pool().GetUsed();
}

void WSpriteParticle::Reset()
{
    WPointParticle::Reset();
    mSprite = nullptr;
    mFrame = 0;
    mFrameTime = 0.0f;
    mBackwards = false;
    mAngle = 0.0f;
    mSpinSpeed = 0.0f;
}

void WSpriteParticle::Setup(const WParticleRes& res)
{
    WPointParticle::Setup(res);
    const float range = res.angleRange * kRadiansPerDegree;
    // The record holds degrees: a range of 90 starts the quad anywhere between a quarter turn
    // either way.
    mAngle = range != 0.0f ? ParticleUniform(-range, range) : 0.0f;
    // With both values 0 no random number is drawn. A speed of 90 with a variance of 30 gives 60
    // to 120 degrees per second, stored in radians.
    if (res.spinSpeed == 0.0f && res.spinSpeedVariance == 0.0f)
        mSpinSpeed = 0.0f;
    else
        mSpinSpeed = ParticleUniform(res.spinSpeed - res.spinSpeedVariance, res.spinSpeed + res.spinSpeedVariance) *
                     kRadiansPerDegree;
}

void WSpriteParticle::SetSprite(WImageSPA* sprite)
{
    // Only the pointer is stored and no reference is taken here, so the image must outlive its use
    // by the particle.
    mSprite = sprite;
}

WImageSPA* WSpriteParticle::GetSprite() const
{
    return mSprite;
}

int WSpriteParticle::Update(WEmitter& emitter)
{
    WASSERT_TEXT(mSprite != nullptr, "mSpriteData != NULL");
    // An image without a positive frame rate stays on its current frame, which is 0 after Reset.
    if (mSprite && mSprite->GetFrameRate() > 0.0f)
    {
        const bool ended = mSprite->Animate(&mFrameTime, &mBackwards);
        const bool playsOnce = (mSprite->GetFlags() & (WImageSPA::kFlagLoop | WImageSPA::kFlagBounce)) == 0;
        // Returns before the turn and the point update, so an ended particle does not move or fade
        // any further.
        if (ended && playsOnce)
            return 1;
        mFrame = mSprite->FrameAtTime(mFrameTime);
    }
    mAngle += mSpinSpeed * gFrameDeltaSeconds;
    return WPointParticle::Update(emitter);
}

void WSpriteParticle::GetCorners(const float* right, const float* up, float size, float* outCorners) const
{
    float r[3] = {right[0], right[1], right[2]};
    float u[3] = {up[0], up[1], up[2]};
    if (mAngle != 0.0f)
    {
        const float c = std::cos(mAngle);
        const float s = std::sin(mAngle);
        for (int i = 0; i < 3; ++i)
        {
            // Both axes are computed from the untouched inputs, because each needs the other's old
            // value. At 90 degrees r becomes up and u becomes minus right, a counter-clockwise
            // turn on screen.
            r[i] = right[i] * c + up[i] * s;
            u[i] = up[i] * c - right[i] * s;
        }
    }
    for (int i = 0; i < 3; ++i)
    {
        // The order is upper left, lower left, lower right, upper right for an unturned quad. The
        // size is half an edge: size 1 spans from -1 to 1 along both axes.
        outCorners[0 + i] = mPosition[i] + (u[i] - r[i]) * size;
        outCorners[3 + i] = mPosition[i] - (u[i] + r[i]) * size;
        outCorners[6 + i] = mPosition[i] - (u[i] - r[i]) * size;
        outCorners[9 + i] = mPosition[i] + (u[i] + r[i]) * size;
    }
}

void WSpriteParticle::Draw(WEmitter& emitter)
{
    if ((mColour & 0xFF) == 0 || mSize < 0.0f || !mSprite || !CAMERA)
        return;
    WPixmap* pixmap = mSprite->GetFramePixmap(mFrame);
    if (!pixmap)
        return;
    float right[3];
    float up[3];
    CAMERA->GetRight(right);
    CAMERA->GetViewUp(up);
    float corners[12];
    GetCorners(right, up, mSize * emitter.GetScale(), corners);
    gRenderState->SetColor(mColour);
    pixmap->Bind();
    gRenderer->TexturedQuad(&corners[0], &corners[3], &corners[6], &corners[9]);
}

void WSpriteParticle::Release()
{
    // The image is dropped first, so a particle waiting in the pool holds no pointer to it.
    mSprite = nullptr;
    Pool().Release(this);
}
