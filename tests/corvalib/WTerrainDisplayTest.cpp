// The terrain display's data side: weight layers, the per-texture triangle lists, materials, the
// data block (.trd) and the stream. Drawing is in WTerrainDisplayDrawTest.cpp.

#include "corvalib/Terrain/WTerrainDisplay.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WShadowVolume.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WDataStream.h"
#include "corvalib/Utils/WMemInit.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/TrdWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Point = std::pair<int, int>;

// A flat terrain with one world unit between grid points, so vertex positions are grid indexes.
std::unique_ptr<WTerrain> MakeTerrain()
{
    // With the whole grid at the zero height, a test that changes one point knows the result
    // exactly: byte 131 is four steps up, and four steps at the default scale of 0.25 give z = 1.
    auto terrain = std::make_unique<WTerrain>();
    terrain->Flatten(kTerrainZeroHeight);
    return terrain;
}

// A caller block with the two counts, handed over to the display.
void* MakeBlock(int32_t numMaterials, int32_t numDecalMaterials)
{
    const std::vector<uint8_t> bytes = TrdWriter(numMaterials, numDecalMaterials).Build();
    // The block comes from TrackedMalloc because its owner changes. A display that accepts it
    // keeps it, while a refused block stays with the caller, who has to release it with
    // TrackedFree.
    void* block = TrackedMalloc(bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

WTerrainDataHeader BlockCounts(const void* block)
{
    // The header is copied out instead of read through a cast pointer, so the block needs no
    // particular alignment. It must hold at least sizeof(header) bytes.
    WTerrainDataHeader header;
    std::memcpy(&header, block, sizeof(header));
    return header;
}

Point GridPoint(const WTerrainVertex& vertex)
{
    // The casts drop fractions, which is harmless only while the grid spacing is 1 and positions
    // are whole numbers. With another spacing, the comparisons against grid indexes would no
    // longer hold.
    return {static_cast<int>(vertex.mPosition[0]), static_cast<int>(vertex.mPosition[1])};
}

// A display of `textures` textures with materials for them and one decal layer, over a terrain.
class WTerrainDisplayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // File lookups are confined to the working folder before a test writes or loads its own
        // files there.
        SearchWorkingFolderOnly();
        mTerrain = MakeTerrain();
        mDisplay = std::make_unique<WTerrainDisplay>(3);
        // Three materials match the three textures, and the single decal material makes index 1
        // the first invalid one. The 8 is the block size: two 32-bit counts and nothing after
        // them.
        ASSERT_TRUE(mDisplay->SetData(MakeBlock(3, 1), 8));
        mDisplay->SetTerrain(mTerrain.get());
    }

    // The pointer is dereferenced unchecked, so the index must be below MAXROAMTEXTURES, from
    // where GetTextureList answers null. An index above the current texture count is still fine,
    // which the unload test relies on.
    const std::vector<WTerrainVertex>& List(int texture) const { return *mDisplay->GetTextureList(texture); }

    // The display is given a raw pointer to this terrain. Members are destroyed in reverse order,
    // so declaring the terrain first keeps it alive until the display is gone.
    std::unique_ptr<WTerrain> mTerrain;
    std::unique_ptr<WTerrainDisplay> mDisplay;
};
} // namespace

