/*
 * Tests the life of a WApplication: the global pointers to it, the start and stop of input and
 * audio, and the order of work within one Update. TracingApp and TracingUpdater write their calls
 * to one common list, and the application's overrides then pass the call on, so its normal
 * behaviour is kept.
 */
#include "corvalib/Structure/WApplication.h"

#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/kit/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One list for all objects, so the order between application and updater can be compared. Tests
// clear it before the calls they check.
std::vector<std::string> gCalls;

class TracingApp final : public WApplication
{
public:
    void PerCycle() override
    {
        gCalls.push_back("PerCycle");
        WApplication::PerCycle();
    }
    void SmoothFrameTime() override
    {
        gCalls.push_back("SmoothFrameTime");
        WApplication::SmoothFrameTime();
    }
    void InitAudio() override
    {
        gCalls.push_back("InitAudio");
        WApplication::InitAudio();
    }
    void ShutDownAudio() override
    {
        gCalls.push_back("ShutDownAudio");
        WApplication::ShutDownAudio();
    }
};

class TracingUpdater final : public WCycleUpdater
{
public:
    void Update() override { gCalls.push_back("updater"); }
};
} // namespace

TEST(WApplication, TheLastApplicationMadeIsTheMasterUntilItGoes)
{
    EXPECT_EQ(WApplication::cMasterApp, nullptr);
    {
        TracingApp app;
        EXPECT_EQ(WApplication::cMasterApp, &app);
        // Set by hand, to show that the destructor clears this pointer as well as the master.
        gWindowApp = &app;
    }
    EXPECT_EQ(WApplication::cMasterApp, nullptr) << "no pointer to a destroyed application is left";
    EXPECT_EQ(gWindowApp, nullptr);
}

TEST(WApplication, SetUpAndShutDownStartAndStopInputAndAudio)
{
    gCalls.clear(); // an earlier application's destructor shuts its audio down too
    TracingApp app;
    app.SetUp();
    ASSERT_NE(gInputHandler, nullptr);
    EXPECT_EQ(gInputHandler->GetDeviceCount(), 1);
    app.ShutDown();
    EXPECT_EQ(gInputHandler, nullptr);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"InitAudio", "ShutDownAudio"}));
}

TEST(WApplication, UpdateSmoothsTimeBeforeTheUpdatersAndStopsOnceDone)
{
    TracingApp app;
    app.SetUp();
    // Nothing here registers the updater: creating it is enough for Update to call it.
    TracingUpdater updater;
    gCalls.clear();

    app.Update();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"PerCycle", "SmoothFrameTime", "updater"}));
    EXPECT_GT(GetElapsedSeconds(), 0.0) << "the frame clock advanced";

    gCalls.clear();
    const ScopedGlobal<bool> appDone(gAppDone);
    // Once this is set, Update must return before PerCycle, and the frame clock must stand still.
    gAppDone = true;
    const double elapsed = GetElapsedSeconds();
    app.Update();
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(GetElapsedSeconds(), elapsed);
    app.ShutDown();
}
