#include "corvalib/Utils/WCycleUpdater.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{
std::string sCalls;

// Records its name on each Update, then runs whatever the test gives it.
class Recorder : public WCycleUpdater
{
public:
    explicit Recorder(char name) : mName(name) {}
    void Update() override
    {
        sCalls += mName;
        if (mAction)
            mAction();
    }
    char mName;
    std::function<void()> mAction;
};

class WCycleUpdaterTest : public testing::Test
{
protected:
    void SetUp() override { sCalls.clear(); }
};
} // namespace

TEST_F(WCycleUpdaterTest, RunsInRegistrationOrderAndCountsTheLive)
{
    const int before = WCycleUpdater::GetUpdaterCount();
    {
        Recorder a('A');
        Recorder b('B');
        Recorder c('C');
        EXPECT_EQ(WCycleUpdater::GetUpdaterCount(), before + 3);
        RunCycleUpdaters();
        RunCycleUpdaters();
        EXPECT_EQ(sCalls, "ABCABC");
    }
    EXPECT_EQ(WCycleUpdater::GetUpdaterCount(), before);
}

TEST_F(WCycleUpdaterTest, AnUpdaterMadeDuringARunWaitsForTheNextRun)
{
    Recorder a('A');
    std::unique_ptr<Recorder> made;
    a.mAction = [&] {
        if (!made)
            made = std::make_unique<Recorder>('N');
    };
    RunCycleUpdaters();
    EXPECT_EQ(sCalls, "A");
    RunCycleUpdaters();
    EXPECT_EQ(sCalls, "AAN");
}

TEST_F(WCycleUpdaterTest, DestroyingALaterUpdaterDuringTheRunPreventsItsUpdate)
{
    Recorder a('A');
    auto b = std::make_unique<Recorder>('B');
    Recorder c('C');
    a.mAction = [&] { b.reset(); };
    RunCycleUpdaters();
    EXPECT_EQ(sCalls, "AC");
}

TEST_F(WCycleUpdaterTest, AnUpdaterMayDestroyItselfDuringItsUpdate)
{
    Recorder* self = new Recorder('S');
    Recorder after('T');
    self->mAction = [self] { delete self; };
    RunCycleUpdaters();
    RunCycleUpdaters();
    EXPECT_EQ(sCalls, "STT");
}

TEST_F(WCycleUpdaterTest, ANestedRunIsAFrameOfItsOwnAndTheOuterRunThenStops)
{
    // A modal dialog: B's Update runs a whole frame (and so a nested run) inside itself.
    Recorder a('A');
    Recorder b('B');
    Recorder c('C');
    int depth = 0;
    b.mAction = [&] {
        if (depth++ == 0)
            RunCycleUpdaters();
    };
    RunCycleUpdaters();
    // Outer: A, B (nested: A, B, C); the nested run took over the frame, so the outer run
    // stops and C is not called a second time.
    EXPECT_EQ(sCalls, "ABABC");
    RunCycleUpdaters();
    EXPECT_EQ(sCalls, "ABABCABC") << "the next frame runs whole";
}

TEST_F(WCycleUpdaterTest, UpdatersDestroyedInANestedRunAreNotCalledByTheOuterRun)
{
    Recorder a('A');
    auto c = std::make_unique<Recorder>('C');
    Recorder d('D');
    bool nested = false;
    a.mAction = [&] {
        if (nested)
            return;
        nested = true;
        RunCycleUpdaters(); // inside: D destroys C after C already ran here
    };
    d.mAction = [&] {
        if (nested)
            c.reset();
    };
    RunCycleUpdaters();
    EXPECT_EQ(sCalls, "AACD");
}

TEST_F(WCycleUpdaterTest, UpdatersMadeInANestedRunJoinTheNestedRunsOfLaterFramesOnly)
{
    Recorder a('A');
    std::unique_ptr<Recorder> made;
    int frames = 0;
    a.mAction = [&] {
        if (frames++ > 0)
            return;
        made = std::make_unique<Recorder>('N');
        RunCycleUpdaters(); // a later frame: N is registered by now
    };
    RunCycleUpdaters();
    // The outer snapshot predates N: it is called by the nested run only.
    EXPECT_EQ(sCalls, "AAN");
}
