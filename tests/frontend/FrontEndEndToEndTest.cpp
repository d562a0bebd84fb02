// The front end from its real start on the sample data set (its archives, layouts, English texts
// and fonts), under Xvfb with the screen harness's test clock: the legal splash, the login screen
// with the name and password typed through the window's messages, the login queue, the nation
// list; the "update needed" prompt answered by clicking its button; and a picture of the login
// screen kept in the build folder for people to look at.
#include "source/frontend/CFrontEnd.h"

#include "platform/win32/Win32Profile.h"

#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WFontManager2d.h"
#include "corvalib/Graphics/WGraphic.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WMessageBoxScreen.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "corvalib/Utils/WStringUtils.h"
#include "source/frontend/CAlertDownload.h"
#include "source/frontend/CConnectingScreen.h"
#include "source/frontend/CLegalScreen.h"
#include "source/frontend/CLoginQueueDialog.h"
#include "source/frontend/CLoginScreen.h"
#include "source/frontend/CStandInScreen.h"
#include "source/game/CGameMessageBox.h"
#include "source/game/CGameSettings.h"
#include "source/game/CVeskApp.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/CMapList.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/kit/SampleDataFolder.h"
#include "tests/kit/FakeLoginServer.h"
#include "tests/kit/HttpFileServer.h"
#include "tests/kit/ScopedFrontEndState.h"
#include "tests/kit/ScopedTextDatabase.h"
#include "tests/kit/ScreenHarness.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/TestRealm.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const fs::path kSampleData = SampleDataFolder();
#ifdef VESK_ARTIFACTS_DIR
const fs::path kArtifacts = VESK_ARTIFACTS_DIR;
#else
const fs::path kArtifacts;
#endif

// The game's application without its set-up: the fixture's managers stand in for the ones set-up
// makes, so the front end and its dialogs find them where they look (the master application).
class FrontEndApp final : public CVeskApp
{
public:
    CGameMessageBox* GetMessageBoxManager() const override { return mBoxes; }
    WScreenManager* GetScreenManager() const override { return mScreens; }

    CGameMessageBox* mBoxes = nullptr;
    WScreenManager* mScreens = nullptr;
};

// A login server serviced once a frame (also in the nested frames of modal screens); `mOnFrame`
// runs after each service so a test can watch the screens and act at the right moment.
class FrameServer final : public WCycleUpdater
{
public:
    void Update() override
    {
        mServer.Service();
        if (mOnFrame)
            mOnFrame();
    }

    FakeLoginServer mServer;
    std::function<void()> mOnFrame;
};

std::vector<uint8_t> QueuePosition(uint32_t position, uint32_t length)
{
    std::vector<uint8_t> body(12);
    const uint32_t words[3] = {PACKET_ID_LOGIN_QUEUE_POSITION, position, length};
    std::memcpy(body.data(), words, sizeof(words));
    return body;
}

std::vector<uint8_t> QueuedLoginSuccess(int32_t realm)
{
    const uint32_t cookie[4] = {1, 2, 3, 4};
    return FakeLoginServer::LoginSuccess(cookie, 1, 500,
                                         FakeLoginServer::Blob({FakeLoginServer::RealmRecordBytes(realm, "Local")}));
}

std::string TextOf(const WTextBox* box)
{
    char text[128] = {};
    if (box != nullptr)
        box->GetText(text, sizeof(text));
    return text;
}

