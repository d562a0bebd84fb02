/*
 * Measures the time between frames and publishes it in globals, as ticks of 1/60 second and as
 * seconds. InitFrameTime must run first, because it sets the frequency and the starting counter.
 * UpdateFrameTime then smooths each new measurement over five frames. UpdatePerformanceScale works
 * from the rate and delta published there and turns them into a slowly changing scale.
 */
#include "corvalib/Utils/WDeltaTime.h"

#include "corvalib/Debug/WLog.h"

#include <chrono>
#include <cstdint>

int64_t gFrequency = 0;
float gFrameTicks = 1.0f;
float gRealDeltaSeconds = 1.0f / 60.0f;
float gFrameDeltaSeconds = 1.0f / 60.0f;
float gDeltaTime = 1.0f;
float gTimeScale = 1.0f;
float gDeltaTimeScale = 1.0f;
float gFramesPerSecond = 1.0f;
float gAverageFramesPerSecond = 1.0f;
float gPerformanceScale = 1.0f;

namespace
{
constexpr int kTickHistory = 5;
constexpr int kRateBuckets = 5;
constexpr float kMaxFrameTicks = 15.0f;   // a quarter of a second
constexpr float kLongFrameTicks = 60.0f;  // frames longer than a second are not measured
constexpr float kTinyTicks = 0.000001f;
constexpr float kUnmeasuredRate = 1.234f;

int64_t MonotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr int64_t kMonotonicFrequency = 1000000000;

WFrameClockFn sClock = MonotonicNanoseconds;
int64_t sClockFrequency = kMonotonicFrequency;

struct RateBucket
{
    float mFrames = 0.0f;
    float mSeconds = 0.0f;
};

struct FrameClockState
{
    int64_t mPreviousCounter = 0;
    // Stands in for a frame that is too long to measure or has no frequency to measure with.
    float mPreviousRawTicks = 2.0f;
    float mTickHistory[kTickHistory] = {4.0f, 4.0f, 4.0f, 4.0f, 4.0f};
    int mHistoryPosition = 0;
    RateBucket mBuckets[kRateBuckets];
    int mCurrentBucket = 0;
    float mTotalFrames = 0.0f;
    float mTotalSeconds = 0.0f;
    double mElapsedSeconds = 0.0;
};
FrameClockState sClockState;

constexpr int kFactorWindow = 60;
constexpr float kAgainstDelaySeconds = 3.0f;

struct PerformanceState
{
    bool mWindowFilled = false;
    float mWindow[kFactorWindow] = {};
    int mWindowPosition = 0;      // the oldest value
    float mLastAccepted = 1.0f;
    int mDirection = -1;
    float mCountdown = kAgainstDelaySeconds;
};
PerformanceState sPerformance;

// Keeps a moving average over a ring of buckets, each closed once it holds more than one second of
// gFrameDeltaSeconds.
void AddToRateBuckets(FrameClockState& state)
{
    RateBucket& current = state.mBuckets[state.mCurrentBucket];
    current.mFrames += 1.0f;
    current.mSeconds += gFrameDeltaSeconds;
    state.mTotalFrames += 1.0f;
    state.mTotalSeconds += gFrameDeltaSeconds;
    if (current.mSeconds > 1.0f)
    {
        state.mCurrentBucket = (state.mCurrentBucket + 1) % kRateBuckets;
        RateBucket& next = state.mBuckets[state.mCurrentBucket];
        // The oldest bucket leaves the totals before it is cleared for reuse, so the totals keep
        // matching the buckets' contents.
        state.mTotalFrames -= next.mFrames;
        state.mTotalSeconds -= next.mSeconds;
        next = RateBucket{};
    }
    gAverageFramesPerSecond =
        state.mTotalSeconds > 0.0f ? state.mTotalFrames / state.mTotalSeconds : 1.0f;
}
} // namespace

// The choice takes full effect only at the next InitFrameTime, which copies the frequency and
// takes a new starting counter. Without that call, new counts would be compared with the old
// clock's.
void SetFrameClock(WFrameClockFn counter, int64_t frequency)
{
    if (!counter || frequency == 0)
    {
        sClock = MonotonicNanoseconds;
        sClockFrequency = kMonotonicFrequency;
        return;
    }
    sClock = counter;
    sClockFrequency = frequency;
}

void InitFrameTime()
{
    gFrameTicks = 1.0f;
    gRealDeltaSeconds = 1.0f / 60.0f;
    gFrameDeltaSeconds = 1.0f / 60.0f;
    gDeltaTime = 1.0f;
    gTimeScale = 1.0f;
    gDeltaTimeScale = 1.0f;
    gFramesPerSecond = 1.0f;
    gAverageFramesPerSecond = 1.0f;
    sClockState = FrameClockState{};

    gFrequency = sClockFrequency;
    WASSERT_TEXT(gFrequency != 0, "gFrequency.QuadPart != 0");
    sClockState.mPreviousCounter = sClock();
}

