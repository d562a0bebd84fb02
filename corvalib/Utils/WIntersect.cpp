/*
 * Tests lines and segments against spheres, triangles, quads and boxes, building the larger shapes
 * from smaller ones. A box is six quads; a quad is the plane of its first triangle followed by
 * containment tests in two triangles; LinePlaneIntersect computes the crossing for all of them.
 * The sphere path is separate: LineSphereIntersections solves a quadratic for the infinite line,
 * and SegmentSphereIntersect filters its solutions.
 */
#include "corvalib/Utils/WIntersect.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WVectorMath.h"

#include <algorithm>
#include <cmath>

namespace
{
float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Subtract(const float* a, const float* b, float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] - b[i];
}

void Cross(const float* a, const float* b, float* out)
{
    // All three components are computed before the first store, so out may be the same array as a
    // or b.
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void PointAlong(const float* p1, const float* direction, float t, float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = p1[i] + direction[i] * t;
}

// For a point already on the line through p1 and p2, this box test decides whether it lies between
// them. On an axis where both ends agree, PointAlong adds zero, so the exact comparison holds.
bool InsideSpan(const float* point, const float* p1, const float* p2)
{
    for (int i = 0; i < 3; ++i)
    {
        const float low = std::min(p1[i], p2[i]);
        const float high = std::max(p1[i], p2[i]);
        if (point[i] < low || point[i] > high)
            return false;
    }
    return true;
}

float DistanceSquared(const float* a, const float* b)
{
    float d[3];
    Subtract(a, b, d);
    return Dot(d, d);
}
} // namespace

// Puts p1 + t * d into the sphere's equation, giving a*t*t + b*t + c = 0. From (-2,0,0) to (2,0,0)
// against a unit sphere at the origin, a = 16, b = -16, c = 3 and the discriminant is 64, so t is
// 0.75 for the first solution and 0.25 for the second.
WSphereSolution LineSphereIntersections(const float* p1, const float* p2, const float* centre,
                                        float radius)
{
    WSphereSolution solution;
    float d[3];
    Subtract(p2, p1, d);
    float relative[3];
    Subtract(p1, centre, relative);
    float a = Dot(d, d);
    const float b = 2.0f * Dot(d, relative);
    const float c = Dot(centre, centre) + Dot(p1, p1) - 2.0f * Dot(p1, centre) - radius * radius;
    // Equal end points make a zero, which the divisions below cannot take. As d is zero too,
    // whatever t results gives p1 itself, and the sign of c decides whether there is a solution.
    if (a == 0.0f)
        a = 0.000001f;
    const float discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0.0f)
        return solution;
    if (discriminant == 0.0f)
    {
        solution.count = 1.0f;
        PointAlong(p1, d, -b / (2.0f * a), solution.first);
        return solution;
    }
    const float root = std::sqrt(discriminant);
    solution.count = 2.0f;
    // Since a is positive, the first solution is the one further towards p2.
    PointAlong(p1, d, (root - b) / (2.0f * a), solution.first);
    PointAlong(p1, d, (-b - root) / (2.0f * a), solution.second);
    return solution;
}

bool SegmentSphereIntersect(const float* centre, float radius, const float* p1, const float* p2,
                            int& outCount, float* outPoints)
{
    outCount = 0;
    const WSphereSolution solution = LineSphereIntersections(p1, p2, centre, radius);
    if (solution.count == 0.0f)
        return false;
    const float* points[2] = {solution.first, solution.second};
    const int solutions = solution.count == 1.0f ? 1 : 2;
    for (int i = 0; i < solutions; ++i)
    {
        if (!InsideSpan(points[i], p1, p2))
            continue;
        // Indexing by outCount packs the points: if the first solution is skipped, the second
        // takes its place at the front.
        if (outPoints)
            std::copy(points[i], points[i] + 3, outPoints + 3 * outCount);
        ++outCount;
    }
    return true;
}

// Solves w = r * u + s * v through dot products; p is inside when both weights exceed 0 and their
// sum stays below 1. With a (0,0,0), b (1,0,0), c (0,1,0) and p (0.25,0.25,0), r and s are both
// 0.25.
bool PointInTriangle(const float* p, const float* a, const float* b, const float* c)
{
    float u[3];
    float v[3];
    float w[3];
    Subtract(b, a, u);
    Subtract(c, a, v);
    Subtract(p, a, w);
    float normal[3];
    Cross(u, v, normal);
    if (Dot(normal, w) != 0.0f)
        return false;

    const float uu = Dot(u, u);
    const float vv = Dot(v, v);
    const float uv = Dot(u, v);
    const float uw = Dot(u, w);
    const float vw = Dot(v, w);
    const float denominator = uu * vv - uv * uv;
    if (denominator == 0.0f)
        return false;
    const float inverse = 1.0f / denominator;
    const float s = (uu * vw - uv * uw) * inverse;
    // Written negated, the test also refuses a NaN weight.
    if (!(s > 0.0f))
        return false;
    const float r = (vv * uw - uv * vw) * inverse;
    return r > 0.0f && r + s < 1.0f;
}

bool LinePlaneIntersect(const float* p1, const float* p2, const float* plane, float* outPoint)
{
    float d[3];
    Subtract(p2, p1, d);
    const float denominator = Dot(d, plane);
    if (std::fabs(denominator) < 0.0001f)
        return false;
    // Solves the plane equation for p1 + t * d: for the plane z = 0 and a segment from z = 2 to z
    // = -2, t = -2 / -4 = 0.5.
    const float t = -(Dot(plane, p1) + plane[3]) / denominator;
    PointAlong(p1, d, t, outPoint);
    return t >= 0.0f && t <= 1.0f;
}

