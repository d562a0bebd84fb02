// A plain game mode set up on the sample data set in a hidden window: its set-up log and search
// folders, what tear-down and Reset leave, the pause levels, its input table, the nation flags,
// the terrain shader switch, the floating texts and the map's link to its world.
#include "source/game/CVeskGame.h"

#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WGfxEnvironment.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Particles/WEmitter.h"
#include "corvalib/Particles/WPointEmitter.h"
#include "corvalib/Particles/WTextParticle.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Terrain/WTerrainDisplay.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/frontend/FrontEndGlobals.h"
#include "source/game/CBuildingDisplayLink.h"
#include "source/game/CDoodadDisplayLink.h"
#include "source/game/CDoodadManager.h"
#include "source/game/CGameCamera.h"
#include "source/game/CGameSettings.h"
#include "source/game/CVeskApp.h"
#include "source/game/GameModeSeams.h"
#include "source/graphics/CMiniMap.h"
#include "source/graphics/CSkyboxDisplay.h"
#include "source/graphics/CTerrainDisplay.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "tests/kit/CommandRecorder.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/SampleDataFolder.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScopedTextDatabase.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The application the mode takes its screen manager from.
class ModeTestApp final : public CVeskApp
{
public:
    WScreenManager* GetScreenManager() const override { return mScreens; }
    // Borrowed, not owned: the fixture's SetUp points it at its own screen manager before a mode
    // is started.
    WScreenManager* mScreens = nullptr;
};

// Counts the world's updates of it.
class CountingObject final : public WGameObject
{
public:
    // The count lives with the caller, so a test can read it without keeping a pointer to the
    // object it has handed to the world.
    explicit CountingObject(int* updates) : mUpdates(updates) {}
    void Update() override
    {
        // Counted before the base class's update, which still runs, so the object otherwise
        // updates as a plain game object does.
        ++*mUpdates;
        WGameObject::Update();
    }

private:
    int* mUpdates;
};


// The contents of the file the search folders find under the name; empty when none.
std::string Searched(const char* name)
{
    // Lookups that must fail go through here too, and the set-up test later demands a log without
    // "Can't find file", so a deliberate miss must not be logged.
    WQuietMissingFiles quiet;
    void* buffer = nullptr;
    int32_t length = 0;
    std::string contents;
    // A result of 0 is success. The text is taken by length, so the buffer needs no terminating
    // zero.
    if (WFile::LoadFileCopy(name, &buffer, &length) == 0 && buffer)
        contents.assign(static_cast<const char*>(buffer), static_cast<size_t>(length));
    // Freed on the buffer alone, not on the result, so a buffer handed out by a failed load is
    // released as well.
    if (buffer)
        WFile::FreeFile(buffer);
    return contents;
}

// The particles an emitter holds now (its own count is only brought up to date by its update).
int CountParticles(const WEmitter& emitter)
{
    // Walks the emitter's linked list to its null end, so an emitter without particles gives 0.
    int count = 0;
    for (const WLinkedListDouble* particle = emitter.GetFirstParticle(); particle; particle = particle->GetNext())
        ++count;
    return count;
}

// Gives a test the surroundings an application would: window, texts, settings, archives, event map
// and screens. A test then calls StartMode, and either ends the mode itself with EndMode or leaves
// that to TearDown. Tests change files in the working folder and several globals; the first are
// copied afresh by SetUp, the second put back by the ScopedGlobal members.
class CVeskGameTest : public testing::Test
{
protected:
    // SetUp loads these in this order, and TearDown unloads the same list, so a new archive needs
    // adding here alone.
    static constexpr const char* kStartArchives[] = {"blockfiles/init.blk", "blockfiles/common.blk"};

