#pragma once
// Services an in-process test realm once a frame, also inside the nested frames of modal runs;
// then runs `mOnFrame`, so a test can answer a box that a modal run puts up. Header only: the
// kit library does not link the realm.

#include "corvalib/Utils/WCycleUpdater.h"
#include "tests/kit/TestRealm.h"

#include <functional>

class TestRealmUpdater final : public WCycleUpdater
{
public:
    explicit TestRealmUpdater(TestRealm& realm) : mRealm(realm) {}
    void Update() override
    {
        mRealm.Service();
        // A copy: the step may replace itself.
        if (const std::function<void()> step = mOnFrame)
            step();
    }
    std::function<void()> mOnFrame;

private:
    TestRealm& mRealm;
};
