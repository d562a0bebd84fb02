/*
 * Checks the screen that logs the player in again after a game: it waits a quarter second, makes
 * four connecting runs in a fixed order and opens the nation list, or drops the login client and
 * opens a login screen when a run fails. ScriptedFromGameScreen overrides RunConnecting, so
 * results come from a list and the calls are recorded while the rest of the screen's logic runs
 * unchanged. Commands climb from the screen manager through a real CFrontEnd to a plain
 * WCommander. The login client and user record are globals that SetUp creates and TearDown
 * deletes.
 */
#include "source/frontend/CFromGameScreen.h"

#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/frontend/CConnectingScreen.h"
#include "source/frontend/CFrontEnd.h"
#include "source/frontend/CLoginScreen.h"
#include "source/game/CVeskApp.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/kit/ScreenHarness.h"

#include "tests/frontend/FrontEndScreenCode.h"

#include "tests/kit/ScopedFrontEndState.h"
#include "tests/kit/ScopedGlobals.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The title is a std::string so that the defaulted comparison compares characters; with the const
// char* handed to RunConnecting it would compare addresses.
struct Step
{
    int32_t state;
    std::string title;
    bool operator==(const Step&) const = default;
};

// The four connecting-screen runs answered from a script instead of the login server.
class ScriptedFromGameScreen final : public CFromGameScreen
{
public:
    explicit ScriptedFromGameScreen(std::vector<int32_t> results) : CFromGameScreen(nullptr), mResults(std::move(results)) {}

    std::vector<Step> mSteps;
    std::function<void()> mDuringRun; // what happens inside each connecting run

protected:
    int32_t RunConnecting(int32_t state, const char* titleKey, bool) override
    {
        // The call is recorded before the callback, so the index below is that of the current run:
        // the first run takes mResults[0]. Runs past the end of the list succeed, which lets a
        // test give just the results it cares about.
        mSteps.push_back({state, titleKey});
        if (mDuringRun)
            mDuringRun();
        EXPECT_EQ(gConnectState, 0) << "nothing else sets the state";
        const size_t index = mSteps.size() - 1;
        return index < mResults.size() ? mResults[index] : CConnectingScreen::kResultOk;
    }

private:
    std::vector<int32_t> mResults;
};

class CFromGameScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!mHarness.IsReady())
            GTEST_SKIP() << "no display";
        WNetStartUp();
        // What the login screen kept before the game.
        gUserInfo = new UserInfo;
        std::copy_n(u"demo", 5, gUserInfo->mAccountName);
        std::copy_n(u"demo", 5, gUserInfo->mPassword);
        gUserInfo->mLoginOrigin = 1;
        // A leftover value: the screen has to bring it to 0 before the first connecting run, which
        // RunConnecting above checks.
        gConnectState = 5;
        // A client that never reaches a server: the screen makes none when one exists.
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, 1);
        gCLoginNetIO = new CLoginNetIOClient("127.0.0.1", "English");
        mFrontEnd = std::make_unique<CFrontEnd>(&mScreens);
        mFrontEnd->SetSuperCommander(&mApp);
        mScreens.SetSuperCommander(mFrontEnd.get());
        mScreens.CreateBaseGroup();
        gDeltaTime = 0.1f;
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when no front end was made. The front end is
        // stopped and destroyed before the login client and the user record are deleted.
        if (mFrontEnd)
            mFrontEnd->Stop(false);
        mFrontEnd.reset();
        delete gCLoginNetIO;
        gCLoginNetIO = nullptr;
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, 0);
        delete gUserInfo;
        gUserInfo = nullptr;
    }

    // Shows the screen and runs its updates until it has been replaced (at most 10).
    ScriptedFromGameScreen* Show(std::vector<int32_t> results, int* outUpdates)
    {
        auto* screen = new ScriptedFromGameScreen(std::move(results));
        mFrontEnd->ChangeScreen(kScreenFromGame, screen);
        *outUpdates = 0;
        // The caller can still read a screen that has been replaced, because the front end deletes
        // retired screens in its own Update, which is not called here. The limit of 10 ends the
        // loop if the screen is never replaced.
        while (mScreens.GetCurrentScreen() == screen && *outUpdates < 10)
        {
            screen->Update();
            ++*outUpdates;
        }
        return screen;
    }

    // The screens set the login state and the front end's (a fresh login screen); the test clock.
    ScopedFrontEndState mFrontEndState;
    ScopedGlobal<int32_t> mConnectState{gConnectState};
    ScopedGlobal<float> mDelta{gDeltaTime};
    ScreenHarness mHarness;
    WCommander mApp;
    WScreenManager mScreens;
    std::unique_ptr<CFrontEnd> mFrontEnd;
};

const std::vector<Step> kAllSteps = {
    {CConnectingScreen::kStateVersionCheck, "$Loading.Reconnecting"},
    {CConnectingScreen::kStateRelogin, "$Loading.Reconnecting"},
    {CConnectingScreen::kStateNationList, "$Loading.Requesting Nation Info"},
    {CConnectingScreen::kStateCardList, "$Loading.Requesting Card Info"},
};
} // namespace

