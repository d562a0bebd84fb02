// The mini-map on a small battle map without drawing: icon layers, blinking and pings, which
// icons are drawn, the scale and drawn square, the pointer's cell and the camera click.

#include "source/graphics/CMiniMap.h"

#include "corvalib/Events/WCommander.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Terrain/WTerrainDisplay.h"
#include "source/graphics/CTerrainDisplay.h"
#include "source/sharedNetwork/CMap.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScopedGlobals.h"
#include "tools/writers/TerrainTableWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr MiniMapColour kRed{255, 255, 0, 0};
constexpr MiniMapColour kBlue{255, 0, 0, 255};

// A mini-map whose pointer the test moves.
class TestMiniMap final : public CMiniMap
{
public:
    float mPointer[2] = {};
    bool mLeftDown = false;

protected:
    bool ReadPointer(float* outPoint, bool* outLeftDown) const override
    {
        outPoint[0] = mPointer[0];
        outPoint[1] = mPointer[1];
        *outLeftDown = mLeftDown;
        return true;
    }
};

class RecordingTarget final : public WCommander
{
public:
    int HandleCommand(int command, void* ioParam) override
    {
        const auto* point = static_cast<const float*>(ioParam);
        mCommands.push_back({command, point[0], point[1]});
        return 1;
    }
    struct Command
    {
        int mId;
        float mX, mY;
    };
    std::vector<Command> mCommands;
};

// A 36 × 36 map (32 cells and a margin of 2) in a 128-pixel square at (10, 20).
class CMiniMapTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mMap = std::make_unique<CMap>();
        ASSERT_TRUE(mMap->Reset(32, 32, 2));
        gMap = mMap.get();
        CAMERA = nullptr;
        gFrameDeltaSeconds = 0.05f;
        mMiniMap.Setup(10.0f, 20.0f, 128, 1.0f, nullptr);
        mMiniMap.SetCommandTarget(&mTarget);
        mMiniMap.BuildImage(true);
    }

    // Builds the image over a terrain whose layer 0 is red ground everywhere and layer 1 blue;
    // `paint` sets the weights and heights of the cells the test looks at.
    void BuildImageOnLayers(const std::function<void()>& paint)
    {
        ScopedGlobal<WTerrain*> savedTerrain(gTerrain);
        ScopedGlobal<WTerrainDisplay*> savedTerrainDisp(gTerrainDisp);
        ScopedGlobal<CTerrainDisplay*> savedDisplay(gTerrainDisplay);
        TerrainTableWriter table;
        table.mRecords.resize(TerrainTable::kRecordCount);
        table.mRecords[0].mMiniMapColour[1] = 255; // red
        table.mRecords[1].mMiniMapColour[3] = 255; // blue
        std::filesystem::create_directories("terrain");
        ASSERT_TRUE(table.Save("terrain/terrain.slb"));
        CTerrainDisplay terrain;
        terrain.Setup();
        gTerrainDisplay = &terrain;
        ASSERT_NE(gTerrainDisp, nullptr);
        for (int layer = 0; layer < gTerrainDisp->GetTextureCount(); ++layer)
            gTerrainDisp->FillTextureLayer(layer, 0.0f);
        gTerrainDisp->FillTextureLayer(0, 1.0f);
        paint();
        mMiniMap.BuildImage(true);
    }

    // Runs the blink steps for `seconds` of the test clock.
    void Run(float seconds)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += gFrameDeltaSeconds)
            mMiniMap.Update();
    }

    ScopedGlobal<CMap*> mSavedMap{gMap};
    ScopedGlobal<WCamera*> mSavedCamera{CAMERA};
    ScopedGlobal<float> mDelta{gFrameDeltaSeconds};
    std::unique_ptr<CMap> mMap;
    RecordingTarget mTarget;
    TestMiniMap mMiniMap;
};

TEST_F(CMiniMapTest, LayerMasksChooseTheSizeLayerAndAZeroMaskIsRefused)
{
    const struct
    {
        int32_t mMask;
        int mLayer;
    } cases[] = {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {8, 2}, {0x40000000, 2}, {-1, 2}};
    std::vector<std::array<float, 3>> keys(std::size(cases) + 1);
    for (size_t n = 0; n < std::size(cases); ++n)
    {
        mMiniMap.AddIcon(cases[n].mMask, keys[n].data(), kRed);
        ASSERT_FALSE(mMiniMap.GetLayer(cases[n].mLayer).empty()) << cases[n].mMask;
        EXPECT_EQ(mMiniMap.GetLayer(cases[n].mLayer).back().mKey, keys[n].data()) << cases[n].mMask;
    }
    mMiniMap.AddIcon(0, keys.back().data(), kRed);
    EXPECT_EQ(mMiniMap.FindIcon(keys.back().data()), nullptr);
    EXPECT_EQ(mMiniMap.GetLayer(0).size() + mMiniMap.GetLayer(1).size() + mMiniMap.GetLayer(2).size(),
              std::size(cases));
    mMiniMap.ClearIcons();
    for (int layer = 0; layer < kMiniMapLayers; ++layer)
        EXPECT_TRUE(mMiniMap.GetLayer(layer).empty());
}

