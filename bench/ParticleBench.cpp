// A particle system's Update (20 emitters of point particles moving under drag and gravity,
// fading, ageing and bounding their emitters) against a plain loop over native arrays doing the
// same motion, alpha and bounds arithmetic. Target: Update within 3 times the plain loop at
// 10,000 particles; 2,000 and 40,000 show the trend (point particles are allocated one by one,
// so the largest set pays for its cache misses). One optimised run on a loaded machine: 0.94,
// 1.7 and 2.6 times.

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Particles/WParticleRes.h"
#include "corvalib/Particles/WParticleSystem.h"
#include "corvalib/Particles/WPointEmitter.h"
#include "corvalib/Utils/WDeltaTime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Particle counts are divided among the emitters by integer division, so a benchmark argument
// should be a multiple of 20: 10,000 gives 500 an emitter, and 10,010 would still give 500.
constexpr int kEmitters = 20;
constexpr float kDt = 1.0f / 60.0f;

// Both benchmarks take their settings from here, so a change reaches both sides of the comparison.
// Near 1.0e9 neighbouring floats lie 64 apart, so taking kDt from life rounds back to the same
// value and the plain loop never loses a particle.
WParticleRes Spray()
{
    WParticleRes res;
    res.kindHint = kParticleHintPoint;
    res.life = 1.0e9f; // lives through every iteration, ageing all the same
    res.velocityMin[0] = res.velocityMin[1] = -5.0f;
    res.velocityMax[0] = res.velocityMax[1] = 5.0f;
    res.velocityMax[2] = 10.0f;
    res.acceleration[2] = -9.8f;
    res.drag = 0.01f;
    res.fadeTime = 0.001f;
    res.size = 0.5f;
    res.growth = 0.1f;
    return res;
}

void BM_ParticleSystemUpdate(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    RandomSeed(42);
    // The step is a global, set to the same kDt that the plain loop uses directly; different steps
    // would make the two sides simulate different motion.
    gFrameDeltaSeconds = kDt;
    WParticleSystem system;
    const WParticleRes res = Spray();
    for (int e = 0; e < kEmitters; ++e)
    {
        auto* emitter = new WPointEmitter();
        emitter->SetResource(nullptr, &res);
        // The position has to be set before the particles are made, because CreateParticle is
        // handed the emitter's position. Emitter 3 stands at x = 30.
        emitter->SetPosition(static_cast<float>(e) * 10.0f, 0.0f, 0.0f);
        system.AddEmitter(emitter);
        for (int p = 0; p < count / kEmitters; ++p)
            emitter->CreateParticle(res, emitter->GetPositionRef(), nullptr);
    }
    // Particles are not reset between iterations, so each Update continues from the state the last
    // one left.
    for (auto _ : state)
    {
        system.Update();
        benchmark::DoNotOptimize(system.GetParticleCount());
    }
    state.counters["particles"] = system.GetParticleCount();
}

// Eighteen 4-byte fields make 72 bytes, so 10,000 particles fill one block of 720,000 bytes.
// Velocity from acceleration gathers in gained, apart from velocity, so that drag slows only the
// launch velocity. The low byte of colour is the alpha.
struct PlainParticle
{
    float position[3];
    float velocity[3];
    float gained[3];
    float acceleration[3];
    float drag;
    float life;
    uint32_t colour;
    float fadeTime;
    float size;
    float growth;
};

void BM_PlainParticleLoop(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    RandomSeed(42);
    const WParticleRes res = Spray();
    const int perEmitter = count / kEmitters;
    std::vector<PlainParticle> particles(static_cast<size_t>(perEmitter) * kEmitters);
    float origins[kEmitters][3] = {};
    float radii[kEmitters] = {};
    for (int e = 0; e < kEmitters; ++e)
    {
        origins[e][0] = static_cast<float>(e) * 10.0f;
        for (int p = 0; p < perEmitter; ++p)
        {
            PlainParticle& particle = particles[static_cast<size_t>(e * perEmitter + p)];
            for (int i = 0; i < 3; ++i)
            {
                particle.position[i] = origins[e][i];
                // Scales a random fraction into the range of the axis: on x, 0.75 gives -5 + 10 *
                // 0.75 = 2.5.
                particle.velocity[i] = res.velocityMin[i] +
                                       (res.velocityMax[i] - res.velocityMin[i]) * static_cast<float>(RandomReal());
                particle.gained[i] = 0.0f;
                particle.acceleration[i] = res.acceleration[i];
            }
            particle.drag = res.drag;
            particle.life = res.life;
            particle.colour = 0xFFFFFFFF;
            particle.fadeTime = res.fadeTime;
            particle.size = res.size;
            particle.growth = res.growth;
        }
    }
    for (auto _ : state)
    {
        int living = 0;
        for (int e = 0; e < kEmitters; ++e)
        {
            float radius = 0.0f;
            for (int p = 0; p < perEmitter; ++p)
            {
                PlainParticle& particle = particles[static_cast<size_t>(e * perEmitter + p)];
                // With drag 0.01 this is 1 - 0.01 * 30 / 60 = 0.995, a loss of half a percent a
                // step.
                const float keep = 1.0f - particle.drag * 30.0f * kDt;
                for (int i = 0; i < 3; ++i)
                {
                    particle.velocity[i] *= keep;
                    particle.gained[i] += particle.acceleration[i] * kDt;
                    particle.position[i] += kDt * (particle.gained[i] + particle.velocity[i]);
                }
                // The cast truncates, so alpha drops by one a step here: 255 * 0.9995 = 254.87
                // becomes 254. On the 253rd step it reaches 2, which the clamp below turns into 0,
                // where it stays.
                int alpha = static_cast<int>((particle.colour & 0xFF) * (1.0f - particle.fadeTime * 30.0f * kDt));
                alpha = alpha > 255 ? 255 : (alpha < 3 ? 0 : alpha);
                particle.colour = (particle.colour & ~0xFFu) | static_cast<uint32_t>(alpha);
                particle.size += particle.growth * kDt;
                particle.life = std::max(particle.life - kDt, 0.0f);
                // The exact comparison works because std::max stops life at exactly 0.0f. A dead
                // particle would still be moved, but neither counted nor allowed to widen the
                // bounds.
                if (particle.life != 0.0f)
                {
                    ++living;
                    // The bound is the largest distance along a single axis plus the size, not the
                    // straight-line distance: offsets 3, 4 and 0 with size 0.5 give 4.5.
                    for (int i = 0; i < 3; ++i)
                        radius = std::fmax(radius, std::fabs(particle.position[i] - origins[e][i]) + particle.size);
                }
            }
            radii[e] = radius;
        }
        benchmark::DoNotOptimize(living);
        benchmark::DoNotOptimize(radii);
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = static_cast<double>(particles.size());
}

} // namespace

BENCHMARK(BM_ParticleSystemUpdate)->Arg(2000)->Arg(10000)->Arg(40000);
BENCHMARK(BM_PlainParticleLoop)->Arg(2000)->Arg(10000)->Arg(40000);
