#include "source/game/CFrustum.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The identity as the combined matrix gives the clip cube: -1 <= x, y, z <= 1.
class CFrustumCube : public testing::Test
{
protected:
    void SetUp() override
    {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        mFrustum.SetFromMatrix(identity);
    }

    CFrustum mFrustum;
};
} // namespace

TEST_F(CFrustumCube, PlanesComeInTheirOrderWithUnitNormals)
{
    // right, left, bottom, top, far, near: each plane faces into the cube.
    const float expected[6][4] = {
        {-1, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, -1, 1}, {0, 0, 1, 1},
    };
    for (int plane = 0; plane < CFrustum::kNumPlanes; ++plane)
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(mFrustum.GetPlane(plane)[i], expected[plane][i]) << "plane " << plane << " value " << i;
    }

    // A scaled matrix gives the same planes once normalised.
    const float scaled[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2};
    CFrustum frustum;
    frustum.SetFromMatrix(scaled);
    EXPECT_FLOAT_EQ(frustum.GetPlane(CFrustum::kRight)[0], -1.0f);
    EXPECT_FLOAT_EQ(frustum.GetPlane(CFrustum::kRight)[3], 1.0f);
}

TEST_F(CFrustumCube, PointSphereBoxAndCubeTests)
{
    struct PointCase
    {
        const char* name;
        float p[3];
        int expected;
    };
    const PointCase points[] = {
        {"centre", {0, 0, 0}, CFrustum::kInside},
        {"on the right face", {1, 0, 0}, CFrustum::kInside},
        {"beyond the right face", {1.01f, 0, 0}, CFrustum::kOutside},
        {"below", {0, -2, 0}, CFrustum::kOutside},
        {"behind the near plane", {0, 0, -1.5f}, CFrustum::kOutside},
    };
    for (const PointCase& c : points)
        EXPECT_EQ(mFrustum.TestPoint(c.p), c.expected) << c.name;

    struct SphereCase
    {
        const char* name;
        float centre[3];
        float radius;
        int expected;
    };
    const SphereCase spheres[] = {
        {"small at the centre", {0, 0, 0}, 0.5f, CFrustum::kInside},
        {"crossing the top", {0, 0.9f, 0}, 0.5f, CFrustum::kIntersecting},
        {"outside, touching distance", {0, 1.6f, 0}, 0.5f, CFrustum::kOutside},
        {"just within reach", {0, 1.4f, 0}, 0.5f, CFrustum::kIntersecting},
        {"larger than the cube", {0, 0, 0}, 5.0f, CFrustum::kIntersecting},
    };
    for (const SphereCase& c : spheres)
        EXPECT_EQ(mFrustum.TestSphere(c.centre, c.radius), c.expected) << c.name;

    struct BoxCase
    {
        const char* name;
        float minCorner[3];
        float maxCorner[3];
        int expected;
    };
    const BoxCase boxes[] = {
        {"inside", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, CFrustum::kInside},
        {"straddling the left face", {-2, -0.5f, -0.5f}, {0, 0.5f, 0.5f}, CFrustum::kIntersecting},
        {"straddling the far face", {-0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, 3}, CFrustum::kIntersecting},
        {"wholly right", {1.5f, -0.5f, -0.5f}, {2, 0.5f, 0.5f}, CFrustum::kOutside},
        {"wholly behind the near plane", {-0.5f, -0.5f, -4}, {0.5f, 0.5f, -2}, CFrustum::kOutside},
        {"enclosing the cube", {-5, -5, -5}, {5, 5, 5}, CFrustum::kIntersecting},
    };
    for (const BoxCase& c : boxes)
        EXPECT_EQ(mFrustum.TestBox(c.minCorner, c.maxCorner), c.expected) << c.name;

    EXPECT_EQ(mFrustum.TestCube(0, 0, 0, 0.5f), CFrustum::kInside);
    EXPECT_EQ(mFrustum.TestCube(1, 0, 0, 0.5f), CFrustum::kIntersecting);
    EXPECT_EQ(mFrustum.TestCube(0, 3, 0, 0.5f), CFrustum::kOutside);
}

