#pragma once
// A fixture for the front end's end-to-end roads: a screen harness (Xvfb, test clock), the local
// test realm serviced once a frame (also inside the nested frames of modal screens), the login
// layouts on disk, the game settings, and a screen manager under a front end once a test has
// written its screen table and called StartFrontEnd. Header only: each road test file takes it.

#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "source/frontend/CConnectingScreen.h"
#include "source/frontend/CFrontEnd.h"
#include "tests/frontend/FrontEndScreenCode.h"
#include "source/game/CGameSettings.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/kit/ScopedFrontEndState.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScreenHarness.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/TestRealm.h"
#include "tests/kit/TestRealmUpdater.h"
#include "tools/sampledata/LoginLayouts.h"
#include "tools/writers/ScreenTableWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

class FrontEndRoadFixture : public testing::Test
{
protected:
    // Derived SetUps call this first and return when IsSkipped() or HasFatalFailure().
    void SetUp() override
    {
        if (!mHarness.IsReady())
            GTEST_SKIP() << "no display";
        WNetStartUp();
        ASSERT_TRUE(mRealm.IsListening());
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, mRealm.GetPort());
        for (const auto& [path, bytes] : LoginLayoutFiles())
            ASSERT_TRUE(WriteWholeFile(path, bytes));
        gGameSettings = &mSettings;
        mSettings.mLanguage = "English";
    }
    void TearDown() override
    {
        if (!mHarness.IsReady())
            return;
        mFrontEnd.reset();
        mManager.reset();
        delete gCLoginNetIO;
        gCLoginNetIO = nullptr;
        delete gUserInfo;
        gUserInfo = nullptr;
        gGameSettings = nullptr;
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, 0);
        WNetShutDown();
    }

    // The screen table: the login and main screens on the login layout, then each of otherCodes
    // on any layout (the connecting screen's), for screens the road only has to reach.
    static void WriteScreenTable(std::initializer_list<int32_t> otherCodes)
    {
        ScreenTableWriter screens;
        screens.AddScreen(kScreenLogin, kLoginLayoutPath);
        screens.AddScreen(kScreenMain, kLoginLayoutPath);
        for (const int32_t code : otherCodes)
            screens.AddScreen(code, "gui/front_end/scr_connecting.slb");
        ASSERT_TRUE(WriteWholeFile("gui/front_end/screen_list.slb", screens.Build()));
    }

    // The screen manager on the written screen table, under the front end.
    void StartFrontEnd()
    {
        mManager = std::make_unique<WScreenManager>();
        mManager->CreateBaseGroup();
        mManager->LoadScreenTable("gui/front_end/screen_list.slb");
        mFrontEnd = std::make_unique<CFrontEnd>(mManager.get(), nullptr);
        mManager->SetSuperCommander(mFrontEnd.get());
    }

    void ShowScreen(int32_t code) { mFrontEnd->HandleCommand(CFrontEnd::kCmdShowScreen, &code); }

    // The screen of a screen code (its stand-in or its own class) is current.
    bool IsScreenCurrent(int32_t code) const { return FrontEndScreenCode(mManager->GetCurrentScreen()) == code; }
    // Runs frames until the screen of code is current, at most limit of them.
    bool RunUntilScreen(int32_t code, int limit)
    {
        for (int i = 0; i < limit && !IsScreenCurrent(code); ++i)
            mHarness.RunFrames(1);
        return IsScreenCurrent(code);
    }

    // The login screens set the front end's state and the login state as they go.
    ScopedFrontEndState mFrontEndState;
    ScopedGlobal<int32_t> mConnectState{gConnectState};
    ScopedGlobal<uint8_t> mQueued{gLoginQueued};
    ScreenHarness mHarness;
    TestRealm mRealm{0, [](const std::string&) {}};
    TestRealmUpdater mRealmUpdater{mRealm};
    CGameSettings mSettings;
    std::unique_ptr<WScreenManager> mManager;
    std::unique_ptr<CFrontEnd> mFrontEnd;
};
