/*
 * Moves, colours, fades and grows one particle from values drawn out of a record. Setup picks the
 * life, the velocity and the two end colours; Update then derives the colours from mLife measured
 * against mInitialLife, and only reads mLife without ageing it. The low byte of a colour is its
 * alpha, and Draw skips a particle whose alpha has reached 0.
 */
#include "corvalib/Particles/WPointParticle.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Particles/WEmitter.h"
#include "corvalib/Particles/WParticleRandom.h"
#include "corvalib/Particles/WParticleRes.h"
#include "corvalib/Utils/WDeltaTime.h"

#include <cmath>
#include <numbers>

namespace
{

int ColourByte(uint32_t colour, int index)
{
    return static_cast<int>((colour >> (8 * index)) & 0xFFu);
}

uint32_t WithByte(uint32_t colour, int index, int value)
{
    const uint32_t shift = 8u * static_cast<uint32_t>(index);
    // The mask keeps a value from spilling into its neighbours: byte 1 set to 0x20 turns
    // 0x112233FF into 0x112220FF.
    return (colour & ~(0xFFu << shift)) | (static_cast<uint32_t>(value & 0xFF) << shift);
}

// A colour value truncated: at or above 256 it gives 255, below `floor` (and not a number) 0.
// Clamped before the conversion, which is undefined for values out of an int's range.
int TruncateToByte(float value, float floor)
{
    if (!(value >= floor))
        return 0;
    if (value >= 256.0f)
        return 255;
    return static_cast<int>(value);
}

// Per byte r · b + (1 - r) · a, truncated (r outside [0, 1] is brought to it); written as a + r · (b - a) so that equal bytes
// stay exactly what they are.
uint32_t BlendColours(uint32_t a, uint32_t b, float r)
{
    // The negated test also catches a ratio that is not a number, which every plain comparison
    // would let through.
    if (!(r >= 0.0f))
        r = 0.0f;
    if (r > 1.0f)
        r = 1.0f;
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i)
    {
        const int from = ColourByte(a, i);
        out = WithByte(out, i, static_cast<int>(from + r * (ColourByte(b, i) - from)));
    }
    return out;
}

} // namespace

WPointParticle::~WPointParticle() = default;

void WPointParticle::Reset()
{
    WParticle::Reset();
    mInitialLife = 0.0f;
    for (int i = 0; i < 3; ++i)
        mVelocity[i] = mAcceleration[i] = mGainedVelocity[i] = 0.0f;
    mDrag = 0.0f;
    mColour = mStartColour = mEndColour = 0xFFFFFFFF;
    mFadeTime = 0.0f;
    mSize = 1.0f;
    mGrowth = 0.0f;
    mFlags = 0;
}

void WPointParticle::Setup(const WParticleRes& res)
{
    mFlags = res.flags;
    // A life of 2 with a variance of 0.5 gives 1.5 to 2.5. mInitialLife has to copy the drawn
    // value, because the fades divide by it.
    mLife = res.lifeVariance > 0.0f ? ParticleUniform(res.life - res.lifeVariance, res.life + res.lifeVariance) : res.life;
    mInitialLife = mLife;
    for (int i = 0; i < 3; ++i)
    {
        mVelocity[i] = ParticleUniform(res.velocityMin[i], res.velocityMax[i]);
        mAcceleration[i] = res.acceleration[i];
        mGainedVelocity[i] = 0.0f;
    }
    uint32_t startA = res.startColourA;
    uint32_t startB = res.startColourB;
    uint32_t endA = res.endColourA;
    uint32_t endB = res.endColourB;
    // Four opaque alphas would leave an alpha fade nothing to change, so one end is made
    // transparent. With both fade flags the start is the one cleared: Fade then runs from 0 up to
    // 255 and back to 0.
    if ((startA & 0xFF) == 0xFF && (startB & 0xFF) == 0xFF && (endA & 0xFF) == 0xFF && (endB & 0xFF) == 0xFF)
    {
        if (mFlags & kParticleFadeIn)
        {
            startA &= ~0xFFu;
            startB &= ~0xFFu;
        }
        else if (mFlags & kParticleFadeOut)
        {
            endA &= ~0xFFu;
            endB &= ~0xFFu;
        }
    }
    // One random ratio serves all four bytes, so the result lies on the straight blend between the
    // two colours.
    mStartColour = BlendColours(startA, startB, static_cast<float>(RandomReal()));
    mEndColour = BlendColours(endA, endB, static_cast<float>(RandomReal()));
    mColour = mStartColour;
    mDrag = res.drag;
    mFadeTime = res.fadeTime;
    mSize = res.size;
    mGrowth = res.growth;
}

