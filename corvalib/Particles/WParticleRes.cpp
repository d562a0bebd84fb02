#include "corvalib/Particles/WParticleRes.h"

#include "corvalib/Utils/WDataStream.h"

#include <cstring>

namespace
{

// The 32-bit layout of WParticleRes: pointer words are 0 in streams.
struct WParticleResStream
{
    uint32_t flags;
    uint32_t resource;
    uint32_t pointFile;
    uint32_t pointName;
    int16_t pointIndex;
    uint16_t reserved;
    int32_t fontId;
    uint16_t kindHint;
    int16_t deathEvent;
    float velocityMin[3];
    float velocityMax[3];
    float acceleration[3];
    float offset[3];
    float spinAxis[3];
    float spinAxisVariance;
    float spinSpeed;
    float spinSpeedVariance;
    float angleRange;
    uint32_t unread;
    float life;
    float lifeVariance;
    uint32_t startColourA;
    uint32_t startColourB;
    uint32_t endColourA;
    uint32_t endColourB;
    float drag;
    float fadeTime;
    float size;
    float growth;
};
static_assert(sizeof(WParticleResStream) == kParticleResStreamSize, "the particle record is 37 words");

void Copy3(float* to, const float* from)
{
    std::memcpy(to, from, 3 * sizeof(float));
}

} // namespace

void ParticleResWrite(WDataStream& stream, const WParticleRes& res)
{
    WParticleResStream out{};
    out.flags = res.flags;
    out.pointIndex = res.pointIndex;
    out.fontId = res.fontId;
    out.kindHint = res.kindHint;
    out.deathEvent = res.deathEvent;
    Copy3(out.velocityMin, res.velocityMin);
    Copy3(out.velocityMax, res.velocityMax);
    Copy3(out.acceleration, res.acceleration);
    Copy3(out.offset, res.offset);
    Copy3(out.spinAxis, res.spinAxis);
    out.spinAxisVariance = res.spinAxisVariance;
    out.spinSpeed = res.spinSpeed;
    out.spinSpeedVariance = res.spinSpeedVariance;
    out.angleRange = res.angleRange;
    out.unread = res.unread;
    out.life = res.life;
    out.lifeVariance = res.lifeVariance;
    out.startColourA = res.startColourA;
    out.startColourB = res.startColourB;
    out.endColourA = res.endColourA;
    out.endColourB = res.endColourB;
    out.drag = res.drag;
    out.fadeTime = res.fadeTime;
    out.size = res.size;
    out.growth = res.growth;
    stream.WriteBytes(&out, sizeof(out));
}

bool ParticleResRead(WDataStream& stream, WParticleRes& outRes)
{
    WParticleResStream in{};
    if (!stream.ReadBytes(&in, sizeof(in)))
        return false;
    outRes = WParticleRes{};
    outRes.flags = in.flags;
    outRes.pointIndex = in.pointIndex;
    outRes.fontId = in.fontId;
    outRes.kindHint = in.kindHint;
    outRes.deathEvent = in.deathEvent;
    Copy3(outRes.velocityMin, in.velocityMin);
    Copy3(outRes.velocityMax, in.velocityMax);
    Copy3(outRes.acceleration, in.acceleration);
    Copy3(outRes.offset, in.offset);
    Copy3(outRes.spinAxis, in.spinAxis);
    outRes.spinAxisVariance = in.spinAxisVariance;
    outRes.spinSpeed = in.spinSpeed;
    outRes.spinSpeedVariance = in.spinSpeedVariance;
    outRes.angleRange = in.angleRange;
    outRes.unread = in.unread;
    outRes.life = in.life;
    outRes.lifeVariance = in.lifeVariance;
    outRes.startColourA = in.startColourA;
    outRes.startColourB = in.startColourB;
    outRes.endColourA = in.endColourA;
    outRes.endColourB = in.endColourB;
    outRes.drag = in.drag;
    outRes.fadeTime = in.fadeTime;
    outRes.size = in.size;
    outRes.growth = in.growth;
    return true;
}
