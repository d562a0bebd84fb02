#pragma once
// The program's start-up as far as the front end needs it, on a copy of the sample data set in
// the working folder: archives, settings, English texts, the fonts, the card list, networking, a
// screen manager and the message-box manager on the message layout, the game's application
// answering with them. The window is the harness's (640 x 480, scaled as set-up scales). Derived
// fixtures point the login client at their server after SetUp. Also: reading the drawn frame back
// and saving it as a picture. Header only: each front-end road test file takes it.

#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WFontManager2d.h"
#include "corvalib/Graphics/WGraphic.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Net/WNetNode.h"
#include "source/frontend/CConnectingScreen.h"
#include "source/frontend/CFrontEnd.h"
#include "source/frontend/CLoginScreen.h"
#include "source/frontend/CNewNation.h"
#include "source/game/CGameMessageBox.h"
#include "source/game/CGameSettings.h"
#include "source/game/CVeskApp.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/CMapList.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/frontend/FrontEndScreenCode.h"
#include "tests/kit/FrameBmp.h"
#include "tests/kit/ProgramRoadFixture.h"
#include "tests/kit/SampleDataFolder.h"
#include "tests/kit/ScopedFrontEndState.h"
#include "tests/kit/ScopedTextDatabase.h"
#include "tests/kit/ScreenHarness.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

// Empties the nation table and the city list that the nation screens fill, as every test starts.
inline void ForgetNations()
{
    NationTable& table = GetNationTable();
    for (NationInfo& nation : table.mNations)
        nation.ClearRecord();
    std::memset(table.mTexts, 0, sizeof(table.mTexts));
    table.mCount = 0;
    gpCurrNationRef = nullptr;
    gCityFactionList.clear();
}

// The game's application without its set-up: the fixture's managers stand in for the ones set-up
// makes, so the front end and its dialogs find them where they look (the master application).
// Starting the domain mode (1052) is only recorded: the roads end where the front end does.
class SampleFrontEndApp final : public CVeskApp
{
public:
    CGameMessageBox* GetMessageBoxManager() const override { return mBoxes; }
    WScreenManager* GetScreenManager() const override { return mScreens; }
    int HandleCommand(int command, void* ioParam) override
    {
        if (command != kCommandDomainMode)
            return CVeskApp::HandleCommand(command, ioParam);
        ++mDomainStarts;
        return 1;
    }

    CGameMessageBox* mBoxes = nullptr;
    WScreenManager* mScreens = nullptr;
    int mDomainStarts = 0;
};

class SampleFrontEndFixture : public testing::Test
{
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    static std::filesystem::path ArtifactsFolder()
    {
#ifdef VESK_ARTIFACTS_DIR
        return VESK_ARTIFACTS_DIR;
#else
        return {};
#endif
    }

    // Derived SetUps call this first and return when IsSkipped() or HasFatalFailure().
    void SetUp() override
    {
        namespace fs = std::filesystem;
        if (!mHarness.IsReady())
            GTEST_SKIP() << "no display";
        const fs::path sampleData = SampleDataFolder();
        if (sampleData.empty() || !fs::is_directory(sampleData))
            GTEST_SKIP() << "no sample data: build the sampledata target first";
        mStarted = true; // from here TearDown undoes what a failed step left
        fs::copy(sampleData, fs::current_path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);

        WFile::ClearSearchDirs();
        WFile::AddSearchDir("./", false);
        LoadBlockFile("blockfiles/init.blk");
        LoadBlockFile("blockfiles/common.blk");
        gGameSettings = new CGameSettings;
        gGameSettings->mLanguage = "English";
        // The database outlives a test; a later test of the same program finds English loaded.
        if (gTextDatabase.FindLanguage("English") == nullptr)
            gTextDatabase.LoadLanguages("Language", "English");
        gTextDatabase.SetLanguage("English");
        WFontManager2d* fonts = WFontManager2d::GetInstance();
        fonts->Init(10);
        ASSERT_TRUE(fonts->LoadFontList("fonts/fontlist_russian.slb"));

        // The nation screens read card armies against the card list set-up loads.
        gCardList = new CCardList;
        gCardList->Load();

        WNetStartUp();
        mScreens.CreateBaseGroup();
        mBoxes.SetScreenManager(&mScreens);
        mBoxes.SetLayoutName(CGameMessageBox::kLayout);
        mApp.mBoxes = &mBoxes;
        mApp.mScreens = &mScreens;
    }

