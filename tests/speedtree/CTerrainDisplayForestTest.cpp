// The terrain display's forests and grass: generation through the display, population, release,
// and the grass drawn over its terrain under a window.

#include "source/graphics/CTerrainDisplay.h"

#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Terrain/WTerrainDisplay.h"
#include "source/game/CGameSettings.h"
#include "source/graphics/CTerrainDisplay_Forest.h"
#include "source/sharedNetwork/CMap.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tests/speedtree/TreeTestFiles.h"
#include "tools/writers/ForestGeneratorWriter.h"
#include "tools/writers/SpaWriter.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace
{
constexpr int kSide = 64;

// Every test starts from files SetUp has written: one drawable tree, one grass image and one
// generator table. The saved globals are declared after mSettings, so they are destroyed before
// it, while the object gGameSettings was pointed at still exists.
class CTerrainDisplayForestTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so a machine without
        // an OpenGL window reports a skip instead of a failure.
        if (!mWindow.IsReady())
            GTEST_SKIP() << "no OpenGL window";
        mSettings.SetDefaults();
        mSettings.mShowTrees = true;
        mSettings.mShowGrass = true;
        mSettings.mTreeDensity = 1.0f;
        mSettings.mGrassDensity = 1.0f;
        mSettings.mGrassDistance = 1.0f;
        // The display sees the fixture's own settings through this pointer, so a test can change
        // mSettings between two generations and have the next one follow it.
        gGameSettings = &mSettings;

        STreeFileDesc oak = SmallTreeDesc();
        // This call writes the textures, effects and wind file beside a tree.tree. The table below
        // asks for "oak", so the same description is saved again under that name.
        WriteDrawableTree("trees/", oak);
        WriteTree("trees/oak.tree", oak);
        // The vector starts zeroed, so only green and alpha need setting. Red and blue stay 0,
        // which puts 230 far beyond the margin of 40 that CountPixels asks for green.
        std::vector<uint8_t> green(16 * 16 * 4);
        for (size_t i = 0; i < green.size(); i += 4)
        {
            green[i + 1] = 230;
            green[i + 3] = 255;
        }
        SpaWriter spa;
        spa.AddSingleImageFrame(2, 16, 16, green);
        spa.Save("trees/meadow.spa");

        ForestGeneratorWriter writer;
        writer.mRecords[0].mTrees.push_back({"oak", 3, 1.0f, 1.0f, 0});
        writer.mRecords[0].mTreeMin = 1;
        writer.mRecords[0].mTreeMax = 2;
        writer.mRecords[0].mGrassName = "meadow";
        // Equal minimum and maximum give the blade count no range to vary in, and the blade size
        // below is pinned the same way.
        writer.mRecords[0].mGrassMin = 30;
        writer.mRecords[0].mGrassMax = 30;
        writer.mRecords[0].mBladeSizeMin = 4.0f;
        writer.mRecords[0].mBladeSizeMax = 4.0f;
        std::filesystem::create_directories("maps");
        // The tests pass maps/forest.m2b. The table is found under the same path with the
        // extension slb, as the expected log lines show.
        writer.Save("maps/forest.slb");
        mMap.Reset(8, 8, 0);
    }

    GlTestWindow mWindow{kSide, kSide};
    CGameSettings mSettings;
    ScopedGlobal<CGameSettings*> mSavedSettings{gGameSettings};
    ScopedGlobal<WTerrain*> mSavedTerrain{gTerrain};
    ScopedGlobal<WTerrainDisplay*> mSavedTerrainDisplay{gTerrainDisp};
    CMap mMap;
    ScopedRandomState mRandom;
    ScopedTreeKitState mKit;
};
} // namespace

