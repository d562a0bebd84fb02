#pragma once
// What the particle tests share: the globals particles read (frame time, performance scale, the
// random generator, the current camera) put back after each test, and records to start from.

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Particles/WParticleRes.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/kit/ScopedGlobals.h"

#include <algorithm>
#include <array>

// The generator's state, put back when the guard goes.
class ScopedRandomState final
{
public:
    ScopedRandomState() : mIndex(gRandomIndex) { std::copy(gRandomState, gRandomState + kRandomStateWords, mState.begin()); }
    ~ScopedRandomState()
    {
        std::copy(mState.begin(), mState.end(), gRandomState);
        gRandomIndex = mIndex;
    }
    ScopedRandomState(const ScopedRandomState&) = delete;
    ScopedRandomState& operator=(const ScopedRandomState&) = delete;

private:
    std::array<uint32_t, kRandomStateWords> mState{};
    int mIndex;
};

struct ParticleGlobals
{
    ScopedGlobal<float> mDelta{gFrameDeltaSeconds};
    ScopedGlobal<float> mPerformance{gPerformanceScale};
    ScopedGlobal<WCamera*> mCamera{CAMERA};
    ScopedRandomState mRandom;
};

// Still particles that live `life` seconds in opaque white, without any range to draw.
inline WParticleRes StillParticles(float life)
{
    WParticleRes res;
    res.life = life;
    return res;
}

// A stream of `rate` particles a second from the emitter's own position, endless.
inline WStreamRes SteadyStream(float rate)
{
    WStreamRes stream{};
    stream.rate = rate;
    stream.life = -1.0f;
    return stream;
}
