/*
 * Spawns particles at a steady or varied rate until an emission life runs out, and can save and
 * restore that state. Setup copies the records, turns rates into intervals and starts the timer;
 * Update counts the timer down and creates one particle for each interval that has passed. The
 * copied record's names point into the emitter's own buffers, so the caller's strings need not
 * last. ReadFromStream runs Setup again and then puts the saved timing back over the fresh values.
 */
#include "corvalib/Particles/WStreamEmitter.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Particles/WParticleRandom.h"
#include "corvalib/Utils/WDataStream.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WPointList.h"
#include "corvalib/Utils/WVectorMath.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace
{

// Copies text into a buffer of kMaxStreamName bytes, cut to fit; null stays null.
const char* KeepName(const char* text, char* buffer)
{
    if (!text)
        return nullptr;
    // The name may already live in this buffer, as when ReadFromStream passes its record to Setup;
    // it is then kept as it is.
    if (text == buffer)
        return buffer;
    // One byte is held back for the terminator, so at most 79 bytes of text survive.
    const size_t length = std::min<size_t>(std::strlen(text), WStreamEmitter::kMaxStreamName - 1);
    std::memmove(buffer, text, length);
    buffer[length] = '\0';
    return buffer;
}

bool AllFinite(const float* values, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

} // namespace

WStreamEmitter::~WStreamEmitter() = default;

void WStreamEmitter::KeepNames()
{
    // Run right after a record is copied into mRes: the copy still carries the caller's pointers,
    // and these lines redirect them to the member buffers.
    mRes.resource = KeepName(mRes.resource, mResourceName);
    mRes.pointFile = KeepName(mRes.pointFile, mPointFileName);
    mRes.pointName = KeepName(mRes.pointName, mPointName);
}

void WStreamEmitter::Setup(const WStreamRes& stream, const WParticleRes& res)
{
    mRes = res;
    KeepNames();
    mEmitterRes = stream;
    mLifeLeft = stream.life;

    float pointPosition[3] = {};
    if (mRes.pointFile && mRes.pointFile[0] != '\0')
    {
        if (std::unique_ptr<WPointList> list = WPointList::LoadFromFile(mRes.pointFile))
        {
            // The name takes precedence; the record's index is used when there is no name or the
            // list does not know it.
            int index = mRes.pointName ? list->FindPoint(mRes.pointName) : -1;
            if (index < 0)
                index = mRes.pointIndex;
            const float* p = list->GetPoint(index).position;
            for (int i = 0; i < 3; ++i)
                pointPosition[i] = p[i];
        }
    }
    // Without a point file, or when it does not load, the point position is 0 and the record's
    // offset stands alone.
    SetOffset(mRes.offset[0] + pointPosition[0], mRes.offset[1] + pointPosition[1], mRes.offset[2] + pointPosition[2]);

    SetVelocity(ParticleUniform(stream.velocityMin[0], stream.velocityMax[0]), ParticleUniform(stream.velocityMin[1], stream.velocityMax[1]),
                ParticleUniform(stream.velocityMin[2], stream.velocityMax[2]));

    // Drops a rotation given before Setup; SetRotation ignores later ones while the stream is
    // world-space.
    if (stream.flags & kStreamWorldSpace)
        mHasRotation = false;
    SetFlags(kEmitterPersistent);
    if (stream.flags & kStreamFixedRate)
        ClearFlags(kEmitterScaledRate);
    else
        SetFlags(kEmitterScaledRate);
    mGrowth = mRes.growth;

    if (stream.rate == 0.0f || !std::isfinite(stream.rate))
    {
        LogAssertFailure("mEmitterRes.rate != 0", __FILE__, __LINE__);
        // An interval of 0 is what stops Update from spawning, and it also avoids a division by
        // the rate.
        mBaseInterval = mInterval = 0.0f;
        mVariance = 0.0f;
        mTimer = 0.0f;
        return;
    }
    // A rate of 20 gives an interval of 0.05 seconds. The variance is inverted too, so 100 means
    // 0.01 seconds either way and the first particle comes after 0.04 to 0.06 seconds.
    mBaseInterval = mInterval = 1.0f / stream.rate;
    mVariance = stream.rateVariance > 0.0f ? 1.0f / stream.rateVariance : 0.0f;
    mTimer = ParticleUniform(-mVariance, mVariance) + mInterval;
}

void WStreamEmitter::SetRotation(float w, float x, float y, float z)
{
    // A world-space stream spawns where its box says: a rotation would turn the spawn points
    // about the emitter after all.
    if (mEmitterRes.flags & kStreamWorldSpace)
        return;
    WQuat rotation{w, x, y, z};
    // An angle of 0 means no fixed rotation, and the given one is passed on unchanged.
    if (mEmitterRes.rotationAngle != 0.0f)
    {
        WQuat fixed;
        QuatFromAxisAngle(fixed, mEmitterRes.rotationAxis[0], mEmitterRes.rotationAxis[1], mEmitterRes.rotationAxis[2],
                          mEmitterRes.rotationAngle);
        QuatMultiply(rotation, fixed, rotation);
    }
    WPointEmitter::SetRotation(rotation.w, rotation.x, rotation.y, rotation.z);
}

bool WStreamEmitter::PreDraw()
{
    return WPointEmitter::PreDraw();
}

bool WStreamEmitter::PostDraw()
{
    return WPointEmitter::PostDraw();
}

int WStreamEmitter::Update()
{
    const float dt = gFrameDeltaSeconds;
    if (mBaseInterval > 0.0f && (mFlags & kEmitterEmitting))
    {
        // Always derived from the base interval, so the scaling does not build up over frames: a
        // scale of 0.5 turns 0.05 seconds into 0.1. A scale of 0 or less keeps the last interval.
        if ((mFlags & kEmitterScaledRate) && gPerformanceScale > 0.0f)
            mInterval = mBaseInterval / gPerformanceScale;
        mTimer -= dt;
        const bool worldSpace = (mEmitterRes.flags & kStreamWorldSpace) != 0;
        const float velocityScale = mScale * mExtraScale;
        int spawned = 0;
        // A long frame makes up for missed particles: a timer at 0.01 less a frame of 0.12 is
        // -0.11, and steps of 0.05 create three before it reaches 0.04. The cap also ends the loop
        // when a large variance makes steps negative.
        while (mTimer < 0.0f && spawned < kMaxSpawnsPerUpdate)
        {
            mTimer += ParticleUniform(-mVariance, mVariance) + mInterval;
            float point[3];
            RandomPointBetween(mEmitterRes.boxMin, mEmitterRes.boxMax, point);
            for (int i = 0; i < 3; ++i)
            {
                // The box grows with the emitter's scale. A world-space box is scaled about the
                // world origin and does not follow the emitter.
                point[i] *= mScale;
                if (!worldSpace)
                    point[i] += mPosition[i];
            }
            // A fresh copy for each particle keeps the velocity scaling out of mRes, where it
            // would multiply again with every spawn.
            WParticleRes res = mRes;
            res.growth = mGrowth;
            for (int i = 0; i < 3; ++i)
            {
                res.velocityMin[i] *= velocityScale;
                res.velocityMax[i] *= velocityScale;
            }
            CreateParticle(res, point, mHasRotation ? &mRotation : nullptr);
            ++spawned;
        }
        // A backlog past the cap is dropped rather than carried into the next frames.
        if (mTimer < 0.0f)
            mTimer = 0.0f;
    }
    // A life of -1 never runs out. Other lives are aged after the spawning, so the frame in which
    // the life ends can still create particles.
    if (mLifeLeft != -1.0f)
    {
        mLifeLeft -= dt;
        if (mLifeLeft <= 0.0f)
        {
            mLifeLeft = 0.0f;
            // Without kEmitterEmitting the spawning block above is skipped from the next Update
            // on.
            ClearFlags(kEmitterPersistent | kEmitterEmitting);
        }
    }
    return WEmitter::Update();
}

void WStreamEmitter::WriteToStream(WDataStream& stream) const
{
    // The order must match ReadFromStream exactly, as nothing in the data marks the fields. The
    // variance is not written, because Setup derives it again from the stream record.
    ParticleResWrite(stream, mRes);
    stream.WriteBytes(&mEmitterRes, sizeof(mEmitterRes));
    stream.WriteString(mRes.resource);
    stream.WriteString(mRes.pointFile);
    stream.WriteString(mRes.pointName);
    const float values[6] = {mLifeLeft, mInterval, mBaseInterval, mTimer, mGrowth, mExtraScale};
    stream.WriteBytes(values, sizeof(values));
}

bool WStreamEmitter::ReadFromStream(WDataStream& stream)
{
    WParticleRes res;
    WStreamRes streamRes{};
    if (!ParticleResRead(stream, res) || !stream.ReadBytes(&streamRes, sizeof(streamRes)))
        return false;
    char* const buffers[3] = {mResourceName, mPointFileName, mPointName};
    for (char* buffer : buffers)
    {
        std::string_view text;
        if (!stream.ReadString(text))
            return false;
        // The text comes with a length rather than a terminator, so it is cut to 79 bytes and
        // ended by hand.
        const size_t length = std::min<size_t>(text.size(), kMaxStreamName - 1);
        std::memcpy(buffer, text.data(), length);
        buffer[length] = '\0';
    }
    // Empty names were null when written.
    res.resource = mResourceName[0] ? mResourceName : nullptr;
    res.pointFile = mPointFileName[0] ? mPointFileName : nullptr;
    res.pointName = mPointName[0] ? mPointName : nullptr;
    float values[6] = {};
    if (!stream.ReadBytes(values, sizeof(values)))
        return false;
    const float streamFloats[] = {streamRes.rate, streamRes.rateVariance, streamRes.life, streamRes.rotationAngle};
    // Checked before the values reach Setup: one that is not finite would spread into the timer
    // and the particle positions.
    if (streamRes.rate == 0.0f || !AllFinite(streamFloats, 4) || !AllFinite(streamRes.velocityMin, 3) ||
        !AllFinite(streamRes.velocityMax, 3) || !AllFinite(streamRes.boxMin, 3) || !AllFinite(streamRes.boxMax, 3) || !AllFinite(values, 6) ||
        !AllFinite(res.velocityMin, 3) || !AllFinite(res.velocityMax, 3) || !AllFinite(res.acceleration, 3) ||
        !AllFinite(res.offset, 3) || !std::isfinite(res.life) || !std::isfinite(res.size))
    {
        LogMessage("Stream emitter refused: a rate of 0 or a value that is not a number\n");
        return false;
    }
    // The resource comes first to choose the particle kind, then Setup starts the stream.
    SetResource(res.resource, &res);
    Setup(streamRes, res);
    // These must follow Setup, which has just set a full life and a newly drawn timer; the saved
    // values let the stream continue where it was.
    mLifeLeft = values[0];
    mInterval = values[1];
    mBaseInterval = values[2];
    mTimer = values[3];
    mGrowth = values[4];
    mExtraScale = values[5];
    return true;
}