TEST_F(CFrustumCube, SphereDistanceIsWrittenOnlyWhenInside)
{
    // radius + the near plane's distance (z + 1 for the cube).
    float distance = -123.0f;
    const float inside[3] = {0, 0, 0.25f};
    EXPECT_EQ(mFrustum.TestSphere(inside, 0.5f, &distance), CFrustum::kInside);
    EXPECT_FLOAT_EQ(distance, 0.5f + 1.25f);

    // Crossing only the near plane: intersecting, and the distance is left alone.
    distance = -123.0f;
    const float nearEdge[3] = {0, 0, -0.9f};
    EXPECT_EQ(mFrustum.TestSphere(nearEdge, 0.5f, &distance), CFrustum::kIntersecting);
    EXPECT_FLOAT_EQ(distance, -123.0f);
}

TEST_F(CFrustumCube, SegmentsSeeCrossingsAndTheSegmentOnlyFlagLimitsThem)
{
    struct Case
    {
        const char* name;
        float a[3];
        float b[3];
        bool segmentOnly;
        int expected;
    };
    const Case cases[] = {
        {"one end inside", {0, 0, 0}, {5, 5, 5}, true, CFrustum::kInside},
        {"through the cube, both ends out", {-4, 0, 0}, {4, 0, 0}, true, CFrustum::kInside},
        {"passing beside the cube", {-3, 2, 0}, {3, 2, 0}, false, CFrustum::kOutside},
        // The line continues into the cube beyond b: only the full line sees it.
        {"short of the cube, segment only", {-5, 0, 0}, {-3, 0, 0}, true, CFrustum::kOutside},
        {"short of the cube, whole line", {-5, 0, 0}, {-3, 0, 0}, false, CFrustum::kInside},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mFrustum.TestSegment(c.a, c.b, c.segmentOnly), c.expected) << c.name;
}

TEST(CFrustum, DegenerateMatrixLeavesFinitePlanes)
{
    // Used to divide by a zero normal length and fill every plane with NaN.
    const float zero[16] = {};
    CFrustum frustum;
    frustum.SetFromMatrix(zero);
    for (int plane = 0; plane < CFrustum::kNumPlanes; ++plane)
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(std::isfinite(frustum.GetPlane(plane)[i]));
    }
    const float point[3] = {1, 2, 3};
    EXPECT_EQ(frustum.TestPoint(point), CFrustum::kInside);
}

TEST(CFrustum, SegmentsAcrossAPerspectiveViewAreAlwaysVisible)
{
    // A crossing point lies on its own plane; tested against that plane too, rounding used to
    // hide about one segment in seven that plainly crosses the view.
    const float f = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    const float nearZ = 1.0f;
    const float farZ = 100.0f;
    // Row by row: the clip matrix of a 60-degree view from the origin down -z.
    const float clip[16] = {
        f, 0, 0, 0, 0, f, 0, 0, 0, 0, (farZ + nearZ) / (nearZ - farZ), 2 * farZ * nearZ / (nearZ - farZ), 0, 0, -1, 0,
    };
    CFrustum frustum;
    frustum.SetFromMatrix(clip);
    int hidden = 0;
    for (int depthStep = 0; depthStep < 20; ++depthStep)
    {
        const float z = -2.0f - 4.1f * depthStep;
        const float halfWidth = 0.577f * -z;
        for (int heightStep = -5; heightStep <= 5; ++heightStep)
        {
            const float y = halfWidth * 0.17f * heightStep;
            const float a[3] = {-3.0f * halfWidth, y, z};
            const float b[3] = {2.7f * halfWidth, y + 0.01f * heightStep, z};
            if (frustum.TestSegment(a, b, true) != CFrustum::kInside)
                ++hidden;
        }
    }
    EXPECT_EQ(hidden, 0);
}
