/*
 * Checks the terrain's height grid and what is derived from it: interpolated heights, normals,
 * vertices, flags, the stream, the loaded file image and segment hits. Most surface tests start
 * from a flat map, change a few height bytes and compare the answers with values worked out by
 * hand. Derived data does not follow by itself: after SetHeight, the normals wait for
 * ComputeNormals, and the normals in the vertices for RefreshVertexHeights. The file image is
 * separate from the grid, so loading one leaves the heights alone.
 */
#include "corvalib/Terrain/WTerrain.h"

#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WDataStream.h"
#include "corvalib/Utils/WMemInit.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/TestMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Battle-map set-up: cells of 1000 world units, 75 world units a height step.
std::unique_ptr<WTerrain> MakeMapTerrain()
{
    // The terrain is large, so it is made on the heap and handed out by pointer. At this scale a
    // byte of 147 lies (147 − 127) · 75 = 1500 units up.
    auto terrain = std::make_unique<WTerrain>();
    terrain->SetHeightScale(75.0f);
    terrain->SetGridSpacing(1000.0f);
    terrain->Flatten(kTerrainZeroHeight);
    return terrain;
}

// The height at (x, y) on the plane through three grid points, in world units.
float PlaneHeight(const WTerrain& terrain, const int (&p)[3][2], float x, float y)
{
    // An independent reference for GetHeight. For (1, 0), (0, 0), (1, 1) with bytes 150, 130 and
    // 170, the point (500, 250) lies at 130 + 10 + 5 = 145 steps, which is 18 · 75 = 1350 units.
    float v[3][3];
    for (int k = 0; k < 3; ++k)
    {
        v[k][0] = p[k][0] * 1000.0f;
        v[k][1] = p[k][1] * 1000.0f;
        v[k][2] = (terrain.GetHeightByte(p[k][0], p[k][1]) - 127.0f) * terrain.GetHeightScale();
    }
    const float ux = v[1][0] - v[0][0], uy = v[1][1] - v[0][1], uz = v[1][2] - v[0][2];
    const float wx = v[2][0] - v[0][0], wy = v[2][1] - v[0][1], wz = v[2][2] - v[0][2];
    const float nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
    // Solves the plane equation for z. Reversing the corner order flips the sign of both numerator
    // and nz, so winding does not matter, but the three points must not lie on one line in x and
    // y, or nz is 0.
    return v[0][2] - (nx * (x - v[0][0]) + ny * (y - v[0][1])) / nz;
}
} // namespace

TEST(WTerrainTest, FlatTerrainHasZeroHeightAndUpNormalsEverywhere)
{
    const auto terrain = MakeMapTerrain();
    // The queries stay inside the 128 · 1000 units covered by cells, with one of them a single
    // unit short of the far edge.
    for (const auto& [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {500, 250}, {64000, 127999}, {127500, 3}})
    {
        EXPECT_FLOAT_EQ(terrain->GetHeight(x, y), 0.0f) << x << "," << y;
        ExpectVecNear(terrain->GetNormal(x, y), 0.0f, 0.0f, 1.0f);
    }
    ExpectVecNear(terrain->GetPointNormal(128, 128), 0.0f, 0.0f, 1.0f);
}

