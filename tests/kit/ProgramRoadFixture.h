#pragma once
// The program road: the real CVeskApp set-up on the built sample data set (copied into the
// test's working folder, with a per-user settings.ini asking for a 640 x 480 window and no legal
// splash) beside an in-process test realm that the login client is pointed at and that is
// serviced once a frame. The test drives the program only as a player does: messages posted to
// the window's queue and the system pointer placed over it (tests/kit/WindowInput.h), frames run
// by the window layer. What it reads back: a frame's pixels, the current screen, the
// cursor shown and log.txt (TestFiles.h's ReadLog).
//
// Header only: the kit library links neither the game nor the realm. A test program taking it
// defines VESK_SAMPLEDATA_DIR (SampleDataFolder.h) and links the realm.

#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WGraphic.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Io/WWindowLayer.h"
#include "source/game/CVeskApp.h"
#include "source/game/CVeskGame.h"
#include "source/game/PerUserFolder.h"
#include "source/sharedNetwork/CNetIOClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "tests/kit/ProgramListsGuard.h"
#include "tests/kit/SampleDataFolder.h"
#include "tests/kit/ScopedFrontEndState.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScopedTextDatabase.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/TestRealm.h"
#include "tests/kit/TestRealmUpdater.h"
#include "tests/kit/WindowInput.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// What a run of the program sets, put back when the guards go: the frame loop's end, the
// window's application, the per-user folder's root and the folder itself, the front end's
// first-start state, the languages, what applying the settings changes, the pointer (moved only
// by the test), the file layer's load callback, the nation played and the map and scenario lists
// (the front end makes the map list and keeps a list it finds, loaded or not).
struct ProgramRunGuards
{
    ProgramListsGuard mLists;
    ScopedGlobal<bool> mAppDone{gAppDone};
    ScopedEnvironmentVariable mDataHome{"XDG_DATA_HOME"};
    ScopedFrontEndState mFrontEndState;
    ScopedGlobal<WApplication*> mWindowApp{gWindowApp};
    ScopedTextDatabase mTexts;
    ScopedAppliedSettings mApplied; // the program loads and applies its settings
    ScopedPointerFollowsSystem mPointer{false};
    ScopedLoadCallback mLoadCallback;
    ScopedGlobal<std::u16string> mPerUserFolder{gPerUserFolder};
    ScopedGlobal<NationInfo*> mNation{gpCurrNationRef}; // a log-in or the editor sets it
};

// The sample data set in the working folder, the per-user folder under it and a settings.ini
// there asking for a window of that size (plus `extraGameSettings` lines of section GAME and
// `extraGraphicsSettings` of section GRAPHICS). False when the sample data is not built.
inline bool LayOutSampleProgram(const std::string& extraGameSettings = "", const std::string& extraGraphicsSettings = "",
                                int windowWidth = 640, int windowHeight = 480)
{
    namespace fs = std::filesystem;
    const fs::path sample = SampleDataFolder();
    if (sample.empty() || !fs::is_directory(sample))
        return false;
    setenv("XDG_DATA_HOME", fs::current_path().c_str(), 1);
    fs::copy(sample, fs::current_path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return WriteWholeFile(fs::current_path() / "Quillfen Interactive" / "VESK" / "settings.ini",
                          "[GAME]\r\n" + extraGameSettings +
                              "[GRAPHICS]\r\nFullScreen=0\r\nUseDesktopRes=0\r\nXScreenRes=" +
                              std::to_string(windowWidth) + "\r\nYScreenRes=" + std::to_string(windowHeight) +
                              "\r\n" + extraGraphicsSettings);
}

// A frame drawn as the program draws it (the mode's world, the mini-map, then the 2D display tree) in a window
// of that size, read back before its swap (what a swapped buffer holds is not defined): RGBA,
// rows bottom up.
inline std::vector<uint8_t> ReadProgramFrame(int width, int height)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    gRenderer->BeginFrame();
    CVeskApp::DrawContent();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gRenderer->EndFrame();
    return rgba;
}

class ProgramRoadFixture : public testing::Test
{
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    // One frame as the program draws it, rows bottom up, RGBA.
    using Frame = std::vector<uint8_t>;

