#include "corvalib/Graphics/WShadowVolume.h"

#include "corvalib/Utils/WMemInit.h"
#include "corvalib/Utils/WQuat.h"
#include "tests/kit/TestMath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Sets the edge list's capacity as an earlier, smaller caster would have left it.
class WShadowVolumeTestAccess
{
public:
    static void GiveEdgeCapacity(WShadowVolume& volume, int bytes)
    {
        TrackedFree(volume.mEdges);
        volume.mEdges = static_cast<uint8_t*>(TrackedMalloc(static_cast<size_t>(bytes)));
        volume.mEdgeCapacity = bytes;
    }
};

namespace
{
// Positions with a fourth float, so the vertex size is not the position's.
struct Vertex
{
    float x, y, z, extra;
};

// The light comes from above: facing triangles are those whose front faces away from it
// (normal (C - B) × (B - A) along the light direction).
class WShadowVolumeTest : public testing::Test
{
protected:
    void SetUp() override { std::memcpy(mSavedLight, gShadowLightDir, sizeof(mSavedLight)); }
    void TearDown() override { std::memcpy(gShadowLightDir, mSavedLight, sizeof(mSavedLight)); }

    static void SetLight(float x, float y, float z)
    {
        gShadowLightDir[0] = x;
        gShadowLightDir[1] = y;
        gShadowLightDir[2] = z;
    }

    WShadowCaster Caster(const std::vector<Vertex>& vertices, const std::vector<uint16_t>* indices = nullptr)
    {
        WShadowCaster caster;
        caster.position = mPosition;
        caster.rotation = &mRotation;
        caster.vertices = vertices.data();
        caster.vertexCount = static_cast<int>(vertices.size());
        caster.vertexSize = sizeof(Vertex);
        if (indices)
        {
            caster.indices = indices->data();
            caster.indexCount = static_cast<int>(indices->size());
        }
        return caster;
    }

    float mSavedLight[3] = {};
    float mPosition[3] = {0.0f, 0.0f, 0.0f};
    WQuat mRotation;
};

// Counter-clockwise seen from above (normal +z): faces the light at (0, 0, 1), so not cast.
const std::vector<Vertex> kUpTriangle = {{0, 0, 0, 9}, {1, 0, 0, 9}, {0, 1, 0, 9}};
// Clockwise seen from above: its front faces down, away from the light, so it casts.
const std::vector<Vertex> kDownTriangle = {{0, 0, 0, 9}, {0, 1, 0, 9}, {1, 0, 0, 9}};
} // namespace

TEST_F(WShadowVolumeTest, OnlyTrianglesStrictlyFacingTheLightAddEdges)
{
    // Four corners of a square; each case one or two triangles of it by index.
    const std::vector<Vertex> square = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}};
    struct Case
    {
        const char* name;
        float light[3];
        std::vector<uint16_t> indices;
        int vertices;
    };
    const Case cases[] = {
        {"front toward the light", {0, 0, 1}, {0, 1, 2}, 0},
        {"edge-on, L·N exactly 0", {1, 0, 0}, {0, 2, 1}, 0},
        {"one facing triangle: 3 edges", {0, 0, 1}, {0, 2, 1}, 18},
        {"two facing triangles sharing an edge: 6 edges", {0, 0, 1}, {0, 2, 1, 0, 3, 2}, 36},
        {"one facing, one not", {0, 0, 1}, {0, 2, 1, 0, 2, 3}, 18},
        {"a trailing pair of indices is no triangle", {0, 0, 1}, {0, 2, 1, 0, 3}, 18},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetLight(c.light[0], c.light[1], c.light[2]);
        WShadowVolume volume;
        volume.BuildVolume(Caster(square, &c.indices));
        EXPECT_EQ(volume.GetVertexCount(), c.vertices);
        EXPECT_EQ(volume.GetVertexCapacity(), c.vertices);
    }
}

