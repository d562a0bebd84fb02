#include "source/game/CVeskApp.h"

#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Interface/WCursorManager.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Io/WWindowLayer.h"
#include "source/game/CGameMessageBox.h"
#include "source/game/CGameSettings.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/UserInfo.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "tests/kit/SampleDataFolder.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const fs::path kSampleData = SampleDataFolder();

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

// Every line, in this order, somewhere in the text.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& lines)
{
    size_t at = 0;
    for (const std::string& line : lines)
    {
        const size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << "'" << line << "' missing or out of order in\n" << text;
        if (found != std::string::npos)
            at = found + line.size();
    }
}

class CVeskAppSetUpTest : public testing::Test
{
protected:
    void SetUp() override
    {
        setenv("XDG_DATA_HOME", fs::current_path().c_str(), 1);
        mPerUserFolder = fs::current_path() / "Quillfen Interactive" / "VESK";
    }

    // The sample data in the working folder and a per-user settings.ini asking for a window.
    void LayOutSampleData(const std::string& extraGameSettings = "")
    {
        if (kSampleData.empty() || !fs::is_directory(kSampleData))
            GTEST_SKIP() << "no sample data yet: build the sampledata target first";
        fs::copy(kSampleData, fs::current_path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        ASSERT_TRUE(WriteWholeFile(mPerUserFolder / "settings.ini",
                                   "[GAME]\r\n" + extraGameSettings +
                                       "[GRAPHICS]\r\nFullScreen=0\r\nUseDesktopRes=0\r\nXScreenRes=640\r\n"
                                       "YScreenRes=480\r\n"));
    }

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
        RunMainLoop();
        EXPECT_EQ(quit.mFramesRun, 3);
        EXPECT_TRUE(gAppDone);
        app.ShutDown();
        EXPECT_EQ(gCursorManager, nullptr);
        EXPECT_EQ(app.GetMessageBoxManager(), nullptr);
        EXPECT_EQ(WGraphic2D::cHelpPane, nullptr);
        EXPECT_EQ(gFrontEnd, nullptr);
    }
    const std::string log = ReadLog();
    ExpectInOrder(log, {"CVeskApp Setup\n", "Version 1.51.0.0", "langs=*\n",
                        "Chat box not built yet\n"});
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
