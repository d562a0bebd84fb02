#include "corvalib/Utils/WDeltaTime.h"
#include "tests/kit/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace
{
// A counter in ticks of 1/60 s, advanced by the test.
int64_t sCounter = 0;
int64_t FakeCounter()
{
    return sCounter;
}

// The clock's globals, which InitFrameTime and every measured frame rewrite: later tests read the
// frame times they had before.
struct ScopedFrameTimes
{
    ScopedGlobal<int64_t> mFrequency{gFrequency};
    ScopedGlobal<float> mTicks{gFrameTicks};
    ScopedGlobal<float> mReal{gRealDeltaSeconds};
    ScopedGlobal<float> mFrame{gFrameDeltaSeconds};
    ScopedGlobal<float> mDelta{gDeltaTime};
    ScopedGlobal<float> mTimeScale{gTimeScale};
    ScopedGlobal<float> mDeltaScale{gDeltaTimeScale};
    ScopedGlobal<float> mRate{gFramesPerSecond};
    ScopedGlobal<float> mAverageRate{gAverageFramesPerSecond};
};

class WDeltaTimeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        sCounter = 1000;
        SetFrameClock(FakeCounter, 60);
        InitFrameTime();
    }
    void TearDown() override { SetFrameClock(nullptr, 0); }

    ScopedFrameTimes mFrameTimes;

    static void Frame(int64_t ticks)
    {
        sCounter += ticks;
        UpdateFrameTime();
    }
};
} // namespace

TEST_F(WDeltaTimeTest, ValuesBeforeTheFirstFrame)
{
    EXPECT_EQ(gFrequency, 60);
    EXPECT_FLOAT_EQ(gFrameDeltaSeconds, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(gRealDeltaSeconds, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(gDeltaTime, 1.0f);
    EXPECT_EQ(GetElapsedSeconds(), 0.0);
}

TEST_F(WDeltaTimeTest, FirstFramesAreSmoothedTowardFourTicks)
{
    Frame(1);
    EXPECT_FLOAT_EQ(gFramesPerSecond, 60.0f);
    EXPECT_FLOAT_EQ(gFrameTicks, (1.0f + 4 * 4.0f) / 5.0f);
    EXPECT_FLOAT_EQ(gRealDeltaSeconds, gFrameTicks / 60.0f);
    EXPECT_FLOAT_EQ(gFrameDeltaSeconds, gRealDeltaSeconds);
    EXPECT_FLOAT_EQ(gDeltaTime, gRealDeltaSeconds);
    for (int i = 0; i < 4; ++i)
        Frame(1);
    EXPECT_FLOAT_EQ(gFrameTicks, 1.0f);
}

TEST_F(WDeltaTimeTest, AFrameLongerThanASecondReusesThePreviousTicks)
{
    for (int i = 0; i < 5; ++i)
        Frame(2);
    Frame(120);
    EXPECT_FLOAT_EQ(gFramesPerSecond, 30.0f);
    EXPECT_FLOAT_EQ(gFrameTicks, 2.0f);
    // The reused value is what the next long frame reuses too.
    Frame(600);
    EXPECT_FLOAT_EQ(gFrameTicks, 2.0f);
}

TEST_F(WDeltaTimeTest, TheFirstFrameTooLongUsesTwoTicks)
{
    Frame(120);
    EXPECT_FLOAT_EQ(gFramesPerSecond, 30.0f);
    EXPECT_FLOAT_EQ(gFrameTicks, (2.0f + 4 * 4.0f) / 5.0f);
}

TEST_F(WDeltaTimeTest, SlowFramesAreClampedToAQuarterSecond)
{
    for (int i = 0; i < 5; ++i)
        Frame(30);
    EXPECT_FLOAT_EQ(gFramesPerSecond, 2.0f);
    EXPECT_FLOAT_EQ(gFrameTicks, 15.0f);
    EXPECT_FLOAT_EQ(gRealDeltaSeconds, 0.25f);
}

TEST_F(WDeltaTimeTest, AnEmptyFrameGivesTheUnmeasuredRate)
{
    Frame(0);
    EXPECT_FLOAT_EQ(gFramesPerSecond, 1.234f);
    EXPECT_FLOAT_EQ(gAverageFramesPerSecond, 1.234f);
}

TEST_F(WDeltaTimeTest, ACounterThatRunsBackwardsCountsAsALongFrame)
{
    Frame(3);
    sCounter -= 500;
    UpdateFrameTime();
    EXPECT_FLOAT_EQ(gFramesPerSecond, 20.0f);
}

TEST_F(WDeltaTimeTest, ElapsedSecondsSumTheSmoothedDeltas)
{
    double expected = 0.0;
    for (const int64_t ticks : {1, 3, 2, 9, 90, 1})
    {
        Frame(ticks);
        expected += gRealDeltaSeconds;
    }
    EXPECT_DOUBLE_EQ(GetElapsedSeconds(), expected);
}

TEST_F(WDeltaTimeTest, AverageRateFollowsASteadyRate)
{
    for (int i = 0; i < 300; ++i)
        Frame(2);
    EXPECT_NEAR(gAverageFramesPerSecond, 30.0f, 0.5f);
    for (int i = 0; i < 150; ++i)
        Frame(4);
    // Five seconds later only the new rate is left in the buckets.
    EXPECT_NEAR(gAverageFramesPerSecond, 15.0f, 0.5f);
}

TEST(WDeltaTime, MonotonicClockMeasuresRealTime)
{
    const ScopedFrameTimes frameTimes;
    SetFrameClock(nullptr, 0);
    InitFrameTime();
    EXPECT_EQ(gFrequency, 1000000000);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    UpdateFrameTime();
    EXPECT_GT(gFramesPerSecond, 0.0f);
    EXPECT_LT(gFramesPerSecond, 600.0f);
    EXPECT_GT(GetElapsedSeconds(), 0.0);
}

TEST(WDeltaTime, PerformanceFactorTable)
{
    struct Case
    {
        float rate;
        float factor;
    };
    const Case cases[] = {{100, 100.0f / 60}, {20, 20.0f / 30}, {4, 4.0f / 30}, {2, 0.1f},
                          {150, 2.0f},        {30, 1.0f},       {60, 1.0f},     {45, 1.0f},
                          {0, 0.1f},          {29.9f, 29.9f / 30}, {60.5f, 60.5f / 60}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PerformanceFactor(c.rate), c.factor) << c.rate;
}

class WPerformanceScaleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetPerformanceScaleForTest();
        gFrameDeltaSeconds = 0.25f; // 3 seconds = 12 frames
    }
    // The window and the hysteresis go with the scale: a later frame starts from neither.
    void TearDown() override { ResetPerformanceScaleForTest(); }
    static void Frames(int count, float rate)
    {
        gFramesPerSecond = rate;
        for (int i = 0; i < count; ++i)
            UpdatePerformanceScale();
    }

    ScopedGlobal<float> mFrameDelta{gFrameDeltaSeconds};
    ScopedGlobal<float> mRate{gFramesPerSecond};
    ScopedGlobal<float> mScale{gPerformanceScale};
};

