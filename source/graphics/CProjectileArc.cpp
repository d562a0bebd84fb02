/*
 * Works out a projectile's parabola once in Setup, after which GetPoint and GetHeight only
 * evaluate it. The landing flag must be tested first, because the other fields are zeroed then.
 * Distances past the target are not clamped and simply continue the curve.
 */
#include "source/graphics/CProjectileArc.h"

#include <cmath>

void CProjectileArc::Setup(const float* start, const float* target, float speed)
{
    for (int i = 0; i < 3; ++i)
    {
        mStart[i] = start[i];
        mLandingOffset[i] = target[i] - start[i];
    }
    const float dx = mLandingOffset[0];
    const float dy = mLandingOffset[1];
    mDistance = std::sqrt(dx * dx + dy * dy);
    mHalf = mDistance / 2.0f;
    // Dividing by a vanishing distance or speed would fill the arc with infinities.
    mLandsAtOnce = !(mDistance >= kProjectileArcMinDistance) || !(speed > 0.0f);
    if (mLandsAtOnce)
    {
        mDirection[0] = mDirection[1] = 0.0f;
        mSlope = mOffset = 0.0f;
        mHorizontalSpeed = mVerticalSpeed = 0.0f;
        mFlightTime = 0.0f;
        return;
    }
    mDirection[0] = dx / mDistance;
    mDirection[1] = dy / mDistance;
    mSlope = mLandingOffset[2] / mDistance;
    mOffset = mHalf * mSlope - mHalf * mHalf * mCurvature;
    // The curve's slope at s = 0. Over level ground with distance 100 and curvature -0.01 it is 1,
    // a 45 degree launch that peaks at 25 halfway.
    const float launchSlope = mSlope - 2.0f * mHalf * mCurvature;
    // Splits the speed so that both components together give the launch speed.
    const float h = 1.0f / std::sqrt(launchSlope * launchSlope + 1.0f);
    mHorizontalSpeed = h * speed;
    mVerticalSpeed = launchSlope * h * speed;
    mFlightTime = mDistance / mHorizontalSpeed;
}

float CProjectileArc::GetHeight(float s) const
{
    if (mLandsAtOnce)
        return mLandingOffset[2];
    const float u = s - mHalf;
    return mCurvature * u * u + mSlope * u + mOffset;
}

void CProjectileArc::GetPoint(float s, float* outOffset) const
{
    if (mLandsAtOnce)
    {
        for (int i = 0; i < 3; ++i)
            outOffset[i] = mLandingOffset[i];
        return;
    }
    outOffset[0] = mDirection[0] * s;
    outOffset[1] = mDirection[1] * s;
    outOffset[2] = GetHeight(s);
}
