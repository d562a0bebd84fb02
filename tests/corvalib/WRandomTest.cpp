/*
 * Checks the random generator draw for draw against std::mt19937, first singly, then in runs, and
 * checks the ends of the real-valued range. The generator is global: its state array and index are
 * shared by all callers, so each test seeds it before drawing.
 */
#include "corvalib/Crypto/WRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
// Inverse of the MT19937 tempering, to place a chosen draw in the state.
uint32_t Untemper(uint32_t y)
{
    // Shifts of 18 and 15 (with its mask) undo themselves in one step, because no changed bit
    // feeds another.
    y ^= y >> 18;
    y ^= (y << 15) & 0xEFC60000u;
    uint32_t x = y;
    // The lowest 7 bits of x start out right, and each round settles 7 more, so five rounds cover
    // all 32.
    for (int i = 0; i < 5; ++i)
        x = y ^ ((x << 7) & 0x9D2C5680u);
    y = x;
    // Here the top 11 bits are right at first and each round adds 11.
    for (int i = 0; i < 3; ++i)
        x = y ^ (x >> 11);
    return x;
}
} // namespace

TEST(WRandom, SequenceIsTheReferenceMT19937)
{
    RandomSeed(5489);
    std::mt19937 reference(5489);
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(RandomInt(), reference()) << "draw " << i;

    // Reseeding in the middle of a block starts the sequence over.
    RandomSeed(20240607);
    std::mt19937 other(20240607);
    for (int i = 0; i < 700; ++i)
        ASSERT_EQ(RandomInt(), other()) << "draw " << i;
}

TEST(WRandom, RunsOfDrawsAreTheSingleDrawsInOrder)
{
    // Runs that start mid-block, end on a block's edge, cross one or several refills.
    const int runs[] = {0, 1, 5, 618, 624, 625, 1500, 3};
    std::vector<uint32_t> savedState(std::begin(gRandomState), std::end(gRandomState));
    const int savedIndex = gRandomIndex;
    RandomSeed(77);
    std::mt19937 reference(77);
    RandomInt();
    reference();
    for (const int run : runs)
    {
        // The extra last element keeps its marker unless RandomInts writes too far.
        std::vector<uint32_t> draws(static_cast<size_t>(run) + 1, 0xDEADBEEFu);
        RandomInts(draws.data(), run);
        for (int i = 0; i < run; ++i)
            ASSERT_EQ(draws[i], reference()) << "run " << run << ", draw " << i;
        EXPECT_EQ(draws[run], 0xDEADBEEFu) << "run " << run << " wrote past its end";
        EXPECT_EQ(RandomInt(), reference()) << "the draw after a run of " << run;
    }
    std::copy(savedState.begin(), savedState.end(), gRandomState);
    gRandomIndex = savedIndex;
}

TEST(WRandom, RealCoversBothEndsOfTheClosedInterval)
{
    struct Case
    {
        uint32_t draw;
        double real;
    };
    // The divisor is 2^32 - 1, so the largest draw gives exactly 1.0.
    const Case cases[] = {{0u, 0.0}, {0xFFFFFFFFu, 1.0}, {0x80000000u, 2147483648.0 / 4294967295.0}};
    for (const Case& c : cases)
    {
        RandomSeed(1);
        // Index 0 makes the next draw temper element 0 as it stands, without a refill.
        gRandomIndex = 0;
        gRandomState[0] = Untemper(c.draw);
        EXPECT_EQ(RandomReal(), c.real) << std::hex << c.draw;
    }
}
