/*
 * Checks how a motion block is reset and advanced by one time step. InitMotionState puts a block
 * in a known state, MovingBlock makes it ready to move, and IntegrateMotion then updates velocity
 * from force, applies the speed limit and moves the position.
 */
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WMotionBlock.h"
#include "tests/kit/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
WMotionBlock MovingBlock()
{
    WMotionBlock block;
    InitMotionState(block);
    // Init leaves the unset marker -12345 in position[0], so a real start value has to replace it
    // before integrating.
    block.position[0] = 0.0f;
    block.speed = 2.0f;
    // This is the square of speedLimit, 150 x 150; the two are separate fields and must be kept in
    // step by hand.
    block.speedLimitSquared = 22500.0f;
    block.speedLimit = 150.0f;
    return block;
}
} // namespace

TEST(WMotionBlock, InitMarksThePositionUnset)
{
    WMotionBlock block;
    block.speed = 7.0f;
    block.force[1] = 3.0f;
    InitMotionState(block);
    EXPECT_EQ(block.position[0], -12345.0f);
    EXPECT_EQ(block.previousPosition[0], -12345.0f);
    EXPECT_EQ(block.orientation.w, 1.0f);
    EXPECT_EQ(block.orientation.z, 0.0f);
    EXPECT_EQ(block.speed, 0.0f);
    EXPECT_EQ(block.force[1], 0.0f);
    EXPECT_EQ(block.speedLimitSquared, 0.0f);
}

TEST(WMotionBlock, IntegrateAppliesForceOverSpeedMovesAndClearsTheForce)
{
    WMotionBlock block = MovingBlock();
    block.velocity[0] = 1.0f;
    block.force[0] = 4.0f;
    block.force[2] = -2.0f;
    IntegrateMotion(block, 0.5f);
    // The force is divided by speed but not multiplied by the step: 1 + 4 / 2 = 3. Only the move
    // uses the step: 3 x 0.5 = 1.5.
    EXPECT_FLOAT_EQ(block.velocity[0], 3.0f);
    EXPECT_FLOAT_EQ(block.velocity[2], -1.0f);
    EXPECT_EQ(block.previousPosition[0], 0.0f);
    EXPECT_FLOAT_EQ(block.position[0], 1.5f);
    EXPECT_FLOAT_EQ(block.position[2], -0.5f);
    for (const float f : block.force)
        EXPECT_EQ(f, 0.0f);

    // The frame's own step when none is given.
    const ScopedGlobal<float> delta(gFrameDeltaSeconds);
    gFrameDeltaSeconds = 0.25f;
    IntegrateMotion(block);
    EXPECT_FLOAT_EQ(block.previousPosition[0], 1.5f);
    EXPECT_FLOAT_EQ(block.position[0], 1.5f + 3.0f * 0.25f);
}

// The limit is compared with the squared speed truncated to a whole number.
TEST(WMotionBlock, SpeedLimitComparesWithTheTruncatedSquare)
{
    struct Case
    {
        const char* name;
        float vx;
        float expectedSpeedSquared;
    };
    // sqrt(100.5) squares to 100.5, which truncates to 100 and is not above the limit, so it
    // stays. 10.1 squares to 102.01, truncates to 102 and is cut back to 100. speedLimit is still
    // 150 here, so the target comes from speedLimitSquared.
    const Case cases[] = {
        {"below", 9.0f, 81.0f},
        {"fraction above, truncated equal", std::sqrt(100.5f), 100.5f},
        {"whole unit above", 10.1f, 100.0f},
        {"far above", 50.0f, 100.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WMotionBlock block = MovingBlock();
        block.speedLimitSquared = 100.0f;
        block.velocity[0] = c.vx;
        // A zero step moves nothing, yet the limit is still applied to the velocity.
        IntegrateMotion(block, 0.0f);
        EXPECT_NEAR(block.velocity[0] * block.velocity[0], c.expectedSpeedSquared, 1e-3f);
    }
}

TEST(WMotionBlock, ZeroSpeedIgnoresTheForceInsteadOfDividingByZero)
{
    WMotionBlock block = MovingBlock();
    block.speed = 0.0f;
    block.velocity[1] = 2.0f;
    block.force[1] = 5.0f;
    IntegrateMotion(block, 1.0f);
    // The velocity stays 2 and still moves the block by 2 x 1, and the unused force is cleared
    // rather than kept for the next step.
    EXPECT_EQ(block.velocity[1], 2.0f);
    EXPECT_EQ(block.position[1], 2.0f);
    EXPECT_EQ(block.force[1], 0.0f);
}