TEST_F(WPerformanceScaleTest, ADropIsTakenAtOnceAtStart)
{
    Frames(1, 15.0f); // factor 0.5
    EXPECT_FLOAT_EQ(gPerformanceScale, (59.0f + 0.5f) / 60.0f);
    Frames(59, 15.0f);
    EXPECT_NEAR(gPerformanceScale, 0.5f, 1e-5f);
}

TEST_F(WPerformanceScaleTest, ARiseMustLastThreeSeconds)
{
    Frames(60, 15.0f);
    const float low = gPerformanceScale;
    Frames(11, 45.0f); // factor 1: the mean rises against the downward direction
    EXPECT_FLOAT_EQ(gPerformanceScale, low);
    Frames(1, 45.0f);  // the twelfth frame completes 3 seconds
    EXPECT_FLOAT_EQ(gPerformanceScale, (48 * 0.5f + 12 * 1.0f) / 60.0f);
    // Rising is now the direction: further rises are taken at once.
    Frames(1, 45.0f);
    EXPECT_FLOAT_EQ(gPerformanceScale, (47 * 0.5f + 13 * 1.0f) / 60.0f);
    // And a drop now has to wait.
    const float high = gPerformanceScale;
    Frames(11, 6.0f);
    EXPECT_FLOAT_EQ(gPerformanceScale, high);
    Frames(1, 6.0f);
    EXPECT_LT(gPerformanceScale, high);
}

TEST_F(WPerformanceScaleTest, ASteadyMeanWhileRisingCountsAsAMoveAgainst)
{
    Frames(60, 15.0f);
    Frames(12, 45.0f); // the rise is accepted: the direction is up
    Frames(48, 45.0f); // every further rise is taken at once, up to a window of all 1
    EXPECT_FLOAT_EQ(gPerformanceScale, 1.0f);
    Frames(11, 45.0f); // steady: counted against the rise
    EXPECT_FLOAT_EQ(gPerformanceScale, 1.0f);
    Frames(1, 15.0f);  // so the first real drop completes the 3 seconds
    EXPECT_LT(gPerformanceScale, 1.0f);
}