// A triangle enters a texture's list when at least one of its corners has weight. Cell diagonals
// join points whose i + j is even, so (5, 5) touches two triangles in each of its four cells,
// eight in all, while (5, 6) touches one in each, four in all.
TEST_F(WTerrainDisplayTest, OnePointOfWeightTakesTheTrianglesAroundItByParity)
{
    struct Case
    {
        const char* name;
        Point point;
        size_t triangles;
    };
    const Case cases[] = {
        {"even point: both diagonals meet there", {5, 5}, 8},
        {"odd point: only the triangles touching it", {5, 6}, 4},
        {"corner of the grid (even)", {0, 0}, 2},
        {"nowhere", {-1, -1}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears the point left by the previous case; otherwise its triangles would be counted
        // again.
        mDisplay->FillTextureLayer(1, 0.0f);
        // The point (-1, -1) marks the case without weight and must not reach the setter, which
        // logs a failed check for negative indexes.
        if (c.point.first >= 0)
            mDisplay->SetTextureWeightByte(c.point.first, c.point.second, 1, 255);
        mDisplay->Rebuild(0, MAXROAMTEXTURES);
        const std::vector<WTerrainVertex>& list = List(1);
        // This has to be fatal: the loop below reads three vertices at a time and would run past
        // the end of a list whose size is not a multiple of three.
        ASSERT_EQ(list.size(), 3 * c.triangles);
        EXPECT_TRUE(List(0).empty()) << "a texture without weight has no triangles";
        for (size_t k = 0; k < list.size(); k += 3)
        {
            int weighted = 0;
            for (size_t corner = k; corner < k + 3; ++corner)
            {
                // The alpha byte of a list vertex holds the texture's weight at that corner, so it
                // is 255 at the chosen point and 0 at the other two corners, where the texture
                // fades out.
                const bool atPoint = GridPoint(list[corner]) == c.point;
                EXPECT_EQ(list[corner].mColour[3], atPoint ? 255 : 0);
                weighted += atPoint;
            }
            // A listed triangle without the weighted corner would be invisible work, and one with
            // it twice would be degenerate.
            EXPECT_EQ(weighted, 1) << "triangle " << k / 3;
        }
    }
}

// Checks the list of a fully weighted layer in two ways: the first ten triangles corner by corner,
// which fixes the order, then the whole list for winding and for covering the grid without the
// flagged cell.
TEST_F(WTerrainDisplayTest, ListsWalkTwoByTwoBlocksWithCounterClockwiseCornersAndSkipFlaggedCells)
{
    mDisplay->FillTextureLayer(0, 1.0f);
    // Both arguments pack x into the low 16 bits and y into the high 16 bits: the corner is (3, 4)
    // and the size 1 by 1, so a single cell is flagged.
    mTerrain->SetFlagRect(3u | (4u << 16), 1u | (1u << 16), 1);
    mDisplay->Rebuild(0, 1);
    const std::vector<WTerrainVertex>& list = List(0);
    // 128 · 128 cells of two triangles make 32768; the flagged cell takes away two, leaving 32766
    // triangles or 98298 vertices.
    ASSERT_EQ(list.size(), 3u * (2 * 128 * 128 - 2));

    // Cells (0, 0) even, (1, 0) odd, (0, 1) odd, (1, 1) even, then the block at (2, 0).
    const Point expected[][3] = {
        {{0, 0}, {1, 1}, {0, 1}}, {{1, 1}, {0, 0}, {1, 0}},
        {{1, 1}, {1, 0}, {2, 0}}, {{2, 0}, {2, 1}, {1, 1}},
        {{0, 2}, {0, 1}, {1, 1}}, {{1, 1}, {1, 2}, {0, 2}},
        {{1, 1}, {2, 2}, {1, 2}}, {{2, 2}, {1, 1}, {2, 1}},
        {{2, 0}, {3, 1}, {2, 1}}, {{3, 1}, {2, 0}, {3, 0}},
    };
    for (size_t t = 0; t < std::size(expected); ++t)
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(GridPoint(list[3 * t + k]), expected[t][k]) << "triangle " << t << " corner " << k;

    // The two triangles of a cell fall on the same entry, so the set's size counts covered cells,
    // not triangles.
    std::set<Point> cells;
    for (size_t k = 0; k < list.size(); k += 3)
    {
        const float* a = list[k].mPosition;
        const float* b = list[k + 1].mPosition;
        const float* c = list[k + 2].mPosition;
        // This is the z part of the cross product of two edges, positive for a counter-clockwise
        // turn. For (0, 0), (1, 1), (0, 1) it is 1 · 1 − 1 · 0 = 1.
        const float turn = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
        ASSERT_GT(turn, 0.0f) << "triangle " << k / 3 << " is not counter-clockwise from above";
        // The centroid lies strictly inside its cell, so cutting it to whole numbers names that
        // cell. Corners would not do, since neighbouring cells share them: (0, 0), (1, 1), (0, 1)
        // has its centroid at (0.33, 0.67), in cell (0, 0).
        const float cx = (a[0] + b[0] + c[0]) / 3.0f;
        const float cy = (a[1] + b[1] + c[1]) / 3.0f;
        cells.insert({static_cast<int>(cx), static_cast<int>(cy)});
    }
    EXPECT_EQ(cells.count({3, 4}), 0u) << "the flagged cell is a hole";
    EXPECT_EQ(cells.size(), 128u * 128u - 1u);
}

TEST_F(WTerrainDisplayTest, CornersCopyTheTerrainVertexWithWeightAndTiledCoordinates)
{
    // Weights are indexed t · 16641 + j · 129 + i: point (7, 3) is x 7, y 3 of the terrain.
    mTerrain->SetHeight(7, 3, 131);
    // The word holds alpha in its low byte, then red, green and blue. Its alpha of 0xFF differs
    // from the weight of 127 set next, which shows that the list vertex replaces the terrain's
    // alpha.
    mTerrain->SetVertexColour(7, 3, 0x302010FFu);
    mDisplay->SetTextureWeight(7, 3, 2, 0.5f);
    // Tiling divides the position: x 7 over 2 gives u 3.5, and y 3 over 4 gives v 0.75. Unequal
    // factors reveal a swap of the two.
    mDisplay->SetTiling(2, 2.0f, 4.0f);
    mDisplay->Rebuild(0, MAXROAMTEXTURES);
    const WTerrainVertex* found = nullptr;
    // Point (7, 3) is even and so appears in eight triangles; the loop keeps the last copy it
    // meets.
    for (const WTerrainVertex& vertex : List(2))
        if (GridPoint(vertex) == Point{7, 3})
            found = &vertex;
    ASSERT_NE(found, nullptr);
    const WTerrainVertex& source = *mTerrain->GetVertex(7, 3);
    EXPECT_FLOAT_EQ(found->mPosition[2], source.mPosition[2]);
    EXPECT_FLOAT_EQ(found->mPosition[2], 1.0f);
    EXPECT_EQ(found->mColour[0], 0x10);
    EXPECT_EQ(found->mColour[1], 0x20);
    EXPECT_EQ(found->mColour[2], 0x30);
    EXPECT_EQ(found->mColour[3], 127) << "0.5 · 255 truncated";
    EXPECT_FLOAT_EQ(found->mU, 3.5f);
    EXPECT_FLOAT_EQ(found->mV, 0.75f);
    EXPECT_EQ(mDisplay->GetTextureWeight(7, 3, 2), 127);
    // The mirrored point must stay empty, which catches i and j being exchanged in the weight
    // index.
    EXPECT_EQ(mDisplay->GetTextureWeight(3, 7, 2), 0);
}

TEST_F(WTerrainDisplayTest, RebuildTouchesOnlyTheChosenTexturesAndUpdateRebuildsAll)
{
    for (int t = 0; t < 3; ++t)
        mDisplay->SetTextureWeightByte(10, 10, t, 200);
    // The range is half open: 1 is built and 2 is not. Layers 0 and 2 have weight by now, so their
    // empty lists show that setting a weight alone builds nothing.
    mDisplay->Rebuild(1, 2);
    EXPECT_TRUE(List(0).empty());
    // Point (10, 10) is even, so it has eight triangles of three vertices each.
    EXPECT_EQ(List(1).size(), 24u);
    EXPECT_TRUE(List(2).empty());

    mDisplay->Rebuild(0, 200); // beyond the count means every texture
    EXPECT_EQ(List(2).size(), 24u);

    for (int t = 0; t < 3; ++t)
        mDisplay->SetTextureWeightByte(10, 10, t, 0);
    // Emptying needs a rebuild as well: zeroing the weights leaves the old lists standing until
    // this call.
    mDisplay->Update();
    for (int t = 0; t < 3; ++t)
        EXPECT_TRUE(List(t).empty()) << t;

    // The weighted point lies far from the rectangle used next, and its weight of 9 shows that a
    // small value is enough to list a triangle.
    mDisplay->SetTextureWeightByte(10, 10, 0, 9);
    mDisplay->RebuildRect(100, 100, 101, 101); // the rectangle does not narrow the work
    EXPECT_EQ(List(0).size(), 24u);
}

TEST_F(WTerrainDisplayTest, WeightsCutFloatsAndRefuseIndexesOutsideTheLayers)
{
    struct Case
    {
        float weight;
        uint8_t stored;
    };
    // Weights are multiplied by 255 and truncated, so 0.5 becomes 127 and not 128. Values beyond 0
    // to 1 end at the nearest limit instead of wrapping round in the byte.
    for (const Case& c : {Case{0.0f, 0}, Case{0.5f, 127}, Case{1.0f, 255}, Case{2.0f, 255}, Case{-1.0f, 0}})
    {
        mDisplay->SetTextureWeight(1, 2, 0, c.weight);
        EXPECT_EQ(mDisplay->GetTextureWeight(1, 2, 0), c.stored) << c.weight;
    }
    // 0.25 · 255 is 63.75, cut to 63. Point (128, 128) is the last of the grid, so the fill has to
    // reach the end of the layer, and layer 2 shows that it stops there.
    mDisplay->FillTextureLayer(1, 0.25f);
    EXPECT_EQ(mDisplay->GetTextureWeight(128, 128, 1), 63);
    EXPECT_EQ(mDisplay->GetTextureWeight(0, 0, 2), 0);

    // 129 is one past the last grid index. Unchecked, it would address the start of the next row,
    // as rows are 129 weights long.
    mDisplay->SetTextureWeightByte(129, 0, 0, 1);
    EXPECT_NE(ReadLog().find("x >= 0 && x < ROAMSIZE"), std::string::npos);
    mDisplay->SetTextureWeightByte(0, -1, 0, 1);
    EXPECT_NE(ReadLog().find("y >= 0 && y < ROAMSIZE"), std::string::npos);
    mDisplay->SetTextureWeightByte(0, 0, 3, 1);
    mDisplay->FillTextureLayer(-1, 1.0f);
    EXPECT_NE(ReadLog().find("texture 3 outside the 3 weight layers"), std::string::npos);
    // Reading outside the layers answers 0, so a caller can't tell a bad texture index from an
    // empty point.
    EXPECT_EQ(mDisplay->GetTextureWeight(0, 0, 3), 0);
}

TEST_F(WTerrainDisplayTest, TextureCountOverTheLimitChangesNothing)
{
    // These values differ from the defaults, so a refused call that reset anything before checking
    // the count would show below.
    mDisplay->SetTextureWeightByte(4, 4, 2, 77);
    mDisplay->SetTiling(2, 3.0f, 5.0f);
    mDisplay->SetMaterialColour(1, 1, 2, 3, 4);

    mDisplay->SetTextureCount(MAXROAMTEXTURES + 1);
    EXPECT_NE(ReadLog().find("textureCount <= MAXROAMTEXTURES"), std::string::npos);
    EXPECT_EQ(mDisplay->GetTextureCount(), 3);
    EXPECT_EQ(mDisplay->GetMaterialCount(), 3);
    EXPECT_EQ(mDisplay->GetTextureWeight(4, 4, 2), 77);
    EXPECT_FLOAT_EQ(mDisplay->GetTilingU(2), 3.0f);
    EXPECT_EQ(mDisplay->GetMaterial(1)->mColour[3], 4);
    // The count inside the block is compared too, as it is stored apart from the display's own and
    // the two could drift.
    EXPECT_EQ(BlockCounts(mDisplay->GetData()).numMaterials, 3);

    // A count in range starts over: tiling 1.0, no weight, white materials, the block told.
    mDisplay->SetTextureCount(MAXROAMTEXTURES);
    EXPECT_EQ(mDisplay->GetTextureCount(), MAXROAMTEXTURES);
    EXPECT_EQ(mDisplay->GetTextureWeight(4, 4, 2), 0);
    // Index 85 is the last of the 86 textures, so the defaults must reach the end of the arrays.
    EXPECT_FLOAT_EQ(mDisplay->GetTilingU(85), 1.0f);
    EXPECT_FLOAT_EQ(mDisplay->GetTilingV(85), 1.0f);
    ASSERT_EQ(mDisplay->GetMaterialCount(), MAXROAMTEXTURES);
    EXPECT_EQ(mDisplay->GetMaterial(1)->mColour[3], 255);
    EXPECT_EQ(BlockCounts(mDisplay->GetData()).numMaterials, MAXROAMTEXTURES);

    mDisplay->SetDecalCount(MAXROAMDECALS + 1);
    EXPECT_NE(ReadLog().find("decalCount <= MAXROAMDECALS"), std::string::npos);
    // The decal count is still 0 although the block brought one decal material: the two are
    // separate until SetDecalCount brings them in line.
    EXPECT_EQ(mDisplay->GetDecalCount(), 0);
    mDisplay->SetDecalCount(2);
    EXPECT_EQ(mDisplay->GetDecalMaterialCount(), 2);
    // New decal materials start with colour bytes of 0, unlike the texture materials, which start
    // white.
    EXPECT_EQ(mDisplay->GetDecalMaterial(1)->mColour[0], 0);
    EXPECT_EQ(BlockCounts(mDisplay->GetData()).numDecalMaterials, 2);
}

TEST_F(WTerrainDisplayTest, TilingStartsAtOneAndAZeroFactorIsRefused)
{
    for (int t = 0; t < 3; ++t)
    {
        EXPECT_FLOAT_EQ(mDisplay->GetTilingU(t), 1.0f);
        EXPECT_FLOAT_EQ(mDisplay->GetTilingV(t), 1.0f);
    }
    // Only u is bad here, yet v must keep its 1.0 as well: the pair is taken or refused as a
    // whole. A zero would later be a divisor for the texture coordinates.
    mDisplay->SetTiling(0, 0.0f, 2.0f);
    EXPECT_NE(ReadLog().find("refused: a factor of 0"), std::string::npos);
    EXPECT_FLOAT_EQ(mDisplay->GetTilingV(0), 1.0f);

    // Rebuilt without tiling ever set: finite coordinates.
    mDisplay->FillTextureLayer(0, 1.0f);
    // The layer was filled first so that the list has vertices and back() is valid. With a factor
    // of 1, u is simply the x position.
    mDisplay->Rebuild(0, 1);
    EXPECT_FLOAT_EQ(List(0).back().mU, List(0).back().mPosition[0]);
}

TEST_F(WTerrainDisplayTest, StreamCarriesTheTilingAndRefusesBadCountsAndFactors)
{
    mDisplay->SetTiling(1, 2.0f, 8.0f);
    WDataStream stream;
    mDisplay->WriteToStream(stream);
    // One byte for the texture count, then a u and a v factor of four bytes for each of three
    // textures: 25 bytes.
    EXPECT_EQ(stream.GetSize(), 1u + 2u * 3u * 4u);

    WTerrainDisplay fresh;
    // Writing leaves the position behind the last byte, so the reader has to go back to the count.
    stream.Seek(0);
    ASSERT_TRUE(fresh.ReadFromStream(stream));
    EXPECT_EQ(fresh.GetTextureCount(), 3);
    EXPECT_FLOAT_EQ(fresh.GetTilingU(1), 2.0f);
    EXPECT_FLOAT_EQ(fresh.GetTilingV(1), 8.0f);
    EXPECT_FLOAT_EQ(fresh.GetTilingU(2), 1.0f);

    const std::vector<uint8_t> good(stream.GetBytes().begin(), stream.GetBytes().end());
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* logged;
    };
    std::vector<uint8_t> overLimit = good;
    overLimit[0] = MAXROAMTEXTURES + 1;
    std::vector<uint8_t> zeroFactor = good;
    // The u factors of all textures come before the v factors. Skipping the count byte, three u
    // values and the v of texture 0 gives offset 1 + 12 + 4 = 17.
    std::memset(zeroFactor.data() + 1 + 4 * 3 + 4, 0, 4); // v of texture 1
    const Case cases[] = {
        {"empty", {}, "too short for the texture count"},
        {"cut", std::vector<uint8_t>(good.begin(), good.end() - 1), "stream too short"},
        {"over 86 textures", overLimit, "stream texture count 87"},
        {"a factor of 0", zeroFactor, "tiling factor of 0 refused"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The target has two textures where the stream names three or more, so a count stored
        // before the checks were finished would show.
        WTerrainDisplay target(2);
        WDataStream bad(c.bytes);
        EXPECT_FALSE(target.ReadFromStream(bad));
        EXPECT_NE(ReadLog().find(c.logged), std::string::npos);
        EXPECT_EQ(target.GetTextureCount(), 2);
        EXPECT_FLOAT_EQ(target.GetTilingU(1), 1.0f);
    }
}

TEST_F(WTerrainDisplayTest, MaterialsTakeColoursFlagsNamesAndChecktheirIndex)
{
    mDisplay->SetMaterialColourWord(0, 0x332211FFu);
    const uint8_t* colour = mDisplay->GetMaterial(0)->mColour;
    EXPECT_EQ(colour[0], 0x11);
    EXPECT_EQ(colour[1], 0x22);
    EXPECT_EQ(colour[2], 0x33);
    EXPECT_EQ(colour[3], 0xFF);
    // Index -1 addresses all materials at once, including material 0, whose colour was set just
    // before.
    mDisplay->SetMaterialColour(-1, 9, 8, 7, 6);
    for (int m = 0; m < 3; ++m)
        EXPECT_EQ(mDisplay->GetMaterial(m)->mColour[0], 9) << m;

    // 0x5 sets two bits; clearing 0x4 leaves 0x1, the unlit flag, so clearing must not disturb the
    // other bits.
    mDisplay->SetMaterialFlags(2, 0x5);
    mDisplay->ClearMaterialFlags(2, 0x4);
    EXPECT_EQ(mDisplay->GetMaterial(2)->mFlags, WTerrainDisplay::kMaterialUnlit);

    // The name is written straight into the material's buffer, and the search still finds it. The
    // lookup treats upper and lower case alike, and also the two kinds of slash.
    std::strcpy(mDisplay->GetMaterialNameBuffer(1), "Terrain\\Grass");
    EXPECT_EQ(mDisplay->FindMaterial("terrain/grass"), 1);
    EXPECT_EQ(mDisplay->FindMaterial("sand"), WGraphic3D::kInvalidMaterial);
    EXPECT_EQ(mDisplay->GetMaterialNameBuffer(3), nullptr);

    mDisplay->SetMaterialImage(3, nullptr, 0, false);
    EXPECT_NE(ReadLog().find("materialIndex < mData->numMaterials"), std::string::npos);
    mDisplay->SetDecalImage(1, nullptr, 0, false);
    EXPECT_NE(ReadLog().find("decalIndex < mData->numDecalMaterials"), std::string::npos);
    // A null image at a valid index is accepted and marks the material as needing one. The decal
    // counterpart below leaves its flags at 0.
    mDisplay->SetMaterialImage(0, nullptr, 0, false);
    EXPECT_EQ(mDisplay->GetMaterial(0)->mFlags & WTerrainDisplay::kMaterialNeedsImage,
              WTerrainDisplay::kMaterialNeedsImage);
    mDisplay->SetDecalImage(0, nullptr, 0, false);
    EXPECT_EQ(mDisplay->GetDecalMaterial(0)->mFlags, 0);

    mDisplay->SetTextureOffset(3);
    EXPECT_NE(ReadLog().find("offset >= 0 && offset < mTextureCount"), std::string::npos);
    EXPECT_EQ(mDisplay->GetTextureOffset(), 0);
    mDisplay->SetTextureOffset(2);
    EXPECT_EQ(mDisplay->GetTextureOffset(), 2);
    // An alpha outside 0 to 1 is refused rather than limited: both would leave 1.0 here, but the
    // logged check tells them apart.
    mDisplay->SetDecalAlpha(1.5f);
    EXPECT_NE(ReadLog().find("alpha >= 0 && alpha <= 1"), std::string::npos);
    EXPECT_FLOAT_EQ(mDisplay->GetDecalAlpha(), 1.0f);
    mDisplay->SetDecalAlpha(0.25f);
    EXPECT_FLOAT_EQ(mDisplay->GetDecalAlpha(), 0.25f);
}

TEST_F(WTerrainDisplayTest, DataBlocksUnderEightBytesOrWithCountsOutOfRangeAreRefused)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* logged;
    };
    // The largest permitted counts serve as the valid block. It is 8 bytes long, so cutting one
    // byte leaves the 7 of the second case.
    const std::vector<uint8_t> good = TrdWriter(MAXROAMTEXTURES, MAXROAMDECALS).Build();
    const Case cases[] = {
        {"empty", {}, "block of 0 bytes refused"},
        {"seven bytes", std::vector<uint8_t>(good.begin(), good.end() - 1), "block of 7 bytes refused"},
        {"87 materials", TrdWriter(87, 0).Build(), "87 materials (0-86)"},
        {"negative materials", TrdWriter(-1, 0).Build(), "-1 materials"},
        {"9 decal materials", TrdWriter(0, 9).Build(), "9 decal materials (0-8)"},
        {"negative decal materials", TrdWriter(0, -5).Build(), "-5 decal materials"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteWholeFile("terrain/bad.trd", c.bytes));
        // The flag selects how the file's block is taken, in place for 1 and otherwise for 0, so
        // the checks have to hold on both ways.
        for (const float flag : {1.0f, 0.0f})
        {
            WTerrainDisplay display(2);
            EXPECT_EQ(display.LoadFromFile("terrain/bad", flag), -1);
            EXPECT_EQ(display.GetData(), nullptr);
            EXPECT_EQ(display.GetMaterialCount(), 0);
        }
        EXPECT_NE(ReadLog().find(c.logged), std::string::npos);
        EXPECT_NE(ReadLog().find("Terrain data \"terrain/bad\" not loaded"), std::string::npos);
    }

    // The extremes are taken; a longer block reads its first two words only.
    std::vector<uint8_t> longer = good;
    // The 56 padding bytes are not zero, so reading a count from beyond the first two words would
    // give a value out of range.
    longer.resize(64, 0xEE);
    ASSERT_TRUE(WriteWholeFile("terrain/good.trd", longer));
    WTerrainDisplay display(2);
    ASSERT_EQ(display.LoadFromFile("terrain/good", 0.0f), 0);
    EXPECT_EQ(display.GetMaterialCount(), MAXROAMTEXTURES);
    EXPECT_EQ(display.GetDecalMaterialCount(), MAXROAMDECALS);
    EXPECT_TRUE(WFile::GetCurrentPath().empty()) << "the folder is current only while the block is taken";
    EXPECT_EQ(display.LoadFromFile("terrain/missing", 0.0f), -1);
}