    void SetUp() override
    {
        // A skip here or below leaves mStarted false. GoogleTest still calls TearDown after a
        // skipped SetUp, and the flag makes it return at once.
        if (!mWindow.IsReady())
            GTEST_SKIP() << "no display";
        const fs::path sample = SampleDataFolder();
        if (sample.empty() || !fs::is_directory(sample))
            GTEST_SKIP() << "no sample data: build the sampledata target first";
        // Overwriting matters: one test spoils terrain/default.fx and another deletes
        // general/camera_battle.slb. The copy restores both for the test that follows, which keeps
        // the tests independent of their order.
        fs::copy(sample, fs::current_path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        WFile::ClearSearchDirs();
        WFile::AddSearchDir("./", false);
        // As the application's set-up leaves them.
        for (const char* archive : kStartArchives)
            ASSERT_EQ(LoadBlockFile(archive), 0) << archive;
        gTextDatabase.LoadLanguages("Language", "*");
        gTextDatabase.SetLanguage("English");
        mSettings.SetDefaults();
        // Shaders are off unless a test turns them on before StartMode. The set-up test relies on
        // it when it expects "- Not Enabled" in the log.
        mSettings.mUseShaders = false;
        gGameSettings = &mSettings;
        // No nation is current by default; a test that wants a faction sets its own and must clear
        // it before that nation goes out of scope.
        gpCurrNationRef = nullptr;
        WEventMap::Init();
        mApp.mScreens = &mScreens;
        // Set last, so TearDown undoes the set-up only when all of the steps above were reached.
        mStarted = true;
    }
    void TearDown() override
    {
        if (!mStarted)
            return;
        // A test that called EndMode has left mGame null; otherwise the mode is taken down here.
        // It goes before the event map and the screens, both of which it is tied to while it runs.
        if (mGame)
            mGame->TearDown();
        mGame.reset();
        WEventMap::Shutdown();
        mScreens.Shutdown(true);
        for (const char* archive : kStartArchives)
            UnloadBlockFile(archive);
        WFile::ClearSearchDirs();
    }

    // Starts a plain mode and returns a reference that is good until EndMode or TearDown. In a
    // loop, call EndMode before the next StartMode: the assignment builds the new mode while the
    // old one still exists, and then destroys the old one without its TearDown.
    CVeskGame& StartMode()
    {
        mGame = std::make_unique<CVeskGame>();
        // The recorder stands above the mode in the command chain, so what the mode passes up can
        // be read from it. It is set before SetUp, and after tear-down the screens are expected to
        // answer to it again.
        mGame->SetSuperCommander(&mRecorder);
        mGame->SetUp();
        return *mGame;
    }
    // Ends the mode in the middle of a test, so that what it leaves behind can be checked. The
    // null pointer keeps TearDown from ending it twice.
    void EndMode()
    {
        mGame->TearDown();
        mGame.reset();
    }

    // Declared first and therefore destroyed last, so the window outlives the mode, the screens
    // and the saved globals below it.
    GlTestWindow mWindow{64, 64};
    ScopedTextDatabase mTexts;
    // These members take the globals' values when the fixture is built and put them back when it
    // is destroyed, which is after TearDown has run.
    ScopedGlobal<CGameSettings*> mSavedSettings{gGameSettings};
    ScopedGlobal<NationInfo*> mSavedNation{gpCurrNationRef};
    ScopedGlobal<WCamera*> mSavedCamera{CAMERA};
    ScopedGlobal<WCommander*> mSavedTarget{gTargetCommander};
    ScopedGlobal<float> mSavedDelta{gFrameDeltaSeconds};
    CGameSettings mSettings;
    WScreenManager mScreens;
    ModeTestApp mApp;
    CommandRecorder mRecorder;
    std::unique_ptr<CVeskGame> mGame;
    bool mStarted = false;
};
} // namespace