    void TearDown() override
    {
        if (!mStarted)
            return;
        if (mFrontEnd)
        {
            mFrontEnd->Stop(false);
            mFrontEnd.reset();
        }
        mScreens.Shutdown(true);
        WCommander::SwitchTarget(nullptr);
        delete gCLoginNetIO;
        gCLoginNetIO = nullptr;
        delete gUserInfo;
        gUserInfo = nullptr;
        delete gMapList;
        gMapList = nullptr;
        delete gCardList;
        gCardList = nullptr;
        delete gGameSettings;
        gGameSettings = nullptr;
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, 0);
        WNetShutDown();
        WFontManager2d::GetInstance()->FreeList();
        UnloadBlockFile("blockfiles/common.blk");
        UnloadBlockFile("blockfiles/init.blk");
    }

    // The front end's own start, as the application's StartFrontEnd makes it.
    void StartFrontEnd()
    {
        mFrontEnd = std::make_unique<CFrontEnd>(&mScreens, &mBoxes);
        mFrontEnd->SetSuperCommander(&mApp);
        mFrontEnd->Start();
    }

    bool RunUntil(const std::function<bool()>& done, int limit)
    {
        for (int i = 0; i < limit && !done() && !gAppDone; ++i)
            mHarness.RunFrames(1);
        return done();
    }
    bool IsScreenCurrent(int32_t code) const { return FrontEndScreenCode(mScreens.GetCurrentScreen()) == code; }

    CLoginScreen* LoginScreen() const { return dynamic_cast<CLoginScreen*>(mScreens.GetCurrentScreen()); }
    // From the front end's start (splash skipped) to the nation list, logging in through the
    // window as the player does; `frames` bounds the road after OK.
    void LogInFromTheStart(const std::u16string& name, const std::u16string& password, int frames)
    {
        gGameSettings->mSkipLegal = true;
        StartFrontEnd();
        ASSERT_TRUE(RunUntil([this] { return LoginScreen() != nullptr; }, 5));
        mHarness.RunFrames(2);
        TypeLogin(name, password);
        PressOk();
        ASSERT_TRUE(mHarness.RunScript(600));
        ASSERT_TRUE(RunUntil([this] { return IsScreenCurrent(kScreenNationManagement); }, frames));
    }
    // Clicks into each field and types into it through the window's character messages: what a
    // player's hands do.
    void TypeLogin(const std::u16string& name, const std::u16string& password)
    {
        ASSERT_TRUE(mHarness.ClickById(static_cast<int32_t>(CLoginScreen::kNameTextId)));
        mHarness.TypeText(name);
        ASSERT_TRUE(mHarness.ClickById(static_cast<int32_t>(CLoginScreen::kPasswordTextId)));
        mHarness.TypeText(password);
        mHarness.Wait(1);
    }
    void PressOk() { ASSERT_TRUE(mHarness.ClickById(static_cast<int32_t>(CLoginScreen::kOkButtonId))); }

    // The frame drawn as the frame loop draws it, read back before the swap (rows bottom-up).
    std::vector<uint8_t> ReadFrame() { return ReadProgramFrame(kWidth, kHeight); }

    // Scaling as set-up turns it on, with the settings' default factor (0: logical = window).
    ScopedTextDatabase mTexts;
    ScopedFrontEndState mFrontEndState; // as a program that just started has it
    // What the login and nation screens leave of their run.
    ScopedGlobal<int32_t> mConnectState{gConnectState};
    ScopedGlobal<uint8_t> mQueued{gLoginQueued};
    ScopedGlobal<int32_t> mDeleteIndex{gDeleteNationIndex};
    ScreenHarness mHarness{kWidth, kHeight, 0.0f, 768};
    SampleFrontEndApp mApp;
    WScreenManager mScreens;
    CGameMessageBox mBoxes;
    std::unique_ptr<CFrontEnd> mFrontEnd;
    bool mStarted = false;
};