// With flag 1 the display works on the loaded block itself, so new counts are kept only in the
// display and the block still says 4 and 1. With flag 0 the block follows the display.
TEST_F(WTerrainDisplayTest, CountsAreNeverWrittenIntoABlockUsedInPlace)
{
    ASSERT_TRUE(TrdWriter(4, 1).Save("map.trd"));
    for (const float flag : {1.0f, 0.0f})
    {
        SCOPED_TRACE(flag);
        WTerrainDisplay display(4);
        ASSERT_EQ(display.LoadFromFile("map", flag), 0);
        display.SetTextureCount(6);
        display.SetDecalCount(3);
        EXPECT_EQ(display.GetMaterialCount(), 6);
        EXPECT_EQ(display.GetDecalMaterialCount(), 3);
        const WTerrainDataHeader counts = BlockCounts(display.GetData());
        if (flag == 1.0f)
        {
            EXPECT_EQ(counts.numMaterials, 4);
            EXPECT_EQ(counts.numDecalMaterials, 1);
        }
        else
        {
            EXPECT_EQ(counts.numMaterials, 6);
            EXPECT_EQ(counts.numDecalMaterials, 3);
        }
    }
}

TEST_F(WTerrainDisplayTest, ASecondBlockIsRefusedAndUnloadLeavesNoLayerToWrite)
{
    void* second = MakeBlock(1, 0);
    EXPECT_FALSE(mDisplay->SetData(second, 8));
    EXPECT_NE(ReadLog().find("mData == NULL"), std::string::npos);
    // The refusal left ownership here. Freeing the block inside SetData as well would make this a
    // double free.
    TrackedFree(second);
    EXPECT_EQ(mDisplay->GetMaterialCount(), 3);

    mDisplay->FillTextureLayer(0, 1.0f);
    mDisplay->Rebuild(0, 1);
    // Nothing in this test fills a decal list, so it is given three vertices by hand for Unload to
    // clear.
    mDisplay->GetDecalList(0)->resize(3);
    mDisplay->Unload();
    EXPECT_EQ(mDisplay->GetData(), nullptr);
    EXPECT_EQ(mDisplay->GetTextureCount(), 0);
    EXPECT_EQ(mDisplay->GetMaterialCount(), 0);
    EXPECT_TRUE(List(0).empty());
    EXPECT_TRUE(mDisplay->GetDecalList(0)->empty());
    mDisplay->SetTextureWeightByte(0, 0, 0, 1); // refused: the layers are gone
    EXPECT_EQ(mDisplay->GetTextureWeight(0, 0, 0), 0);
    // The list getters check against the fixed limits, not the current counts. That is why list 0
    // could still be read above with no textures left.
    EXPECT_EQ(mDisplay->GetDecalList(MAXROAMDECALS), nullptr);
    EXPECT_EQ(mDisplay->GetTextureList(MAXROAMTEXTURES), nullptr);

    // Bounds without a block still answer, with the check logged.
    float low[3];
    float high[3];
    mDisplay->GetBounds(low, high);
    EXPECT_NE(ReadLog().find("mData != NULL"), std::string::npos);
}