// Each probe file holds the name of its own folder, so the text that comes back tells which folder
// answered the search.
TEST_F(CVeskGameTest, SetUpLogsItsStepsAndSearchesLanguageAndFactionFoldersFirst)
{
    struct Case
    {
        bool mWithNation;
        uint16_t mFaction;
        const char* mFactionName;
    };
    // Faction 8 must search "War". With no current nation the faction number is not reachable, and
    // the folder must be "Light".
    for (const Case& c : {Case{true, 8, "War"}, Case{false, 0, "Light"}})
    {
        SCOPED_TRACE(c.mFactionName);
        NationInfo nation;
        nation.mValue16 = c.mFaction;
        // The nation lives for one pass of the loop, which is why the global is cleared again at
        // the end of the pass.
        gpCurrNationRef = c.mWithNation ? &nation : nullptr;
        const std::string languageFolder = "Language/English/";
        // Listed in the order the search must follow. For the first case that is
        // Language/English/War/, Language/English/, War/ and then the working folder, written as
        // an empty string.
        const std::vector<std::string> folders = {languageFolder + c.mFactionName + "/", languageFolder,
                                                  std::string(c.mFactionName) + "/", ""};
        for (const std::string& folder : folders)
            ASSERT_TRUE(WriteWholeFile(folder + "probe.txt", folder));
        // The search works from remembered folder listings, so they are dropped after each change
        // to the files; otherwise a new or removed probe could go unnoticed.
        WFile::ForgetFolderListings();

        StartMode();
        // The three folders the mode adds and the working folder that SetUp added.
        EXPECT_EQ(WFile::GetSearchDirCount(), 4);
        // Each folder in turn answers once the ones before it hold no probe.
        for (const std::string& folder : folders)
        {
            EXPECT_EQ(Searched("probe.txt"), folder);
            // Removing the probe that has just answered uncovers the next folder's, so four passes
            // prove the whole order and not just its head.
            fs::remove(folder + "probe.txt");
            WFile::ForgetFolderListings();
        }
        // This name exists in the faction folder alone, so finding it now and missing it after
        // EndMode shows that the folder was really dropped.
        ASSERT_TRUE(WriteWholeFile(std::string(c.mFactionName) + "/only.txt", "faction"));
        WFile::ForgetFolderListings();
        EXPECT_EQ(Searched("only.txt"), "faction");

        EndMode();
        EXPECT_EQ(WFile::GetSearchDirCount(), 1) << "only the working folder is left";
        WFile::ForgetFolderListings();
        EXPECT_EQ(Searched("only.txt"), "") << "the faction folder is no longer searched";
        gpCurrNationRef = nullptr;
    }
    // Read after both modes have ended, so the tear-down lines are in it as well as the set-up
    // lines.
    const std::string log = ReadLog();
    ExpectLinesInOrder(log, {"---------------\nStart Game Mode Setup\n", "---------------\nFile Search Directories\n",
                        "---------------\nInterface\n", "Default World\n", "Camera\n",
                        "---------------\nGame Modules\n", "---------------\nTerrain\n",
                        "---------------\nBuilding Manager\n", "---------------\nDoodad Manager\n",
                        "---------------\nItem Manager\n", "---------------\nSkybox\n", "---------------\nMaps",
                        "---------------\nHUD", "---------------\nShaders\n", "- Not Enabled\n",
                        "End Game Mode Setup\n---------------\n", "Destroying the world...Done!\n",
                        "Resetting events...Done!\n", "Releasing the scene...Done!\n"});
    EXPECT_EQ(log.find("Can't find file"), std::string::npos) << "the sample data holds what a mode loads:\n" << log;
}

