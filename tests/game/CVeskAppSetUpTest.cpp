#include "source/game/CVeskApp.h"

#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Interface/WCursorManager.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Io/WWindowLayer.h"
#include "source/game/CGameMessageBox.h"
#include "source/game/CGameSettings.h"
#include "source/sharedNetwork/CChatClient.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/UserInfo.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "tests/kit/ProgramRoadFixture.h"
#include "tests/kit/ScopedFrontEndState.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScopedTextDatabase.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Sends the quit command once the frame loop has run a few frames.
class QuitAfterFrames final : public WCycleUpdater
{
public:
    explicit QuitAfterFrames(int frames) : mFramesLeft(frames) {}
    void Update() override
    {
        ++mFramesRun;
        if (--mFramesLeft == 0)
            WApplication::cMasterApp->HandleCommand(CVeskApp::kCommandQuit, nullptr);
    }
    int mFramesRun = 0;

private:
    int mFramesLeft;
};


class CVeskAppSetUpTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A death test's child is the program started again: it makes its own connection to the
        // display, where a forked child would share (and break) the one an earlier test opened.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        setenv("XDG_DATA_HOME", fs::current_path().c_str(), 1);
        mPerUserFolder = fs::current_path() / "Quillfen Interactive" / "VESK";
    }

    // The sample data in the working folder and a per-user settings.ini asking for a window.
    void LayOutSampleData(const std::string& extraGameSettings = "")
    {
        if (!LayOutSampleProgram(extraGameSettings))
            GTEST_SKIP() << "no sample data yet: build the sampledata target first";
    }

    ProgramRunGuards mRun;
    ScopedGlobal<std::string> mDeathTestStyle{testing::GTEST_FLAG(death_test_style)};
    fs::path mPerUserFolder;
};
} // namespace

TEST_F(CVeskAppSetUpTest, SetUpReachesTheFrameLoopAndQuitsOnCommand100)
{
    LayOutSampleData();
    {
        CVeskApp app;
        QuitAfterFrames quit(3);
        app.SetUp();
        EXPECT_FALSE(gAppDone);
        ASSERT_NE(gCursorManager, nullptr);
        EXPECT_EQ(gCursorManager->GetCursorCount(), CVeskApp::kCursorCount);
        ASSERT_NE(app.GetMessageBoxManager(), nullptr);
        EXPECT_EQ(app.GetMessageBoxManager()->GetScreenManager(), app.GetScreenManager());
        EXPECT_STREQ(app.GetMessageBoxManager()->GetLayoutName(), "gui/general/scr_message");
        EXPECT_NE(gFrontEnd, nullptr) << "set-up starts the front end";
        ASSERT_NE(app.GetScreenManager()->GetCurrentScreen(), nullptr) << "its first screen";
        EXPECT_NE(WGraphic2D::cHelpPane, nullptr) << "the tooltip";
        EXPECT_NE(gNetMessageBox, nullptr) << "server messages can raise boxes";
        EXPECT_NE(gChatBox, nullptr) << "the chat box lives from set-up to shut-down";
        RunMainLoop();
        EXPECT_EQ(quit.mFramesRun, 3);
        EXPECT_TRUE(gAppDone);
        app.ShutDown();
        EXPECT_EQ(gCursorManager, nullptr);
        EXPECT_EQ(app.GetMessageBoxManager(), nullptr);
        EXPECT_EQ(WGraphic2D::cHelpPane, nullptr);
        EXPECT_EQ(gNetMessageBox, nullptr);
        EXPECT_EQ(gFrontEnd, nullptr);
        EXPECT_EQ(gChatBox, nullptr);
        EXPECT_EQ(gChatClient, nullptr);
    }
    const std::string log = ReadLog();
    ExpectLinesInOrder(log, {"CVeskApp Setup\n", "Version 1.51.0.0", "langs=*\n"});
    EXPECT_EQ(log.find("Error Loading Language"), std::string::npos);
    EXPECT_EQ(log.find("Can't find file"), std::string::npos) << "every file set-up loads is in the sample data";
    EXPECT_TRUE(fs::is_directory(mPerUserFolder));
}

TEST_F(CVeskAppSetUpTest, ALanguageSettingThatNamesNoLoadedLanguageIsNoError)
{
    LayOutSampleData("Language=Klingon\r\n");
    CVeskApp app;
    QuitAfterFrames quit(1);
    app.SetUp();
    RunMainLoop();
    app.ShutDown();
    EXPECT_EQ(quit.mFramesRun, 1);
    EXPECT_EQ(ReadLog().find("Error Loading Language"), std::string::npos);
}

