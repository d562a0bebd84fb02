// The grass layer: regions, their boxes, buffers and the blade vertex layout.

#include "source/speedtree/CGrassLayer.h"

#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Terrain/WTerrainDisplay.h"
#include "source/graphics/CTerrainDisplay.h"
#include "source/speedtree/SpeedGrassWrapper.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Fills in position and size and leaves the blade's other fields at their defaults.
SGrassBlade Blade(float x, float y, float z = 0.0f, float size = 10.0f)
{
    SGrassBlade blade;
    blade.mPosition[0] = x;
    blade.mPosition[1] = y;
    blade.mPosition[2] = z;
    blade.mSize = size;
    return blade;
}

class CGrassLayerTest : public testing::Test
{
protected:
    // Skipping in SetUp keeps the test body from running. The window is a member, so it has
    // already been created when this asks whether it is ready.
    void SetUp() override
    {
        if (!mWindow.IsReady())
            GTEST_SKIP() << "no OpenGL window";
    }
    GlTestWindow mWindow{16, 16};
};
} // namespace

// Regions are numbered row by row, as row x 4 + column. The blade at (199, 201) is in column 0 of
// row 1, so in region 4. The one at (800, 400) would be in column 4 of row 2, is held back to
// column 3 of row 1, and so lands in region 7.
TEST(CGrassLayerRegionsTest, BladesFindTheirRegions)
{
    // Bounds (0, 0) .. (800, 400) over 4 x 2 regions of 200 x 200.
    const std::vector<SGrassBlade> blades = {Blade(0, 0, 5), Blade(800, 400, 20, 30), Blade(199, 201),
                                             Blade(600, 100)};
    CGrassLayer layer;
    ASSERT_TRUE(layer.SetBlades(blades, 4, 2));
    ASSERT_EQ(layer.GetRegions().size(), 8u);
    const struct
    {
        int region;
        size_t blades;
    } expected[] = {{0, 1}, {7, 1}, {4, 1}, {3, 1}, {1, 0}, {2, 0}, {5, 0}, {6, 0}};
    for (const auto& e : expected)
        EXPECT_EQ(layer.GetRegions()[e.region].mBlades.size(), e.blades) << e.region;
    EXPECT_EQ(layer.GetRegions()[7].mBlades[0].mPosition[0], 800.0f)
        << "a blade on the maximum goes into the last column and row";

    const SGrassRegion& last = layer.GetRegions()[7];
    // Region 7 holds one blade at height 20 with size 30, so its box runs from 20 to 50 in z. In x
    // it starts at 3 x 200 = 600.
    EXPECT_FLOAT_EQ(last.mMin[2], 20.0f);
    EXPECT_FLOAT_EQ(last.mMax[2], 50.0f) << "the highest blade's z plus its size";
    EXPECT_FLOAT_EQ(last.mMin[0], 600.0f);
    const SGrassRegion& empty = layer.GetRegions()[1];
    // A minimum above the maximum marks a box without content, so code that uses these boxes has
    // to allow for it.
    EXPECT_GT(empty.mMin[2], empty.mMax[2]) << "an empty region keeps the empty z range";
}

TEST(CGrassLayerRegionsTest, RefusedGridsAndZeroExtents)
{
    CGrassLayer layer;
    const std::vector<SGrassBlade> blades = {Blade(5, 5), Blade(5, 5)};
    // Both counts must be at least 1. The grid is checked before the regions are touched.
    EXPECT_FALSE(layer.SetBlades(blades, 0, 8));
    EXPECT_FALSE(layer.SetBlades(blades, 8, -1));
    EXPECT_TRUE(layer.GetRegions().empty()) << "a refused grid leaves the layer as it was";
    EXPECT_NE(ReadLog().find("Grass layer: a grid of 0 x 8 regions is refused"), std::string::npos);

    // With all blades on one point the bounds have no width, and both blades go to region 0.
    ASSERT_TRUE(layer.SetBlades(blades, 8, 8)) << "every blade at one point: no span to divide";
    EXPECT_EQ(layer.GetRegions()[0].mBlades.size(), 2u);
}