TEST_F(CVeskGameTest, AModeBuildsItsWorldAndLeavesNoGlobalBehind)
{
    // Taken before the mode exists and compared again after EndMode: an equal count means that the
    // mode left no updater registered.
    const int updatersBefore = WCycleUpdater::GetUpdaterCount();
    CVeskGame& mode = StartMode();
    EXPECT_EQ(gVeskGame, &mode);
    EXPECT_NE(gWorld, nullptr);
    ASSERT_NE(gGameCamera, nullptr);
    EXPECT_EQ(CAMERA, gGameCamera);
    EXPECT_EQ(WEventMap::GetEventCamera(), gGameCamera);
    EXPECT_NE(gTerrainDisplay, nullptr);
    ASSERT_NE(gSkyboxDisplay, nullptr);
    EXPECT_GT(gSkyboxDisplay->GetTable().GetEntryCount(), 0) << "the sample sky table";
    EXPECT_NE(gBuildingManager, nullptr);
    EXPECT_NE(gBuildingDisplayLink, nullptr);
    ASSERT_NE(gDoodadManager, nullptr);
    EXPECT_TRUE(gDoodadManager->IsLoaded());
    EXPECT_NE(gDoodadDisplayLink, nullptr);
    EXPECT_NE(gItemManager, nullptr);
    EXPECT_NE(gMap, nullptr);
    EXPECT_EQ(mode.GetScreenManager(), &mScreens);
    EXPECT_EQ(mScreens.GetSuperCommander(), &mode);
    EXPECT_EQ(gTargetCommander, &mode);
    EXPECT_NE(mode.GetFloatingTextEmitter(), nullptr);

    // Reset builds the world again with one camera: the old one is gone, not left updating.
    const int updatersSetUp = WCycleUpdater::GetUpdaterCount();
    // The level is raised first so that the later check for 0 shows Reset clearing it, not a level
    // that was 0 from the start.
    mode.SetPauseLevel(2);
    mode.Reset();
    // A Reset that built a second camera and kept the first registered would raise this count.
    EXPECT_EQ(WCycleUpdater::GetUpdaterCount(), updatersSetUp);
    EXPECT_NE(gGameCamera, nullptr);
    EXPECT_EQ(CAMERA, gGameCamera);
    EXPECT_EQ(mode.GetPauseLevel(), 0);

    // A HUD's mini-map goes with the mode.
    gMiniMap = new CMiniMap;
    // The mini-map made above is not deleted by the test; the mode's tear-down has to take it and
    // null the global.
    EndMode();
    EXPECT_EQ(gMiniMap, nullptr);
    EXPECT_EQ(gVeskGame, nullptr);
    EXPECT_EQ(gWorld, nullptr);
    EXPECT_EQ(gGameCamera, nullptr);
    EXPECT_EQ(CAMERA, nullptr);
    EXPECT_EQ(WEventMap::GetEventCamera(), nullptr);
    EXPECT_EQ(WEventMap::GetWorld(), nullptr);
    EXPECT_EQ(gTerrainDisplay, nullptr);
    EXPECT_EQ(gSkyboxDisplay, nullptr);
    EXPECT_EQ(gTerrain, nullptr);
    EXPECT_EQ(gBuildingManager, nullptr);
    EXPECT_EQ(gBuildingDisplayLink, nullptr);
    EXPECT_EQ(gDoodadManager, nullptr);
    EXPECT_EQ(gDoodadDisplayLink, nullptr);
    EXPECT_EQ(gItemManager, nullptr);
    EXPECT_EQ(gMap, nullptr);
    EXPECT_EQ(gTerrainEffect, nullptr);
    EXPECT_EQ(mScreens.GetSuperCommander(), &mRecorder) << "the screens answer to the mode's commander again";
    EXPECT_EQ(WCycleUpdater::GetUpdaterCount(), updatersBefore);
}

namespace
{
// Redeclares the accessor as public, so a test can reach the world's environment without any
// change to the mode itself.
class LitGame : public CVeskGame
{
public:
    using CVeskGame::GetWorldEnvironment;
};
} // namespace

