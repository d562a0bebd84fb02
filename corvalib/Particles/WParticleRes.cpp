/*
 * Converts particle records between their in-memory form, which holds real pointers, and a fixed
 * 32-bit stream image. One field-copy template serves both directions, so a field added there is
 * written and read alike. Reading fills a local image first, and the caller's record changes only
 * once all the bytes have arrived.
 */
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
    // Fills the gap before fontId, so no hidden padding arises there.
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
// The struct is streamed as raw bytes, so its size is part of the format: 7 leading words, 15 for
// the five vectors and 15 single words make 37, and 37 * 4 = 148.
static_assert(sizeof(WParticleResStream) == kParticleResStreamSize, "the particle record is 37 words");

void Copy3(float* to, const float* from)
{
    std::memcpy(to, from, 3 * sizeof(float));
}

// The fields a stream carries, copied either way (a stream's pointer words are not among them).
template <typename To, typename From>
void CopyStreamedFields(To& out, const From& in)
{
    out.flags = in.flags;
    out.pointIndex = in.pointIndex;
    out.fontId = in.fontId;
    out.kindHint = in.kindHint;
    out.deathEvent = in.deathEvent;
    Copy3(out.velocityMin, in.velocityMin);
    Copy3(out.velocityMax, in.velocityMax);
    Copy3(out.acceleration, in.acceleration);
    Copy3(out.offset, in.offset);
    Copy3(out.spinAxis, in.spinAxis);
    out.spinAxisVariance = in.spinAxisVariance;
    out.spinSpeed = in.spinSpeed;
    out.spinSpeedVariance = in.spinSpeedVariance;
    out.angleRange = in.angleRange;
    out.unread = in.unread;
    out.life = in.life;
    out.lifeVariance = in.lifeVariance;
    out.startColourA = in.startColourA;
    out.startColourB = in.startColourB;
    out.endColourA = in.endColourA;
    out.endColourB = in.endColourB;
    out.drag = in.drag;
    out.fadeTime = in.fadeTime;
    out.size = in.size;
    out.growth = in.growth;
}

} // namespace

void ParticleResWrite(WDataStream& stream, const WParticleRes& res)
{
    // Zeroed first, because the copy skips the pointer words and reserved.
    WParticleResStream out{};
    CopyStreamedFields(out, res);
    stream.WriteBytes(&out, sizeof(out));
}

bool ParticleResRead(WDataStream& stream, WParticleRes& outRes)
{
    WParticleResStream in{};
    if (!stream.ReadBytes(&in, sizeof(in)))
        return false;
    // The copy leaves the three names alone, so without this reset they would keep pointers from
    // the record's earlier use.
    outRes = WParticleRes{};
    CopyStreamedFields(outRes, in);
    return true;
}
