// The ballistic arc: its ends, its middle and its launch, and the arcs that land at once.

#include "source/graphics/CProjectileArc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Checks the arc against numbers worked by hand. Setup turns start, target and speed into a ground
// distance, launch speeds and a flight time; GetHeight and GetPoint then take a distance along the
// ground and answer relative to the start. The curvature is set before Setup, because the launch
// slope depends on it. Arcs without ground distance or a usable speed give the target at once.
TEST(CProjectileArcTest, CurvedArcOver1000RisingBy100)
{
    const float start[3] = {100.0f, 200.0f, 50.0f};
    const float target[3] = {100.0f + 600.0f, 200.0f + 800.0f, 150.0f};
    CProjectileArc arc;
    arc.mCurvature = 0.001f;
    arc.Setup(start, target, 50.0f);
    EXPECT_FLOAT_EQ(arc.mDistance, 1000.0f);
    EXPECT_NEAR(arc.GetHeight(0.0f), 0.0f, 1e-3f);
    // Halfway the straight line is at 50, and the curvature takes off 0.001 * 500 * 500 = 250.
    EXPECT_NEAR(arc.GetHeight(500.0f), -200.0f, 1e-3f);
    float end[3];
    arc.GetPoint(1000.0f, end);
    EXPECT_NEAR(end[0], 600.0f, 1e-3f);
    EXPECT_NEAR(end[1], 800.0f, 1e-3f);
    EXPECT_NEAR(end[2], 100.0f, 1e-3f);

    // Launch slope 0.1 - 2 * 500 * 0.001 = -0.9: the speed splits along it.
    const float h = 1.0f / std::sqrt(0.81f + 1.0f);
    // h is about 0.743, so the horizontal speed is about 37.2 and the flight lasts about 26.9.
    EXPECT_NEAR(arc.mHorizontalSpeed, 50.0f * h, 1e-4f);
    EXPECT_NEAR(arc.mVerticalSpeed, -0.9f * 50.0f * h, 1e-4f);
    EXPECT_NEAR(arc.mFlightTime, 1000.0f / (50.0f * h), 1e-3f);
}

TEST(CProjectileArcTest, WithoutCurvatureTheArcIsTheStraightLine)
{
    const float start[3] = {0.0f, 0.0f, 0.0f};
    const float target[3] = {0.0f, -400.0f, -80.0f};
    CProjectileArc arc;
    arc.Setup(start, target, 10.0f);
    // The slope is -80 / 400 = -0.2 all the way.
    for (float s : {0.0f, 100.0f, 200.0f, 333.0f, 400.0f})
        EXPECT_NEAR(arc.GetHeight(s), -0.2f * s, 1e-3f) << s;
    float mid[3];
    arc.GetPoint(200.0f, mid);
    EXPECT_NEAR(mid[1], -200.0f, 1e-3f);
}

TEST(CProjectileArcTest, VerticalOrSpeedlessArcsLandAtOnce)
{
    struct Case
    {
        const char* mName;
        float mTarget[3];
        float mSpeed;
    };
    // A ground distance of 0.0002 still counts as vertical. NaN fails every ordered comparison, so
    // it needs its own case beside zero and negative speeds.
    const Case cases[] = {
        {"straight up", {10.0f, 20.0f, 500.0f}, 30.0f},
        {"almost straight down", {10.0002f, 20.0f, -500.0f}, 30.0f},
        {"speed 0", {400.0f, 20.0f, 30.0f}, 0.0f},
        {"negative speed", {400.0f, 20.0f, 30.0f}, -5.0f},
        {"speed not a number", {400.0f, 20.0f, 30.0f}, std::numeric_limits<float>::quiet_NaN()},
    };
    const float start[3] = {10.0f, 20.0f, 30.0f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        CProjectileArc arc;
        arc.mCurvature = 0.01f;
        arc.Setup(start, c.mTarget, c.mSpeed);
        EXPECT_TRUE(arc.mLandsAtOnce);
        EXPECT_EQ(arc.mFlightTime, 0.0f);
        float at[3];
        arc.GetPoint(0.0f, at);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_TRUE(std::isfinite(at[i]));
            // Points are offsets from the start, so distance 0 already gives the whole way to the
            // target.
            EXPECT_NEAR(start[i] + at[i], c.mTarget[i], 1e-3f);
        }
    }
}