TEST(WTerrainTest, HeightInterpolatesOnTheTriangleTheCellParityChooses)
{
    auto terrain = MakeMapTerrain();
    // Four different corners per cell, so every triangle is a distinct plane.
    const uint8_t corners[3][2] = {{130, 140}, {150, 170}, {120, 160}};
    // Three by two points span exactly the two cells under test, one even and one odd.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            terrain->SetHeight(i, j, corners[i][j]);

    struct Case
    {
        const char* name;
        float x, y;
        int triangle[3][2];
    };
    const Case cases[] = {
        // Cell (0, 0) is even: split along (0, 0)-(1, 1).
        {"even, below the diagonal", 500, 250, {{1, 0}, {0, 0}, {1, 1}}},
        {"even, above the diagonal", 250, 500, {{0, 1}, {1, 1}, {0, 0}}},
        // Cell (1, 0) is odd: split along (2, 0)-(1, 1).
        {"odd, near corner", 1200, 300, {{1, 0}, {2, 0}, {1, 1}}},
        {"odd, far corner", 1800, 700, {{2, 1}, {1, 1}, {2, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(terrain->GetHeight(c.x, c.y), PlaneHeight(*terrain, c.triangle, c.x, c.y), 1e-2f) << c.name;
}

TEST(WTerrainTest, HeightOutsideTheCellsIsZeroAndNeverConvertsWildValues)
{
    auto terrain = MakeMapTerrain();
    // The corner is raised to (200 − 127) · 75 = 5475, so a query that was moved to the nearest
    // cell instead of answering 0 would be noticed. The ground falls away from it, so its extended
    // planes rise to the left.
    terrain->SetHeight(0, 0, 200);
    terrain->SetHeight(1, 1, 100);
    struct Case
    {
        const char* name;
        float x, y;
    };
    // Converting NaN or a float beyond the range of int is undefined in C++, so the range has to
    // be tested on the float, before an index is made. At 128000 the index would be 128, one past
    // the last cell.
    const Case outside[] = {
        {"one cell left", -1000.0f, 0.0f},
        {"at the last grid point", 128000.0f, 10.0f},
        {"far beyond int range", 1e30f, 0.0f},
        {"far below", 0.0f, -1e30f},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {"infinite", std::numeric_limits<float>::infinity(), 0.0f},
    };
    for (const Case& c : outside)
        EXPECT_EQ(terrain->GetHeight(c.x, c.y), 0.0f) << c.name;
    // Between -1000 and 0 the index truncates to 0 and the edge triangle's plane is extended.
    EXPECT_GT(terrain->GetHeight(-500.0f, 0.0f), (200 - 127) * 75.0f);
}

TEST(WTerrainTest, NormalsUseTwoCellDifferencesAndOneSidedEdges)
{
    auto terrain = MakeMapTerrain();
    // One height step more per grid point along i.
    for (int i = 0; i < ROAMSIZE; ++i)
        for (int j = 0; j < ROAMSIZE; ++j)
            terrain->SetHeight(i, j, static_cast<uint8_t>(60 + i));
    // SetHeight leaves the normals as they were, so without this call they would still point
    // straight up.
    terrain->ComputeNormals();
    // Dx = 2 steps · 75 against one spacing of 1000, at the edges as inside.
    const float length = std::sqrt(150.0f * 150.0f + 1000.0f * 1000.0f);
    // Columns 0 and 128 have a neighbour on one side only and must still give the same slope as
    // the inner ones. The ground rises with x, so the normal leans back to about (-0.148, 0,
    // 0.989).
    for (const int i : {0, 1, 64, 127, 128})
        ExpectVecNear(terrain->GetPointNormal(i, 40), -150.0f / length, 0.0f, 1000.0f / length);
}

TEST(WTerrainTest, SetHeightMovesTheVertexButLeavesTheNormalUntilRecomputed)
{
    auto terrain = MakeMapTerrain();
    terrain->SetHeight(10, 10, 147);
    EXPECT_FLOAT_EQ(terrain->GetVertex(10, 10)->mPosition[2], 20 * 75.0f);
    // The neighbour is checked, not the raised point: on a lone peak the differences cancel, and
    // its normal points up with or without a recomputation.
    ExpectVecNear(terrain->GetPointNormal(11, 10), 0.0f, 0.0f, 1.0f);
    terrain->ComputeNormals();
    EXPECT_GT(terrain->GetPointNormal(11, 10)[0], 0.0f); // the ground falls away from the raised point
    // The vertex copy of the normal follows only when the vertices are refreshed.
    EXPECT_FLOAT_EQ(terrain->GetVertex(11, 10)->mNormal[0], 0.0f);
    terrain->RefreshVertexHeights();
    EXPECT_FLOAT_EQ(terrain->GetVertex(11, 10)->mNormal[0], terrain->GetPointNormal(11, 10)[0]);
}

TEST(WTerrainTest, NormalQueriesBlendCornersAndStayInsideTheGrid)
{
    auto terrain = MakeMapTerrain();
    terrain->SetHeight(64, 64, 200);
    terrain->ComputeNormals();
    const float* left = terrain->GetPointNormal(63, 64);
    // x 63500 is halfway between columns 63 and 64, and y lies exactly on row 64, so two corners
    // count half each. The peak contributes 0 and its left neighbour about -0.98, giving roughly
    // -0.49, which is not scaled back to unit length.
    const float expectedX = left[0] * 0.5f + terrain->GetPointNormal(64, 64)[0] * 0.5f;
    EXPECT_NEAR(terrain->GetNormal(63500.0f, 64000.0f)[0], expectedX, 1e-6f);
    // The last row and column have no neighbour beyond; they answer their own normal.
    ExpectVecNear(terrain->GetNormal(128500.0f, 128000.0f), 0.0f, 0.0f, 1.0f);
    // Outside the grid the answer is the up vector. NaN has to take the same way, which needs a
    // check that fails when a comparison with NaN is false.
    ExpectVecNear(terrain->GetNormal(-2000.0f, 5.0f), 0.0f, 0.0f, 1.0f);
    ExpectVecNear(terrain->GetNormal(std::numeric_limits<float>::quiet_NaN(), 5.0f), 0.0f, 0.0f, 1.0f);
}

TEST(WTerrainTest, FlagRectangleIsCutToTheGrid)
{
    WTerrain terrain;
    // All flags start at 1 and the rectangle writes 0, so points just outside it show a wrong cut
    // as clearly as points inside. The -2 is stored as 0xFFFE in the low 16 bits and has to be
    // read back as signed.
    terrain.FillFlags(1);
    // Corner (-2, 126), size (4, 10): i 0..1, j 126..128.
    terrain.SetFlagRect(static_cast<uint16_t>(-2) | (126u << 16), 4u | (10u << 16), 0);
    EXPECT_EQ(terrain.GetFlag(0, 126), 0);
    EXPECT_EQ(terrain.GetFlag(1, 128), 0);
    EXPECT_EQ(terrain.GetFlag(2, 126), 1);
    EXPECT_EQ(terrain.GetFlag(0, 125), 1);
}

TEST(WTerrainTest, VertexColourWordBecomesRedGreenBlueAlphaBytes)
{
    WTerrain terrain;
    terrain.SetVertexColour(3, 4, 0x33221144u); // alpha 0x44, red 0x11, green 0x22, blue 0x33
    const uint8_t* bytes = terrain.GetVertex(3, 4)->mColour;
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x33);
    EXPECT_EQ(bytes[3], 0x44);
    // 129 is one past the last index of a row, so an unchecked write would land in another point's
    // vertex.
    terrain.SetVertexColour(129, 0, 0); // outside: ignored
}

TEST(WTerrainTest, StreamRoundTripsAndAShortStreamChangesNothing)
{
    // Three terrains are too large for one stack frame together: they live on the heap.
    const auto source = std::make_unique<WTerrain>();
    source->SetHeight(5, 6, 200);
    // Corner (0, 0) and size 2 by 2, so (1, 1), read back below, is the last point covered.
    source->SetFlagRect(0, 2u | (2u << 16), 7);
    source->SetHeightScale(2.5f);
    source->SetGridSpacing(500.0f);
    source->SetStreamValue(0xBEEF);
    WDataStream stream;
    source->WriteToStream(stream);
    // A height byte and a flag byte for each point, and ten more: four each for the height scale
    // and the spacing, two for the stream value.
    EXPECT_EQ(stream.GetSize(), 2u * kTerrainPointCount + 10u);

    const auto copy = std::make_unique<WTerrain>();
    stream.Seek(0);
    ASSERT_TRUE(copy->ReadFromStream(stream));
    EXPECT_EQ(copy->GetHeightByte(5, 6), 200);
    EXPECT_EQ(copy->GetFlag(1, 1), 7);
    EXPECT_FLOAT_EQ(copy->GetHeightScale(), 2.5f);
    EXPECT_FLOAT_EQ(copy->GetGridSpacing(), 500.0f);
    EXPECT_EQ(copy->GetStreamValue(), 0xBEEF);

    // A single missing byte is the hardest case: nearly everything could be read, yet nothing may
    // be stored before the length is known to suffice.
    const std::vector<uint8_t> bytes(stream.GetBytes().begin(), stream.GetBytes().end() - 1);
    WDataStream shortStream(bytes);
    const auto untouched = std::make_unique<WTerrain>();
    EXPECT_FALSE(untouched->ReadFromStream(shortStream));
    EXPECT_EQ(untouched->GetHeightByte(5, 6), kTerrainZeroHeight);
    // 0.25 is the scale a new terrain starts with, not the 2.5 in the stream.
    EXPECT_FLOAT_EQ(untouched->GetHeightScale(), 0.25f);
}

TEST(WTerrainTest, LoadFileKeepsTheImageWithoutTouchingHeights)
{
    SearchWorkingFolderOnly();
    ASSERT_TRUE(WriteWholeFile("terrain/hills.trn", std::string("TRN image")));

    // Both ways of taking the file must give the same bytes and leave the heights alone.
    for (const float flag : {1.0f, 0.0f})
    {
        WTerrain terrain;
        terrain.SetHeight(1, 1, 90);
        ASSERT_TRUE(terrain.LoadFile("terrain/hills", flag)) << flag;
        ASSERT_NE(terrain.GetData(), nullptr);
        // The length is given because the image is raw bytes with no terminating zero to rely on.
        EXPECT_EQ(std::string(static_cast<const char*>(terrain.GetData()), 9), "TRN image");
        EXPECT_EQ(terrain.GetHeightByte(1, 1), 90);
        EXPECT_TRUE(WFile::GetCurrentPath().empty()) << "the folder is current only while SetData runs";
        terrain.Unload();
        EXPECT_EQ(terrain.GetData(), nullptr);
    }
    WTerrain missing;
    EXPECT_FALSE(missing.LoadFile("terrain/none", 1.0f));
}

TEST(WTerrainTest, SetDataKeepsOneImageAndQueriesOnDataAssert)
{
    WTerrain terrain;
    float minimum[3];
    float maximum[3];
    terrain.GetBounds(minimum, maximum);
    EXPECT_NE(ReadLog().find("mData != NULL"), std::string::npos);
    // Without an image the box comes back inside out, with the minimum above the maximum, so a
    // caller must not take it for a real extent.
    ExpectVecNear(minimum, 9999.0f, 9999.0f, 9999.0f);
    ExpectVecNear(maximum, -9999.0f, -9999.0f, -9999.0f);

    terrain.SetData(TrackedMalloc(16));
    void* second = TrackedMalloc(16);
    terrain.SetData(second); // refused: the first image stays, the second is still ours
    EXPECT_NE(terrain.GetData(), second);
    TrackedFree(second);
    // Starting from ones shows that the zeros below were written by the call and not left over.
    float farthest[3] = {1.0f, 1.0f, 1.0f};
    terrain.FarthestVertex(farthest, nullptr);
    ExpectVecNear(farthest, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(terrain.GetVertexCount(), 0);
}

TEST(WTerrainTest, SegmentsHitTheSurfaceUnderThemNotAnEarlierTrianglesPlane)
{
    auto terrain = MakeMapTerrain();
    // Cell (0, 0) is tilted: its plane, extended, crosses a vertical line far away at a height
    // that is not the ground there (3000 here). Used to report that crossing.
    terrain->SetHeight(1, 1, 128);
    // Ten steps raise this point to 750, well below the 3000 of the extended plane. The two
    // answers can't be confused.
    terrain->SetHeight(40, 40, 137);
    terrain->ComputeNormals();
    terrain->BuildVertices();

    // Going down from 5000, the segment passes 3000 before it reaches the ground at 750, so
    // accepting a plane crossing without checking that it lies inside the triangle would return
    // the wrong height.
    const float top[3] = {40000.0f, 40000.0f, 5000.0f};
    const float bottom[3] = {40000.0f, 40000.0f, -5000.0f};
    float hit[3] = {};
    ASSERT_TRUE(terrain->Intersect(top, bottom, hit));
    ExpectVecNear(hit, 40000.0f, 40000.0f, 10 * 75.0f, 0.5f);

    // This segment runs level at 9000, far above the highest ground of 750, so it has to miss
    // although it passes over many cells.
    const float high1[3] = {1000.0f, 70000.0f, 9000.0f};
    const float high2[3] = {90000.0f, 70000.0f, 9000.0f};
    EXPECT_FALSE(terrain->Intersect(high1, high2, hit));
}