// The mode's map reaches its world: sizing fills the terrain display's base layer, sealing puts
// the last (edge) layer along the map's border and gives the border vertices the world's ambient
// light, opaque; a cleared map leaves no edge behind.
TEST_F(CVeskGameTest, TheMapReachesTheTerrainDisplayAndTheWorldsLighting)
{
    auto game = std::make_unique<LitGame>();
    // A reference of the derived type is kept because mGame holds the mode as a CVeskGame, through
    // which the accessor cannot be called. Ownership still passes to mGame, so TearDown cleans up
    // as usual.
    LitGame& lit = *game;
    mGame = std::move(game);
    // The same steps in the same order as StartMode, which cannot be used here because it makes a
    // plain CVeskGame.
    mGame->SetSuperCommander(&mRecorder);
    mGame->SetUp();
    ASSERT_NE(gMap, nullptr);
    ASSERT_NE(gTerrainDisp, nullptr);
    ASSERT_NE(gTerrain, nullptr);
    WGfxEnvironment* environment = lit.GetWorldEnvironment();
    ASSERT_NE(environment, nullptr);
    environment->SetAmbient(0x30201080u); // alpha 0x80, red 0x10, green 0x20, blue 0x30
    // The edge layer is the last texture. The check below keeps it apart from layer 1, the base
    // layer; if they were the same, the weights tested later would prove nothing.
    const int edge = gTerrainDisp->GetTextureCount() - 1;
    ASSERT_GT(edge, 1);

    // A map of 20 by 10 has vertices 0 to 20 across and 0 to 10 down, so x = 20 and y = 10 are its
    // far borders.
    ASSERT_TRUE(gMap->SetSize(20, 10, 0));
    EXPECT_EQ(gTerrainDisp->GetTextureWeight(7, 7, 1), 255) << "the base layer fills the map";
    gMap->SealEdges();
    // One point near the middle of each side: left, right, top row and bottom row in vertex
    // coordinates.
    for (const auto& [x, y] : {std::pair{0, 5}, std::pair{20, 5}, std::pair{5, 0}, std::pair{5, 10}})
    {
        EXPECT_EQ(gTerrainDisp->GetTextureWeight(x, y, edge), 255) << x << ", " << y;
        const uint8_t* colour = gTerrain->GetVertex(x, y)->mColour;
        // A vertex stores red, green, blue, alpha, while the ambient word holds blue in its top
        // byte. So 0x30201080 becomes 10, 20, 30 in hex, and its alpha of 80 is replaced by FF.
        EXPECT_EQ((std::vector<int>{colour[0], colour[1], colour[2], colour[3]}), (std::vector<int>{0x10, 0x20, 0x30, 0xFF}))
            << x << ", " << y;
    }
    EXPECT_EQ(gTerrainDisp->GetTextureWeight(5, 5, edge), 0) << "inside the border";

    gMap->Clear(true, true, true);
    EXPECT_EQ(gTerrainDisp->GetTextureWeight(0, 5, edge), 0) << "a cleared map leaves no edge";
}

// Levels 0 and 1 let the world run, and 2 and above stop it. Level 1 still counts as paused, so
// IsPaused does not tell whether the world is moving.
TEST_F(CVeskGameTest, PauseLevelTwoFreezesTheWorldAndItsParticles)
{
    struct Case
    {
        int mLevel;
        bool mWorldRuns;
    };
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{3, false}})
    {
        SCOPED_TRACE(c.mLevel);
        // A fresh mode for each level, since a running level uses up the text and moves the count.
        CVeskGame& mode = StartMode();
        int updates = 0;
        gWorld->AddSubObject(new CountingObject(&updates));
        const float point[3] = {0.0f, 0.0f, 0.0f};
        mode.AddFloatingText(u"12", 'SMAL', point, 0xFFFFFFFF, 0xFFFFFFFF, 1.0f);
        WPointEmitter* texts = mode.GetFloatingTextEmitter();
        ASSERT_NE(texts, nullptr);
        // Makes sure there is a particle to lose; without it, a count of 0 after the frames could
        // mean that none was ever made.
        ASSERT_EQ(CountParticles(*texts), 1);

        mode.SetPauseLevel(c.mLevel);
        EXPECT_EQ(mode.IsPaused(), c.mLevel != 0);
        // Well past the text's life.
        gFrameDeltaSeconds = 1.0f;
        // Five frames of one second each. A running world updates the object five times and
        // outlives the text; a frozen one leaves the count at 0 and the text in place.
        for (int frame = 0; frame < 5; ++frame)
            mode.CycleUpdate();
        EXPECT_EQ(updates, c.mWorldRuns ? 5 : 0);
        EXPECT_EQ(CountParticles(*texts), c.mWorldRuns ? 0 : 1);
        mode.ClearPauseLevel();
        EXPECT_FALSE(mode.IsPaused());
        EndMode();
    }
}

