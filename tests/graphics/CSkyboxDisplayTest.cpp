/*
 * Selects entries of a small skybox table and checks what the selection changes. The fixture opens
 * a GL window and writes a two-entry table to the working folder, so a test can load it, or remove
 * it first, before calling SetSkybox. Results are read back from the layer's environment, the GL
 * clear colour, a terrain material and the log. The two entries differ in fog green, ambient and
 * number of lights, which tells from the results which entry was applied.
 */
#include "source/graphics/CSkyboxDisplay.h"

#include "corvalib/Graphics/WGfxEnvironment.h"
#include "corvalib/Graphics/WSceneLayer.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Terrain/WTerrainDisplay.h"
#include "source/graphics/CTerrainDisplay.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/SkyboxTableWriter.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>
#include <filesystem>

namespace {

class SkyboxDisplayTest : public testing::Test
{
protected:
    ScopedGlobal<WTerrain*> mTerrain{gTerrain};
    ScopedGlobal<WTerrainDisplay*> mTerrainDisp{gTerrainDisp};
    ScopedGlobal<CTerrainDisplay*> mTerrainDisplay{gTerrainDisplay};
    GlTestWindow mWindow;
    WSceneLayer mLayer;

    void SetUp() override
    {
        ASSERT_TRUE(mWindow.IsReady());
        SkyboxTableWriter writer;
        for (int i = 0; i < 2; ++i)
        {
            SkyboxWriterEntry entry;
            // No model: the lighting is what these tests read.
            const uint8_t fog[4] = {255, static_cast<uint8_t>(40 + 100 * i), 80, 200};
            std::copy(std::begin(fog), std::end(fog), entry.mFogColour);
            // Byte 1 is red, after alpha in byte 0. Entry 1 gets 11 here, the value the first test
            // reads back from bits 8 to 15 of the packed ambient.
            entry.mAmbient[1] = static_cast<uint8_t>(10 + i);
            entry.mLights.resize(static_cast<size_t>(i + 1));
            writer.mEntries.push_back(entry);
        }
        std::filesystem::create_directories("general");
        ASSERT_TRUE(writer.Save("general/skybox.slb"));
    }

    static std::array<int, 3> ClearColour()
    {
        float rgba[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, rgba);
        // GL returns the colour as floats, so half a step is added before the cast: 140 / 255 *
        // 255 may come back as 139.99, which would otherwise be cut to 139.
        return {static_cast<int>(rgba[0] * 255.0f + 0.5f), static_cast<int>(rgba[1] * 255.0f + 0.5f),
                static_cast<int>(rgba[2] * 255.0f + 0.5f)};
    }
};

TEST_F(SkyboxDisplayTest, AnEntrySetsLightsFogClearColourAndTheLastTerrainColour)
{
    CTerrainDisplay terrain;
    gTerrainDisplay = &terrain;
    terrain.Setup();
    CSkyboxDisplay sky(&mLayer);
    sky.LoadData();
    ASSERT_EQ(sky.GetTable().GetEntryCount(), 2);

    sky.SetSkybox(1, false);
    EXPECT_EQ(sky.GetCurrentEntry(), 1);
    const WGfxEnvironment* environment = mLayer.GetEnvironment();
    ASSERT_NE(environment, nullptr);
    // Packed words: alpha low, then red, green, blue.
    EXPECT_EQ(environment->GetFogColour(), 0xC8508CFFu);
    EXPECT_EQ(environment->GetLightCount(), 2);
    EXPECT_EQ(*environment->GetAmbient() >> 8 & 0xFF, 11u);
    EXPECT_EQ(ClearColour(), (std::array<int, 3>{140, 80, 200}));
    const uint8_t* last = gTerrainDisp->GetMaterial(85)->mColour;
    EXPECT_EQ((std::array<int, 3>{last[0], last[1], last[2]}), (std::array<int, 3>{140, 80, 200}));
    // The entry has no model: that is logged, the lighting still holds.
    EXPECT_EQ(CountOf(ReadLog(), "Assertion failed: graphic"), 1u);
    terrain.Shutdown();
}

TEST_F(SkyboxDisplayTest, AnEntryOutsideTheTableChangesNothingElse)
{
    CSkyboxDisplay sky(&mLayer);
    sky.LoadData();
    // A valid entry goes first, so that there is an environment and a clear colour that the
    // refused entries could disturb.
    sky.SetSkybox(0, false);
    const WGfxEnvironment* environment = mLayer.GetEnvironment();
    const std::array<int, 3> clear = ClearColour();
    // Entry 2 is one past the end of the two-entry table and -1 is below its start; force must not
    // get either of them applied.
    for (const auto& [entry, force] : {std::pair{2, false}, std::pair{2, true}, std::pair{-1, true}})
    {
        sky.SetSkybox(entry, force);
        EXPECT_EQ(mLayer.GetEnvironment(), environment) << entry << force;
        EXPECT_EQ(ClearColour(), clear) << entry << force;
        EXPECT_EQ(sky.GetSkyObject()->GetModel(), nullptr);
    }
    EXPECT_EQ(CountOf(ReadLog(), "outside the table"), 2u);
}

TEST_F(SkyboxDisplayTest, AMissingTableLogsTheAssertionAndShowsNoSky)
{
    std::filesystem::remove("general/skybox.slb");
    CSkyboxDisplay sky(&mLayer);
    sky.LoadData();
    EXPECT_EQ(CountOf(ReadLog(), "Assertion failed: mData"), 1u);
    // Selecting, drawing and unloading must all work without a table, even when the selection is
    // forced.
    sky.SetSkybox(0, true);
    EXPECT_EQ(mLayer.GetEnvironment(), nullptr);
    sky.Draw();
    sky.Unload();
    EXPECT_EQ(sky.GetCurrentEntry(), -1);
}

} // namespace
