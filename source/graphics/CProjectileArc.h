#pragma once
// A ballistic arc in the vertical plane through two points, parameterised by the horizontal
// distance s travelled from the start (world units). Height above the start:
//   z(s) = k (s - half)^2 + a (s - half) + c
// which is 0 at s = 0 and the height difference at s = d. The owner sets the curvature k before
// Setup. Pure arithmetic: the battle simulation plots trajectories with it too.

struct CProjectileArc
{
    // Fills every field from the two points and the launch speed (world units a second). A start
    // and target about on one vertical line, or a speed of 0 or less, make an arc that lands at
    // once: flight time 0 and every point is the target.
    void Setup(const float* start, const float* target, float speed);
    // The offset from the start at horizontal distance s: (direction x * s, direction y * s, z(s)).
    void GetPoint(float s, float* outOffset) const;
    float GetHeight(float s) const;             // z(s)

    float mFlightTime = 0.0f;                   // seconds
    float mCurvature = 0.0f;                    // k, set by the owner before Setup
    float mSlope = 0.0f;                        // a = height difference / d
    float mOffset = 0.0f;                       // c = half * a - half^2 * k
    float mDistance = 0.0f;                     // d, horizontal
    float mHalf = 0.0f;                         // d / 2
    float mStart[3] = {0.0f, 0.0f, 0.0f};
    float mDirection[2] = {0.0f, 0.0f};         // horizontal unit vector towards the target
    float mHorizontalSpeed = 0.0f;              // world units a second
    float mVerticalSpeed = 0.0f;
    float mLandingOffset[3] = {0.0f, 0.0f, 0.0f}; // target - start
    bool mLandsAtOnce = false;
};

// Horizontal distances below this make an arc that lands at once.
constexpr float kProjectileArcMinDistance = 0.001f;
