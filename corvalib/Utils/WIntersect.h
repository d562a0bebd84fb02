#pragma once
// Line and segment intersection tests. Points are three floats; a plane is four floats
// (nx, ny, nz, d) holding the points p with n·p + d = 0. "Segment" is the part of the line from
// p1 to p2. Single precision, nothing allocates, no state.

// Solutions of a line against a sphere.
struct WSphereSolution
{
    float count = 0.0f;          // 0, 1 or 2 (kept as a float, as the record has always been)
    float first[3] = {};         // valid when count >= 1
    float second[3] = {};        // valid when count == 2
};
static_assert(sizeof(WSphereSolution) == 28, "seven floats");

// Most distinct hits a box can report (one per face).
constexpr int MAX_HITS = 6;

// The infinite line through p1 and p2 against the sphere. With two solutions, the first is at
// t1 = (sqrt(disc) - B) / 2A along p2 - p1, the second at t2 = (-B - sqrt(disc)) / 2A.
WSphereSolution LineSphereIntersections(const float* p1, const float* p2, const float* centre,
                                        float radius);

// False (count 0) when the line misses. Otherwise true, with outCount the number of solution
// points inside the axis-aligned box spanned by p1 and p2 (ends included) and, when outPoints
// (room for 6 floats) is given, those points in solution order. A segment wholly inside the
// sphere gives true with count 0.
bool SegmentSphereIntersect(const float* centre, float radius, const float* p1, const float* p2,
                            int& outCount, float* outPoints);

// True when p lies strictly inside triangle abc and exactly (in single precision) in its plane.
// Points on an edge, and every point of a degenerate triangle, are outside.
bool PointInTriangle(const float* p, const float* a, const float* b, const float* c);

// A segment nearly parallel to the plane (|(p2 - p1)·n| < 0.0001) gives false and leaves out
// untouched. Otherwise the crossing of the line is always written to out, and the result is
// whether it lies on the segment (0 <= t <= 1).
bool LinePlaneIntersect(const float* p1, const float* p2, const float* plane, float* outPoint);

// The segment against the plane of triangle abc only; the point need not be inside the triangle.
bool LineTriangleIntersect(const float* p1, const float* p2, const float* a, const float* b,
                           const float* c, float* outPoint);

// The segment against the quad c1 c2 c3 c4 (corners in order round it, split along c1-c3).
// outPoint (may be null) receives the hit. Null points are refused (assertion, false).
bool LineQuadIntersect(const float* p1, const float* p2, const float* c1, const float* c2,
                       const float* c3, const float* c4, float* outPoint);

// The segment against a box given by its top corners t1..t4 and bottom corners b1..b4 (corner 1 at
// (+x, +y), 2 at (+x, -y), 3 at (-x, -y), 4 at (-x, +y); top at +z), grown by radius on each
// axis. Hits closer than 0.001 to an earlier one count once (edges and corners).
// inOutCount (may be null): on entry the capacity of outHits in points (0 without an array),
// set to 0 at once; on a hit, the number of hits copied to outHits (3 floats each, in the order
// found), or without an array the number of hits. Null corners are refused (assertion, false).
bool LineBoxIntersect(const float* p1, const float* p2, float radius, const float* t1,
                      const float* t2, const float* t3, const float* t4, const float* b1,
                      const float* b2, const float* b3, const float* b4, int* inOutCount,
                      float* outHits);

// LineBoxIntersect on the axis-aligned box from min to max.
bool LineAABBIntersect(const float* p1, const float* p2, float radius, const float* min,
                       const float* max, int* inOutCount, float* outHits);
