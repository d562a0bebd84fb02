/*
 * Turns a combined clip matrix into six inward-facing planes and tests points, spheres, boxes and
 * line segments against them by signed distance. SetFromMatrix has to run again whenever the
 * matrix changes, as the tests read only mPlanes. Sphere and box tests tell a cut shape from one
 * fully inside, while point and segment tests answer only inside or outside.
 */
#include "source/game/CFrustum.h"

#include "corvalib/Utils/WIntersect.h"

#include <cmath>

namespace
{
// Planes built from the matrix rows: row 3 plus or minus row 0, 1 or 2, in the plane order.
constexpr struct
{
    // Inside the view volume -w <= x, y, z <= w holds; w - x >= 0 is the right plane, hence row 3
    // minus row 0.
    int row;
    float sign;
} kPlaneRows[CFrustum::kNumPlanes] = {
    {0, -1.0f}, // right
    {0, 1.0f},  // left
    {1, 1.0f},  // bottom
    {1, -1.0f}, // top
    {2, -1.0f}, // far
    {2, 1.0f},  // near
};

constexpr float kParallelLimit = 0.0001f;
} // namespace

void CFrustum::SetFromMatrix(const float* matrix)
{
    const float* g3 = matrix + 12;
    for (int plane = 0; plane < kNumPlanes; ++plane)
    {
        const float* g = matrix + 4 * kPlaneRows[plane].row;
        const float sign = kPlaneRows[plane].sign;
        float* p = mPlanes[plane];
        for (int i = 0; i < 4; ++i)
            p[i] = g3[i] + sign * g[i];
        // Dividing d along with the normal keeps the plane in place and makes SignedDistance a
        // true length, which TestSphere compares with the radius.
        const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        // A degenerate matrix must not fill the planes with infinities.
        if (length > 0.0f)
        {
            for (int i = 0; i < 4; ++i)
                p[i] /= length;
        }
    }
}

float CFrustum::SignedDistance(int plane, const float* point) const
{
    const float* p = mPlanes[plane];
    return p[0] * point[0] + p[1] * point[1] + p[2] * point[2] + p[3];
}

int CFrustum::TestPoint(const float* point) const
{
    return TestPointExcept(point, -1);
}

int CFrustum::TestPointExcept(const float* point, int skippedPlane) const
{
    for (int plane = 0; plane < kNumPlanes; ++plane)
    {
        if (plane != skippedPlane && SignedDistance(plane, point) < 0.0f)
            return kOutside;
    }
    return kInside;
}

int CFrustum::TestSphere(const float* centre, float radius, float* outDistance) const
{
    bool intersecting = false;
    float distance = 0.0f;
    for (int plane = 0; plane < kNumPlanes; ++plane)
    {
        distance = SignedDistance(plane, centre);
        if (distance < -radius)
            return kOutside;
        // With radius 2, a distance of 1 is cut, -3 is outside and exactly 2 still counts as clear
        // of the plane. The loop goes on, since a later plane may still put the sphere outside.
        if (distance < radius)
            intersecting = true;
    }
    if (intersecting)
        return kIntersecting;
    // distance still holds the last plane tested, so the near plane must stay last in the order.
    if (outDistance)
        *outDistance = radius + distance;
    return kInside;
}

int CFrustum::TestBox(const float* minCorner, const float* maxCorner) const
{
    bool intersecting = false;
    for (int first = 0; first < kNumPlanes; first += 2)
    {
        const float* plane = mPlanes[first];
        // p: the corner farthest along the first plane's normal; q: the opposite one.
        float p[3];
        float q[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            const bool positive = plane[axis] > 0.0f;
            p[axis] = positive ? maxCorner[axis] : minCorner[axis];
            q[axis] = positive ? minCorner[axis] : maxCorner[axis];
        }
        if (SignedDistance(first, p) < 0.0f)
            return kOutside;
        if (SignedDistance(first, q) < 0.0f)
            intersecting = true;
        // The roles of p and q swap here, as the pair's second plane is taken to face the other
        // way.
        if (SignedDistance(first + 1, q) < 0.0f)
            return kOutside;
        if (SignedDistance(first + 1, p) < 0.0f)
            intersecting = true;
    }
    return intersecting ? kIntersecting : kInside;
}

int CFrustum::TestCube(float x, float y, float z, float halfSize) const
{
    const float minCorner[3] = {x - halfSize, y - halfSize, z - halfSize};
    const float maxCorner[3] = {x + halfSize, y + halfSize, z + halfSize};
    return TestBox(minCorner, maxCorner);
}

int CFrustum::TestSegment(const float* a, const float* b, bool segmentOnly) const
{
    if (TestPoint(a) == kInside || TestPoint(b) == kInside)
        return kInside;
    // Both ends are outside here, yet a long segment may still pass through the view; it then
    // enters through some plane at a point inside the other five.
    const float direction[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    for (int plane = 0; plane < kNumPlanes; ++plane)
    {
        const float* p = mPlanes[plane];
        const float denominator = direction[0] * p[0] + direction[1] * p[1] + direction[2] * p[2];
        if (std::fabs(denominator) < kParallelLimit)
            continue;
        float crossing[3] = {9999.0f, 9999.0f, 9999.0f};
        const bool onSegment = LinePlaneIntersect(a, b, p, crossing);
        // The crossing lies on its own plane by construction; rounding would put it behind
        // that plane about as often as in front, so only the other five decide.
        if ((onSegment || !segmentOnly) && TestPointExcept(crossing, plane) == kInside)
            return kInside;
    }
    return kOutside;
}