TEST_F(CVeskAppSetUpTest, ALanguageThatFailsToLoadEndsTheProgramWithCode1)
{
    // A namespace with an unknown record tag.
    ASSERT_TRUE(WriteWholeFile("Language/English/Bad.lang", std::string("h\0v\0\1A\0\7x\0\0", 11)));
    CVeskApp app;
    EXPECT_EXIT(app.SetUp(), testing::ExitedWithCode(1), "");
    const std::string log = ReadLog();
    EXPECT_NE(log.find("Error Loading Language"), std::string::npos) << log;
    EXPECT_NE(log.find("Unknown record tag 7"), std::string::npos) << "the box shows the loader's message";
}

#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WSolidRect.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "tools/writers/EventMapSetWriter.h"

// The interface mapset the running program loads moves graphics of the shown screen: hide,
// show, place by an offset and lay out by anchor flags. (Nothing served these actions before.)
TEST_F(CVeskAppSetUpTest, InterfaceMapsetActionsMoveGraphicsOfTheShownScreen)
{
    LayOutSampleData();
    constexpr int16_t kGraphic = 77;
    constexpr int16_t kHide = 4000;
    constexpr int16_t kShow = 4001;
    constexpr int16_t kNudge = 4002;
    constexpr int16_t kFill = 4003;
    EventMapSetWriter mapset;
    const auto graphicMap = [&](int16_t event, uint32_t flags, uint16_t action, float x, float y) {
        EventMapDesc map;
        map.mEvent = event;
        map.Add(WEventActionKind::InterfaceGraphic, EventMapSetWriter::InterfaceGraphic(flags, action, kGraphic, x, y));
        mapset.AddMap(map);
    };
    graphicMap(kHide, 0, kGraphicHide, 0, 0);
    graphicMap(kShow, 0, kGraphicShow, 0, 0);
    graphicMap(kNudge, kGraphicMoveByOffset, kGraphicPlace, 5.9f, -7.0f);
    graphicMap(kFill, kGraphicLayoutByAnchor | WGraphic2D::kLayoutFillParent, kGraphicPlace, 0, 0);
    ASSERT_TRUE(WriteWholeFile("gui/em_interface.slb", mapset.Build()));

    CVeskApp app;
    app.SetUp();
    WMenuScreen* screen = app.GetScreenManager()->GetCurrentScreen();
    ASSERT_NE(screen, nullptr);
    auto* rect = new WSolidRect(screen);
    rect->SetID(kGraphic);
    rect->SetRect(100.0f, 50.0f, 20.0f, 10.0f);

    EXPECT_TRUE(rect->IsVisible());
    WEventMap::TriggerEvent(kHide, nullptr, nullptr, -1, -1);
    EXPECT_FALSE(rect->IsVisible());
    WEventMap::TriggerEvent(kShow, nullptr, nullptr, -1, -1);
    EXPECT_TRUE(rect->IsVisible());
    WEventMap::TriggerEvent(kNudge, nullptr, nullptr, -1, -1);
    float r[4] = {};
    rect->GetRect(r);
    EXPECT_EQ((std::vector<float>{r[0], r[1], r[2], r[3]}), (std::vector<float>{105.0f, 43.0f, 20.0f, 10.0f}));
    WEventMap::TriggerEvent(kFill, nullptr, nullptr, -1, -1);
    rect->GetRect(r);
    EXPECT_EQ((std::vector<float>{r[0], r[1], r[2], r[3]}), (std::vector<float>{0.0f, 0.0f, 640.0f, 480.0f}));
    QuitApplication(); // as the frame loop's end does: the window goes
    app.ShutDown();
}

#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WTextButton.h"
#include "platform/win32/Win32Cursor.h"
#include "platform/win32/Win32Window.h"

#include <utility>