    // Derived SetUps call this first and return when IsSkipped() or HasFatalFailure().
    void SetUp() override
    {
        if (!LayOutSampleProgram("SkipLegal=1\r\n", mGraphicsSettings, mWindowWidth, mWindowHeight))
            GTEST_SKIP() << "no sample data: build the sampledata target first";
        ASSERT_TRUE(mRealm.IsListening());
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, mRealm.GetPort());
        mStarted = true;
        mApp.SetUp();
    }
    void TearDown() override
    {
        if (!mStarted)
            return;
        // As the program ends: the quit closes the window, then the shut-down runs.
        if (!gAppDone)
            mApp.HandleCommand(CVeskApp::kCommandQuit, nullptr);
        mApp.ShutDown();
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, 0);
    }

    void RunFrames(int count)
    {
        for (int i = 0; i < count && !gAppDone; ++i)
            RunFrame();
    }
    // Runs frames until `done`, at most `limit` of them.
    bool RunUntil(const std::function<bool()>& done, int limit)
    {
        for (int i = 0; i < limit && !done() && !gAppDone; ++i)
            RunFrame();
        return done();
    }

    WMenuScreen* CurrentScreen() const
    {
        WScreenManager* screens = mApp.GetScreenManager();
        return screens ? screens->GetCurrentScreen() : nullptr;
    }

    static Frame ReadDrawnFrame() { return ReadProgramFrame(kWidth, kHeight); }
    // The packed red, green and blue of window pixel (x, y), y counted from the top.
    static uint32_t RgbAt(const Frame& frame, int x, int y)
    {
        const size_t at = (static_cast<size_t>(kHeight - 1 - y) * kWidth + static_cast<size_t>(x)) * 4;
        return (uint32_t{frame[at]} << 16) | (uint32_t{frame[at + 1]} << 8) | frame[at + 2];
    }
    // The window pixels a control covers, `inset` pixels in from its edges, top row first.
    static std::vector<uint32_t> PixelsOver(const WGraphic2D& graphic, const Frame& frame, int inset = 0)
    {
        float rect[4] = {};
        graphic.GetScreenRect(rect);
        std::vector<uint32_t> pixels;
        for (int y = std::max(0, static_cast<int>(rect[1]) + inset); y < std::min(kHeight, static_cast<int>(rect[1] + rect[3]) - inset); ++y)
            for (int x = std::max(0, static_cast<int>(rect[0]) + inset); x < std::min(kWidth, static_cast<int>(rect[0] + rect[2]) - inset); ++x)
                pixels.push_back(RgbAt(frame, x, y));
        return pixels;
    }
    // The pixels of the window's central square (2 × half wide), top row first.
    static std::vector<uint32_t> CentrePixels(const Frame& frame, int half = 40)
    {
        std::vector<uint32_t> pixels;
        for (int y = kHeight / 2 - half; y < kHeight / 2 + half; ++y)
            for (int x = kWidth / 2 - half; x < kWidth / 2 + half; ++x)
                pixels.push_back(RgbAt(frame, x, y));
        return pixels;
    }

    // Ends a road that runs on past its frames (a modal box nobody answers would run for ever):
    // a failure, and the program told to close as a player closing its window does.
    class FrameBudget final : public WCycleUpdater
    {
    public:
        void Update() override
        {
            if (++mFrames != kFrameBudget)
                return;
            ADD_FAILURE() << "the road ran past " << kFrameBudget << " frames";
            QuitApplication();
        }

    private:
        // Far above any road's own needs: a road on a machine shared by several test programs
        // takes many more frames than alone (the editor's longest road has passed 3000 there).
        static constexpr int kFrameBudget = 10000;
        int mFrames = 0;
    };

    // Lines of the settings' section GRAPHICS a derived fixture sets before SetUp.
    std::string mGraphicsSettings;
    // The window the program asks for; the road pictures (kWidth x kHeight) show its top left.
    int mWindowWidth = kWidth;
    int mWindowHeight = kHeight;
    ProgramRunGuards mGuards;
    TestRealm mRealm{0, [](const std::string&) {}};
    TestRealmUpdater mRealmUpdater{mRealm};
    WindowFocusKeeper mFocus;
    FrameBudget mBudget;
    CVeskApp mApp;
    bool mStarted = false;
};