bool LineTriangleIntersect(const float* p1, const float* p2, const float* a, const float* b,
                           const float* c, float* outPoint)
{
    float u[3];
    float v[3];
    Subtract(b, a, u);
    Subtract(c, a, v);
    float plane[4];
    Cross(u, v, plane);
    // A unit normal keeps the parallel limit in LinePlaneIntersect independent of the triangle's
    // size. The offset must follow, because it has to match the scaled normal for a to satisfy the
    // plane equation.
    Vec3Normalize(plane);
    plane[3] = -Dot(plane, a);
    return LinePlaneIntersect(p1, p2, plane, outPoint);
}

bool LineQuadIntersect(const float* p1, const float* p2, const float* c1, const float* c2,
                       const float* c3, const float* c4, float* outPoint)
{
    const bool allGiven = p1 && p2 && c1 && c2 && c3 && c4;
    WASSERT_TEXT(allGiven, "lp1 && lp2 && sp1 && sp2 && sp3 && sp4");
    if (!allGiven)
        return false;
    // LineTriangleIntersect can write a point even when it returns false, so a local takes it and
    // outPoint changes only on an accepted hit.
    float hit[3];
    if (!LineTriangleIntersect(p1, p2, c1, c2, c3, hit))
        return false;
    // The crossing comes from the plane of c1 c2 c3 alone, so c4 must lie in that plane for the
    // second triangle to match.
    if (!PointInTriangle(hit, c1, c2, c3) && !PointInTriangle(hit, c1, c4, c3))
        return false;
    if (outPoint)
        std::copy(hit, hit + 3, outPoint);
    return true;
}

bool LineBoxIntersect(const float* p1, const float* p2, float radius, const float* t1,
                      const float* t2, const float* t3, const float* t4, const float* b1,
                      const float* b2, const float* b3, const float* b4, int* inOutCount,
                      float* outHits)
{
    int capacity = 0;
    if (inOutCount)
    {
        // The same variable carries capacity in and count out, so it is read before being cleared;
        // a negative capacity counts as 0.
        capacity = outHits ? std::max(*inOutCount, 0) : 0;
        *inOutCount = 0;
    }
    const bool allGiven = p1 && p2 && t1 && t2 && t3 && t4 && b1 && b2 && b3 && b4;
    WASSERT_TEXT(allGiven, "Points must be provided");
    if (!allGiven)
        return false;

    // Corners 0-3 on top, 4-7 below, each grown outward by the radius on all three axes.
    const float* const given[8] = {t1, t2, t3, t4, b1, b2, b3, b4};
    // Both rings use the same corner order, so i % 4 picks the signs: with radius 1, t3 at
    // (-2,-2,2) moves to (-3,-3,3).
    constexpr float kSignX[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    constexpr float kSignY[4] = {1.0f, -1.0f, -1.0f, 1.0f};
    float corner[8][3];
    for (int i = 0; i < 8; ++i)
    {
        corner[i][0] = given[i][0] + kSignX[i % 4] * radius;
        corner[i][1] = given[i][1] + kSignY[i % 4] * radius;
        corner[i][2] = given[i][2] + (i < 4 ? radius : -radius);
    }

    // Top, bottom, +y, -y, -x, +x.
    constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 4, 7, 3},
                                  {1, 5, 6, 2}, {3, 2, 6, 7}, {0, 1, 5, 4}};
    float hits[MAX_HITS][3];
    int hitCount = 0;
    // Each row goes round its face, because LineQuadIntersect needs its first and third corners to
    // be opposite.
    for (const auto& face : kFaces)
    {
        float point[3];
        if (!LineQuadIntersect(p1, p2, corner[face[0]], corner[face[1]], corner[face[2]],
                               corner[face[3]], point))
            continue;
        bool seen = false;
        for (int i = 0; i < hitCount && !seen; ++i)
            seen = DistanceSquared(hits[i], point) < 0.000001f;
        if (seen)
            continue;
        WASSERT_TEXT(hitCount < MAX_HITS, "hitCount < MAX_HITS");
        if (hitCount >= MAX_HITS)
            break;
        std::copy(point, point + 3, hits[hitCount]);
        ++hitCount;
    }
    if (hitCount == 0)
        return false;
    if (inOutCount)
    {
        if (outHits)
        {
            // A short array limits the copy, not the result: two hits with room for one give a
            // count of 1 and still return true.
            const int copied = std::min(hitCount, capacity);
            for (int i = 0; i < copied; ++i)
                std::copy(hits[i], hits[i] + 3, outHits + 3 * i);
            *inOutCount = copied;
        }
        else
        {
            *inOutCount = hitCount;
        }
    }
    return true;
}

// Names the corners in the order LineBoxIntersect expects. The radius is applied by corner
// position, not by comparing coordinates, so min must not exceed max on any axis, or the growth
// turns inward there.
bool LineAABBIntersect(const float* p1, const float* p2, float radius, const float* min,
                       const float* max, int* inOutCount, float* outHits)
{
    const bool given = min && max;
    WASSERT_TEXT(given, "min && max");
    if (!given)
    {
        // LineBoxIntersect is not reached on this path, so the count is cleared here.
        if (inOutCount)
            *inOutCount = 0;
        return false;
    }
    const float t1[3] = {max[0], max[1], max[2]};
    const float t2[3] = {max[0], min[1], max[2]};
    const float t3[3] = {min[0], min[1], max[2]};
    const float t4[3] = {min[0], max[1], max[2]};
    const float b1[3] = {max[0], max[1], min[2]};
    const float b2[3] = {max[0], min[1], min[2]};
    const float b3[3] = {min[0], min[1], min[2]};
    const float b4[3] = {min[0], max[1], min[2]};
    return LineBoxIntersect(p1, p2, radius, t1, t2, t3, t4, b1, b2, b3, b4, inOutCount, outHits);
}
