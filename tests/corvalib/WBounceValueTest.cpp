/*
 * Steps a value that moves between a minimum and a maximum and checks where it lands and which way
 * it then travels. Each update adds speed times speed scale times the global frame time, and the
 * mode decides what happens at the ends.
 */
#include "corvalib/Utils/WBounceValue.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/kit/ScopedGlobals.h"

#include <gtest/gtest.h>

TEST(WBounceValue, EndsByMode)
{
    struct Case
    {
        const char* name;
        int mode;
        float speed;
        float start;
        float value;
        float speedAfter;
    };
    // Minimum 0, maximum 1, a frame of 0.25 s.
    const Case cases[] = {
        {"BouncesOffTheMaximum", WBounceValue::kModeBounce, 1.0f, 0.9f, 0.85f, -1.0f},
        {"BouncesOffTheMinimum", WBounceValue::kModeBounce, -1.0f, 0.1f, 0.15f, 1.0f},
        {"StopsAtTheMaximum", WBounceValue::kModeStopAtMaximum, 1.0f, 0.9f, 1.0f, 1.0f},
        {"StopsAtTheMinimumMode", WBounceValue::kModeStopAtMinimum, -1.0f, 0.1f, 0.0f, -1.0f},
        {"StopAtMinimumStillBouncesAtTheTop", WBounceValue::kModeStopAtMinimum, 1.0f, 0.9f, 0.85f, -1.0f},
        {"OvershootPastBothEndsStopsAtTheMinimum", WBounceValue::kModeBounce, 12.0f, 0.5f, 0.0f, -12.0f},
        {"InsideMovesFreely", WBounceValue::kModeBounce, 2.0f, 0.25f, 0.75f, 2.0f},
    };
    const ScopedGlobal<float> delta(gFrameDeltaSeconds);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gFrameDeltaSeconds = 0.25f;
        WBounceValue value;
        value.Init(0.0f, 1.0f, c.speed);
        EXPECT_FLOAT_EQ(value.GetValue(), 0.0f);
        value.SetMode(c.mode);
        // Init puts the value at the minimum, so the start value has to be set after it.
        value.SetValue(c.start);
        value.Update();
        EXPECT_NEAR(value.GetValue(), c.value, 1e-6f);
        EXPECT_FLOAT_EQ(value.GetSpeed(), c.speedAfter);
    }
}

TEST(WBounceValue, SpeedScaleMultipliesTheStep)
{
    const ScopedGlobal<float> delta(gFrameDeltaSeconds);
    gFrameDeltaSeconds = 0.25f;
    WBounceValue value;
    value.Init(0.0f, 10.0f, 2.0f);
    value.SetSpeedScale(3.0f);
    value.Update();
    EXPECT_FLOAT_EQ(value.GetValue(), 1.5f);
}
