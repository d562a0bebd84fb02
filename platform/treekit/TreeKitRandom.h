#pragma once
// The tree kit's own seeded generator (xorshift64* over a splitmix64-mixed seed). Tree geometry
// draws from it only, so one file and one seed always give the same tree, whatever the program's
// other generators do.

#include <cstdint>

class CTreeKitRandom
{
public:
    explicit CTreeKitRandom(uint32_t seed);

    uint32_t NextU32();
    // [0, 1).
    float NextUnit();
    // [low, high).
    float NextRange(float low, float high);
    // 0 .. count - 1; 0 when count is 0.
    uint32_t NextBelow(uint32_t count);

private:
    uint64_t mState;
};
