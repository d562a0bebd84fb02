/*
 * Checks that a countdown timer takes the global frame time off its remaining seconds, both when
 * updated directly and through the cycle updaters, and holds still while paused or below zero.
 */
#include "corvalib/Utils/WCountdownTimer.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/kit/ScopedGlobals.h"

#include <gtest/gtest.h>

TEST(WCountdownTimer, StartedAtZeroIsDoneAndStopsOnceNegative)
{
    const ScopedGlobal<float> delta(gFrameDeltaSeconds);
    gFrameDeltaSeconds = 0.25f;
    WCountdownTimer timer;
    timer.Start(0.0f, false);
    EXPECT_TRUE(timer.IsDone());
    // At exactly 0 the timer is done but still takes one step, to -0.25; only the negative value
    // stops the next Update.
    timer.Update();
    EXPECT_FLOAT_EQ(timer.GetRemaining(), -0.25f);
    timer.Update();
    EXPECT_FLOAT_EQ(timer.GetRemaining(), -0.25f);
}

TEST(WCountdownTimer, CountsScaledFrameTimeUnlessPaused)
{
    const ScopedGlobal<float> delta(gFrameDeltaSeconds);
    gFrameDeltaSeconds = 0.25f;
    WCountdownTimer timer;
    timer.Start(1.0f, true);
    timer.Update();
    EXPECT_FLOAT_EQ(timer.GetRemaining(), 1.0f);
    timer.Resume();
    EXPECT_FALSE(timer.IsPaused());
    timer.Update();
    timer.Update();
    EXPECT_FLOAT_EQ(timer.GetRemaining(), 0.5f);
    EXPECT_FALSE(timer.IsDone());
    timer.Pause();
    timer.Update();
    EXPECT_FLOAT_EQ(timer.GetRemaining(), 0.5f);
}

TEST(WCountdownTimer, IsAdvancedByTheCycleUpdaters)
{
    const ScopedGlobal<float> delta(gFrameDeltaSeconds);
    gFrameDeltaSeconds = 0.5f;
    WCountdownTimer timer;
    timer.Start(1.0f, false);
    // Making the timer is enough to register it: two runs of 0.5 use up the 1.0 without a direct
    // Update.
    RunCycleUpdaters();
    RunCycleUpdaters();
    EXPECT_TRUE(timer.IsDone());
}
