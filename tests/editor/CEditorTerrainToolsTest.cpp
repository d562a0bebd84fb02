/*
 * Drives CEditorTerrainTools over a small map and checks the places a stroke writes to. The float
 * grid holds the exact heights, while the map's cell, its stored copy and the engine terrain's
 * byte follow from it as whole numbers. Texture weights go to the display and to the cell. The
 * fixture owns these targets and hands the tools raw pointers to them. It also seeds the global
 * random generator, because Raise and Noise draw from it, and one test replays those draws in a
 * model of its own, so their number and order are checked too.
 */
#include "source/editor/CEditorTerrainTools.h"
#include "source/sharedNetwork/CMap.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Terrain/WTerrainDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int kSide = 40;
constexpr float kFrame = 0.02f; // a fixed frame time

// A 40 × 40 map, its float heights, an engine terrain and a display with two factions' layers;
// the random generator seeded and put back afterwards.
class CEditorTerrainToolsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The generator's state is global, so it has to be copied before RandomSeed overwrites it.
        std::copy(std::begin(gRandomState), std::end(gRandomState), mSavedRandom.begin());
        mSavedIndex = gRandomIndex;
        RandomSeed(99);
        mMap = std::make_unique<CMap>();
        ASSERT_TRUE(mMap->SetSize(kSide, kSide, 0));
        // A terrain byte is the height plus 127, so flattening to 127 matches the float heights of
        // 0 set next.
        mTerrain.Flatten(127);
        // The grid has the full MAX_MAP_SIZE stride, not kSide. It must get its size before data()
        // is taken below, since a later reallocation would leave the tools with a dangling
        // pointer.
        mHeights.assign(MAX_MAP_SIZE * MAX_MAP_SIZE, 0.0f);
        mTools = std::make_unique<CEditorTerrainTools>(
            EditorTerrainTarget{mMap.get(), mHeights.data(), &mTerrain, &mDisplay});
    }

    void TearDown() override
    {
        std::copy(mSavedRandom.begin(), mSavedRandom.end(), std::begin(gRandomState));
        gRandomIndex = mSavedIndex;
    }

    // Cells lie column by column: x picks the column and y the place in it, so neighbours in y are
    // adjacent in memory.
    float& H(int x, int y) { return mHeights[x * MAX_MAP_SIZE + y]; }

    std::unique_ptr<CMap> mMap;
    WTerrain mTerrain;
    // Two factions of 12 layers each; faction 1 starts at layer 12.
    WTerrainDisplay mDisplay{24};
    std::vector<float> mHeights;
    // Declared after the objects it points to, so it is destroyed before them.
    std::unique_ptr<CEditorTerrainTools> mTools;
    std::array<uint32_t, kRandomStateWords> mSavedRandom{};
    int mSavedIndex = 0;
};
} // namespace

TEST_F(CEditorTerrainToolsTest, RaiseAddsTheRootOfTheDistanceLeftPlusTheRandomPart)
{
    const float radius = 9.0f;
    const float strength = 35.0f * kFrame;
    mTools->Raise(20, 20, radius, strength);
    // The root of 9 is 3 and the strength 35 * 0.02 = 0.7, so the centre rises by 2.1, give or
    // take the random 0.25.
    EXPECT_NEAR(H(20, 20), std::sqrt(radius) * strength, 0.25f);
    EXPECT_NEAR(H(29, 20), 0.0f, 0.25f);  // at distance r only the random part
    EXPECT_NEAR(H(20, 11), 0.0f, 0.25f);
    EXPECT_EQ(H(30, 20), 0.0f);           // outside the brush
    EXPECT_EQ(mMap->GetCell(20, 20)->mHeight, static_cast<int8_t>(H(20, 20)));

    // Frames add up in the floats; the byte follows, cut towards zero.
    for (int frame = 0; frame < 20; ++frame)
        mTools->Raise(20, 20, radius, strength);
    // 21 strokes of 2.1 make 44.1. The tolerance grows with the count because each stroke has its
    // own random part.
    EXPECT_NEAR(H(20, 20), 21 * std::sqrt(radius) * strength, 21 * 0.25f);
    EXPECT_EQ(mMap->GetCell(20, 20)->mHeight, static_cast<int>(H(20, 20)));
    // The height is the first byte of a stored cell, which is why the cell can be read through a
    // byte pointer here.
    EXPECT_EQ(*reinterpret_cast<const uint8_t*>(mMap->GetCellAt(20, 20)), static_cast<uint8_t>(static_cast<int>(H(20, 20))));
    EXPECT_EQ(mTerrain.GetHeightByte(20, 20), static_cast<uint8_t>(static_cast<int>(H(20, 20)) + 127));
    int rect[4];
    mTools->GetDirtyRect(rect);
    EXPECT_TRUE(mTools->IsDirty());
    // The rectangle spans the brush, 20 - 9 = 11 to 20 + 9 = 29, with the far edge included.
    EXPECT_EQ(rect[0], 11);
    EXPECT_EQ(rect[3], 29);
}

