// The editor reached through the running program, by window input only: the login screen's Map
// Editor button starts it without a login; the HUD shows; "Raise" and a drag raise the ground;
// a building and a doodad are placed; Ctrl+S, a typed name and Enter write both map files;
// Escape answered YES goes back to the front end. Screenshots go to the build's artefacts.
#include "source/editor/CEditorHud.h"
#include "source/editor/CFileBrowser.h"
#include "source/editor/CVeskEditor.h"
#include "source/editor/EditorMapFile.h"
#include "source/editor/ScenarioExport.h"
#include "source/frontend/CLoginScreen.h"
#include "source/game/CGameCamera.h"
#include "source/game/CVeskApp.h"
#include "source/graphics/CMiniMap.h"
#include "source/graphics/CSkyboxDisplay.h"
#include "tests/editor/EditorFixture.h"
#include "tests/frontend/SampleFrontEndFixture.h"
#include "tests/kit/ProgramRoadFixture.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/TextFit.h"
#include "tests/kit/WindowInput.h"
#include "tests/kit/WindowSteps.h"
#include "tools/sampledata/QuestSamples.h"

#include "corvalib/Graphics/WGraphic2D.h"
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
#include <set>
#include <memory>
#include <tuple>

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

// The left button held or let go on the mouse itself at a window pixel: the mini-map reads the
// button's state, not the messages.
void HoldLeftButton(bool down, int x, int y)
{
    SDL_Event event{};
    event.button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = SDL_GetWindowID(win32::backend::GetSdlWindow(GetMainWindow()));
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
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

    void AddClick(int x, int y) { mPlayer.AddClick(x, y); }
    void AddClickOn(int32_t id, float dx = -1.0f, float dy = -1.0f) { mPlayer.AddClickOn(id, dx, dy); }
    void AddKey(int virtualKey) { mPlayer.AddKey(virtualKey); }
    // The key with Control held on the keyboard.
    void AddControlKey(int virtualKey)
    {
        mPlayer.mSteps.push_back([] { HoldControl(true); });
        AddKey(virtualKey);
        mPlayer.mSteps.push_back([] { HoldControl(false); });
    }
    void AddText(const std::u16string& text) { mPlayer.AddText(text); }
    // Plays every step, then two frames more: the last step's messages are handled in them.
    bool PlayAll(int limit = 300)
    {
        const bool played = RunUntil([this] { return mPlayer.IsDone(); }, limit);
        RunFrames(2);
        return played;
    }
    // Saves the drawn frame (with an artifacts folder) and checks that every text shown fits its
    // control.
    void SaveShot(const char* name)
    {
        EXPECT_EQ(textfit::OverflowingTexts(gRootGraphic), std::vector<std::string>{})
            << "texts that do not fit their controls in " << name;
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
            AddClickOn('edbt');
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
    // The map view's pixels right of the mini-map and above the status line: drawn ground rather
    // than the clear colour. The ground is drawn untextured, so a raise shows as its grid moving.
    const auto dragArea = [] {
        const Frame frame = ReadDrawnFrame();
        std::vector<uint32_t> pixels;
        for (int y = 150; y < 425; ++y)
            for (int x = 140; x < 495; ++x)
                pixels.push_back(RgbAt(frame, x, y));
        return pixels;
    };
    const auto drawnShare = [](const std::vector<uint32_t>& pixels) {
        return static_cast<double>(std::count_if(pixels.begin(), pixels.end(), [](uint32_t pixel) { return pixel != 0; })) /
               static_cast<double>(pixels.size());
    };
    // The new map's ground shows at once, under the faction's sky, before any edit or camera switch.
    EXPECT_EQ(gSkyboxDisplay->GetCurrentEntry(), static_cast<int>(Editor()->GetFaction()));
    EXPECT_GT(drawnShare(dragArea()), 0.5) << "the map view draws the ground from the start";

    // The free editor camera sees the whole map from far off; c gives the battle camera with its
    // limits over the interior, and c again the free one over the whole map.
    const auto cameraState = [] {
        float low[3];
        float high[3];
        gGameCamera->GetBounds(low, high);
        return std::tuple(gGameCamera->GetSettings().maxDistance, gGameCamera->GetNear(), gGameCamera->GetFar(), low[0]);
    };
    ASSERT_NE(gGameCamera, nullptr);
    EXPECT_EQ(cameraState(), std::tuple(350000.0f, 250.0f, 400000.0f, 0.0f));
    CameraSettingsRecord battle;
    ASSERT_TRUE(LoadCameraSettings(kGameCameraFile, &battle));
    AddKey('C');
    ASSERT_TRUE(PlayAll());
    EXPECT_TRUE(Editor()->IsGameCamera());
    ASSERT_NE(gGameCamera, nullptr);
    EXPECT_EQ(cameraState(), std::tuple(battle.maxDistance, battle.nearClip, battle.farClip,
                                        static_cast<float>(CVeskEditor::kMapMargin) * 1000.0f));
    AddKey('C');
    ASSERT_TRUE(PlayAll());
    EXPECT_FALSE(Editor()->IsGameCamera());
    ASSERT_NE(gGameCamera, nullptr);
    EXPECT_EQ(cameraState(), std::tuple(350000.0f, 250.0f, 400000.0f, 0.0f));

    // "Raise" from the height tools, then a drag over the map view.
    AddClickOn('hitb', 20.0f, 8.0f);
    ASSERT_TRUE(PlayAll());
    EXPECT_EQ(Editor()->GetMode(), kEditHeightBrush);
    EXPECT_EQ(Editor()->GetTool(), kToolRaise);
    const std::vector<float> before(std::begin(gEditorHeights), std::end(gEditorHeights));
    const std::vector<uint32_t> flatPixels = dragArea();
    EXPECT_GT(drawnShare(flatPixels), 0.5) << "the map view draws the ground";
    mPlayer.mSteps.push_back([] { PlacePointer(300, 200); });
    mPlayer.mSteps.push_back([] { PostWindowMessage(win32::WM_LBUTTONDOWN, win32::MK_LBUTTON, PackedWindowPoint(300, 200)); });
    for (int i = 0; i < 30; ++i)
        mPlayer.mSteps.push_back([i] { PlacePointer(300 + i, 200); });
    mPlayer.mSteps.push_back([] { PostWindowMessage(win32::WM_LBUTTONUP, 0, PackedWindowPoint(330, 200)); });
    ASSERT_TRUE(PlayAll());
    const float highest = *std::max_element(std::begin(gEditorHeights), std::end(gEditorHeights));
    EXPECT_GT(highest, 1.0f) << "the drag raised the ground";
    EXPECT_NE(std::vector<float>(std::begin(gEditorHeights), std::end(gEditorHeights)), before);
    // The raised cells are rebuilt a share at a time.
    EXPECT_TRUE(RunUntil([&] { return dragArea() != flatPixels; }, 50)) << "the raised ground is drawn";
    SaveShot("editor_raised.bmp");

    // The panel's buttons take window clicks: the brush grows by one, the second faction's set.
    AddClickOn('brup');
    AddClickOn('fbt2');
    ASSERT_TRUE(PlayAll());
    EXPECT_EQ(Editor()->GetEditorHud()->GetBrushText(), "4");
    EXPECT_EQ(Editor()->GetFaction(), 1);

    // A building from the first palette row, a doodad from the doodad list.
    AddClickOn('butb', 20.0f, 8.0f);
    AddClick(380, 150);
    AddClickOn('obtb', 20.0f, 8.0f);
    AddClick(420, 300);
    ASSERT_TRUE(PlayAll());
    EXPECT_FALSE(Editor()->GetBuildings().empty()) << "a building was placed";
    EXPECT_FALSE(Editor()->GetDoodads().empty()) << "a doodad was placed";

    // Ctrl+S: the browser, a typed name, Enter.
    AddControlKey('S');
    mPlayer.mSteps.push_back([] {});
    mPlayer.mSteps.push_back([] {
        WScreenManager* screens = gVeskGame ? gVeskGame->GetScreenManager() : nullptr;
        auto* browser = dynamic_cast<CFileBrowser*>(screens ? screens->GetCurrentScreen() : nullptr);
        EXPECT_NE(browser, nullptr) << "Ctrl+S opens the browser";
    });
    AddText(u"road");
    AddKey(win32::VK_RETURN);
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

    // Ctrl+N: the new-map dialog, sides of 20 typed, OK: an empty 20 × 20 map in its margins.
    AddControlKey('N');
    mPlayer.mSteps.push_back([] {});
    AddClickOn('widt');
    AddText(u"20");
    AddClickOn('higt');
    AddText(u"20");
    AddClickOn('okay');
    ASSERT_TRUE(PlayAll());
    EXPECT_EQ(gMap->GetSizeX(), 20 + 2 * CVeskEditor::kMapMargin);
    EXPECT_EQ(gMap->GetSizeY(), 20 + 2 * CVeskEditor::kMapMargin);
    EXPECT_TRUE(Editor()->GetBuildings().empty()) << "a new map is empty";
    float low[3];
    float high[3];
    gGameCamera->GetBounds(low, high);
    EXPECT_FLOAT_EQ(high[0], (20.0f + 2 * CVeskEditor::kMapMargin) * 1000.0f - 0.1f) << "the camera keeps to the new map";
    SaveShot("editor_new_map.bmp");

    // Ctrl+L: the browser, the saved name typed, Enter: the map comes back with its building.
    AddControlKey('L');
    mPlayer.mSteps.push_back([] {});
    AddText(u"road");
    AddKey(win32::VK_RETURN);
    ASSERT_TRUE(PlayAll());
    if (CFileBrowser* browser = OpenBrowser())
    {
        ADD_FAILURE() << "Enter in the name field loads";
        browser->HandleCommand(WMenuScreen::kCmdCancel, nullptr);
        RunFrames(3);
    }
    EXPECT_STREQ(Editor()->GetMapName(), "road");
    EXPECT_EQ(gMap->GetSizeX(), CVeskEditor::kNewMapSide + 2 * CVeskEditor::kMapMargin);
    EXPECT_FALSE(Editor()->GetBuildings().empty()) << "the saved building is back";
    EXPECT_FALSE(Editor()->GetDoodads().empty()) << "the saved doodad is back";
    EXPECT_NE(Editor()->GetArrow(), nullptr) << "the arrow marks the corner of the playable area";
    SaveShot("editor_loaded.bmp");

    // Five wheel notches toward the player: the camera backs off by a share one can see.
    const float distanceBefore = gGameCamera->GetDistance();
    mPlayer.mSteps.push_back([] { PlacePointer(300, 250); });
    for (int i = 0; i < 5; ++i)
        mPlayer.mSteps.push_back([] {
            PostWindowMessage(win32::WM_MOUSEWHEEL, win32::MAKEWPARAM(0, static_cast<win32::WORD>(-120)), 0);
        });
    ASSERT_TRUE(PlayAll());
    EXPECT_GT(gGameCamera->GetDistance(), distanceBefore * 1.1f) << "the wheel zooms out";

    // F6 grows the named map's forest.
    const size_t logBefore = ReadLog().size();
    AddKey(win32::VK_F1 + 5); // F6
    ASSERT_TRUE(PlayAll());
    EXPECT_NE(ReadLog().find("Generating Forest...", logBefore), std::string::npos) << "F6 grows the forest";

    // Escape, YES: back to the front end. No account was logged in, so none is logged in again:
    // the login screen, with no box to answer and nothing sent to the login server.
    AddKey(win32::VK_ESCAPE);
    mPlayer.mSteps.push_back([] {});
    mPlayer.mSteps.push_back([this] { AddClickOn(kMessageButton0Id + 1); }); // NO, YES
    ASSERT_TRUE(PlayAll());
    ASSERT_TRUE(RunUntil([this] { return dynamic_cast<CLoginScreen*>(CurrentScreen()) != nullptr; }, 300))
        << "the editor leaves for the login screen";
    EXPECT_EQ(gVeskGame, nullptr);
    EXPECT_NE(gFrontEnd, nullptr);
    // A login nobody asked for would start over the login screen: none does in its first frames.
    RunFrames(30);
    EXPECT_NE(dynamic_cast<CLoginScreen*>(CurrentScreen()), nullptr);
    EXPECT_TRUE(mRealm.GetServer().GetReceivedWithId(PACKET_ID_VERSION).empty());
    EXPECT_TRUE(mRealm.GetServer().GetReceivedWithId(PACKET_ID_LOGIN_INFO).empty());
}

TEST_F(EditorRoadTest, AQuestOpenedWithItsMapAndSavedWithItsExport)
{
    ASSERT_NO_FATAL_FAILURE(StartEditor());
    EXPECT_TRUE(IsShown('bopn'));
    EXPECT_FALSE(IsShown('bsav')) << "the quest buttons wait for a quest";
    EXPECT_FALSE(IsShown('bgsi'));

    // Open: the browser lists the scenarios; the sample quest's row, then OK.
    AddClickOn('bopn');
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
        mPlayer.mSteps.push_front([this] { AddClickOn(CFileBrowser::kOkButton); });
        mPlayer.mSteps.push_front([this, rowY] { AddClickOn(CFileBrowser::kList, 20.0f, rowY); });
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
    EXPECT_EQ(Editor()->GetMapName(), EditorMapNameFromListName(kSampleQuestMap))
        << "the map that names the quest is loaded";
    for (const int32_t id : {'bsav', 'bgsi', 'bqri', 'bqdi', 'bgai', 'bgei', 'bgci', 'brwi'})
        EXPECT_TRUE(IsShown(id)) << "button " << id << " shows once a quest is loaded";

    // With Raise chosen, a drag inside an open panel is the panel's, not the map's.
    AddClickOn('hitb', 20.0f, 8.0f);
    AddClickOn('bgsi');
    ASSERT_TRUE(PlayAll());
    ASSERT_TRUE(IsShown('gsip'));
    EXPECT_EQ(Editor()->GetTool(), kToolRaise);
    int panelX = 0;
    int panelY = 0;
    ASSERT_TRUE(ControlPoint('gsip', &panelX, &panelY, 10.0f, -1.0f));
    const std::vector<float> before(std::begin(gEditorHeights), std::end(gEditorHeights));
    mPlayer.mSteps.push_back([=] { PlacePointer(panelX, panelY); });
    mPlayer.mSteps.push_back(
        [=] { PostWindowMessage(win32::WM_LBUTTONDOWN, win32::MK_LBUTTON, PackedWindowPoint(panelX, panelY)); });
    for (int i = 0; i < 10; ++i)
        mPlayer.mSteps.push_back([=] { PlacePointer(panelX + i, panelY); });
    mPlayer.mSteps.push_back([=] { PostWindowMessage(win32::WM_LBUTTONUP, 0, PackedWindowPoint(panelX + 10, panelY)); });
    ASSERT_TRUE(PlayAll());
    EXPECT_EQ(std::vector<float>(std::begin(gEditorHeights), std::end(gEditorHeights)), before)
        << "the ground under the panel stays";

    // The general settings: CP min 5, accepted. An AI action with a text, added and accepted.
    AddClickOn('mcpi');
    AddKey(win32::VK_END);
    for (int i = 0; i < 4; ++i)
        AddKey(win32::VK_BACK);
    mPlayer.mSteps.push_back([] { PostWindowMessage(win32::WM_CHAR, u'5', 1); });
    AddClickOn('trdb');
    AddClickOn('bgai');
    AddClickOn('qanb');
    AddClickOn('qalb'); // back from the first record: the new one at the end
    AddClickOn('qaTe');
    AddText(u"Hold");
    AddClickOn('qaab');
    ASSERT_TRUE(PlayAll());
    SaveShot("editor_quest.bmp");

    // Save: the scenario export beside both map files, in the editor's own map folders.
    const std::string exportPath = ScenarioExportPath(kSampleQuestFile);
    std::string first;
    std::string second;
    ASSERT_TRUE(EditorMapSavePaths(Editor()->GetMapName(), first, second));
    EXPECT_EQ(first, "rip/maps/quest_vale.m2a");
    EXPECT_EQ(second, "maps/quest_vale.m2b");
    for (const std::string& path : {exportPath, first, second})
        std::filesystem::remove(path);
    AddClickOn('bsav');
    ASSERT_TRUE(PlayAll());
    RunFrames(3);
    EXPECT_EQ(OpenBrowser(), nullptr) << "saving a quest's map asks for no name";
    const std::string sheet = ReadWholeFile(exportPath);
    EXPECT_NE(sheet.find("F;Y15;X3\r\nC;K\"playerCPmin\"\r\nF;X4\r\nC;K\"5\"\r\n"), std::string::npos)
        << "CP min 5 in row 15";
    EXPECT_NE(sheet.find("C;K\"\"Hold\"\"\r\n"), std::string::npos) << "the action's text";
    for (const std::string& path : {exportPath, first, second})
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

// The mini-map in the HUD's corner shows the map's ground, and a press on it moves the camera to
// the ground point under the pointer.
TEST_F(EditorRoadTest, TheMiniMapShowsTheGroundAndAPressOnItMovesTheCamera)
{
    ASSERT_NO_FATAL_FAILURE(StartEditor());
    ASSERT_NE(gMiniMap, nullptr);
    ASSERT_NE(gMap, nullptr);
    PlacePointer(kWidth / 2, kHeight / 2);
    RunFrames(3);
    SaveShot("editor_minimap.bmp");

    // The drawn square holds the new map's ground, not the black behind it nor a panel over it,
    // and the white outline of what the camera sees.
    const float* drawn = gMiniMap->GetDrawnRect();
    const Frame frame = ReadDrawnFrame();
    int ground = 0;
    int total = 0;
    std::set<uint32_t> colours;
    for (int y = static_cast<int>(drawn[1]) + 2; y < static_cast<int>(drawn[1] + drawn[3]) - 2; y += 4)
        for (int x = static_cast<int>(drawn[0]) + 2; x < static_cast<int>(drawn[0] + drawn[2]) - 2; x += 4)
        {
            ++total;
            ground += RgbAt(frame, x, y) != 0 ? 1 : 0;
            colours.insert(RgbAt(frame, x, y));
        }
    ASSERT_GT(total, 100);
    EXPECT_GT(ground, total * 9 / 10) << ground << " of " << total;
    EXPECT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours.count(0xffffffu), 1u);

    // With Raise chosen, the presses move the camera and leave the ground behind the mini-map.
    AddClickOn('hitb', 20.0f, 8.0f);
    ASSERT_TRUE(PlayAll());
    ASSERT_EQ(Editor()->GetTool(), kToolRaise);
    const std::vector<float> heights(std::begin(gEditorHeights), std::end(gEditorHeights));

    // Each press: the camera's goal is the ground point under the pointer (inside the margin).
    const float cellsPerPixel = 1.0f / gMiniMap->GetPixelsPerCell();
    const auto margin = static_cast<float>(gMap->GetMargin());
    const auto mapHeight = static_cast<float>(gMap->GetSizeY());
    for (const float share : {0.25f, 0.75f, 0.5f})
    {
        const int x = static_cast<int>(drawn[0] + share * drawn[2]);
        const int y = static_cast<int>(drawn[1] + (1.0f - share) * drawn[3]);
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        mPlayer.mSteps.push_back([x, y] { PlacePointer(x, y); });
        mPlayer.mSteps.push_back([x, y] { HoldLeftButton(true, x, y); });
        mPlayer.AddPause(2);
        mPlayer.mSteps.push_back([x, y] { HoldLeftButton(false, x, y); });
        ASSERT_TRUE(PlayAll());
        ASSERT_NE(gGameCamera, nullptr);
        float goal[3];
        gGameCamera->GetTargetGoal(goal);
        const float expectX = ((static_cast<float>(x) - drawn[0]) * cellsPerPixel + margin) * 1000.0f;
        const float expectY = (mapHeight - (static_cast<float>(y) - drawn[1]) * cellsPerPixel - margin) * 1000.0f;
        EXPECT_NEAR(goal[0], expectX, 1.0f);
        EXPECT_NEAR(goal[1], expectY, 1.0f);
    }
    EXPECT_EQ(std::vector<float>(std::begin(gEditorHeights), std::end(gEditorHeights)), heights);
    EXPECT_EQ(ReadLog().find("Mini-map"), std::string::npos);
}
