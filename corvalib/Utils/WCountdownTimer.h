#pragma once
// A countdown in seconds of scaled frame time (gFrameDeltaSeconds), advanced once a frame as a
// cycle updater. Main thread only.

#include "corvalib/Utils/WCycleUpdater.h"

class WCountdownTimer : public WCycleUpdater
{
public:
    WCountdownTimer() = default;

    // Unless paused, lowers the remaining time while it is 0 or more, so it stops once it is
    // negative.
    void Update() override;
    virtual void Start(float seconds, bool paused);
    // Remaining time 0 or less.
    virtual bool IsDone() const;
    virtual void Pause();
    virtual void Resume();
    virtual bool IsPaused() const;
    virtual float GetRemaining() const;

protected:
    float mRemaining = 0.0f; // seconds
    bool mPaused = false;
};