TEST_F(CEditorTerrainToolsTest, EveryToolKeepsTheHeightRange)
{
    struct Case
    {
        const char* mLabel;
        float mStart;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*mApply)(CEditorTerrainTools&);
    };
    const Case cases[] = {
        {"raise", 126.5f, [](CEditorTerrainTools& t) { t.Raise(5, 5, 4.0f, 50.0f); }},
        {"lower", -125.5f, [](CEditorTerrainTools& t) { t.Raise(5, 5, 4.0f, -50.0f); }},
        {"level up", 0.0f, [](CEditorTerrainTools& t) { t.Level(5, 5, 96.0f, 400.0f, 1.0f); }},
        {"level down", 0.0f, [](CEditorTerrainTools& t) { t.Level(5, 5, 96.0f, -400.0f, 1.0f); }},
        {"noise high", 127.0f, [](CEditorTerrainTools& t) { t.Noise(5, 5, 4.0f, 5.0f); }},
        {"noise low", -126.0f, [](CEditorTerrainTools& t) { t.Noise(5, 5, 4.0f, 5.0f); }},
        {"smooth", 127.0f, [](CEditorTerrainTools& t) { t.Smooth(5, 5, 4.0f, 3.0f); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        std::fill(mHeights.begin(), mHeights.end(), c.mStart);
        // One deep cell beside the brush centre gives Smooth a steep step. From 127 down to -126
        // the difference is 253, and a factor of 3 squared would move the neighbour by 2277 if
        // nothing bounded it.
        H(4, 4) = -126.0f;
        for (int frame = 0; frame < 20; ++frame)
            c.mApply(*mTools);
        const auto [low, high] = std::minmax_element(mHeights.begin(), mHeights.end());
        // Between -126 and 127 the terrain byte runs from 1 to 254, so adding 127 cannot wrap it.
        EXPECT_GE(*low, -126.0f);
        EXPECT_LE(*high, 127.0f);
    }
}

// Brushes against a cell-by-cell model: every cell of the map within reach changes by the tool's
// rule, with the random draws taken column by column, and the cells, stored cells and terrain
// follow; brushes cut by the map's edges or centred off it included.
TEST_F(CEditorTerrainToolsTest, BrushesChangeExactlyTheCellsWithinReach)
{
    struct Case
    {
        int mX;
        int mY;
        float mRadius;
    };
    // Radius 0 reaches just the centre cell and radius 100 the whole map. From (-5, 20) a radius
    // of 7 touches columns 0 to 2. At (45, 45) the nearest cell, (39, 39), is about 8.49 away, so
    // radius 8 reaches nothing, and neither does the brush at (-20, -20).
    const Case cases[] = {{20, 20, 0.0f}, {20, 20, 6.5f}, {0, 0, 9.0f}, {kSide - 1, 3, 12.0f},
                          {-5, 20, 7.0f}, {45, 45, 8.0f}, {20, 20, 100.0f}, {-20, -20, 3.0f}};
    enum Tool
    {
        kRaise,
        kNoise,
        kLevel
    };
    for (const Tool tool : {kRaise, kNoise, kLevel})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "tool " << tool << " at " << c.mX << ", " << c.mY << " r " << c.mRadius);
            for (int i = 0; i < MAX_MAP_SIZE * MAX_MAP_SIZE; ++i)
                mHeights[i] = static_cast<float>(i % 7) - 3.0f;
            std::vector<float> expected = mHeights;
            RandomSeed(5);
            // The loop order matters: x outside and y inside hands the draws to the cells in the
            // order the tools take them.
            for (int x = 0; x < kSide; ++x)
            {
                for (int y = 0; y < kSide; ++y)
                {
                    const float dx = static_cast<float>(x - c.mX);
                    const float dy = static_cast<float>(y - c.mY);
                    const float d = std::sqrt(dx * dx + dy * dy);
                    // A cell at exactly the radius still belongs to the brush and uses up a draw.
                    if (d > c.mRadius)
                        continue;
                    float& h = expected[x * MAX_MAP_SIZE + y];
                    // Level draws nothing.
                    const float draw = tool == kLevel ? 0.0f : static_cast<float>(RandomInt()) * (1.0f / 4294967295.0f);
                    // With a draw from 0 to 1, Raise's random part lies between -0.25 and 0.25,
                    // and Noise of strength 2 shifts a height by -2 to 2.
                    if (tool == kRaise)
                        h = h + (draw * 0.5f - 0.25f) + std::sqrt(c.mRadius - d) * 3.0f;
                    else if (tool == kNoise)
                        h = h - 2.0f + draw * 2.0f * 2.0f;
                    else
                        h += (10.0f - h) * std::min(1.0f, kFrame * 2.0f * (c.mRadius - d));
                }
            }
            // The draw after the model's last one serves as a fingerprint: the tool must leave the
            // generator at the same point, so one draw too many or too few shows up.
            const uint32_t nextDraw = RandomInt();
            RandomSeed(5);
            if (tool == kRaise)
                mTools->Raise(c.mX, c.mY, c.mRadius, 3.0f);
            else if (tool == kNoise)
                mTools->Noise(c.mX, c.mY, c.mRadius, 2.0f);
            else
                mTools->Level(c.mX, c.mY, c.mRadius, 10.0f, kFrame);
            EXPECT_EQ(RandomInt(), nextDraw) << "the draws of the cells within reach";
            for (int x = 0; x < kSide; ++x)
            {
                for (int y = 0; y < kSide; ++y)
                {
                    ASSERT_FLOAT_EQ(H(x, y), expected[x * MAX_MAP_SIZE + y]) << x << ", " << y;
                    const int8_t byte = static_cast<int8_t>(static_cast<int>(H(x, y)));
                    // The floats are refilled for each case but the map and terrain keep what
                    // earlier cases wrote, so the bytes can be compared just where this stroke
                    // changed the height.
                    const bool reached = H(x, y) != static_cast<float>((x * MAX_MAP_SIZE + y) % 7) - 3.0f;
                    if (!reached)
                        continue;
                    ASSERT_EQ(mMap->GetCell(x, y)->mHeight, byte) << x << ", " << y;
                    ASSERT_EQ(std::memcmp(mMap->GetCell(x, y), mMap->GetCellAt(x, y), sizeof(MapCell)), 0);
                    ASSERT_EQ(mTerrain.GetHeightByte(x, y), static_cast<uint8_t>(byte + 127)) << x << ", " << y;
                }
            }
        }
    }
}