TEST_F(CFromGameScreenTest, AfterAQuarterSecondItLogsInAgainAndOpensTheNationList)
{
    int updates = 0;
    // The wait adds up to 0.2 after two updates and 0.3 after the third, which passes 0.25. The
    // list holds three results, so the fourth run takes the default success.
    ScriptedFromGameScreen* screen =
        Show({CConnectingScreen::kResultOk, CConnectingScreen::kResultRealmChanged, CConnectingScreen::kResultQuit}, &updates);
    EXPECT_EQ(gUserInfo->mLoginOrigin, 0);
    EXPECT_EQ(updates, 3) << "0.25 s in steps of 0.1 s";
    EXPECT_EQ(screen->mSteps, kAllSteps) << "911 and 100 count as success";
    EXPECT_EQ(FrontEndScreenCode(mScreens.GetCurrentScreen()), kScreenNationManagement);
    EXPECT_NE(gCLoginNetIO, nullptr);
}

// One frame's update of the screen, as the application's cycle runs it.
class ScreenCycle final : public WCycleUpdater
{
public:
    explicit ScreenCycle(WMenuScreen* screen) : mScreen(screen) {}
    void Update() override { mScreen->Update(); }

private:
    WMenuScreen* mScreen;
};

TEST_F(CFromGameScreenTest, AFrontEndAskedToGoDuringTheConnectingRunsShowsNothingMore)
{
    // Declared before app, so that these two are destroyed after it, once its destructor has run.
    ScopedGlobal<WApplication*> master{WApplication::cMasterApp};
    ScopedGlobal<bool> done{gAppDone};
    gAppDone = false;
    CVeskApp app;
    auto* screen = new ScriptedFromGameScreen({});
    mFrontEnd->ChangeScreen(kScreenFromGame, screen);
    bool pendingInRun = false;
    // The screen outlives this test body and the lambda refers to the body's locals, so the screen
    // must not be updated again once the body ends.
    screen->mDuringRun = [&] {
        app.KillGameMode();
        pendingInRun = app.IsModeSwitchPending();
    };
    ScreenCycle cycle(screen);
    // The loop ends after the update in which the first run was recorded. The switch was pending
    // inside that run and no longer is afterwards, so it is carried out within the same
    // app.Update().
    for (int frame = 0; frame < 10 && screen->mSteps.empty(); ++frame)
        app.Update();
    EXPECT_TRUE(pendingInRun) << "a switch asked for inside the cycle waits";
    EXPECT_FALSE(app.IsModeSwitchPending());
    EXPECT_EQ(mScreens.GetCurrentScreen(), screen) << "no nation list on a front end on its way out";
}

TEST_F(CFromGameScreenTest, AFailedStepDropsTheLoginClientAndOpensAFreshLoginScreen)
{
    for (size_t failing = 0; failing < kAllSteps.size(); ++failing)
    {
        SCOPED_TRACE(failing);
        // The previous pass ended with the client deleted, and the screen would make its own if it
        // found none.
        if (!gCLoginNetIO)
            gCLoginNetIO = new CLoginNetIOClient("127.0.0.1", "English");
        // For failing = 2 the script is success, success, failure, and the expected calls are the
        // first three steps: nothing may run after a failure.
        std::vector<int32_t> results(failing, CConnectingScreen::kResultOk);
        results.push_back(CConnectingScreen::kResultFailed);
        int updates = 0;
        ScriptedFromGameScreen* screen = Show(results, &updates);
        EXPECT_EQ(screen->mSteps, std::vector<Step>(kAllSteps.begin(), kAllSteps.begin() + failing + 1));
        EXPECT_NE(dynamic_cast<CLoginScreen*>(mScreens.GetCurrentScreen()), nullptr);
        EXPECT_EQ(gCLoginNetIO, nullptr);
        mFrontEnd->Update();
    }
}

TEST_F(CFromGameScreenTest, ThePlayerCannotInterruptIt)
{
    auto* screen = new ScriptedFromGameScreen({});
    mFrontEnd->ChangeScreen(kScreenFromGame, screen);
    WInputEventData data;
    data.mCode = kNavCancel;
    // The cancel key is reported as handled, yet it neither closes the screen nor ends the wait.
    EXPECT_EQ(screen->HandleInputEvent(kInputNavigation, data), 1);
    EXPECT_EQ(mScreens.GetCurrentScreen(), screen);
    EXPECT_TRUE(screen->IsPending());
}

// The editor is entered from the login screen without a login: nothing is kept to log in with,
// and the server would only refuse an empty name or password with a box nobody asked for.
TEST_F(CFromGameScreenTest, WithoutAKeptAccountItGoesStraightToAFreshLoginScreen)
{
    // Name and password are both needed: the second case has a name and still makes no run. The
    // record itself may also be null.
    const struct
    {
        const char* what;
        const char16_t* name;
        const char16_t* password;
        bool record;
    } cases[] = {
        {"no login before the game", u"", u"", true},
        {"a refused login wiped the password", u"demo", u"", true},
        {"no account record", u"", u"", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        delete gUserInfo;
        gUserInfo = nullptr;
        if (c.record)
        {
            gUserInfo = new UserInfo;
            std::copy_n(c.name, std::char_traits<char16_t>::length(c.name) + 1, gUserInfo->mAccountName);
            std::copy_n(c.password, std::char_traits<char16_t>::length(c.password) + 1, gUserInfo->mPassword);
        }
        if (!gCLoginNetIO)
            gCLoginNetIO = new CLoginNetIOClient("127.0.0.1", "English");
        int updates = 0;
        ScriptedFromGameScreen* screen = Show({}, &updates);
        EXPECT_TRUE(screen->mSteps.empty()) << "no connecting run";
        EXPECT_EQ(updates, 1) << "no quarter second's wait";
        EXPECT_NE(dynamic_cast<CLoginScreen*>(mScreens.GetCurrentScreen()), nullptr);
        EXPECT_EQ(gCLoginNetIO, nullptr) << "the login client goes with the attempt";
        mFrontEnd->Update();
    }
}