namespace
{
// Puts the pointer over a logical point of the program's window, as the player's mouse would.
void MovePointerTo(float logicalX, float logicalY)
{
    int logicalWidth = 1;
    int logicalHeight = 1;
    gRenderState->GetSize(&logicalWidth, &logicalHeight);
    win32::RECT client{};
    win32::GetClientRect(GetMainWindow(), &client);
    win32::POINT point;
    point.x = static_cast<int32_t>(logicalX * static_cast<float>(client.right - client.left) / static_cast<float>(logicalWidth));
    point.y = static_cast<int32_t>(logicalY * static_cast<float>(client.bottom - client.top) / static_cast<float>(logicalHeight));
    win32::ClientToScreen(GetMainWindow(), &point);
    win32::SetCursorPos(point.x, point.y);
}

// Moves the pointer to each point in turn, a few frames apart, and notes the cursor shown
// just before the next move; quits after the last.
class PointerTour final : public WCycleUpdater
{
public:
    explicit PointerTour(std::vector<std::pair<float, float>> points) : mPoints(std::move(points)) {}
    void Update() override
    {
        if (mFrame % kFramesPerPoint == kFramesPerPoint - 1)
            mCursors.push_back(gCursorManager->GetCurrentIndex());
        const size_t stop = static_cast<size_t>(mFrame / kFramesPerPoint);
        if (mFrame % kFramesPerPoint == 0 && stop < mPoints.size())
            MovePointerTo(mPoints[stop].first, mPoints[stop].second);
        if (stop >= mPoints.size())
            WApplication::cMasterApp->HandleCommand(CVeskApp::kCommandQuit, nullptr);
        ++mFrame;
    }
    std::vector<int> mCursors;

private:
    static constexpr int kFramesPerPoint = 4;
    std::vector<std::pair<float, float>> mPoints;
    int mFrame = 0;
};
} // namespace

// The cursor follows what lies under the pointer: 14 over a button, 13 over a text entry field,
// the arrow elsewhere. (The program showed the arrow everywhere.)
TEST_F(CVeskAppSetUpTest, TheCursorShowsWhatLiesUnderThePointer)
{
    LayOutSampleData();
    const ScopedPointerFollowsSystem pointer(false);
    {
        CVeskApp app;
        app.SetUp();
        WMenuScreen* screen = app.GetScreenManager()->GetCurrentScreen();
        ASSERT_NE(screen, nullptr);
        auto* button = new WTextButton(screen);
        button->SetRect(40.0f, 40.0f, 100.0f, 30.0f);
        auto* field = new WEditText(screen);
        field->SetRect(40.0f, 200.0f, 200.0f, 30.0f);
        PointerTour tour({{90.0f, 55.0f}, {140.0f, 215.0f}, {500.0f, 400.0f}, {60.0f, 50.0f}});
        RunMainLoop();
        EXPECT_EQ(tour.mCursors, (std::vector<int>{14, 13, 0, 14}));
        app.ShutDown();
    }
}

#include "platform/win32/Win32Events.h"
#include "platform/win32/Win32Messages.h"
#include "source/game/CTutorialTips.h"
#include "tools/writers/LayoutWriter.h"

namespace
{
// Asks for a tip once, from inside the frame loop as game code does, then quits.
class TipOpener final : public WCycleUpdater
{
public:
    void Update() override
    {
        if (mAsked)
            return; // re-entered by the tip's own frames
        mAsked = true;
        gTutorialTips.SetUser(u"anna", u"North");
        mResult = gTutorialTips.ShowTip("Home");
        WApplication::cMasterApp->HandleCommand(CVeskApp::kCommandQuit, nullptr);
    }
    bool mAsked = false;
    int mResult = -1;
};

// While a tip shows: points at its button and clicks it through the window.
class TipClicker final : public WCycleUpdater
{
public:
    explicit TipClicker(float x, float y) : mX(x), mY(y) {}
    void Update() override
    {
        if (!gTutorialTips.IsShowing())
            return;
        if (++mStep == 2)
            MovePointerTo(mX, mY);
        else if (mStep == 4)
            win32::PostMessage(GetMainWindow(), win32::WM_LBUTTONDOWN, win32::MK_LBUTTON, 0);
        else if (mStep == 5)
            win32::PostMessage(GetMainWindow(), win32::WM_LBUTTONUP, 0, 0);
        else if (mStep == 60)
            WApplication::cMasterApp->HandleCommand(CVeskApp::kCommandBack, nullptr); // a stuck tip ends the test
    }

private:
    float mX;
    float mY;
    int mStep = 0;
};
} // namespace

