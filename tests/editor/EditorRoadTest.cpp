// The editor reached through the running program, by window input only: the login screen's Map
// Editor button starts it without a login; the HUD shows; "Raise" and a drag raise the ground;
// a building and a doodad are placed; Ctrl+S, a typed name and Enter write both map files;
// Escape answered YES goes back to the front end. Screenshots go to the build's artefacts.
#include "source/editor/CEditorHud.h"
#include "source/editor/CFileBrowser.h"
#include "source/editor/CVeskEditor.h"
#include "source/editor/EditorMapFile.h"
#include "source/editor/ScenarioExport.h"
#include "source/game/CVeskApp.h"
#include "tests/editor/EditorFixture.h"
#include "tests/frontend/SampleFrontEndFixture.h"
#include "tests/kit/ProgramRoadFixture.h"
#include "tests/kit/WindowInput.h"
#include "tests/kit/WindowSteps.h"
#include "tools/sampledata/QuestSamples.h"

#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Interface/WButton.h"
#include "corvalib/Interface/WMessageBoxScreen.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "corvalib/Io/WWindowLayer.h"
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Keys.h"
#include "platform/win32/Win32Messages.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>

namespace
{
// Control held or let go on the keyboard itself: the key state the editor reads comes from the
// keyboard, not from key messages.
void HoldControl(bool down)
{
    SDL_Event event{};
    event.key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = SDL_GetWindowID(win32::backend::GetSdlWindow(GetMainWindow()));
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = SDL_SCANCODE_LCTRL;
    event.key.keysym.sym = SDLK_LCTRL;
    event.key.keysym.mod = down ? KMOD_LCTRL : KMOD_NONE;
    SDL_PushEvent(&event);
}

class EditorRoadTest : public ProgramRoadFixture
{
protected:
    void SetUp() override
    {
        CVeskApp::SetGameModeFactory(CVeskApp::GameModeKind::kEditor,
                                     [] { return static_cast<CVeskGame*>(new CVeskEditor); });
        ProgramRoadFixture::SetUp();
    }
    void TearDown() override
    {
        ProgramRoadFixture::TearDown();
        CVeskApp::SetGameModeFactory(CVeskApp::GameModeKind::kEditor, nullptr);
    }

    bool PlayAll(int limit = 300)
    {
        return RunUntil([this] { return mPlayer.IsDone(); }, limit);
    }
    void SaveShot(const char* name)
    {
        if (ArtifactsFolderForEditor().empty())
            return;
        std::filesystem::create_directories(ArtifactsFolderForEditor());
        SaveBmp(ArtifactsFolderForEditor() / name, kWidth, kHeight, ReadDrawnFrame());
    }
    static std::filesystem::path ArtifactsFolderForEditor()
    {
#ifdef VESK_ARTIFACTS_DIR
        return VESK_ARTIFACTS_DIR;
#else
        return {};
#endif
    }
    static CVeskEditor* Editor() { return dynamic_cast<CVeskEditor*>(gVeskGame); }
    // The login screen's Map Editor button, until the editor runs with its HUD.
    void StartEditor()
    {
        PlacePointer(kWidth / 2, kHeight / 2);
        RunFrames(3);
        ASSERT_NE(gFrontEnd, nullptr);
        // The first click on the fresh screen may only take the focus.
        for (int click = 0; click < 2 && !Editor(); ++click)
        {
            mPlayer.AddClickOn('edbt');
            PlayAll();
            RunFrames(3);
        }
        ASSERT_NE(Editor(), nullptr) << "the Map Editor button starts the editor";
        RunFrames(5);
        ASSERT_NE(Editor()->GetEditorHud(), nullptr);
    }
    static CFileBrowser* OpenBrowser()
    {
        WScreenManager* screens = gVeskGame ? gVeskGame->GetScreenManager() : nullptr;
        return dynamic_cast<CFileBrowser*>(screens ? screens->GetCurrentScreen() : nullptr);
    }
    // A HUD button pressed as a click on it does: its command goes up the chain.
    static void PressButton(int32_t id)
    {
        auto* button = gRootGraphic ? dynamic_cast<WButton*>(gRootGraphic->FindChildByID(id)) : nullptr;
        ASSERT_NE(button, nullptr) << "no button " << id;
        button->Click();
    }
    static bool IsShown(int32_t id)
    {
        auto* graphic = gRootGraphic ? gRootGraphic->FindChildByID(id) : nullptr;
        return graphic && graphic->IsVisible();
    }

