/*
 * Checks the intersection helpers for lines, segments and points against spheres, triangles,
 * planes, quads and boxes. Points are plain float triples, and hits come back through buffers that
 * the caller supplies. The box calls use their count argument both ways: it brings in the room for
 * hits and takes out the number reported. Several tests fill outputs with marker values first, so
 * that a skipped write shows up. The refusal tests read the log for the text of the failed
 * condition.
 */
#include "corvalib/Utils/WIntersect.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/TestMath.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const float kOrigin[3] = {0.0f, 0.0f, 0.0f};
} // namespace

TEST(WIntersect, LineSphereSolutionsComeInTheirFixedOrder)
{
    const float p1[3] = {-5.0f, 0.0f, 0.0f};
    const float p2[3] = {5.0f, 0.0f, 0.0f};
    // The x axis cuts the unit sphere at x = 1 and x = -1. The count is itself a float, hence the
    // comparison with 2.0f.
    WSphereSolution s = LineSphereIntersections(p1, p2, kOrigin, 1.0f);
    EXPECT_EQ(s.count, 2.0f);
    // The first solution is the one farther along p1 -> p2.
    ExpectVecNear(s.first, 1.0f, 0.0f, 0.0f);
    ExpectVecNear(s.second, -1.0f, 0.0f, 0.0f);

    // At y = 1 the line only touches the sphere. Its quadratic is 100t² - 100t + 25, whose
    // discriminant 10000 - 4 * 100 * 25 is exactly zero, so one solution at t = 0.5 is expected.
    const float t1[3] = {-5.0f, 1.0f, 0.0f};
    const float t2[3] = {5.0f, 1.0f, 0.0f};
    s = LineSphereIntersections(t1, t2, kOrigin, 1.0f);
    EXPECT_EQ(s.count, 1.0f);
    ExpectVecNear(s.first, 0.0f, 1.0f, 0.0f);

    const float m1[3] = {-5.0f, 2.0f, 0.0f};
    const float m2[3] = {5.0f, 2.0f, 0.0f};
    EXPECT_EQ(LineSphereIntersections(m1, m2, kOrigin, 1.0f).count, 0.0f);

    // A line of no length still answers (A is replaced by a tiny value).
    s = LineSphereIntersections(kOrigin, kOrigin, kOrigin, 1.0f);
    // With both points at the centre B is 0 and C is -1, so a tiny positive A still gives a
    // positive discriminant and two solutions.
    EXPECT_EQ(s.count, 2.0f);
}