// Checks three things for each input: whether the mode consumes it (1) or lets it go on up the
// chain (0), which commands reach the recorder, and whether the terrain grid flips. One mode
// serves all rows, so each row is measured against the state just before it.
TEST_F(CVeskGameTest, InputTable)
{
    struct Case
    {
        const char* mName;
        int mType;
        int32_t mCode;
        int mConsumed;
        std::vector<int> mCommands;
        bool mGridToggled;
    };
    // An input can be consumed and still do nothing visible here, as with accept or Tab. Cancel
    // and Escape are the two rows that send a command, 901, and lower-case g is the one that flips
    // the grid.
    const Case cases[] = {
        {"cancel goes back", kInputNavigation, kNavCancel, 1, {901}, false},
        {"accept", kInputNavigation, kNavAccept, 1, {}, false},
        {"up", kInputNavigation, kNavUp, 1, {}, false},
        {"right", kInputNavigation, kNavRight, 1, {}, false},
        {"page down goes up the chain", kInputNavigation, kNavPageDown, 0, {}, false},
        {"Escape goes back", kInputKeyDown, 27, 1, {901}, false},
        {"Tab", kInputKeyDown, 9, 1, {}, false},
        {"Space", kInputKeyDown, 32, 1, {}, false},
        {"g", kInputKeyDown, 103, 1, {}, true},
        {"another key", kInputKeyDown, 'x', 0, {}, false},
        {"a button released", kInputMouseUp, 0, 0, {}, false},
        {"a double click", kInputMouseDoubleClick, 0, 0, {}, false},
        {"the wheel", kInputWheel, 1, 1, {}, false},
    };
    CVeskGame& mode = StartMode();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // Without this, the 901 from the cancel row would still be there when the next row is
        // compared.
        mRecorder.mCommands.clear();
        // The grid is compared with its state before the input, so the row for g does not upset
        // the rows after it.
        const bool gridBefore = gTerrainDisplay->IsGridShown();
        WInputEventData data;
        data.mCode = c.mCode;
        EXPECT_EQ(mode.HandleInputEvent(c.mType, data), c.mConsumed);
        EXPECT_EQ(mRecorder.mCommands, c.mCommands);
        EXPECT_EQ(gTerrainDisplay->IsGridShown() != gridBefore, c.mGridToggled);
    }
}

TEST_F(CVeskGameTest, TheWheelZoomsTheCameraAndCommandsClimbTheChain)
{
    CVeskGame& mode = StartMode();
    ASSERT_NE(gGameCamera, nullptr);
    // Starting from the greatest distance leaves room to zoom in, so the strict comparison below
    // cannot fail because the camera was already at a limit.
    gGameCamera->SetDistance(gGameCamera->GetSettings().maxDistance);
    const float far = gGameCamera->GetDistance();
    WInputEventData wheel;
    wheel.mCode = 3;
    mode.HandleInputEvent(kInputWheel, wheel);
    EXPECT_LT(gGameCamera->GetDistance(), far) << "positive notches zoom in";

    EXPECT_EQ(mode.HandleCommand(CVeskApp::kCommandQuit, nullptr), 1);
    // A result of 0 here, and no entry in the recorder, show that this command is answered by the
    // mode and not passed up as quit is.
    EXPECT_EQ(mode.HandleCommand(CVeskApp::kCommandStoreToo, nullptr), 0) << "no domain HUD: nothing opens";
    EXPECT_EQ(mRecorder.mCommands, std::vector<int>{CVeskApp::kCommandQuit});
}

TEST_F(CVeskGameTest, NationFlagsForNationsZeroToThreeOnly)
{
    CVeskGame& mode = StartMode();
    // An all-zero flag description is enough: the test looks at which images exist, not at what
    // they show.
    FlagData flag{};
    for (int nation = 0; nation < 4; ++nation)
        mode.RebuildNationFlags(flag, nation);
    // Each nation has two separate images, one flat and one for the 3D view, and both sets must
    // follow the same index rules.
    for (const bool threeD : {false, true})
    {
        SCOPED_TRACE(threeD ? "3D" : "2D");
        for (int nation = 0; nation < 4; ++nation)
            EXPECT_NE(mode.GetNationFlag(nation, threeD), nullptr) << nation;
        EXPECT_NE(mode.GetNationFlag(0, threeD), mode.GetNationFlag(1, threeD));
        EXPECT_EQ(mode.GetNationFlag(-1, threeD), mode.GetNationFlag(1, threeD)) << "-1 is nation 1";
        EXPECT_EQ(mode.GetNationFlag(4, threeD), nullptr);
    }
    EXPECT_NE(mode.GetNationFlag(2, false), mode.GetNationFlag(2, true));

    // Reading and rebuilding treat -1 differently: GetNationFlag takes it as nation 1, but
    // RebuildNationFlags refuses it. The log is counted before and after, so the two refused calls
    // must add exactly two messages.
    const std::string before = ReadLog();
    WImageSPA* const kept = mode.GetNationFlag(0, false);
    mode.RebuildNationFlags(flag, 4);
    mode.RebuildNationFlags(flag, -1);
    // The same pointer as before: a refused rebuild leaves the existing images alone.
    EXPECT_EQ(mode.GetNationFlag(0, false), kept);
    EXPECT_EQ(CountOf(ReadLog(), "nationIndex >= 0 && nationIndex < 4"),
              CountOf(before, "nationIndex >= 0 && nationIndex < 4") + 2);

    // Called while the mode is still up, so its own tear-down follows with the flags already gone.
    mode.FreeNationFlags();
    EXPECT_EQ(mode.GetNationFlag(3, true), nullptr);
    EXPECT_EQ(gFlagList, nullptr);
}