// A tip asked for while the program runs opens its layout through the program's screens; its
// button closes it, and the tip is remembered for the nation. (No tip ever showed.)
TEST_F(CVeskAppSetUpTest, ATutorialTipShowsThroughTheProgramsScreensOnce)
{
    LayOutSampleData();
    LayoutWriter tip;
    tip.SetRect(0, 0, 0, 640, 480);
    LayoutPane okay = LayoutWriter::TextButton(WFourCC("okay"), 270, 300, 100, 30, 901, "OK");
    okay.mFontId = WFourCC("MAIN"); // a font of the sample set
    tip.AddPane(okay);
    ASSERT_TRUE(WriteWholeFile("gui/HUD/scr_tip_home.slb", tip.Build()));
    const ScopedPointerFollowsSystem pointer(false);
    {
        CVeskApp app;
        app.SetUp();
        WMenuScreen* front = app.GetScreenManager()->GetCurrentScreen();
        TipOpener opener;
        TipClicker clicker(320.0f, 315.0f);
        RunMainLoop();
        EXPECT_EQ(opener.mResult, 901);
        EXPECT_EQ(app.GetScreenManager()->GetCurrentScreen(), front) << "the tip is gone";
        app.ShutDown();
    }
    EXPECT_NE(ReadLog().find("Opening tutorial popup: home\n"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(mPerUserFolder / "anna" / "North" / "tips.ini"), "home\r\n");
    gTutorialTips.SetUser(u"", u"");
}

// Closing the window past the login screen: the login client is still alive, and it goes in the
// shut-down before the network stops under its node (it used to be left behind).
TEST_F(CVeskAppSetUpTest, ShutDownEndsALoginClientThatIsStillAlive)
{
    LayOutSampleData();
    CVeskApp app;
    QuitAfterFrames quit(2);
    app.SetUp();
    if (gCLoginNetIO == nullptr)
        gCLoginNetIO = new CLoginNetIOClient("127.0.0.1", "English");
    RunMainLoop();
    app.ShutDown();
    EXPECT_EQ(gCLoginNetIO, nullptr);
    EXPECT_EQ(gUserInfo, nullptr);
}

// A window size the display cannot take used to stop every start with "Window Creation Error":
// set-up goes on with the default size and writes it back.
TEST_F(CVeskAppSetUpTest, UnusableWindowSizeFallsBackToTheDefaultAndIsWrittenBack)
{
    LayOutSampleData();
    if (IsSkipped())
        return;
    ASSERT_TRUE(WriteWholeFile(mPerUserFolder / "usersettings.ini", "[GRAPHICS]\r\nXScreenRes=100000\r\n"));
    CVeskApp app;
    QuitAfterFrames quit(1);
    app.SetUp();
    RunMainLoop();
    EXPECT_EQ(quit.mFramesRun, 1);
    ASSERT_NE(gGameSettings, nullptr);
    EXPECT_EQ(gGameSettings->mXScreenRes, CGameSettings::kDefaultXScreenRes);
    EXPECT_EQ(gGameSettings->mYScreenRes, CGameSettings::kDefaultYScreenRes);
    app.ShutDown();
    const std::string written = ReadWholeFile(mPerUserFolder / "usersettings.ini");
    EXPECT_NE(written.find("XScreenRes=1024"), std::string::npos) << written;
    EXPECT_NE(ReadLog().find("Window size 100000x480 refused, 1024x768 used"), std::string::npos);
}

// A damaged installation file the program cannot start without: one message naming the file and
// the updater, then the program ends with its own status. A refused init.blk used to bring a
// message box for every file it holds and a login screen without text; a refused screen list or
// login layout left a black window for ever.
TEST_F(CVeskAppSetUpTest, ADamagedInstallationFileIsNamedOnceAndTheProgramEnds)
{
    struct Case
    {
        const char* mDamaged;  // written with bytes no reader takes
        const char* mRemoved;  // removed first, or null
    };
    const Case cases[] = {
        {"blockfiles/init.blk", nullptr},
        {"blockfiles/common.blk", nullptr},
        {"blockfiles/frontend.blk", nullptr},
        {"gui/front_end/screen_list.slb", "blockfiles/frontend.blk"},
        {"gui/front_end/scr_login.slb", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mDamaged);
        LayOutSampleData("SkipLegal=1\r\n");
        if (IsSkipped())
            return;
        if (c.mRemoved != nullptr)
            fs::remove(c.mRemoved);
        ASSERT_TRUE(WriteWholeFile(c.mDamaged, std::string("\x13\x37 not what it should be \xFF\xFE", 28)));
        fs::remove("log.txt");
        CVeskApp app;
        EXPECT_EXIT(app.SetUp(), testing::ExitedWithCode(2), "");
        const std::string log = ReadLog();
        size_t boxes = 0;
        for (size_t at = log.find("MessageBox "); at != std::string::npos; at = log.find("MessageBox ", at + 1))
            ++boxes;
        EXPECT_EQ(boxes, 1U) << log;
        EXPECT_NE(log.find("MessageBox \"Damaged Installation\": The installation file \"" + std::string(c.mDamaged) +
                           "\" is damaged."),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("Run VeskPatcher to repair the installation."), std::string::npos);
        fs::remove(c.mDamaged);
    }
}
