/*
 * Produces repeatable pseudo-random numbers from a seed; the floats and bounded integers are all
 * scaled from NextU32, so each such draw advances the one shared state.
 */
#include "platform/treekit/TreeKitRandom.h"

CTreeKitRandom::CTreeKitRandom(uint32_t seed)
{
    uint64_t z = static_cast<uint64_t>(seed) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // xorshift never leaves 0.
    mState = z != 0 ? z : 0x2545F4914F6CDD1Dull;
}

uint32_t CTreeKitRandom::NextU32()
{
    mState ^= mState >> 12;
    mState ^= mState << 25;
    mState ^= mState >> 27;
    return static_cast<uint32_t>((mState * 0x2545F4914F6CDD1Dull) >> 32);
}

float CTreeKitRandom::NextUnit()
{
    // 24 bits: every value is exact in a float and below 1.
    return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f);
}

float CTreeKitRandom::NextRange(float low, float high)
{
    return low + (high - low) * NextUnit();
}

uint32_t CTreeKitRandom::NextBelow(uint32_t count)
{
    // Scales by the high half of a 64-bit product: a draw of 0x80000000 with count 10 gives 5. A
    // count of 0 uses up no draw.
    return count == 0 ? 0 : static_cast<uint32_t>((static_cast<uint64_t>(NextU32()) * count) >> 32);
}