// A 24-bit bottom-up BMP of RGBA rows read bottom-up by glReadPixels.
bool SaveBmp(const fs::path& path, int width, int height, const std::vector<uint8_t>& rgba)
{
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    uint8_t header[54] = {'B', 'M'};
    const auto put32 = [&header](int at, uint32_t value) { std::memcpy(header + at, &value, 4); };
    put32(2, 54 + imageBytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    header[26] = 1;  // planes
    header[28] = 24; // bits per pixel
    put32(34, imageBytes);
    std::vector<uint8_t> image(imageBytes, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* from = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            uint8_t* to = &image[y * rowBytes + static_cast<uint32_t>(x) * 3];
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(header), sizeof(header));
    file.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    return static_cast<bool>(file);
}

// The program's start-up as far as the front end needs it, on a copy of the sample data set in
// the working folder: archives, settings, English texts, the fonts, a screen manager and the
// message-box manager on the message layout. The window is the harness's (640 x 480).
class FrontEndEndToEndTest : public testing::Test
{
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    void SetUp() override
    {
        if (!mHarness.IsReady())
            GTEST_SKIP() << "no display";
        if (kSampleData.empty() || !fs::is_directory(kSampleData))
            GTEST_SKIP() << "no sample data: build the sampledata target first";
        mStarted = true; // from here TearDown undoes what a failed step left
        fs::copy(kSampleData, fs::current_path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);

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
        mServer.mServer.AddReply(PACKET_ID_REQUEST_NATION_LIST,
                                 FakeLoginServer::NationList(0, 0, FakeLoginServer::Blob({})));
        mServer.mServer.AddReply(PACKET_ID_REQUEST_CARD_LIST, FakeLoginServer::CardList({{5, 3}}));
        ASSERT_TRUE(mServer.mServer.IsListening());
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, mServer.mServer.GetPort());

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

    CLoginScreen* LoginScreen() const { return dynamic_cast<CLoginScreen*>(mScreens.GetCurrentScreen()); }
    bool RunUntil(const std::function<bool()>& done, int limit)
    {
        for (int i = 0; i < limit && !done() && !gAppDone; ++i)
            mHarness.RunFrames(1);
        return done();
    }
    bool IsStandInCurrent(int32_t code) const
    {
        const auto* screen = dynamic_cast<const CStandInScreen*>(mScreens.GetCurrentScreen());
        return screen != nullptr && screen->GetCode() == code;
    }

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
        ASSERT_TRUE(RunUntil([this] { return IsStandInCurrent(kScreenNationManagement); }, frames));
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

    // Scaling as set-up turns it on, with the settings' default factor (0: logical = window).
    ScopedTextDatabase mTexts;
    ScopedFrontEndState mFrontEndState; // as a program that just started has it
    ScreenHarness mHarness{kWidth, kHeight, 0.0f, 768};
    FrontEndApp mApp;
    WScreenManager mScreens;
    CGameMessageBox mBoxes;
    FrameServer mServer;
    std::unique_ptr<CFrontEnd> mFrontEnd;
    bool mStarted = false;
};

TEST_F(FrontEndEndToEndTest, SplashThenTypedLoginThroughTheQueueReachesTheNationList)
{
    mServer.mServer.AddReply(PACKET_ID_VERSION, FakeLoginServer::VersionReply(2, CLoginNetIOClient::kVersion));
    mServer.mServer.AddReply(PACKET_ID_LOGIN_INFO, QueuedLoginSuccess(1));
    // An earlier version's key must be gone after the rewrite.
    ASSERT_TRUE(WriteWholeFile("user.ini", std::string("\xFF\xFE[\0U\0S\0E\0R\0]\0\r\0\n\0o\0l\0d\0=\0x\0\r\0\n\0", 30)));

    StartFrontEnd();
    auto* const splash = dynamic_cast<CLegalScreen*>(mScreens.GetCurrentScreen());
    ASSERT_NE(splash, nullptr) << "the first start of a run opens the legal splash";
    auto* const sprite = dynamic_cast<WSprite*>(splash->FindChildByID(CLegalScreen::kSpriteId));
    ASSERT_NE(sprite, nullptr);
    const int frameCount = sprite->GetFrameCount();
    ASSERT_GE(frameCount, 1);

    // The splash's frames and their brightness, sampled once a frame until the login screen.
    std::vector<int> framesSeen;
    uint32_t brightest = 0;
    int splashFrames = 0;
    while (mScreens.GetCurrentScreen() == splash && splashFrames < 60 * 30)
    {
        uint32_t colour = 0;
        sprite->GetColor(&colour);
        brightest = std::max(brightest, colour >> 24);
        if (framesSeen.empty() || framesSeen.back() != sprite->GetFrame())
            framesSeen.push_back(sprite->GetFrame());
        if (splashFrames == 0)
        {
            EXPECT_EQ(colour, CLegalScreen::kOpaqueBlack) << "the splash starts black";
        }
        mHarness.RunFrames(1);
        ++splashFrames;
    }
    std::vector<int> everyFrame(static_cast<size_t>(frameCount));
    for (int i = 0; i < frameCount; ++i)
        everyFrame[static_cast<size_t>(i)] = i;
    EXPECT_EQ(framesSeen, everyFrame) << "each frame once, in order";
    EXPECT_EQ(brightest, 0xFFu) << "full brightness between the fades";
    // Four seconds a frame at the test clock's 17 ms steps; the timer must go below 0.
    const int expected = static_cast<int>(CLegalScreen::kFrameSeconds * 1000.0f / 17.0f) * frameCount;
    EXPECT_NEAR(splashFrames, expected, 2 * frameCount);

    ASSERT_TRUE(RunUntil([this] { return LoginScreen() != nullptr; }, 5));
    EXPECT_EQ(gFrontEndState, 2);
    mHarness.RunFrames(2);

    // The server puts the login in a queue, tells the place, then lets it through.
    std::string shownPosition;
    int queueFrames = 0;
    bool queueSeen = false;
    mServer.mOnFrame = [&] {
        auto* dialog = dynamic_cast<CLoginQueueDialog*>(mScreens.GetCurrentScreen());
        if (dialog == nullptr)
            return;
        queueSeen = true;
        const int32_t slot = mServer.mServer.GetFirstOpenSlot();
        if (queueFrames == 0)
            mServer.mServer.SendBody(slot, QueuePosition(3, 10));
        if (queueFrames == 30)
        {
            shownPosition = TextOf(dialog->GetQueuePosText());
            mServer.mServer.SendBody(slot, QueuePosition(0, 10));
        }
        ++queueFrames;
    };
    std::u16string typedName;
    std::u16string typedPassword;
    TypeLogin(u"demo", u"demo");
    // Read just before OK is pressed, once the characters went through the window's queue.
    mHarness.Do([&] {
        if (CLoginScreen* login = LoginScreen())
        {
            char16_t text[64] = {};
            login->GetNameText()->GetTextBox().GetTextW(text, 64);
            typedName = text;
            login->GetPasswordText()->GetTextBox().GetTextW(text, 64);
            typedPassword = text;
        }
    });
    PressOk();
    ASSERT_TRUE(mHarness.RunScript(600));
    ASSERT_TRUE(RunUntil([this] { return IsStandInCurrent(kScreenNationManagement); }, 1800));

    EXPECT_EQ(typedName, u"demo");
    EXPECT_EQ(typedPassword, u"demo");
    const FakeLoginServer& server = mServer.mServer;
    EXPECT_EQ(server.GetReceivedWithId(PACKET_ID_VERSION).size(), 1U);
    const std::vector<FakeServerMessage> logins = server.GetReceivedWithId(PACKET_ID_LOGIN_INFO);
    ASSERT_EQ(logins.size(), 1U);
    // The typed name and password are what went out (narrow or UTF-16 on the wire).
    const std::span<const uint8_t> login = logins[0].GetBody();
    const std::string sent(login.begin(), login.end());
    int demos = 0;
    for (const std::string& needle : {std::string("demo"), std::string("d\0e\0m\0o\0", 8)})
        for (size_t at = sent.find(needle); at != std::string::npos; at = sent.find(needle, at + needle.size()))
            ++demos;
    EXPECT_EQ(demos, 2) << "name and password";
    EXPECT_TRUE(queueSeen);
    EXPECT_EQ(shownPosition, "Position 3 out of 10");
    EXPECT_EQ(gLoginQueued, 0);
    EXPECT_EQ(server.GetReceivedWithId(PACKET_ID_REQUEST_NATION_LIST).size(), 1U);
    EXPECT_EQ(server.GetReceivedWithId(PACKET_ID_REQUEST_CARD_LIST).size(), 1U);

    const std::string ini = ReadWholeFile("user.ini");
    ASSERT_GE(ini.size(), 2U);
    EXPECT_EQ(static_cast<uint8_t>(ini[0]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(ini[1]), 0xFE);
    char16_t name[64] = {};
    win32::GetPrivateProfileStringW(u"USER", u"username", u"", name, 64, u"user.ini");
    EXPECT_EQ(std::u16string(name), u"demo");
    EXPECT_EQ(win32::GetPrivateProfileIntW(u"USER", u"old", -1, u"user.ini"), -1);
}

TEST_F(FrontEndEndToEndTest, UpdateNeededPromptStartsTheUpdaterOnAcceptAndTheClientQuits)
{
    // A version reply naming another version: the client must update.
    const uint16_t newer[4] = {CLoginNetIOClient::kVersion[0], static_cast<uint16_t>(CLoginNetIOClient::kVersion[1] + 1),
                               0, 0};
    mServer.mServer.AddReply(PACKET_ID_VERSION, FakeLoginServer::VersionReply(1, newer));
    // The stand-in updater records how it was started.
    ASSERT_TRUE(WriteWholeFile("VeskPatcher", "#!/bin/sh\necho \"$@\" > patcher_args.txt\n"));
    fs::permissions("VeskPatcher", fs::perms::owner_all);
    gGameSettings->mSkipLegal = true;

    StartFrontEnd();
    ASSERT_TRUE(RunUntil([this] { return LoginScreen() != nullptr; }, 5));
    mHarness.RunFrames(2);

    // Clicks the prompt's first button ("Run Updater") once the box is up.
    std::u16string acceptLabel;
    bool clicked = false;
    mServer.mOnFrame = [&] {
        if (clicked || dynamic_cast<WMessageBoxScreen*>(mScreens.GetCurrentScreen()) == nullptr)
            return;
        clicked = true;
        if (const MessageInfo* info = mBoxes.GetQueued(0); info != nullptr && info->mButtons[0].mLabel != nullptr)
            acceptLabel = static_cast<const char16_t*>(info->mButtons[0].mLabel);
        mHarness.ClickById(kMessageButton0Id);
    };
    TypeLogin(u"demo", u"demo");
    PressOk();
    mHarness.RunScript(600);
    RunUntil([] { return gAppDone; }, 1800);

    EXPECT_TRUE(clicked) << "the prompt showed";
    EXPECT_EQ(acceptLabel, u"Run Updater");
    EXPECT_TRUE(gAppDone) << "the client quits for the updater";
    EXPECT_EQ(mServer.mServer.GetReceivedWithId(PACKET_ID_LOGIN_INFO).size(), 0U) << "no login with an old client";
    // The updater runs on its own: give it a moment to write.
    for (int i = 0; i < 200 && !fs::exists("patcher_args.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string args;
    for (int i = 0; i < 200; ++i)
    {
        args = ReadWholeFile("patcher_args.txt");
        if (!args.empty() && args.back() == '\n')
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(args, "arg1 arg2\n");
}

TEST_F(FrontEndEndToEndTest, LoginScreenPictureIsSavedAsABuildArtefact)
{
    if (kArtifacts.empty())
        GTEST_SKIP() << "no artefact folder given";
    gGameSettings->mSkipLegal = true;
    StartFrontEnd();
    ASSERT_TRUE(RunUntil([this] { return LoginScreen() != nullptr; }, 5));
    mHarness.RunFrames(3);

    // Drawn as the frame does, read back before the swap.
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    gRenderer->BeginFrame();
    WGraphic::RenderRoot();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gRenderer->EndFrame();

    const fs::path path = kArtifacts / "login_screen.bmp";
    ASSERT_TRUE(SaveBmp(path, kWidth, kHeight, rgba));
    EXPECT_EQ(fs::file_size(path), 54U + static_cast<uintmax_t>(kWidth) * 3 * kHeight);

    // The picture is more than its background: count pixels unlike the corner's.
    const auto pixel = [&](int x, int y) {
        uint32_t value = 0;
        std::memcpy(&value, &rgba[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4], 3);
        return value;
    };
    const uint32_t background = pixel(0, 0);
    int differing = 0;
    std::vector<uint32_t> colours;
    for (int y = 0; y < kHeight; y += 4)
        for (int x = 0; x < kWidth; x += 4)
        {
            const uint32_t value = pixel(x, y);
            if (value != background)
                ++differing;
            if (colours.size() < 16 && std::find(colours.begin(), colours.end(), value) == colours.end())
                colours.push_back(value);
        }
    EXPECT_GT(differing, 200) << "the fields, buttons and texts are drawn";
    EXPECT_GE(colours.size(), 3U) << "more than a flat fill";
}
} // namespace

namespace
{
// The local test realm beside the fixture's scripted server, serviced once a frame.
class RealmFrames final : public WCycleUpdater
{
public:
    RealmFrames() : mRealm(0, [this](const std::string& line) { mLines.push_back(line); })
    {
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, mRealm.GetPort());
    }
    void Update() override { mRealm.Service(); }
    bool Logged(const std::string& part) const
    {
        return std::any_of(mLines.begin(), mLines.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    TestRealm mRealm;
    std::vector<std::string> mLines;
};

std::string BodyOf(const MessageInfo& info)
{
    if (info.mBody == nullptr)
        return {};
    if (!info.mWide)
        return static_cast<const char*>(info.mBody);
    char text[512] = {};
    WideToUtf8(text, sizeof(text), static_cast<const char16_t*>(info.mBody), -1);
    return text;
}

} // namespace

// The redirect road as a player walks it by hand: the test realm sends "moved" to realm 2 of the
// sample realm list, the client reconnects on its own and logs in there.
TEST_F(FrontEndEndToEndTest, MovedAccountFollowsTheTestRealmsRedirectToRealmTwo)
{
    RealmFrames realm;
    ASSERT_NO_FATAL_FAILURE(LogInFromTheStart(u"moved", u"moved", 2400));

    EXPECT_TRUE(realm.Logged("login \"moved\": sent to realm 2"));
    EXPECT_TRUE(realm.Logged("login \"moved\": accepted, realm 2"));
    EXPECT_EQ(realm.mRealm.GetServer().GetReceivedWithId(PACKET_ID_VERSION).size(), 2U) << "a new connection";
    ASSERT_NE(gUserInfo, nullptr);
    EXPECT_EQ(gUserInfo->mRealmId, 2);
    EXPECT_EQ(win32::GetPrivateProfileIntW(u"USER", u"realm", -1, u"user.ini"), 2);
}

// A redirect to a realm the realm list lacks: "Cannot Connect", the old client is dropped and the
// realm stays; the next OK starts with a new client and gets in (it used to return silently, the
// old client left connected and the unknown realm stored).
TEST_F(FrontEndEndToEndTest, RedirectToAnUnknownRealmSaysCannotConnectAndKeepsTheRealm)
{
    mServer.mServer.AddReply(PACKET_ID_VERSION, FakeLoginServer::VersionReply(2, CLoginNetIOClient::kVersion));
    int logins = 0;
    mServer.mServer.SetHandler([&](FakeServer& fake, const FakeServerMessage& message) {
        if (message.GetId() != PACKET_ID_LOGIN_INFO)
            return;
        const uint32_t cookie[4] = {1, 2, 3, 4};
        fake.SendBody(message.mSlot, logins++ == 0 ? FakeLoginServer::CodeReply(PACKET_ID_REALM_REDIRECT, 7)
                                                   : FakeLoginServer::LoginSuccess(cookie, 0, 500,
                                                         FakeLoginServer::Blob({FakeLoginServer::RealmRecordBytes(1, "Local")})));
    });
    std::string shownBody;
    bool clientGoneWhileShown = false;
    mServer.mOnFrame = [&] {
        if (!shownBody.empty() || dynamic_cast<WMessageBoxScreen*>(mScreens.GetCurrentScreen()) == nullptr)
            return;
        if (const MessageInfo* info = mBoxes.GetQueued(0))
            shownBody = BodyOf(*info);
        clientGoneWhileShown = gCLoginNetIO == nullptr || gCLoginNetIO->GetPeerCount() <= 0;
        mHarness.ClickById(kMessageButton0Id);
    };
    gGameSettings->mSkipLegal = true;
    StartFrontEnd();
    ASSERT_TRUE(RunUntil([this] { return LoginScreen() != nullptr; }, 5));
    mHarness.RunFrames(2);
    TypeLogin(u"demo", u"demo");
    PressOk();
    ASSERT_TRUE(mHarness.RunScript(600));
    ASSERT_TRUE(RunUntil([&] { return !shownBody.empty() && LoginScreen() != nullptr; }, 1800));
    mHarness.RunFrames(2);

    EXPECT_EQ(shownBody, "Cannot connect to the login server.") << "the sample data's text";
    EXPECT_EQ(gCLoginNetIO, nullptr) << "the old client is dropped";
    ASSERT_NE(gUserInfo, nullptr);
    EXPECT_EQ(gUserInfo->mRealmId, 1) << "the realm stays as it was";
    EXPECT_NE(ReadLog().find("realm 7 refused"), std::string::npos);

    PressOk();
    ASSERT_TRUE(mHarness.RunScript(600));
    ASSERT_TRUE(RunUntil([this] { return IsStandInCurrent(kScreenNationManagement); }, 2400));
    EXPECT_EQ(logins, 2);
    EXPECT_EQ(mServer.mServer.GetReceivedWithId(PACKET_ID_VERSION).size(), 2U);
}

// The account update through the connecting screen in the real window, answered and recorded by
// the local test realm (it used to send nothing and give up after 100 s).
TEST_F(FrontEndEndToEndTest, AccountUpdateReachesTheTestRealmThroughTheConnectingScreen)
{
    RealmFrames realm;
    ASSERT_NO_FATAL_FAILURE(LogInFromTheStart(u"demo", u"demo", 1800));

    ASSERT_NE(gUserInfo, nullptr);
    std::memcpy(gUserInfo->mAccountTexts2, u"Harbour Road 1", sizeof(u"Harbour Road 1"));
    int32_t result = 0;
    const int before = mHarness.GetFrameCount();
    mHarness.Do([&] {
        gConnectState = CConnectingScreen::kStateUpdateAccount;
        result = CConnectingScreen::Run("$Loading.Logging In", true);
    });
    ASSERT_TRUE(mHarness.RunScript(600));
    EXPECT_EQ(result, 900);
    EXPECT_LT(mHarness.GetFrameCount() - before, 5 * 60) << "answered, not timed out";
    ASSERT_EQ(realm.mRealm.GetAccountUpdates().size(), 1U);
    EXPECT_EQ(std::u16string(realm.mRealm.GetAccountUpdates()[0].mTexts2), u"Harbour Road 1");
    EXPECT_TRUE(realm.Logged("account update stored"));
}

namespace
{
// patchservers.ini naming the file server, as the updater's installation has it.
void PointAlertAt(const HttpFileServer& server)
{
    ASSERT_TRUE(WriteWholeFile("patchservers.ini", "[GENERAL]\r\nPatchURL1=" + server.BaseUrl() + "\r\n"));
}
} // namespace

// Whatever the file server sends as the alert, the box shows a bounded, decoded text that fits
// it: a 5.6 MB file used to hang the screen, random bytes drew as junk, a long line ran off.
TEST_F(FrontEndEndToEndTest, AlertTextIsBoundedDecodedAndCutToItsBox)
{
    std::mt19937 random(7);
    std::string randomBytes(3000, '\0');
    for (char& byte : randomBytes)
        byte = static_cast<char>(random() & 0xFF);
    std::string words;
    while (words.size() < 5'600'000)
        words += "alert ";
    struct Case
    {
        const char* mName;
        std::string mBody;
    };
    const Case cases[] = {
        {"5.6 MB", words},
        {"random bytes", randomBytes},
        {"one long line", std::string(100'000, 'W')},
        {"two short lines", "Servers restart at noon.\r\nBack soon."},
    };
    fs::create_directories("served");
    HttpFileServer files("served");
    PointAlertAt(files);
    gGameSettings->mSkipLegal = true;
    StartFrontEnd();
    ASSERT_TRUE(RunUntil([this] { return LoginScreen() != nullptr; }, 5));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        ASSERT_TRUE(WriteWholeFile("served/alert.txt", c.mBody));
        int32_t code = kScreenLogin;
        mFrontEnd->HandleCommand(CFrontEnd::kCmdShowScreen, &code);
        WGraphic* group = nullptr;
        // The download itself may take a while on a loaded machine; showing it must not.
        ASSERT_TRUE(RunUntil(
            [&] {
                group = LoginScreen() != nullptr ? LoginScreen()->FindChildByID(static_cast<int>(CLoginScreen::kAlertGroupId)) : nullptr;
                return group != nullptr && group->IsVisible();
            },
            6000));
        auto* box = dynamic_cast<WTextBox*>(LoginScreen()->FindChildByID(static_cast<int>(CLoginScreen::kAlertTextId)));
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->GetFont(), nullptr);
        char16_t shown[CAlertDownload::kMaxBytes + 2] = {};
        box->GetTextW(shown, std::size(shown));
        const std::u16string text = shown;
        EXPECT_FALSE(text.empty());
        EXPECT_LE(text.size(), CAlertDownload::kMaxBytes);
        EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](char16_t c) { return c < 0x20 && c != u'\n'; }));
        EXPECT_LE(box->GetTextWidth(), static_cast<int>(box->GetWidthf()) + 1);
        const float lineHeight = box->GetFont()->GetHeight();
        const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), u'\n'));
        EXPECT_LE(static_cast<float>(lines) * lineHeight, box->GetHeightf());
        EXPECT_LE(dynamic_cast<WGraphic2D*>(group)->GetHeightf(), box->GetHeightf() + 2.0f * 8.0f);
        if (std::string(c.mName) == "two short lines")
        {
            EXPECT_EQ(text, u"Servers restart at noon.\nBack soon.");
        }
    }
}

