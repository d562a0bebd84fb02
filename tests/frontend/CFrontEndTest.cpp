/*
 * Checks how CFrontEnd chooses, replaces, stacks and deletes screens. A screen's command climbs
 * through the screen manager to the front end, and what the front end passes on lands in
 * RecordingApp, where the tests read it. A replaced screen leaves the display at once but waits in
 * a retired list until the front end's next Update, because the request may have come from that
 * screen's own code. The card management code pushes a screen instead: the one below is kept and
 * rebuilt on back. Start count, splash flag and state are globals that steer Start and outlive a
 * front end.
 */
#include "source/frontend/CFrontEnd.h"

#include "corvalib/Interface/WScreenManager.h"
#include "source/frontend/CConnectingScreen.h"
#include "source/frontend/CFromGameScreen.h"
#include "source/frontend/CLegalScreen.h"
#include "source/frontend/CLoginScreen.h"
#include "source/game/CGameSettings.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/CMapList.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/kit/ScopedFrontEndState.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScreenHarness.h"
#include "tests/frontend/FrontEndScreenCode.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/ScreenTableWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

namespace
{
// Stands in for the application: records the commands that climb past the front end.
class RecordingApp final : public WCommander
{
public:
    // The chain ends here, as nothing is passed to the base class. A recorded command is one the
    // front end did not keep to itself; kCmdShowScreen arrives even when the front end has acted
    // on it.
    int HandleCommand(int command, void*) override
    {
        mCommands.push_back(command);
        return 7;
    }
    std::vector<int> mCommands;
};

// A screen that replaces itself through the chain and then keeps using its own members, as the
// login screen does at the end of its login; ASan reports it if it was deleted under it.
class SelfReplacingScreen final : public WMenuScreen
{
public:
    static constexpr int kCmdReplace = 4242;

    explicit SelfReplacingScreen(bool* deleted) : mDeleted(deleted) {}
    ~SelfReplacingScreen() override { *mDeleted = true; }

    int HandleCommand(int command, void* ioParam) override
    {
        if (command != kCmdReplace)
            return WMenuScreen::HandleCommand(command, ioParam);
        ReplaceAndCarryOn();
        return 1;
    }
    void Update() override
    {
        if (mReplaceInUpdate)
        {
            // Cleared before the replacement, so that a further update of this screen would not
            // ask for another one.
            mReplaceInUpdate = false;
            ReplaceAndCarryOn();
        }
        WMenuScreen::Update();
    }

    bool mReplaceInUpdate = false;
    int mStepsAfterReplace = 0;

private:
    void ReplaceAndCarryOn()
    {
        int32_t code = kScreenNationManagement;
        // Calling the base class sends the command up the chain without going through the override
        // above. When the call returns the screen has already been replaced, and the increment
        // then writes to a member: had the object been deleted during the call, this is where
        // freed memory would be touched.
        WMenuScreen::HandleCommand(CFrontEnd::kCmdShowScreen, &code);
        ++mStepsAfterReplace;
    }
    bool* mDeleted;
};

// A screen that counts how often its layout is built; sets a flag when deleted.
class CountingScreen final : public WMenuScreen
{
public:
    explicit CountingScreen(bool* deleted) : mDeleted(deleted) {}
    ~CountingScreen() override { *mDeleted = true; }
    void OnScreenLoaded(ScreenData* data) override
    {
        WMenuScreen::OnScreenLoaded(data);
        ++mLoads;
    }
    int mLoads = 0;

private:
    bool* mDeleted;
};

class CFrontEndTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!mHarness.IsReady())
            GTEST_SKIP() << "no display";
        mFrontEnd = std::make_unique<CFrontEnd>(&mScreens);
        mFrontEnd->SetSuperCommander(&mApp);
        // Commands that climb out of the screen manager reach the front end, and from there mApp.
        mScreens.SetSuperCommander(mFrontEnd.get());
        mScreens.CreateBaseGroup();
    }
    void TearDown() override
    {
        // SetUp may have skipped before a front end was made. Otherwise Stop takes the current
        // screen down while the map list, settings and user record still exist.
        if (mFrontEnd)
            mFrontEnd->Stop(false);
        mFrontEnd.reset();
        delete gMapList;
        gMapList = nullptr;
        delete gGameSettings;
        gGameSettings = nullptr;
        delete gUserInfo;
        gUserInfo = nullptr;
    }

    WMenuScreen* Current() const { return mScreens.GetCurrentScreen(); }

    ScopedFrontEndState mFrontEndState; // as a program that just started has it
    // The screens it opens set the login state.
    ScopedGlobal<int32_t> mConnectState{gConnectState};
    ScopedGlobal<uint8_t> mQueued{gLoginQueued};
    // Set when a test screen is deleted; a member, as the screen still current at the end of a
    // test is deleted by TearDown, after the test's own locals are gone.
    bool mScreenDeleted = false;
    ScreenHarness mHarness;
    RecordingApp mApp;
    WScreenManager mScreens;
    std::unique_ptr<CFrontEnd> mFrontEnd;
};
} // namespace