TEST_F(CMiniMapTest, FindAndRemoveTakeTheFirstIconInLayerOrderAndTheLastFillsItsPlace)
{
    float shared[3] = {};
    float other[3] = {};
    float last[3] = {};
    mMiniMap.AddIcon(4, shared, kBlue);     // layer 2
    mMiniMap.AddIcon(2, shared, kRed);      // layer 1: found first
    mMiniMap.AddIcon(2, other, kRed);
    mMiniMap.AddIcon(2, last, kRed);
    EXPECT_EQ(mMiniMap.FindIcon(shared)->mColour, kRed);
    mMiniMap.RemoveIcon(shared);
    ASSERT_EQ(mMiniMap.GetLayer(1).size(), 2u);
    EXPECT_EQ(mMiniMap.GetLayer(1)[0].mKey, last);
    EXPECT_EQ(mMiniMap.GetLayer(1)[1].mKey, other);
    EXPECT_EQ(mMiniMap.FindIcon(shared)->mColour, kBlue);
    mMiniMap.RemoveIcon(shared);
    EXPECT_EQ(mMiniMap.FindIcon(shared), nullptr);
    mMiniMap.RemoveIcon(shared); // nothing left to remove
    EXPECT_EQ(mMiniMap.GetLayer(1).size(), 2u);
}

// Each two steps make one colour swap, 0.25 s apart after the first delay: an odd number of swaps
// ends on the blink colour.
TEST_F(CMiniMapTest, ABlinkEndsOnTheBlinkColourAfterOneSecondAndOnItsOwnAfterTwo)
{
    const struct
    {
        float mSeconds;
        MiniMapColour mEnd;
        int mSwaps;
    } cases[] = {{1.0f, kBlue, 1}, {2.0f, kRed, 2}, {3.0f, kBlue, 3}, {0.0f, kRed, 0}};
    for (const auto& c : cases)
    {
        float key[3] = {};
        mMiniMap.AddIcon(1, key, kRed);
        ASSERT_TRUE(mMiniMap.BlinkIcon(key, kBlue, c.mSeconds, 0.5f));
        int swaps = 0;
        MiniMapColour seen = kRed;
        for (int frame = 0; frame < 100; ++frame)
        {
            mMiniMap.Update();
            if (!(mMiniMap.FindIcon(key)->mColour == seen))
            {
                seen = mMiniMap.FindIcon(key)->mColour;
                ++swaps;
            }
        }
        const MiniMapIcon* icon = mMiniMap.FindIcon(key);
        ASSERT_NE(icon, nullptr) << c.mSeconds << ": only pings go when their blink ends";
        EXPECT_EQ(icon->mColour, c.mEnd) << c.mSeconds;
        EXPECT_EQ(swaps, c.mSwaps) << c.mSeconds;
        EXPECT_EQ(icon->mBlinking, 0) << c.mSeconds;
        mMiniMap.RemoveIcon(key);
    }
    float none[3] = {};
    EXPECT_FALSE(mMiniMap.BlinkIcon(none, kBlue, 1.0f, 0.0f));
}