// The corners come as two at the top and then two at the bottom. Height and size are not yet
// applied to the positions: the four corners share z 3, and the size travels in unit1.
TEST(CGrassLayerRegionsTest, CornerLayout)
{
    SGrassBlade blade = Blade(1, 2, 3, 40);
    blade.mSway = 11.0f;
    blade.mTopColour[0] = 1.0f;
    blade.mTopColour[1] = 0.5f;
    blade.mBottomColour[2] = 2.0f; // clamped
    float positions[12];
    uint32_t colours[4];
    float unit0[8];
    float unit1[16];
    CGrassLayer::BladeVertices(blade, positions, colours, unit0, unit1);
    const float corners[8] = {1, 0, 0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(unit0[i], corners[i]) << i;
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_EQ(unit1[c * 4], static_cast<float>(c));
        EXPECT_EQ(unit1[c * 4 + 1], c < 2 ? 11.0f : 0.0f) << "sway on the top corners only";
        EXPECT_EQ(unit1[c * 4 + 2], 40.0f);
        EXPECT_EQ(unit1[c * 4 + 3], 40.0f);
        EXPECT_EQ(positions[c * 3 + 2], 3.0f);
    }
    // Red is in the lowest byte, then green, blue and alpha: 1.0 gives FF, 0.5 gives 7F, and the
    // blue that was left unset gives 00.
    EXPECT_EQ(colours[0], 0xFF007FFFu) << "top: red 255, green trunc(127.5), alpha 255";
    EXPECT_EQ(colours[1], colours[0]);
    EXPECT_EQ(colours[2], 0xFFFF0000u) << "bottom: blue clamped to 255";
}

// The bounds run from 0 to 100, so a region is 50 wide. The five blades at x 0 to 40 share region
// 0, and the one at (100, 100) is alone in region 3.
TEST_F(CGrassLayerTest, BuffersSixIndicesABlade)
{
    std::vector<SGrassBlade> blades;
    for (int i = 0; i < 5; ++i)
        blades.push_back(Blade(10.0f * static_cast<float>(i), 0));
    blades.push_back(Blade(100, 100));
    CGrassLayer layer;
    ASSERT_TRUE(layer.SetBlades(blades, 2, 2));
    // Has to follow SetBlades, since the buffers are made from its regions.
    layer.BuildBuffers();
    const auto& regions = layer.GetRegions();
    ASSERT_TRUE(regions[0].mBuffer);
    // A blade is a quad of 4 corners drawn as two triangles, which takes 6 indices.
    EXPECT_EQ(regions[0].mBuffer->GetIndexCount(), 5 * 6);
    EXPECT_EQ(regions[0].mBuffer->GetVertexCount(), 5 * 4);
    EXPECT_EQ(regions[0].mBuffer->GetVertexSize(), 12 + 4 + 12 + 8 + 16);
    EXPECT_FALSE(regions[1].mBuffer) << "an empty region has no buffer";
    EXPECT_FALSE(regions[2].mBuffer);
    ASSERT_TRUE(regions[3].mBuffer);
    EXPECT_EQ(regions[3].mBuffer->GetIndexCount(), 6);
    layer.Draw(); // binds and draws each buffer without a technique
    EXPECT_TRUE(layer.HasBlades());
}

TEST(SpeedGrassWrapperTest, CallbacksCheckTheDisplays)
{
    SpeedGrassWrapper layer;
    float top[3] = {0, 0, 0};
    float bottom[3] = {0, 0, 0};
    const float normal[3] = {0, 0, 1};
    // The expected values hold without a terrain, so this stops the test if another one has left a
    // terrain behind.
    ASSERT_EQ(gTerrain, nullptr);
    // Without a terrain both colours are set to full and the result is 1. They start at 0, so the
    // checks show that they were written.
    EXPECT_EQ(layer.ComputeColour(1, 2, normal, top, bottom), 1.0f);
    EXPECT_EQ(top[1], 1.0f);
    EXPECT_EQ(bottom[2], 1.0f);
    const std::string log = ReadLog();
    EXPECT_NE(log.find("ASRT: 'gTerrain', ..\\source\\speedtree\\SpeedGrassWrapper line "), std::string::npos) << log;
    EXPECT_EQ(layer.ComputeHeight(5, 5, normal), 0.0f) << "no terrain, no height";
}