// Follows one forest from generation to release. The records are first filled by the generator and
// then emptied into the objects that draw them, so the test checks both the full receiver and the
// empty source.
TEST_F(CTerrainDisplayForestTest, GeneratesAndPopulatesThroughTheDisplay)
{
    CTerrainDisplay display;
    display.SetupGrass();
    display.GenerateForest("maps/forest.m2b", &mMap, 255, 0, true);
    // The checks after the second generation and after ReleaseGraphics read through this same
    // reference, so it has to be a live view of the display's state and not a snapshot.
    const TerrainForestState& state = display.GetForestState();
    ASSERT_TRUE(state.mForests[0]) << ReadLog();
    EXPECT_FALSE(state.mForests[0]->GetInstances().empty());
    EXPECT_TRUE(state.mTypes[0].empty()) << "handed over";
    // The blades now belong to the layer, so the record they came from must have lost both its
    // blades and its name.
    EXPECT_TRUE(state.mGrass[1].mLayer->HasBlades());
    EXPECT_TRUE(state.mGrass[1].mRecord.mBlades.empty());
    EXPECT_TRUE(state.mGrass[1].mRecord.mName.empty());
    // Each fragment is searched for on its own, so their order is not checked. The populate line
    // is cut before the instance count, which keeps the check independent of how many trees were
    // placed.
    const std::string log = ReadLog();
    for (const char* line : {"- Grass\n  - Loaded Successfully!\n", "Generating Forest...\n",
                             "- Loading Generator: maps/forest.slb\n", "- Generator Loaded Successfully!\n",
                             "- Grass Type: ./trees/meadow.spa\n", "- Tree Type: ./trees/oak.tree\n",
                             "- Attempting to populate forest with 1 types and ", "Forest generated!\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

    // A section clears and fills only its own layer.
    display.GenerateForest("maps/forest.m2b", &mMap, 2, 0, false);
    EXPECT_TRUE(display.GetForestState().mInstances[2].empty()) << "the section lies outside this small map";
    EXPECT_TRUE(state.mForests[0]) << "layer 0 keeps its forest";

    // Release empties the grass layer but must keep the layer object, since mLayer is still
    // dereferenced below.
    display.ReleaseGraphics();
    for (const auto& forest : state.mForests)
        EXPECT_FALSE(forest);
    EXPECT_FALSE(state.mGrass[1].mLayer->HasBlades());
}

TEST_F(CTerrainDisplayForestTest, NothingGrowsWithTreesAndGrassOff)
{
    // With both switches off the generation has to stop before its first log line, not merely
    // produce an empty forest.
    mSettings.mShowTrees = false;
    mSettings.mShowGrass = false;
    CTerrainDisplay display;
    display.GenerateForest("maps/forest.m2b", &mMap, 255, 0, true);
    EXPECT_FALSE(display.GetForestState().mForests[0]);
    EXPECT_EQ(ReadLog().find("Generating Forest"), std::string::npos);

    mSettings.mShowTrees = true;
    // There is no table for this map name, so the default for faction 3 is tried. Counting from 0
    // in Light, Nature, Magic, War, that is War. SetUp writes no default table, so loading it
    // fails as well.
    display.GenerateForest("maps/none.m2b", &mMap, 255, 3, true);
    const std::string log = ReadLog();
    EXPECT_NE(log.find("- Loading Generator: maps/default_War.slb"), std::string::npos) << log;
    EXPECT_NE(log.find("ASRT: 'gen'"), std::string::npos);
    EXPECT_FALSE(display.GetForestState().mForests[0]) << "a missing table plants nothing";
}

TEST_F(CTerrainDisplayForestTest, GrassShowsOverItsTerrain)
{
    mSettings.mShowTrees = false; // the leaves are green too
    CTerrainDisplay display;
    display.Setup();
    display.GenerateForest("maps/forest.m2b", &mMap, 255, 0, true);
    ASSERT_TRUE(display.GetForestState().mGrass[1].mLayer->HasBlades()) << ReadLog();
    display.SetMapShown(true);

    // In the channel order CountPixels uses, the low byte is alpha, so this is opaque black. Black
    // meets none of its colour tests, and the background adds nothing to the count.
    mWindow.Clear(0x000000FFu);
    // The scene's fog, as the sky sets it.
    glFogf(GL_FOG_START, 20000.0f);
    glFogf(GL_FOG_END, 40000.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glMatrixMode(GL_PROJECTION);
    float projection[16];
    PerspectiveMatrix(60.0f, 1.0f, 10.0f, 50000.0f, projection);
    glLoadMatrixf(projection);
    glMatrixMode(GL_MODELVIEW);
    float modelview[16];
    // The eye is about 5573 units from the target (5500 along y, 900 down), well short of the fog
    // start at 20000, so the grass there keeps its green.
    const float eye[3] = {4000, -1500, 900};
    const float target[3] = {4000, 4000, 0};
    LookAtMatrix(eye, target, modelview);
    glLoadMatrixf(modelview);
    display.Draw();
    // The window has 64 * 64 = 4096 pixels. The low bound asks only that blades are visible, not
    // how much ground they cover.
    const int green = CountPixels(mWindow).mGreen;
    EXPECT_GT(green, 20) << "grass blades over the ground";
}

// A generation without a map or for a section that does not exist is refused with a log line
// and leaves the forest already grown; a grass image that does not load is logged and the
// trees still grow.
TEST_F(CTerrainDisplayForestTest, RefusedGenerationsKeepTheForestAndAMissingGrassImageIsLogged)
{
    // SetUp wrote this image. Removing it leaves the table naming a grass whose file cannot be
    // opened.
    std::filesystem::remove("trees/meadow.spa");
    CTerrainDisplay display;
    display.GenerateForest("maps/forest.m2b", &mMap, 255, 0, true);
    const TerrainForestState& state = display.GetForestState();
    ASSERT_TRUE(state.mForests[0]) << ReadLog();
    EXPECT_NE(ReadLog().find("- Grass Type: ./trees/meadow.spa...FAILED TO LOAD!\n"), std::string::npos);
    const size_t trees = state.mForests[0]->GetInstances().size();
    // The count is the baseline for the refusals below, and comparing against an empty forest
    // would prove little.
    ASSERT_GT(trees, 0u);

    // Each case breaks one argument only: the null map comes with section 255, which was accepted
    // above, and the bad sections come with the valid map.
    const struct
    {
        const CMap* mMap;
        int mSection;
        const char* mLogged;
    } cases[] = {
        {nullptr, 255, "ASRT: 'map', forest generation without a map\n"},
        {&mMap, 4, "Forest generation: section 4 refused\n"},
        {&mMap, -1, "Forest generation: section -1 refused\n"},
    };
    for (const auto& c : cases)
    {
        display.GenerateForest("maps/forest.m2b", c.mMap, c.mSection, 0, true);
        EXPECT_NE(ReadLog().find(c.mLogged), std::string::npos) << c.mLogged;
        ASSERT_TRUE(state.mForests[0]) << c.mLogged;
        EXPECT_EQ(state.mForests[0]->GetInstances().size(), trees) << c.mLogged;
    }
}