TEST_F(CMiniMapTest, APingBlinksAtItsCellAndRemovesItselfAndANewOneMovesIt)
{
    mMiniMap.Ping(10, 12, 4, 1);
    const MiniMapIcon* ping = mMiniMap.FindIcon(mMiniMap.GetPingPoint());
    ASSERT_NE(ping, nullptr);
    EXPECT_EQ(ping->mColour, kPingColour);
    EXPECT_EQ(mMiniMap.GetLayer(2).size(), 1u);
    EXPECT_FLOAT_EQ(mMiniMap.GetPingPoint()[0], 10000.0f);
    EXPECT_FLOAT_EQ(mMiniMap.GetPingPoint()[1], 12000.0f);

    Run(0.5f);
    // A second ping while the first still blinks: one icon, at the new cell, starting again.
    mMiniMap.Ping(3, 4, 4, 1);
    EXPECT_EQ(mMiniMap.GetLayer(2).size(), 1u);
    EXPECT_FLOAT_EQ(mMiniMap.GetPingPoint()[0], 3000.0f);
    EXPECT_EQ(mMiniMap.FindIcon(mMiniMap.GetPingPoint())->mColour, kPingColour);
    EXPECT_EQ(mMiniMap.FindIcon(mMiniMap.GetPingPoint())->mToggles, 8);
    Run(1.5f);
    EXPECT_NE(mMiniMap.FindIcon(mMiniMap.GetPingPoint()), nullptr) << "eight steps take two seconds";
    Run(1.0f);
    EXPECT_EQ(mMiniMap.FindIcon(mMiniMap.GetPingPoint()), nullptr);
    EXPECT_TRUE(mMiniMap.GetLayer(2).empty());
}

TEST_F(CMiniMapTest, HiddenIconsAndIconsOnTheMarginAreNotDrawn)
{
    const struct
    {
        const char* mName;
        float mX, mY;
        uint8_t mAlpha;
        bool mDrawn;
    } cases[] = {
        {"inside", 10000.0f, 10000.0f, 255, true},
        {"hidden by alpha", 10000.0f, 10000.0f, 0, false},
        {"first inner cell", 2000.0f, 2000.0f, 255, true},
        {"on the low margin", 1999.0f, 10000.0f, 255, false},
        {"on the high margin", 10000.0f, 34000.0f, 255, false},
        {"last inner cell", 33999.0f, 33999.0f, 255, true},
    };
    for (const bool useMargin : {true, false})
    {
        mMiniMap.BuildImage(useMargin);
        for (const auto& c : cases)
        {
            MiniMapIcon icon;
            const float key[3] = {c.mX, c.mY, 0.0f};
            icon.mKey = key;
            icon.mColour = {c.mAlpha, 255, 255, 255};
            EXPECT_EQ(mMiniMap.IsIconDrawn(icon), c.mDrawn) << c.mName << " margin " << useMargin;
        }
    }
}

TEST_F(CMiniMapTest, TheMapFillsTheSquareCentredAndAMapWithoutInnerCellsBuildsNoScale)
{
    // 32 inner cells over 128 pixels: 4 a cell, the whole square.
    EXPECT_FLOAT_EQ(mMiniMap.GetPixelsPerCell(), 4.0f);
    const float* drawn = mMiniMap.GetDrawnRect();
    EXPECT_FLOAT_EQ(drawn[0], 10.0f);
    EXPECT_FLOAT_EQ(drawn[1], 20.0f);
    EXPECT_FLOAT_EQ(drawn[2], 128.0f);
    EXPECT_FLOAT_EQ(drawn[3], 128.0f);
    float at[2];
    mMiniMap.WorldToScreen(2000.0f, 34000.0f, at); // the top left inner corner
    EXPECT_FLOAT_EQ(at[0], 10.0f);
    EXPECT_FLOAT_EQ(at[1], 20.0f);

    // A narrower map sits in the middle of the square.
    ASSERT_TRUE(mMap->Reset(32, 16, 2));
    mMiniMap.BuildImage(true);
    EXPECT_FLOAT_EQ(mMiniMap.GetDrawnRect()[3], 64.0f);
    EXPECT_FLOAT_EQ(mMiniMap.GetDrawnRect()[1], 20.0f + 32.0f);

    // All margin: no cells to show, the scale stays as it was.
    ASSERT_TRUE(mMap->Reset(0, 0, 2));
    mMiniMap.SetScale(true);
    EXPECT_FLOAT_EQ(mMiniMap.GetPixelsPerCell(), 4.0f);
}

TEST_F(CMiniMapTest, ScreenToMapTakesTheEdgesAndGivesThePointersCell)
{
    const struct
    {
        float mX, mY;
        bool mInside;
    } cases[] = {{10.0f, 20.0f, true},   {138.0f, 148.0f, true}, {9.99f, 50.0f, false},
                 {50.0f, 148.01f, false}, {74.0f, 84.0f, true}};
    for (const auto& c : cases)
    {
        const float point[2] = {c.mX, c.mY};
        EXPECT_EQ(mMiniMap.ScreenToMap(point, nullptr), c.mInside) << c.mX << "," << c.mY;
    }
    // The pointer 10 cells right of the left edge and 6 down from the top: cell (12, 28).
    mMiniMap.mPointer[0] = 10.0f + 40.0f;
    mMiniMap.mPointer[1] = 20.0f + 24.0f;
    int16_t cell[2] = {};
    const float anywhere[2] = {0.0f, 0.0f};
    EXPECT_FALSE(mMiniMap.ScreenToMap(anywhere, cell));
    EXPECT_EQ(cell[0], 12);
    EXPECT_EQ(cell[1], 28);
}