    WindowStepPlayer mPlayer;
};
} // namespace

TEST_F(EditorRoadTest, FromTheLoginScreenToAMapSavedAndBack)
{
    ASSERT_NO_FATAL_FAILURE(StartEditor());
    EXPECT_EQ(gFrontEnd, nullptr);
    SaveShot("editor_hud.bmp");

    // "Raise" from the height tools, then a drag over the map view.
    mPlayer.AddClickOn('hitb', 20.0f, 8.0f);
    ASSERT_TRUE(PlayAll());
    EXPECT_EQ(Editor()->GetMode(), kEditHeightBrush);
    EXPECT_EQ(Editor()->GetTool(), kToolRaise);
    const std::vector<float> before(std::begin(gEditorHeights), std::end(gEditorHeights));
    mPlayer.mSteps.push_back([] { PlacePointer(400, 200); });
    mPlayer.mSteps.push_back([] { PostWindowMessage(win32::WM_LBUTTONDOWN, win32::MK_LBUTTON, PackedWindowPoint(400, 200)); });
    for (int i = 0; i < 30; ++i)
        mPlayer.mSteps.push_back([i] { PlacePointer(400 + i, 200); });
    mPlayer.mSteps.push_back([] { PostWindowMessage(win32::WM_LBUTTONUP, 0, PackedWindowPoint(430, 200)); });
    ASSERT_TRUE(PlayAll());
    const float highest = *std::max_element(std::begin(gEditorHeights), std::end(gEditorHeights));
    EXPECT_GT(highest, 1.0f) << "the drag raised the ground";
    EXPECT_NE(std::vector<float>(std::begin(gEditorHeights), std::end(gEditorHeights)), before);
    SaveShot("editor_raised.bmp");

    // A building from the first palette row, a doodad from the doodad list.
    mPlayer.AddClickOn('butb', 20.0f, 8.0f);
    mPlayer.AddClick(480, 150);
    mPlayer.AddClickOn('obtb', 20.0f, 8.0f);
    mPlayer.AddClick(520, 300);
    ASSERT_TRUE(PlayAll());
    EXPECT_FALSE(Editor()->GetBuildings().empty()) << "a building was placed";
    EXPECT_FALSE(Editor()->GetDoodads().empty()) << "a doodad was placed";

    // Ctrl+S: the browser, a typed name, Enter.
    mPlayer.mSteps.push_back([] { HoldControl(true); });
    mPlayer.mSteps.push_back([] { PressWindowKey('S'); });
    mPlayer.mSteps.push_back([] { HoldControl(false); });
    mPlayer.mSteps.push_back([] {});
    mPlayer.mSteps.push_back([] {
        WScreenManager* screens = gVeskGame ? gVeskGame->GetScreenManager() : nullptr;
        auto* browser = dynamic_cast<CFileBrowser*>(screens ? screens->GetCurrentScreen() : nullptr);
        EXPECT_NE(browser, nullptr) << "Ctrl+S opens the browser";
    });
    for (const char16_t c : std::u16string(u"road"))
        mPlayer.mSteps.push_back([c] { PostWindowMessage(win32::WM_CHAR, c, 1); });
    mPlayer.mSteps.push_back([] { PressWindowKey(win32::VK_RETURN); });
    for (int i = 0; i < 3; ++i)
        mPlayer.mSteps.push_back([] {});
    mPlayer.mSteps.push_back([] {
        // A browser still open here would hold the test in its modal run: close it.
        WScreenManager* screens = gVeskGame ? gVeskGame->GetScreenManager() : nullptr;
        auto* browser = dynamic_cast<CFileBrowser*>(screens ? screens->GetCurrentScreen() : nullptr);
        EXPECT_EQ(browser, nullptr) << "Enter in the name field saves";
        if (browser)
            browser->HandleCommand(WMenuScreen::kCmdCancel, nullptr);
    });
    ASSERT_TRUE(PlayAll());
    RunFrames(3);
    EXPECT_TRUE(std::filesystem::exists("rip/maps/road.m2a"));
    EXPECT_TRUE(std::filesystem::exists("maps/road.m2b"));

    // Escape, YES: back to the front end.
    mPlayer.AddKey(win32::VK_ESCAPE);
    mPlayer.mSteps.push_back([] {});
    mPlayer.mSteps.push_back([this] { mPlayer.AddClickOn(kMessageButton0Id + 1); }); // NO, YES
    ASSERT_TRUE(PlayAll());
    RunFrames(10);
    EXPECT_EQ(gVeskGame, nullptr);
    EXPECT_NE(gFrontEnd, nullptr);
}