TEST_F(CEditorTerrainToolsTest, LevelAndSmoothValues)
{
    // Level: (target − h) · dt · 2 · (r − d); a wide brush stops at the target instead of swinging.
    H(10, 10) = 10.0f;
    H(13, 10) = 10.0f;
    // At the centre the share is 0.05 * 2 * 5 = 0.5, taking 10 to 20; three cells away it is 0.05
    // * 2 * 2 = 0.2, giving 14.
    mTools->Level(10, 10, 5.0f, 30.0f, 0.05f);
    EXPECT_FLOAT_EQ(H(10, 10), 10.0f + 20.0f * 0.05f * 2.0f * 5.0f);
    EXPECT_FLOAT_EQ(H(13, 10), 10.0f + 20.0f * 0.05f * 2.0f * 2.0f);
    // Here the centre's share would be 0.1 * 2 * 96 = 19.2. It is cut to 1, so the height lands on
    // 50 and stays there.
    for (int frame = 0; frame < 10; ++frame)
        mTools->Level(20, 20, 96.0f, 50.0f, 0.1f);
    EXPECT_FLOAT_EQ(H(20, 20), 50.0f);
    EXPECT_FLOAT_EQ(H(0, 0), 50.0f);

    // Smooth with radius 0: only the centre's eight neighbours move, by (n − b) · f².
    std::fill(mHeights.begin(), mHeights.end(), 0.0f);
    H(5, 5) = 100.0f;
    H(6, 5) = 0.0f;
    H(4, 4) = 50.0f;
    // The factor squared is 0.01, so the neighbour at 0 gains 1 from the centre's 100 and the one
    // at 50 gains 0.5.
    mTools->Smooth(5, 5, 0.0f, 0.1f);
    EXPECT_FLOAT_EQ(H(6, 5), 1.0f);
    EXPECT_FLOAT_EQ(H(4, 4), 50.5f);
    EXPECT_FLOAT_EQ(H(5, 5), 100.0f);
    EXPECT_FLOAT_EQ(H(7, 5), 0.0f);
    // At the grid's corner the missing neighbours are skipped.
    H(0, 0) = 10.0f;
    mTools->Smooth(0, 0, 0.0f, 0.1f);
    EXPECT_FLOAT_EQ(H(1, 0), 0.1f);
}

