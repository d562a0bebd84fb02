#include "source/game/CVeskApp.h"

#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Interface/WCursorManager.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Io/WWindowLayer.h"
#include "source/game/CGameMessageBox.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "tests/kit/SampleDataFolder.h"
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

    // What a run of the program sets: the frame loop's end, its application, the languages, the
    // interface scaling.
    ScopedGlobal<bool> mAppDone{gAppDone};
    ScopedGlobal<WApplication*> mWindowApp{gWindowApp};
    ScopedTextDatabase mTexts;
    ScopedRenderStateScale mScale;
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