TEST_F(WTerrainDisplayTest, ShadowCastersComeFromTheListsOnlyWithTheShadowFlag)
{
    float savedLight[3];
    // The light direction is a global shared with other tests. The checks up to its restoration
    // are all non-fatal, because a failing ASSERT would return early and leave the changed light
    // behind.
    std::memcpy(savedLight, gShadowLightDir, sizeof(savedLight));
    const float light[3] = {0.0f, 0.0f, -1.0f};
    std::memcpy(gShadowLightDir, light, sizeof(light));

    mDisplay->SetTextureWeightByte(20, 20, 0, 255);
    mDisplay->Rebuild(0, MAXROAMTEXTURES);
    EXPECT_TRUE(mDisplay->IsShadowVolumeEmpty());

    mDisplay->AddFlags(WTerrainDisplay::kFlagShadowCaster);
    // The volume is built from the lists as they stand when Rebuild starts. The rebuild before the
    // flag was set already filled list 0, so this one finds eight triangles to extrude.
    mDisplay->Rebuild(0, MAXROAMTEXTURES);
    // Eight triangles, three edges each, six vertices an edge.
    EXPECT_EQ(mDisplay->GetShadowVolume().GetVertexCount(), 8 * 3 * 6);

    // Built before the lists: an emptied texture still casts until the next rebuild.
    mDisplay->SetTextureWeightByte(20, 20, 0, 0);
    // This call still sees the old list, then empties it. The count stays at 144 and does not
    // double, so each rebuild starts the volume afresh.
    mDisplay->Rebuild(0, MAXROAMTEXTURES);
    EXPECT_EQ(mDisplay->GetShadowVolume().GetVertexCount(), 8 * 3 * 6);
    mDisplay->Rebuild(0, MAXROAMTEXTURES);
    EXPECT_EQ(mDisplay->GetShadowVolume().GetVertexCount(), 0);

    std::memcpy(gShadowLightDir, savedLight, sizeof(savedLight));
}

TEST(WTerrainDisplayLog, LoadingIsLoggedOnlyAtAVerboseLevel)
{
    SearchWorkingFolderOnly();
    ASSERT_TRUE(TrdWriter(1, 0).Save("quiet.trd"));
    const ScopedGlobal<int> level(gLogLevel);
    // The quiet level goes first, as a line logged by the verbose run could otherwise still be
    // found in the log.
    for (const int value : {0, 2})
    {
        gLogLevel = value;
        WTerrainDisplay display(1);
        ASSERT_EQ(display.LoadFromFile("quiet", 1.0f), 0);
        EXPECT_EQ(ReadLog().find("Loading Terrain: quiet") != std::string::npos, value == 2) << value;
    }
}