TEST_F(EditorRoadTest, AQuestOpenedWithItsMapAndSavedWithItsExport)
{
    ASSERT_NO_FATAL_FAILURE(StartEditor());
    EXPECT_TRUE(IsShown('bopn'));
    EXPECT_FALSE(IsShown('bsav')) << "the quest buttons wait for a quest";
    EXPECT_FALSE(IsShown('bgsi'));

    // Open: the browser lists the scenarios; the sample quest's row, then OK.
    mPlayer.mSteps.push_back([] { PressButton('bopn'); });
    mPlayer.mSteps.push_back([] {});
    mPlayer.mSteps.push_back([this] {
        CFileBrowser* browser = OpenBrowser();
        ASSERT_NE(browser, nullptr) << "Open asks for the quest";
        const std::vector<std::string>& rows = browser->GetRows();
        const auto row = std::find(rows.begin(), rows.end(), kSampleQuestFile);
        if (row == rows.end())
        {
            ADD_FAILURE() << "the browser does not list " << kSampleQuestFile;
            browser->HandleCommand(WMenuScreen::kCmdCancel, nullptr);
            return;
        }
        const float rowY = 8.0f + 20.0f * static_cast<float>(row - rows.begin());
        mPlayer.mSteps.push_front([this] { mPlayer.AddClickOn(CFileBrowser::kOkButton); });
        mPlayer.mSteps.push_front([this, rowY] { mPlayer.AddClickOn(CFileBrowser::kList, 20.0f, rowY); });
    });
    ASSERT_TRUE(PlayAll());
    RunFrames(3);
    if (CFileBrowser* browser = OpenBrowser())
    {
        ADD_FAILURE() << "OK closes the browser";
        browser->HandleCommand(WMenuScreen::kCmdCancel, nullptr);
        RunFrames(3);
    }
    EXPECT_STREQ(Editor()->GetScenarioName(), kSampleQuestFile);
    EXPECT_STREQ(Editor()->GetMapName(), kSampleQuestMap) << "the map that names the quest is loaded";
    for (const int32_t id : {'bsav', 'bgsi', 'bqri', 'bqdi', 'bgai', 'bgei', 'bgci', 'brwi'})
        EXPECT_TRUE(IsShown(id)) << "button " << id << " shows once a quest is loaded";
    SaveShot("editor_quest.bmp");

    // Save: the scenario export beside both map files.
    const std::string exportPath = ScenarioExportPath(kSampleQuestFile);
    std::string first;
    std::string second;
    ASSERT_TRUE(EditorMapSavePaths(Editor()->GetMapName(), first, second));
    for (const std::string& path : {exportPath, first, second})
        std::filesystem::remove(path);
    mPlayer.mSteps.push_back([] { PressButton('bsav'); });
    ASSERT_TRUE(PlayAll());
    RunFrames(3);
    EXPECT_EQ(OpenBrowser(), nullptr) << "saving a quest's map asks for no name";
    for (const std::string& path : {exportPath, first, second})
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
}
