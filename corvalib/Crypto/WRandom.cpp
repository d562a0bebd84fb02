/*
 * Keeps the shared generator state and produces it in batches: seeding fills the array, a refill
 * rewrites it in place, and draws temper words from it until the index reaches the end and forces
 * the next refill.
 */
#include "corvalib/Crypto/WRandom.h"

#include <ctime>

uint32_t gRandomState[kRandomStateWords];
// A constant initial value, so a static initialiser in another source file already sees 625.
int gRandomIndex = kRandomStateWords + 1;

namespace
{
constexpr int kShift = 397;
constexpr uint32_t kMatrix = 0x9908B0DFu;
constexpr uint32_t kUpperBit = 0x80000000u;
constexpr uint32_t kLowerBits = 0x7FFFFFFFu;
constexpr uint32_t kReferenceSeed = 5489;

uint32_t Twist(uint32_t upperFrom, uint32_t lowerFrom, uint32_t shifted)
{
    const uint32_t y = (upperFrom & kUpperBit) | (lowerFrom & kLowerBits);
    return shifted ^ (y >> 1) ^ ((y & 1u) != 0 ? kMatrix : 0u);
}

// Seeds from the clock before main, so a run that never seeds still varies.
struct SeedFromClockAtStart
{
    SeedFromClockAtStart() { RandomSeed(static_cast<uint32_t>(std::time(nullptr))); }
} gSeedFromClockAtStart;
} // namespace

void RandomSeed(uint32_t seed)
{
    gRandomState[0] = seed;
    for (int i = 1; i < kRandomStateWords; ++i)
    {
        const uint32_t previous = gRandomState[i - 1];
        gRandomState[i] = 1812433253u * (previous ^ (previous >> 30)) + static_cast<uint32_t>(i);
    }
    gRandomIndex = kRandomStateWords;
}

void RandomRefill()
{
    // A draw made by another static initialiser before ours seeded gets the reference sequence.
    if (gRandomIndex > kRandomStateWords)
        RandomSeed(kReferenceSeed);
    constexpr int kN = kRandomStateWords;
    int i = 0;
    // These 227 words combine with words 397 places ahead, still from the old batch. For the rest
    // the index wraps to i - 227, a word already renewed: i = 227 uses word 0. The ascending order
    // is therefore part of the result.
    for (; i < kN - kShift; ++i)
        gRandomState[i] = Twist(gRandomState[i], gRandomState[i + 1], gRandomState[i + kShift]);
    for (; i < kN - 1; ++i)
        gRandomState[i] = Twist(gRandomState[i], gRandomState[i + 1], gRandomState[i + kShift - kN]);
    gRandomState[kN - 1] = Twist(gRandomState[kN - 1], gRandomState[0], gRandomState[kShift - 1]);
    gRandomIndex = 0;
}

void RandomInts(uint32_t* out, int count)
{
    while (count > 0)
    {
        if (gRandomIndex >= kRandomStateWords)
            RandomRefill();
        // At index 620 a request for 10 takes 4 words, refills, then takes 6.
        const int run = count < kRandomStateWords - gRandomIndex ? count : kRandomStateWords - gRandomIndex;
        const uint32_t* words = gRandomState + gRandomIndex;
        for (int i = 0; i < run; ++i)
            out[i] = RandomTemper(words[i]);
        gRandomIndex += run;
        out += run;
        count -= run;
    }
}