TEST_F(CMiniMapTest, ALeftClickInsideSendsTheGroundPointToTheModeWhileACameraExists)
{
    WCamera camera;
    mMiniMap.mPointer[0] = 10.0f + 40.0f;
    mMiniMap.mPointer[1] = 20.0f + 24.0f;
    mMiniMap.mLeftDown = true;
    mMiniMap.Update();
    EXPECT_TRUE(mTarget.mCommands.empty()) << "no camera";

    CAMERA = &camera;
    mMiniMap.Update();
    ASSERT_EQ(mTarget.mCommands.size(), 1u);
    EXPECT_EQ(mTarget.mCommands[0].mId, kMiniMapMoveCameraCommand);
    EXPECT_FLOAT_EQ(mTarget.mCommands[0].mX, 12000.0f);
    EXPECT_FLOAT_EQ(mTarget.mCommands[0].mY, 28000.0f);

    mMiniMap.mLeftDown = false;
    mMiniMap.Update();
    mMiniMap.mLeftDown = true;
    mMiniMap.mPointer[0] = 5.0f;
    mMiniMap.Update();
    EXPECT_EQ(mTarget.mCommands.size(), 1u) << "button up, then outside";
}
// The image: per cell the terrain layers' mini-map colours by weight (the last full layer covers
// those under it), a third of the water tint under water, lit from straight down.
TEST_F(CMiniMapTest, TheImageMixesTheLayersColoursAndTintsWater)
{
    BuildImageOnLayers([this] {
        gTerrainDisp->SetTextureWeightByte(5, 6, 1, 255);
        gTerrainDisp->SetTextureWeightByte(7, 6, 1, 128);
        mMap->GetCell(9, 6)->mHeight = -6;
        mMap->GetCell(10, 6)->mHeight = -5;
    });
    const struct
    {
        const char* mName;
        int mX, mY;
        uint8_t mRgb[3];
    } cases[] = {
        {"red ground", 3, 3, {255, 0, 0}},             // lit 1.35 times, clamped
        {"a full blue layer covers", 5, 6, {0, 0, 255}},
        {"half blue over red", 7, 6, {229, 0, 115}},
        {"under water", 9, 6, {255, 15, 52}},
        {"at the water's height", 10, 6, {255, 0, 0}},
    };
    const std::vector<uint8_t>& pixels = mMiniMap.GetImagePixels();
    ASSERT_EQ(pixels.size(), 128u * 128u * 3u);
    for (const auto& c : cases)
    {
        // Margin 2: cell (x, y) is pixel (x - 2, y - 2).
        const size_t at = static_cast<size_t>((c.mY - 2) * 384 + (c.mX - 2) * 3);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(pixels[at + static_cast<size_t>(channel)], c.mRgb[channel], 1) << c.mName << " " << channel;
    }
    // Nothing is written outside the map's inner cells.
    EXPECT_EQ(pixels[static_cast<size_t>(32 * 3)], 0);
    EXPECT_EQ(pixels[static_cast<size_t>(32 * 384)], 0);
}
// Drawn: black around the map, the image with each cell under its icons (the map's y up the
// screen), icons as squares of 1, 2 or 4 cells, none for a hidden one.
TEST_F(CMiniMapTest, DrawingShowsTheGroundUnderItsIconsInTheirSizes)
{
    GlTestWindow window(160, 160);
    if (!window.IsReady())
        GTEST_SKIP() << "no OpenGL window";
    mMiniMap.Setup(16.0f, 16.0f, 128, 1.0f, nullptr);
    BuildImageOnLayers([] { gTerrainDisp->SetTextureWeightByte(5, 33, 1, 255); });
    const float big[3] = {20500.0f, 20500.0f, 0.0f};
    const float small[3] = {10500.0f, 10500.0f, 0.0f};
    const float hidden[3] = {15500.0f, 15500.0f, 0.0f};
    mMiniMap.AddIcon(4, big, {255, 0, 255, 0});
    mMiniMap.AddIcon(1, small, {255, 255, 255, 0});
    mMiniMap.AddIcon(1, hidden, {0, 255, 255, 255});

    window.Begin2D(PackColour(0, 0, 80, 255));
    mMiniMap.Draw();
    const uint32_t red = PackColour(255, 0, 0, 255);
    const uint32_t green = PackColour(0, 255, 0, 255);
    const uint32_t yellow = PackColour(255, 255, 0, 255);
    const struct
    {
        const char* mName;
        float mWorldX, mWorldY;  // a world point, or -1 for a window pixel
        int mDx, mDy;            // offset from it in pixels
        uint32_t mColour;
    } cases[] = {
        {"the blue cell at the top", 5500.0f, 33500.0f, 0, 0, PackColour(0, 0, 255, 255)},
        {"red ground", 25500.0f, 5500.0f, 0, 0, red},
        {"the big icon's centre", 20500.0f, 20500.0f, 0, 0, green},
        {"the big icon spans four cells", 20500.0f, 20500.0f, 7, 7, green},
        {"but not five", 20500.0f, 20500.0f, 10, 0, red},
        {"the small icon", 10500.0f, 10500.0f, 0, 0, yellow},
        {"the small icon spans one cell", 10500.0f, 10500.0f, 3, 0, red},
        {"the hidden icon is not drawn", 15500.0f, 15500.0f, 0, 0, red},
        {"the image fills the square to its corner", -1.0f, -1.0f, 17, 17, red},
    };
    for (const auto& c : cases)
    {
        float at[2] = {0.0f, 0.0f};
        if (c.mWorldX >= 0.0f)
            mMiniMap.WorldToScreen(c.mWorldX, c.mWorldY, at);
        const uint32_t pixel = window.ReadPixel(static_cast<int>(at[0]) + c.mDx, static_cast<int>(at[1]) + c.mDy);
        EXPECT_TRUE(ColoursNearRgb(pixel, c.mColour, 8)) << c.mName << ": " << DescribeColour(pixel);
    }
    // Outside the square nothing is drawn.
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(8, 8), PackColour(0, 0, 80, 255), 8));
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(150, 150), PackColour(0, 0, 80, 255), 8));
}
// The view outline in mini-map pixels (y down): near corners at the bottom, far ones at the top.
TEST_F(CMiniMapTest, TheViewOutlineKeepsAnOpeningViewAndRebuildsAFoldedOrTooWideOne)
{
    const struct
    {
        const char* mName;
        float mFarLeft[2];
        float mFarRight[2];
        float mExpectedLeft[2];
        float mExpectedRight[2];
    } cases[] = {
        // Opening out within 112.5 degrees at a field of view of 45: kept as projected.
        {"opening", {-2.0f, 0.0f}, {12.0f, 0.0f}, {-2.0f, 0.0f}, {12.0f, 0.0f}},
        // Folded in (past the horizon): 500 along the field of view's side lines.
        {"folded", {5.0f, 0.0f}, {6.0f, 0.0f}, {-191.34f, -451.94f}, {201.34f, -451.94f}},
        // Wider than the field of view: as long as the left side, along the side lines.
        {"too wide", {-30.0f, 0.0f}, {40.0f, 0.0f}, {-12.10f, -19.21f}, {22.10f, -19.21f}},
        // The near side has no length: nothing to go by.
        {"degenerate", {3.0f, 3.0f}, {4.0f, 4.0f}, {3.0f, 3.0f}, {4.0f, 4.0f}},
    };
    for (const auto& c : cases)
    {
        const bool degenerate = c.mName[0] == 'd';
        float corners[4][3] = {{c.mFarLeft[0], c.mFarLeft[1], 0.0f},
                               {c.mFarRight[0], c.mFarRight[1], 0.0f},
                               {degenerate ? 0.0f : 10.0f, 10.0f, 0.0f},
                               {0.0f, 10.0f, 0.0f}};
        CMiniMap::ShapeOutline(corners, 45.0f);
        EXPECT_NEAR(corners[0][0], c.mExpectedLeft[0], 0.05f) << c.mName;
        EXPECT_NEAR(corners[0][1], c.mExpectedLeft[1], 0.05f) << c.mName;
        EXPECT_NEAR(corners[1][0], c.mExpectedRight[0], 0.05f) << c.mName;
        EXPECT_NEAR(corners[1][1], c.mExpectedRight[1], 0.05f) << c.mName;
        EXPECT_FLOAT_EQ(corners[3][0], 0.0f) << c.mName << ": the near side stays";
        EXPECT_FLOAT_EQ(corners[2][1], 10.0f) << c.mName;
    }
}
} // namespace
