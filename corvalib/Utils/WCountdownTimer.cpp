/*
 * Counts a number of seconds down by the frame's scaled time.
 */
#include "corvalib/Utils/WCountdownTimer.h"

#include "corvalib/Utils/WDeltaTime.h"

void WCountdownTimer::Update()
{
    // Because 0 passes the test, a timer standing exactly at 0 takes one more step and ends below
    // it.
    if (!mPaused && mRemaining >= 0.0f)
        mRemaining -= gFrameDeltaSeconds;
}

void WCountdownTimer::Start(float seconds, bool paused)
{
    mRemaining = seconds;
    mPaused = paused;
}

bool WCountdownTimer::IsDone() const
{
    return mRemaining <= 0.0f;
}

void WCountdownTimer::Pause()
{
    mPaused = true;
}

void WCountdownTimer::Resume()
{
    mPaused = false;
}

bool WCountdownTimer::IsPaused() const
{
    return mPaused;
}

float WCountdownTimer::GetRemaining() const
{
    return mRemaining;
}
