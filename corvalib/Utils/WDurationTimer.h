#pragma once
// A countdown that also remembers how long it was started for, to report its progress.

#include "corvalib/Utils/WCountdownTimer.h"

class WDurationTimer : public WCountdownTimer
{
public:
    WDurationTimer() = default;

    // Stores the duration, then starts the countdown.
    void Start(float seconds, bool paused) override;
    // Adds to both the remaining time and the duration.
    virtual void AddTime(float seconds);
    virtual float GetDuration() const;
    // 1 - remaining / duration, or 1 when either is 0.
    virtual float GetProgress() const;

private:
    float mDuration = 0.0f; // seconds
};