TEST_F(CEditorTerrainToolsTest, PaintingBlendsTheLayerAndScalesTheOnesAbove)
{
    struct Case
    {
        uint8_t mBefore;
        float mAfter;
    };
    const Case cases[] = {{0, 0.2f}, {100, 0.49f}, {255, 1.0f}};
    const int faction = 1;
    const int layer = faction * 12 + 4;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mBefore));
        // The weights are set again for each case, since the stroke before has changed them.
        mDisplay.SetTextureWeightByte(7, 8, layer, c.mBefore);
        mDisplay.SetTextureWeightByte(7, 8, layer + 1, 200);
        mDisplay.SetTextureWeightByte(7, 8, layer - 1, 90);
        mTools->Paint(7, 8, 6.3f, layer, faction);
        EXPECT_NEAR(mDisplay.GetTextureWeight(7, 8, layer) / 255.0f, c.mAfter, 0.005f);
        // The layer above keeps four fifths of its weight: 200 becomes about 160.
        EXPECT_NEAR(mDisplay.GetTextureWeight(7, 8, layer + 1), 200 * 0.00392f * 0.8f * 255.0f, 1.0f);
        EXPECT_EQ(mDisplay.GetTextureWeight(7, 8, layer - 1), 90);
        // The cell keeps the layer's weight from before the stroke, and the scaled one above it.
        const MapCell* cell = mMap->GetCell(7, 8);
        // A cell's weights start at the faction's layer 2, here 14, so layer 16 is found at index
        // 2 and layer 17 at index 3.
        EXPECT_EQ(cell->mTextureWeights[layer - (faction * 12 + 2)], c.mBefore);
        EXPECT_EQ(cell->mTextureWeights[layer + 1 - (faction * 12 + 2)], mDisplay.GetTextureWeight(7, 8, layer + 1));
        EXPECT_EQ(std::memcmp(cell, mMap->GetCellAt(7, 8), sizeof(MapCell)), 0);
    }
    // Outside the radius nothing changes.
    mDisplay.SetTextureWeightByte(20, 8, layer, 0);
    mTools->Paint(7, 8, 6.3f, layer, faction);
    EXPECT_EQ(mDisplay.GetTextureWeight(20, 8, layer), 0);
}

TEST_F(CEditorTerrainToolsTest, TileInfoOfAnEmptyCell)
{
    mMap->Clear(false, false, false);
    MapCell* cell = mMap->GetCell(3, 4);
    cell->mHeight = -7;
    cell->mFlags = 0;
    cell->mBuildingBits = 0;
    cell->mTextureWeights[0] = 33;
    // The text's entry [0] is layer 13 and [1] is layer 14. The number in brackets for [1] comes
    // from the cell's first weight, set to 33 above, so the display's value and the cell's can be
    // told apart.
    mDisplay.SetTextureWeightByte(3, 4, 13, 255);
    mDisplay.SetTextureWeightByte(3, 4, 14, 12);
    const std::string text = mTools->TileInfoText(3, 4, 1);
    EXPECT_EQ(text.substr(0, text.find("[1]")), "Coords:\t\t3, 4\nHeight:\t\t-7\nType:\t\t255\nFaction:\t\t0\n"
                                                "Collision:\t\t0\nRotation:\t\t0\n[0] 255 (255)\n");
    EXPECT_NE(text.find("[1] 12 (33)\n"), std::string::npos);
    // Column 200 lies off the 40-cell map, which gives an empty text.
    EXPECT_EQ(mTools->TileInfoText(200, 4, 1), "");
}