// A new login screen (a language switch) while the alert still downloads: the old download is
// stopped and joined, the new one owns the file and shows it, and stopping the front end leaves
// no download thread and no alert file behind.
TEST_F(FrontEndEndToEndTest, LanguageSwitchDuringTheAlertDownloadKeepsOneDownloadAndItsFile)
{
    fs::create_directories("served");
    const std::string alert = "Maintenance tonight.";
    ASSERT_TRUE(WriteWholeFile("served/alert.txt", alert));
    HttpFileServer files("served");
    files.Throttle("/alert.txt", 2, std::chrono::milliseconds(40));
    PointAlertAt(files);
    gGameSettings->mSkipLegal = true;
    StartFrontEnd();
    ASSERT_TRUE(RunUntil([this] { return LoginScreen() != nullptr; }, 5));
    CLoginScreen* const first = LoginScreen();
    mHarness.RunFrames(3);
    ASSERT_TRUE(CAlertDownload::IsRunning());
    int32_t english = 1;
    first->HandleCommand(CLoginScreen::kCmdLanguage, &english);
    ASSERT_TRUE(RunUntil([&] { return LoginScreen() != nullptr && LoginScreen() != first; }, 5));
    WGraphic* group = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            group = LoginScreen()->FindChildByID(static_cast<int>(CLoginScreen::kAlertGroupId));
            return group != nullptr && group->IsVisible();
        },
        1200));
    EXPECT_EQ(ReadWholeFile("alert.text"), alert) << "the replaced screen's download left the file alone";
    char text[64] = {};
    dynamic_cast<WTextBox*>(LoginScreen()->FindChildByID(static_cast<int>(CLoginScreen::kAlertTextId)))->GetText(text, sizeof(text));
    EXPECT_EQ(std::string(text), alert);

    mFrontEnd->Stop(false);
    mFrontEnd.reset();
    EXPECT_FALSE(CAlertDownload::IsRunning());
    EXPECT_FALSE(fs::exists("alert.text"));
}
