/*
 * Checks that a countdown timer's progress follows the global frame delta, and that time added
 * midway lengthens both the duration and what remains.
 */
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WDurationTimer.h"
#include "tests/kit/ScopedGlobals.h"

#include <gtest/gtest.h>

TEST(WDurationTimer, ProgressRunsFromZeroToOne)
{
    const ScopedGlobal<float> delta(gFrameDeltaSeconds);
    gFrameDeltaSeconds = 0.5f;
    WDurationTimer timer;
    EXPECT_FLOAT_EQ(timer.GetProgress(), 1.0f); // never started: duration 0
    timer.Start(2.0f, false);
    EXPECT_FLOAT_EQ(timer.GetProgress(), 0.0f);
    timer.Update();
    EXPECT_FLOAT_EQ(timer.GetProgress(), 0.25f);
    timer.AddTime(2.0f);
    EXPECT_FLOAT_EQ(timer.GetDuration(), 4.0f);
    EXPECT_FLOAT_EQ(timer.GetRemaining(), 3.5f);
    EXPECT_FLOAT_EQ(timer.GetProgress(), 0.125f);
    // Seven steps of 0.5 use up the remaining 3.5 exactly, as these values are exact in binary.
    for (int i = 0; i < 7; ++i)
        timer.Update();
    EXPECT_FLOAT_EQ(timer.GetProgress(), 1.0f); // remaining exactly 0
}
