/*
 * Keeps the started length beside the inherited remaining time, so progress is their ratio: 10
 * seconds started, 5 added at 4 remaining gives 1 - 9/15 = 0.4.
 */
#include "corvalib/Utils/WDurationTimer.h"

void WDurationTimer::Start(float seconds, bool paused)
{
    mDuration = seconds;
    WCountdownTimer::Start(seconds, paused);
}

void WDurationTimer::AddTime(float seconds)
{
    mRemaining += seconds;
    mDuration += seconds;
}

float WDurationTimer::GetDuration() const
{
    return mDuration;
}

float WDurationTimer::GetProgress() const
{
    if (mRemaining == 0.0f || mDuration == 0.0f)
        return 1.0f;
    return 1.0f - mRemaining / mDuration;
}