int WPointParticle::Fade(int a, int b, bool in, bool out, float hold) const
{
    const float life = mLife;
    const float initial = mInitialLife;
    float value = static_cast<float>(a);
    if (!in && !out)
    {
        LogAssertFailure("0", __FILE__, __LINE__);
    }
    else if (initial <= 0.0f || life < 0.0f)
    {
        // An endless or zero life has no course to fade along.
        value = static_cast<float>(b);
    }
    else if (in && out)
    {
        // m is the length of each ramp. A life of 5 with a hold of 1 gives m = 2: the value rises
        // while more than 3 is left, stays at b down to 2, then falls back to a. With 4 left the
        // sine is about 0.71.
        const float m = (initial - hold) / 2.0f;
        constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
        if (m <= 0.0f)
            value = static_cast<float>(b);
        else if (life > initial - m)
            value = a + (b - a) * std::sin((initial - life) * kHalfPi / m);
        else if (life < m)
            value = a + (b - a) * std::sin(kHalfPi + (m - life) * kHalfPi / m);
        else
            value = static_cast<float>(b);
    }
    else
    {
        // The curve goes from a to b whichever single flag is set; the end values decide whether
        // that looks like a fade in or out. Halfway through the life the factor is 0.75, so 0 to
        // 255 gives 191.
        const float t = life / initial;
        value = a + (b - a) * (1.0f - t * t);
    }
    return TruncateToByte(value, 5.0f);
}

int WPointParticle::Update(WEmitter& emitter)
{
    const float dt = gFrameDeltaSeconds;
    if (mFlags & kParticleAttached)
    {
        // An attached particle uses mVelocity as a fixed offset from the emitter, so drag and
        // acceleration have no effect on it.
        const float* at = emitter.GetPositionRef();
        for (int i = 0; i < 3; ++i)
            mPosition[i] = at[i] + mVelocity[i];
    }
    else
    {
        // Drag is a loss per thirtieth of a second: 0.1 keeps about 0.9 of the velocity at 30
        // frames per second and 0.95 at 60. It damps mVelocity only; speed gained from
        // acceleration is kept.
        const float keep = 1.0f - mDrag * 30.0f * dt;
        for (int i = 0; i < 3; ++i)
        {
            mVelocity[i] *= keep;
            mGainedVelocity[i] += mAcceleration[i] * dt;
            mPosition[i] += dt * (mGainedVelocity[i] + mVelocity[i]);
        }
    }
    if ((mFlags & kParticleColourLerp) && mInitialLife > 0.0f && mLife >= 0.0f)
    {
        mColour = BlendColours(mStartColour, mEndColour, 1.0f - mLife / mInitialLife);
    }
    // These fades replace the three bytes above the alpha, including what the blend before them
    // wrote, and use no hold time.
    if (mFlags & (kParticleColourFadeOut | kParticleColourFadeIn))
    {
        const bool in = (mFlags & kParticleColourFadeIn) != 0;
        const bool out = (mFlags & kParticleColourFadeOut) != 0;
        for (int i = 1; i < 4; ++i)
            mColour = WithByte(mColour, i, Fade(ColourByte(mStartColour, i), ColourByte(mEndColour, i), in, out, 0.0f));
    }
    int alpha;
    // mFadeTime has two meanings: with a fade flag it is the hold at full value, otherwise a loss
    // per thirtieth of a second taken from the current alpha. A loss of 0 leaves the alpha as it
    // is, unless it is below 3, which becomes 0.
    if (mFlags & (kParticleFadeOut | kParticleFadeIn))
        alpha = Fade(ColourByte(mStartColour, 0), ColourByte(mEndColour, 0), (mFlags & kParticleFadeIn) != 0,
                     (mFlags & kParticleFadeOut) != 0, mFadeTime);
    else
        alpha = TruncateToByte(ColourByte(mColour, 0) * (1.0f - mFadeTime * 30.0f * dt), 3.0f);
    mColour = WithByte(mColour, 0, alpha);
    mSize += mGrowth * dt;
    return 0;
}

float WPointParticle::GetSize() const
{
    return mSize;
}

void WPointParticle::Draw(WEmitter&)
{
    if ((mColour & 0xFF) == 0)
        return;
    gRenderState->SetColor(mColour);
    gRenderer->Point(mPosition, mSize);
}

void WPointParticle::SetVelocity(const float* velocity)
{
    // The velocity gained from acceleration stays, so the particle's total speed can differ from
    // the one given here.
    for (int i = 0; i < 3; ++i)
        mVelocity[i] = velocity[i];
}