TEST_F(WShadowVolumeTest, EachEdgeBecomesTwoTrianglesPulledAwayFromTheLight)
{
    SetLight(0, 0, 1);
    // The graphic stands at (10, 20, 30), turned a quarter about z.
    mPosition[0] = 10;
    mPosition[1] = 20;
    mPosition[2] = 30;
    QuatFromAxisAngle(mRotation, 0, 0, 1, 1.5707964f);
    WShadowVolume volume;
    volume.BuildVolume(Caster(kDownTriangle));
    ASSERT_EQ(volume.GetVertexCount(), 18);

    float turned[3][3];
    for (int i = 0; i < 3; ++i)
    {
        float p[3] = {kDownTriangle[i].x, kDownTriangle[i].y, kDownTriangle[i].z};
        float m[16];
        WQuat::ToMatrix(mRotation, m);
        turned[i][0] = m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + 10;
        turned[i][1] = m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + 20;
        turned[i][2] = m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + 30;
    }
    // Edges in corner order: (0, 1), (1, 2), (2, 0); per edge P, Q, P - E, Q, Q - E, P - E,
    // with E a million along the light: the far corners lie a million below.
    const int edges[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    const float* v = volume.GetVertices();
    for (int e = 0; e < 3; ++e)
    {
        SCOPED_TRACE(e);
        const float* p = turned[edges[e][0]];
        const float* q = turned[edges[e][1]];
        const float* expected[6] = {p, q, p, q, q, p};
        const bool far[6] = {false, false, true, false, true, true};
        for (int k = 0; k < 6; ++k)
        {
            const float* got = v + 3 * (6 * e + k);
            EXPECT_NEAR(got[0], expected[k][0], 1e-4f);
            EXPECT_NEAR(got[1], expected[k][1], 1e-4f);
            EXPECT_NEAR(got[2], expected[k][2] - (far[k] ? 1000000.0f : 0.0f), far[k] ? 0.1f : 1e-4f);
        }
    }
}

TEST_F(WShadowVolumeTest, TheLightIsTakenIntoTheCastersOwnSpace)
{
    // Turned half a turn about x, the triangle that faced up faces down and casts.
    SetLight(0, 0, 1);
    QuatFromAxisAngle(mRotation, 1, 0, 0, 3.14159265f);
    WShadowVolume volume;
    volume.BuildVolume(Caster(kUpTriangle));
    EXPECT_EQ(volume.GetVertexCount(), 18);
    volume.Empty();
    volume.BuildVolume(Caster(kDownTriangle));
    EXPECT_EQ(volume.GetVertexCount(), 0);
}

TEST_F(WShadowVolumeTest, EdgeListGrowsFromTheIndexCountWithSlackAndIsKeptWhenLargeEnough)
{
    SetLight(0, 0, 1);
    // 300 indices: 100 triangles, each facing the light.
    std::vector<uint16_t> indices;
    for (int i = 0; i < 100; ++i)
        indices.insert(indices.end(), {0, 1, 2});
    struct Case
    {
        int capacity;
        int expected;
    };
    for (const Case c : {Case{1000, 3848}, Case{1800, 1800}, Case{5000, 5000}})
    {
        SCOPED_TRACE(c.capacity);
        WShadowVolume volume;
        WShadowVolumeTestAccess::GiveEdgeCapacity(volume, c.capacity);
        volume.BuildVolume(Caster(kDownTriangle, &indices));
        EXPECT_EQ(volume.GetEdgeCapacity(), c.expected);
        EXPECT_EQ(volume.GetVertexCount(), 100 * 18);
    }
}

TEST_F(WShadowVolumeTest, BuildingTwiceAccumulatesAndEmptyingKeepsTheStorage)
{
    SetLight(0, 0, 1);
    WShadowVolume volume;
    EXPECT_TRUE(volume.IsEmpty());
    volume.BuildVolume(Caster(kDownTriangle));
    volume.BuildVolume(Caster(kDownTriangle));
    EXPECT_EQ(volume.GetVertexCount(), 36);
    // The first 18 vertices survive the growth.
    EXPECT_EQ(std::memcmp(volume.GetVertices(), volume.GetVertices() + 18 * 3, 18 * 3 * sizeof(float)), 0);

    volume.Empty();
    EXPECT_EQ(volume.GetVertexCount(), 0);
    EXPECT_EQ(volume.GetVertexCapacity(), 36);
    EXPECT_FALSE(volume.IsEmpty());
    volume.BuildVolume(Caster(kDownTriangle));
    EXPECT_EQ(volume.GetVertexCapacity(), 36);

    volume.Free();
    EXPECT_TRUE(volume.IsEmpty());
    EXPECT_EQ(volume.GetVertexCount(), 0);
    EXPECT_EQ(volume.GetEdgeCapacity(), 0);
}

TEST_F(WShadowVolumeTest, CasterWithoutIndicesNamesVerticesPastSixteenBits)
{
    // Terrain lists hand 100,000 vertices without indices; the last triangles lie past 65,535.
    SetLight(0, 0, 1);
    std::vector<Vertex> vertices;
    for (int t = 0; t < 33333; ++t)
    {
        const float x = static_cast<float>(t);
        vertices.push_back({x, 0, 0, 0});
        vertices.push_back({x, 1, 0, 0});
        vertices.push_back({x + 1, 0, 0, 0});
    }
    vertices.push_back({0, 0, 0, 0}); // a lone vertex: no triangle
    ASSERT_EQ(vertices.size(), 100000u);
    WShadowVolume volume;
    volume.BuildVolume(Caster(vertices));
    ASSERT_EQ(volume.GetVertexCount(), 33333 * 18);
    // The last triangle's first edge starts at its own first vertex, x = 33332.
    const float* last = volume.GetVertices() + 3 * (33332 * 18);
    EXPECT_FLOAT_EQ(last[0], 33332.0f);
    EXPECT_FLOAT_EQ(last[1], 0.0f);
}

TEST_F(WShadowVolumeTest, TriangleNamingAVertexPastTheCasterIsSkipped)
{
    SetLight(0, 0, 1);
    const std::vector<uint16_t> indices = {0, 1, 2, 0, 1, 7};
    WShadowVolume volume;
    volume.BuildVolume(Caster(kDownTriangle, &indices));
    EXPECT_EQ(volume.GetVertexCount(), 18);
}