TEST_F(CVeskGameTest, ATerrainEffectThatDoesNotCompileTurnsShadersOffForTheRun)
{
    mSettings.mUseShaders = true;
    // The technique is cut off in the middle of a statement, so the compiler must refuse it. The
    // mode has to be started after this file is written.
    ASSERT_TRUE(WriteWholeFile("terrain/default.fx", "technique broken { pass p0 { VertexProgram = compile ?"));
    StartMode();
    const std::string log = ReadLog();
    ExpectLinesInOrder(log, {"---------------\nShaders\n", "- Compile Error: ", "- Shaders disabled because of error\n"});
    EXPECT_EQ(log.find("- Successfully Loaded!"), std::string::npos);
    // The mode writes the result back into the settings object it was given, so shaders stay off
    // for whatever reads the settings afterwards.
    EXPECT_FALSE(mSettings.mUseShaders);
    EXPECT_EQ(gTerrainEffect, nullptr);
    EXPECT_FALSE(gTerrainShaderOn);
    // The mode still draws.
    mGame->CycleUpdate();
    mGame->Draw();
}

// A text's size is the definition's size times the camera factor times the whole part of the
// scale. With the camera at half its greatest distance, for example, that is 1 x 1.5 x 2 = 3;
// without a camera the factor is 1.
TEST_F(CVeskGameTest, FloatingTextsGrowWithTheCameraDistanceAndFadeToTheSecondColour)
{
    struct Case
    {
        const char* mName;
        bool mWithCamera;
    };
    for (const Case& c : {Case{"with a camera", true}, Case{"without a camera", false}})
    {
        SCOPED_TRACE(c.mName);
        // Without its settings file the mode makes no game camera. This case comes last because
        // the file stays deleted until the next SetUp copies it back.
        if (!c.mWithCamera)
            fs::remove("general/camera_battle.slb");
        WFile::ForgetFolderListings();
        CVeskGame& mode = StartMode();
        ASSERT_EQ(gGameCamera != nullptr, c.mWithCamera);
        const float factor =
            c.mWithCamera ? gGameCamera->GetDistance() / gGameCamera->GetSettings().maxDistance + 1.0f : 1.0f;
        ASSERT_NE(mode.GetFloatingTextEmitter(), nullptr);

        const float point[3] = {1000.0f, 2000.0f, 30.0f};
        // Longer than a text particle holds: 700 characters must come back as 511 with a
        // terminator after them.
        const std::u16string longText(700, u'x');
        mode.AddFloatingText(longText, 'MED2', point, 0x11223344, 0x556677FF, 2.7f);
        auto* text = dynamic_cast<WTextParticle*>(mode.GetFloatingTextEmitter()->GetFirstParticle());
        ASSERT_NE(text, nullptr);
        EXPECT_FLOAT_EQ(text->GetRawSize(), 1.0f * factor * 2.0f) << "the sample definition's size is 1; scale 2.7 draws at 2";
        EXPECT_EQ(text->GetStartColour(), 0x11223344u);
        // The low byte is alpha, so 0x556677FF keeps its colour and ends fully transparent.
        EXPECT_EQ(text->GetEndColour(), 0x55667700u) << "the second colour fades out";
        EXPECT_EQ(text->GetFontID(), static_cast<int32_t>('MED2'));
        EXPECT_TRUE(text->IsWide());
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text->GetText())).size(), 511u);

        // Draws without a camera too (nothing in 3D then).
        mode.Draw();
        EndMode();
    }
}