TEST(WIntersect, SegmentSphereKeepsOnlyPointsWithinTheSegment)
{
    // The result tells whether the endless line meets the sphere, while count tells how many
    // crossings lie on the segment. True with a count of 0 is therefore a valid answer, and
    // callers that care about the segment must look at the count.
    struct Case
    {
        const char* name;
        float p1[3];
        float p2[3];
        bool result;
        int count;
    };
    const Case cases[] = {
        {"through", {-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, true, 2},
        {"from inside", {0.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, true, 1},
        {"wholly inside", {-0.5f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, true, 0},
        {"short of the sphere", {-5.0f, 0.0f, 0.0f}, {-3.0f, 0.0f, 0.0f}, true, 0},
        {"line misses", {-5.0f, 3.0f, 0.0f}, {5.0f, 3.0f, 0.0f}, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starting from -1 shows that the count is written even when the answer is 0 or the line
        // misses.
        int count = -1;
        float points[6] = {};
        EXPECT_EQ(SegmentSphereIntersect(kOrigin, 1.0f, c.p1, c.p2, count, points), c.result);
        EXPECT_EQ(count, c.count);
        // The second call passes no point buffer and must give the same result and count.
        count = -1;
        EXPECT_EQ(SegmentSphereIntersect(kOrigin, 1.0f, c.p1, c.p2, count, nullptr), c.result);
        EXPECT_EQ(count, c.count);
    }

    const float from[3] = {0.0f, 0.0f, 0.0f};
    const float to[3] = {5.0f, 0.0f, 0.0f};
    int count = 0;
    float points[6] = {};
    // The line crosses at x = -1 and x = 1, but only x = 1 lies between 0 and 5. The surviving
    // point must land in the first slot of the buffer.
    SegmentSphereIntersect(kOrigin, 1.0f, from, to, count, points);
    ExpectVecNear(points, 1.0f, 0.0f, 0.0f);
}

TEST(WIntersect, PointInTriangleIsStrictlyInsideAndInThePlane)
{
    const float a[3] = {0.0f, 0.0f, 0.0f};
    const float b[3] = {4.0f, 0.0f, 0.0f};
    const float c[3] = {0.0f, 4.0f, 0.0f};
    struct Case
    {
        const char* name;
        float p[3];
        bool inside;
    };
    // The long edge is x + y = 4, so (1, 1) is inside, (2, 2) is on the edge and (3, 3) is beyond
    // it. The last case repeats the inside point 0.001 higher, so only its height can refuse it.
    const Case cases[] = {
        {"inside", {1.0f, 1.0f, 0.0f}, true},
        {"on an edge", {2.0f, 0.0f, 0.0f}, false},
        {"on the long edge", {2.0f, 2.0f, 0.0f}, false},
        {"a corner", {0.0f, 0.0f, 0.0f}, false},
        {"outside", {3.0f, 3.0f, 0.0f}, false},
        {"above the plane", {1.0f, 1.0f, 0.001f}, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(PointInTriangle(k.p, a, b, c), k.inside) << k.name;

    // Using b twice leaves a triangle without area. The point lies on the remaining segment from a
    // to b and must still be refused.
    const float p[3] = {1.0f, 0.0f, 0.0f};
    EXPECT_FALSE(PointInTriangle(p, a, b, b)) << "degenerate triangle";
}

TEST(WIntersect, LinePlaneWritesThePointEvenBeyondTheSegment)
{
    const float plane[4] = {0.0f, 0.0f, 1.0f, 0.0f}; // z = 0
    const float above[3] = {1.0f, 2.0f, 1.0f};
    float out[3] = {9.0f, 9.0f, 9.0f};

    const float onPlane[3] = {1.0f, 2.0f, 0.0f};
    EXPECT_TRUE(LinePlaneIntersect(above, onPlane, plane, out)) << "t = 1 counts";
    ExpectVecNear(out, 1.0f, 2.0f, 0.0f);

    // Height falls from 1 to 0.01, so the plane is reached at t = 1 / 0.99, about 1.01. The call
    // returns false but still writes the point; the 9 put into out[2] proves that the write
    // happened.
    const float short_[3] = {1.0f, 2.0f, 0.01f};
    out[2] = 9.0f;
    EXPECT_FALSE(LinePlaneIntersect(above, short_, plane, out)) << "t just above 1";
    ExpectVecNear(out, 1.0f, 2.0f, 0.0f);

    // The height changes by only about 0.00001, which would put the crossing near t = -100000.
    // Such a line counts as parallel.
    const float parallel[3] = {5.0f, 2.0f, 1.00001f};
    out[0] = 9.0f;
    EXPECT_FALSE(LinePlaneIntersect(above, parallel, plane, out));
    EXPECT_EQ(out[0], 9.0f) << "parallel leaves the output alone";
}

TEST(WIntersect, LineTriangleTestsThePlaneOnly)
{
    const float a[3] = {0.0f, 0.0f, 0.0f};
    const float b[3] = {1.0f, 0.0f, 0.0f};
    const float c[3] = {0.0f, 1.0f, 0.0f};
    // The line crosses the plane at (10, 10, 0), far outside a triangle with sides of length 1
    // along the axes. A true result therefore says nothing about the point being inside the
    // triangle.
    const float p1[3] = {10.0f, 10.0f, 1.0f};
    const float p2[3] = {10.0f, 10.0f, -1.0f};
    float out[3];
    EXPECT_TRUE(LineTriangleIntersect(p1, p2, a, b, c, out));
    ExpectVecNear(out, 10.0f, 10.0f, 0.0f);
}

TEST(WIntersect, LineQuadAcceptsEitherHalfAndRefusesMissingCorners)
{
    // The corners run round the square in order, so the diagonal c1 to c3 is y = x. The point (3,
    // 1) falls in the half with c2 and (1, 3) in the half with c4.
    const float c1[3] = {0.0f, 0.0f, 0.0f};
    const float c2[3] = {4.0f, 0.0f, 0.0f};
    const float c3[3] = {4.0f, 4.0f, 0.0f};
    const float c4[3] = {0.0f, 4.0f, 0.0f};
    struct Case
    {
        const char* name;
        float x, y;
        bool hit;
    };
    const Case cases[] = {
        {"half c1 c2 c3", 3.0f, 1.0f, true},
        {"half c1 c4 c3", 1.0f, 3.0f, true},
        {"outside", 5.0f, 1.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float p1[3] = {c.x, c.y, 1.0f};
        const float p2[3] = {c.x, c.y, -1.0f};
        float out[3] = {};
        EXPECT_EQ(LineQuadIntersect(p1, p2, c1, c2, c3, c4, out), c.hit);
        if (c.hit)
            ExpectVecNear(out, c.x, c.y, 0.0f);
        EXPECT_EQ(LineQuadIntersect(p1, p2, c1, c2, c3, c4, nullptr), c.hit);
    }

    // This line hits the full quad in the table above, so only the null corner can cause the
    // refusal.
    const float p1[3] = {1.0f, 3.0f, 1.0f};
    const float p2[3] = {1.0f, 3.0f, -1.0f};
    EXPECT_FALSE(LineQuadIntersect(p1, p2, c1, c2, nullptr, c4, nullptr));
    EXPECT_NE(ReadLog().find("lp1 && lp2 && sp1 && sp2 && sp3 && sp4"), std::string::npos);
}

TEST(WIntersect, BoxHitsComeInFaceOrderWithinTheCapacity)
{
    const float min[3] = {-1.0f, -1.0f, -1.0f};
    const float max[3] = {1.0f, 1.0f, 1.0f};
    // The offsets 0.3 and 0.2 keep the crossings away from the edges and diagonals of the faces.
    const float p1[3] = {-5.0f, 0.3f, 0.2f};
    const float p2[3] = {5.0f, 0.3f, 0.2f};

    float hits[3 * MAX_HITS] = {};
    // The capacity is counted in hits, not floats; each hit takes three floats of the buffer.
    int count = MAX_HITS;
    ASSERT_TRUE(LineAABBIntersect(p1, p2, 0.0f, min, max, &count, hits));
    ASSERT_EQ(count, 2);
    // The -x face comes before the +x face in the face order.
    ExpectVecNear(hits, -1.0f, 0.3f, 0.2f);
    ExpectVecNear(hits + 3, 1.0f, 0.3f, 0.2f);

    count = 1;
    float one[3] = {};
    EXPECT_TRUE(LineAABBIntersect(p1, p2, 0.0f, min, max, &count, one));
    EXPECT_EQ(count, 1) << "copies stop at the capacity";
    ExpectVecNear(one, -1.0f, 0.3f, 0.2f);

    // Without a buffer the incoming count is no limit, so 0 still comes back as 2.
    count = 0;
    EXPECT_TRUE(LineAABBIntersect(p1, p2, 0.0f, min, max, &count, nullptr));
    EXPECT_EQ(count, 2) << "a count alone reports every hit";

    EXPECT_TRUE(LineAABBIntersect(p1, p2, 0.0f, min, max, nullptr, nullptr));

    // The radius grows the box on every axis.
    count = MAX_HITS;
    ASSERT_TRUE(LineAABBIntersect(p1, p2, 0.5f, min, max, &count, hits));
    ASSERT_EQ(count, 2);
    ExpectVecNear(hits, -1.5f, 0.3f, 0.2f);
    // At y = 1.3 the line passes outside the box, but inside it once the radius moves the face to
    // 1.5.
    const float outside1[3] = {-5.0f, 1.3f, 0.2f};
    const float outside2[3] = {5.0f, 1.3f, 0.2f};
    EXPECT_TRUE(LineAABBIntersect(outside1, outside2, 0.5f, min, max, nullptr, nullptr));

    // A stale 5 shows that a miss resets the count to 0.
    count = 5;
    EXPECT_FALSE(LineAABBIntersect(outside1, outside2, 0.0f, min, max, &count, hits));
    EXPECT_EQ(count, 0);
}

TEST(WIntersect, BoxSegmentEndingInsideHitsOnce)
{
    const float min[3] = {-1.0f, -1.0f, -1.0f};
    const float max[3] = {1.0f, 1.0f, 1.0f};
    // The segment enters through z = 1 and stops at z = 0; the far face at z = -1 lies beyond its
    // end.
    const float p1[3] = {0.3f, 0.2f, 5.0f};
    const float p2[3] = {0.3f, 0.2f, 0.0f};
    float hits[3 * MAX_HITS] = {};
    int count = MAX_HITS;
    ASSERT_TRUE(LineAABBIntersect(p1, p2, 0.0f, min, max, &count, hits));
    ASSERT_EQ(count, 1);
    ExpectVecNear(hits, 0.3f, 0.2f, 1.0f);
}

TEST(WIntersect, BoxRefusesMissingCorners)
{
    const float p[3] = {0.0f, 0.0f, 0.0f};
    int count = 3;
    float hits[9];
    // Only the last of the eight corners is null, which is enough to refuse the call and clear the
    // count.
    EXPECT_FALSE(LineBoxIntersect(p, p, 0.0f, p, p, p, p, p, p, p, nullptr, &count, hits));
    EXPECT_EQ(count, 0);
    EXPECT_NE(ReadLog().find("Points must be provided"), std::string::npos);
    EXPECT_FALSE(LineAABBIntersect(p, p, 0.0f, nullptr, p, nullptr, nullptr));
    EXPECT_NE(ReadLog().find("min && max"), std::string::npos);
}