void UpdateFrameTime()
{
    FrameClockState& state = sClockState;
    const int64_t counter = sClock();
    // Subtracting as unsigned avoids signed overflow, which would be undefined.
    int64_t elapsed =
        static_cast<int64_t>(static_cast<uint64_t>(counter) - static_cast<uint64_t>(state.mPreviousCounter));
    if (elapsed < 0)
        elapsed += INT64_MAX;

    // At a frequency of 1000000000, an elapsed count of 50000000 gives 3 ticks, a frame of 1/20
    // second.
    float ticks = gFrequency != 0
        ? static_cast<float>(static_cast<double>(elapsed) * 60.0 / static_cast<double>(gFrequency))
        : state.mPreviousRawTicks;
    // A two-second load would be 120 ticks; the previous value is used instead, so the pause does
    // not enter the history or the rates.
    if (ticks > kLongFrameTicks)
        ticks = state.mPreviousRawTicks;
    state.mPreviousRawTicks = ticks;
    state.mPreviousCounter = counter;

    if (ticks > kTinyTicks)
    {
        gFramesPerSecond = 60.0f / ticks;
        AddToRateBuckets(state);
    }
    else
    {
        gFramesPerSecond = kUnmeasuredRate;
        gAverageFramesPerSecond = kUnmeasuredRate;
    }

    // The history starts at 4 ticks per entry, so a first frame of 1 tick gives (1 + 4 * 4) / 5 =
    // 3.4 ticks, and the true length is reached after five frames.
    state.mTickHistory[state.mHistoryPosition] = ticks;
    state.mHistoryPosition = (state.mHistoryPosition + 1) % kTickHistory;
    float sum = 0.0f;
    for (const float entry : state.mTickHistory)
        sum += entry;
    gFrameTicks = sum / kTickHistory;
    if (gFrameTicks > kMaxFrameTicks)
        gFrameTicks = kMaxFrameTicks;

    gRealDeltaSeconds = gFrameTicks / 60.0f;
    gFrameDeltaSeconds = gRealDeltaSeconds * gTimeScale;
    gDeltaTime = gRealDeltaSeconds * gDeltaTimeScale;
    // Adds the smoothed and capped delta without gTimeScale, so this total can differ from
    // wall-clock time.
    state.mElapsedSeconds += gRealDeltaSeconds;
}

double GetElapsedSeconds()
{
    return sClockState.mElapsedSeconds;
}

// Rates from 30 to 60 give 1. Outside that band the factor is proportional: 15 gives 0.5 and 90
// gives 1.5, limited to 0.1 below and 2 above.
float PerformanceFactor(float framesPerSecond)
{
    float factor = 1.0f;
    if (framesPerSecond < 30.0f)
        factor = framesPerSecond / 30.0f;
    else if (framesPerSecond > 60.0f)
        factor = framesPerSecond / 60.0f;
    if (factor < 0.1f)
        factor = 0.1f;
    if (factor > 2.0f)
        factor = 2.0f;
    return factor;
}

void UpdatePerformanceScale()
{
    PerformanceState& state = sPerformance;
    // The mean divides by the full window from the first call, so unused places must hold the
    // neutral 1 instead of 0.
    if (!state.mWindowFilled)
    {
        for (float& value : state.mWindow)
            value = 1.0f;
        state.mWindowFilled = true;
    }
    state.mWindow[state.mWindowPosition] = PerformanceFactor(gFramesPerSecond);
    state.mWindowPosition = (state.mWindowPosition + 1) % kFactorWindow;
    float sum = 0.0f;
    for (const float value : state.mWindow)
        sum += value;
    const float mean = sum / kFactorWindow;

    const float last = state.mLastAccepted;
    // A mean that continues the current direction is accepted at once; one against it must wait
    // for the countdown. From the initial state, a single frame at 90 gives a mean of 60.5 / 60,
    // which is above 1 while the direction is -1, so the scale stays at 1.
    const bool withDirection =
        (mean > last && state.mDirection >= 0) || (mean <= last && state.mDirection <= 0);
    if (!withDirection)
    {
        state.mCountdown -= gFrameDeltaSeconds;
        if (state.mCountdown > 0.0f)
        {
            gPerformanceScale = last;
            return;
        }
        // The opposite trend has outlasted the countdown, so it becomes the current direction and
        // its mean is accepted below.
        state.mDirection = -state.mDirection;
    }
    state.mLastAccepted = mean;
    gPerformanceScale = mean;
    // Each accepted mean restarts the delay, so time spent against the direction counts only while
    // no mean is accepted in between.
    state.mCountdown = kAgainstDelaySeconds;
}

void ResetPerformanceScaleForTest()
{
    // Clearing mWindowFilled along with the rest makes the next update refill the window with 1.
    sPerformance = PerformanceState{};
    gPerformanceScale = 1.0f;
}
