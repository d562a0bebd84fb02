#pragma once
// The view frustum as six planes, built from the combined (projection · view) matrix of the
// render state. Each plane is four floats (a, b, c, d) with (a, b, c) of unit length; a point p
// lies inside a plane when a·px + b·py + c·pz + d >= 0. Points are three floats.
//
// Test results: kOutside 0, kIntersecting 1, kInside 2. No state beyond the planes; no GL.

class CFrustum
{
public:
    // Plane order inside mPlanes.
    enum Plane : int
    {
        kRight = 0,
        kLeft = 1,
        kBottom = 2,
        kTop = 3,
        kFar = 4,
        kNear = 5,
        kNumPlanes = 6
    };
    enum Result : int
    {
        kOutside = 0,
        kIntersecting = 1,
        kInside = 2
    };

    // All planes zero: every point lies on every plane, so everything tests inside.
    CFrustum() = default;

    // With g0..g3 the matrix's four stored groups of four floats (the rows of the combined
    // clip matrix, as the render state's MatrixMultiply writes it): right g3 - g0, left g3 + g0,
    // bottom g3 + g1, top g3 - g1, far g3 - g2, near g3 + g2; each divided by the length of its
    // normal. A plane whose normal has length 0 (a degenerate matrix) is kept undivided.
    void SetFromMatrix(const float* matrix);

    // kOutside at the first plane (in order) with a signed distance below 0, else kInside.
    int TestPoint(const float* point) const;
    // kOutside as soon as a plane has the centre farther than radius behind it; kIntersecting
    // when a plane cuts the sphere; else kInside, and then outDistance (when given) receives
    // radius + the near plane's signed distance. outDistance is left untouched otherwise.
    int TestSphere(const float* centre, float radius, float* outDistance = nullptr) const;
    // The axis-aligned box from minCorner to maxCorner, taking the planes in facing pairs
    // (right/left, bottom/top, far/near).
    int TestBox(const float* minCorner, const float* maxCorner) const;
    // TestBox of the cube centre ± halfSize on each axis.
    int TestCube(float x, float y, float z, float halfSize) const;
    // kInside (visible) when either end is inside, or when the crossing of the line a-b with any
    // plane is inside the other five planes: crossings beyond the ends count only when
    // segmentOnly is false. A plane parallel to the line (|(b - a)·n| < 0.0001) has no crossing.
    // kOutside otherwise.
    int TestSegment(const float* a, const float* b, bool segmentOnly) const;

    // Plane i (0..5, the order above), four floats.
    const float* GetPlane(int index) const { return mPlanes[index]; }

private:
    float SignedDistance(int plane, const float* point) const;
    // TestPoint without one plane (-1: none).
    int TestPointExcept(const float* point, int skippedPlane) const;

    float mPlanes[kNumPlanes][4] = {};
};