TEST_F(CFrontEndTest, StartChoosesTheFirstScreenByTheStartTable)
{
    struct Case
    {
        const char* name;
        bool skipLegal;
        uint8_t legalShown;
        int32_t starts;
        const std::type_info& screen;
        int32_t state;
    };
    // The start count decides first: at 1 the return screen opens whatever SkipLegal says. At 0,
    // SkipLegal or a splash already shown leads to the login screen. The state follows the splash
    // and not the screen: it is 2 when the splash is skipped or was shown and 1 otherwise, so a
    // later start without SkipLegal has state 1 although no splash opens.
    const Case cases[] = {
        {"first start", false, 0, 0, typeid(CLegalScreen), 1},
        {"first start, SkipLegal", true, 0, 0, typeid(CLoginScreen), 2},
        {"first start, splash already shown", false, 1, 0, typeid(CLoginScreen), 2},
        {"later start", false, 0, 1, typeid(CFromGameScreen), 1},
        {"later start, SkipLegal", true, 0, 1, typeid(CFromGameScreen), 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gGameSettings = new CGameSettings;
        gGameSettings->mSkipLegal = c.skipLegal;
        gUserInfo = new UserInfo;
        gLegalShown = c.legalShown;
        gFrontEndStarts = c.starts;
        mApp.mCommands.clear();

        mFrontEnd->Start();
        ASSERT_NE(Current(), nullptr);
        // Applied to a reference to a polymorphic class, typeid gives the type of the object
        // itself and not WMenuScreen.
        const WMenuScreen& screen = *Current();
        EXPECT_EQ(typeid(screen), c.screen);
        EXPECT_EQ(gFrontEndState, c.state);
        // A first start raises the count from 0 to 1, and a later one leaves it at 1.
        EXPECT_EQ(gFrontEndStarts, 1);
        EXPECT_EQ(gLegalShown, c.screen == typeid(CLegalScreen) ? 1 : c.legalShown);
        // 1051 goes on to the application, which ignores it.
        EXPECT_EQ(mApp.mCommands, std::vector<int>{CFrontEnd::kCmdShowScreen});

        mFrontEnd->Stop(false);
        EXPECT_EQ(Current(), nullptr);
        delete gGameSettings;
        gGameSettings = nullptr;
        delete gUserInfo;
        gUserInfo = nullptr;
        mFrontEnd = std::make_unique<CFrontEnd>(&mScreens);
        mFrontEnd->SetSuperCommander(&mApp);
    }
}

TEST_F(CFrontEndTest, ASecondStartInOneRunOpensTheReturnFromGameScreen)
{
    gUserInfo = new UserInfo;
    mFrontEnd->Start();
    EXPECT_NE(dynamic_cast<CLegalScreen*>(Current()), nullptr);
    // Stop and a new front end imitate the return from a game. The start count and the splash flag
    // are globals, so they carry over and lead the second Start to another screen.
    mFrontEnd->Stop(false);
    mFrontEnd = std::make_unique<CFrontEnd>(&mScreens);
    mFrontEnd->SetSuperCommander(&mApp);
    mFrontEnd->Start();
    EXPECT_NE(dynamic_cast<CFromGameScreen*>(Current()), nullptr);
    EXPECT_EQ(gFrontEndState, 2) << "the splash was shown: the state of the login screen stays";
}

TEST_F(CFrontEndTest, BackOnTheSplashOpensTheLoginScreenAndLaterGoesToTheApplication)
{
    int32_t code = kScreenLegal;
    mFrontEnd->HandleCommand(CFrontEnd::kCmdShowScreen, &code);
    ASSERT_NE(dynamic_cast<CLegalScreen*>(Current()), nullptr);
    EXPECT_EQ(gFrontEndState, 1);
    mApp.mCommands.clear();

    // The splash's own 901 climbs through the screen manager to the controller.
    Current()->HandleCommand(CFrontEnd::kCmdBack, nullptr);
    EXPECT_NE(dynamic_cast<CLoginScreen*>(Current()), nullptr);
    EXPECT_EQ(gFrontEndState, 2);
    // The splash asked for this from its own handler, so it is kept in the retired list for now.
    EXPECT_EQ(mFrontEnd->GetRetiredScreenCount(), 1);
    EXPECT_EQ(mApp.mCommands, std::vector<int>{CFrontEnd::kCmdShowScreen});

    mApp.mCommands.clear();
    // The login screen has no screen kept below it, so the front end has nothing to go back to and
    // passes back on, just like quit.
    mFrontEnd->HandleCommand(CFrontEnd::kCmdQuit, nullptr);
    mFrontEnd->HandleCommand(CFrontEnd::kCmdBack, nullptr);
    EXPECT_EQ(mApp.mCommands, (std::vector<int>{CFrontEnd::kCmdQuit, CFrontEnd::kCmdBack}));
}

TEST_F(CFrontEndTest, MainOpensTheLoginScreenAndTheNationListReplacesIt)
{
    int32_t code = kScreenMain;
    mFrontEnd->HandleCommand(CFrontEnd::kCmdShowScreen, &code);
    EXPECT_NE(dynamic_cast<CLoginScreen*>(Current()), nullptr);
    EXPECT_EQ(gFrontEndState, 2);

    code = kScreenNationManagement;
    mFrontEnd->HandleCommand(CFrontEnd::kCmdShowScreen, &code);
    EXPECT_EQ(FrontEndScreenCode(Current()), kScreenNationManagement);
    // The nation list takes the login screen's place, so nothing is kept to go back to, and the
    // update below empties the retired list.
    EXPECT_EQ(mFrontEnd->GetScreensBelowCount(), 0);
    mFrontEnd->Update();
    EXPECT_EQ(mFrontEnd->GetRetiredScreenCount(), 0);
    EXPECT_EQ(mScreens.GetStackTop(), -1) << "replaced screens are not stacked";
}

TEST_F(CFrontEndTest, APushedScreenLeavesTheOneBelowUntilBackBringsItBackRebuilt)
{
    // Both codes on one small layout, so the screen below has something to rebuild.
    LayoutWriter layout;
    layout.AddPane(LayoutWriter::TextButton('bakb', 10, 10, 100, 30, CFrontEnd::kCmdBack, "Back"));
    ASSERT_TRUE(WriteWholeFile("gui/test.slb", layout.Build()));
    ScreenTableWriter table;
    table.AddScreen('TEST', "gui/test.slb");
    table.AddScreen(kScreenCardManagement, "gui/test.slb");
    ASSERT_TRUE(WriteWholeFile("gui/screens.slb", table.Build()));
    mScreens.LoadScreenTable("gui/screens.slb");

    auto* below = new CountingScreen(&mScreenDeleted);
    mFrontEnd->ChangeScreen('TEST', below);
    ASSERT_EQ(below->mLoads, 1);

    // Pushed from the handler of the screen below, which must survive its own call.
    int32_t code = kScreenCardManagement;
    // Going through the screen's own handler keeps its HandleCommand on the call stack while the
    // new screen is put up. Clearing or deleting it at this point would pull it away from code
    // that still has to return.
    below->HandleCommand(CFrontEnd::kCmdShowScreen, &code);
    WMenuScreen* const pushed = Current();
    EXPECT_EQ(FrontEndScreenCode(pushed), kScreenCardManagement);
    EXPECT_EQ(mScreens.GetBaseGroup()->IndexOf(below), -1) << "off the display at once";
    EXPECT_FALSE(below->IsCleared()) << "not cleared under its own handler";
    EXPECT_EQ(mFrontEnd->GetScreensBelowCount(), 1);
    // Clearing is put off to this update, when no handler of the lower screen is running. The
    // object itself is kept, so that back can build its layout a second time and mLoads goes from
    // 1 to 2.
    mFrontEnd->Update();
    EXPECT_TRUE(below->IsCleared());
    EXPECT_FALSE(mScreenDeleted);

    mApp.mCommands.clear();
    pushed->HandleCommand(CFrontEnd::kCmdBack, nullptr);
    EXPECT_EQ(Current(), below);
    EXPECT_EQ(below->mLoads, 2) << "rebuilt";
    EXPECT_FALSE(below->IsCleared());
    EXPECT_NE(mScreens.GetBaseGroup()->IndexOf(below), -1);
    EXPECT_TRUE(mApp.mCommands.empty()) << "back stayed in the front end";
    EXPECT_EQ(mFrontEnd->GetRetiredScreenCount(), 1) << "the pushed screen waits for the next update";
    mFrontEnd->Update();
    EXPECT_EQ(mFrontEnd->GetRetiredScreenCount(), 0);
    EXPECT_EQ(mFrontEnd->GetScreensBelowCount(), 0);
    EXPECT_FALSE(mScreenDeleted);
}

TEST_F(CFrontEndTest, AReplaceRetiresTheScreensKeptBelow)
{
    mFrontEnd->ChangeScreen('TEST', new CountingScreen(&mScreenDeleted));
    int32_t code = kScreenCardManagement;
    mFrontEnd->HandleCommand(CFrontEnd::kCmdShowScreen, &code);
    // The push has left the test screen below. The login screen then replaces both, so the kept
    // screen is retired too and is deleted at the next update, not during the call.
    ASSERT_EQ(mFrontEnd->GetScreensBelowCount(), 1);
    code = kScreenLogin;
    mFrontEnd->HandleCommand(CFrontEnd::kCmdShowScreen, &code);
    EXPECT_EQ(mFrontEnd->GetScreensBelowCount(), 0);
    EXPECT_FALSE(mScreenDeleted);
    mFrontEnd->Update();
    EXPECT_TRUE(mScreenDeleted);
}

TEST_F(CFrontEndTest, AScreenReplacedFromItsOwnHandlerIsDeletedOnlyAtTheNextUpdate)
{
    auto* screen = new SelfReplacingScreen(&mScreenDeleted);
    mFrontEnd->ChangeScreen('TEST', screen);
    ASSERT_EQ(Current(), screen);

    screen->HandleCommand(SelfReplacingScreen::kCmdReplace, nullptr);
    EXPECT_FALSE(mScreenDeleted);
    EXPECT_EQ(screen->mStepsAfterReplace, 1);
    EXPECT_EQ(FrontEndScreenCode(Current()), kScreenNationManagement);
    EXPECT_EQ(mScreens.GetBaseGroup()->IndexOf(screen), -1) << "off the display at once";

    // From here on screen points to a deleted object, so the test goes on with the flag alone.
    mFrontEnd->Update();
    EXPECT_TRUE(mScreenDeleted);
    EXPECT_EQ(mFrontEnd->GetRetiredScreenCount(), 0);
}

TEST_F(CFrontEndTest, AScreenReplacedFromItsOwnUpdateRunsThatUpdateToTheEnd)
{
    auto* screen = new SelfReplacingScreen(&mScreenDeleted);
    screen->mReplaceInUpdate = true;
    mFrontEnd->ChangeScreen('TEST', screen);
    // The frame loop's updaters: the front end first, then the screen replacing itself.
    mHarness.RunFrames(1);
    EXPECT_EQ(screen->mStepsAfterReplace, 1);
    EXPECT_EQ(FrontEndScreenCode(Current()), kScreenNationManagement);
    // In the frame before, the front end had its update before the screen replaced itself, so the
    // retired screen had to wait for this one.
    mHarness.RunFrames(1);
    EXPECT_TRUE(mScreenDeleted);
}

TEST_F(CFrontEndTest, AnUpdateWithNoScreenLeftQuitsUnlessTheSplashIsUp)
{
    // No screen has been opened since SetUp. State 2 then means that the program is to be left,
    // while state 1 means that the splash has gone and the login screen is next.
    gFrontEndState = 2;
    mFrontEnd->Update();
    EXPECT_EQ(mApp.mCommands, std::vector<int>{CFrontEnd::kCmdQuit});

    mApp.mCommands.clear();
    gFrontEndState = 1;
    mFrontEnd->Update();
    EXPECT_NE(dynamic_cast<CLoginScreen*>(Current()), nullptr);
    EXPECT_EQ(mApp.mCommands, std::vector<int>{CFrontEnd::kCmdShowScreen});
}

TEST_F(CFrontEndTest, AMissingScreenCodeIsRefusedWithALogLine)
{
    // The screen code is read through ioParam, so a null pointer has to be refused before it is
    // used: the result is 0 and no screen opens.
    EXPECT_EQ(mFrontEnd->HandleCommand(CFrontEnd::kCmdShowScreen, nullptr), 0);
    EXPECT_NE(ReadLog().find("ioParam != NULL"), std::string::npos);
    EXPECT_EQ(Current(), nullptr);
}
