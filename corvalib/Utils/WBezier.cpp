/*
 * Holds a single Bézier curve of up to MAX_BEZIER_POINTS control points in a fixed array, with
 * edits, evaluation and streaming. The point count says how much of the array is valid, and the
 * curve's degree is one less. Points pass through no cached form, so an edit shows in the next
 * evaluation.
 */
#include "corvalib/Utils/WBezier.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WDataStream.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

void WBezier::SetPoints(const float* points, int count)
{
    WASSERT_TEXT(count <= MAX_BEZIER_POINTS, "count <= MAX_BEZIER_POINTS");
    // A negative count empties the curve and an excessive one keeps the leading points.
    mNumPoints = std::clamp(count, 0, MAX_BEZIER_POINTS);
    if (mNumPoints > 0)
        std::memcpy(mPoints, points, sizeof(float) * 3 * mNumPoints);
}

void WBezier::AddPointFront(const float* point)
{
    WASSERT_TEXT(mNumPoints + 1 <= MAX_BEZIER_POINTS, "mNumPoints +1 <= MAX_BEZIER_POINTS");
    if (mNumPoints + 1 > MAX_BEZIER_POINTS)
        return;
    // Source and destination overlap, hence memmove: three points move from slots 0..2 to 1..3,
    // freeing slot 0.
    std::memmove(mPoints[1], mPoints[0], sizeof(float) * 3 * mNumPoints);
    std::copy(point, point + 3, mPoints[0]);
    ++mNumPoints;
}

void WBezier::Translate(const float* vector)
{
    TranslateXYZ(vector[0], vector[1], vector[2]);
}

void WBezier::TranslateXYZ(float x, float y, float z)
{
    for (int i = 0; i < mNumPoints; ++i)
    {
        mPoints[i][0] += x;
        mPoints[i][1] += y;
        mPoints[i][2] += z;
    }
}

void WBezier::Transform(const float* first, const float* second, const float* third,
                        const float* offset)
{
    for (int i = 0; i < mNumPoints; ++i)
    {
        float* p = mPoints[i];
        // Copies are needed because p is overwritten axis by axis. Note the pairing: y scales
        // first and x scales second, so (1, 2, 3) becomes 2·first + 1·second + 3·third + offset.
        const float x = p[0];
        const float y = p[1];
        const float z = p[2];
        for (int k = 0; k < 3; ++k)
            p[k] = y * first[k] + x * second[k] + z * third[k] + offset[k];
    }
}

float* WBezier::Evaluate(float mu, float* out) const
{
    WASSERT_TEXT(mNumPoints > 0, "mNumPoints > 0");
    WASSERT_TEXT(mu >= 0 && mu <= 1.0, "mu >= 0 && mu <= 1.0");
    out[0] = out[1] = out[2] = 0.0f;
    if (mNumPoints <= 0)
        return out;

    const int degree = mNumPoints - 1;
    float muPower = 1.0f;
    float restPower = std::pow(1.0f - mu, static_cast<float>(degree));
    // Zero at mu = 1, or when the power underflows close to it. Returning the last point here also
    // keeps the division by 1 - mu below away from zero.
    if (restPower == 0.0f)
    {
        std::copy(mPoints[degree], mPoints[degree] + 3, out);
        return out;
    }
    for (int k = 0; k <= degree; ++k)
    {
        // C(degree, k) built by alternate multiplications and divisions, which keeps the
        // running value small enough for single precision at 50 points.
        int n = degree;
        int kLeft = k;
        int restLeft = degree - k;
        float blend = muPower * restPower;
        // Prepares mu^k and (1 - mu)^(degree - k) for the next k; nothing follows the last point.
        if (k < degree)
        {
            muPower *= mu;
            restPower /= (1.0f - mu);
        }
        // For degree 3 and k = 1 the factor runs 3, 1.5, 3, 3, ending at C(3, 1) = 3.
        while (n >= 1)
        {
            blend *= static_cast<float>(n);
            --n;
            if (kLeft > 1)
            {
                blend /= static_cast<float>(kLeft);
                --kLeft;
            }
            if (restLeft > 1)
            {
                blend /= static_cast<float>(restLeft);
                --restLeft;
            }
        }
        for (int axis = 0; axis < 3; ++axis)
            out[axis] += mPoints[k][axis] * blend;
    }
    return out;
}

void WBezier::WriteToStream(WDataStream& stream) const
{
    stream.WriteU32(static_cast<uint32_t>(mNumPoints));
    stream.WriteBytes(mPoints, static_cast<uint32_t>(sizeof(float) * 3 * mNumPoints));
}

bool WBezier::ReadFromStream(WDataStream& stream)
{
    // Cleared first, so a failed read leaves an empty curve.
    mNumPoints = 0;
    uint32_t count = 0;
    if (!stream.ReadU32(count))
        return false;
    const uint32_t bytes = static_cast<uint32_t>(sizeof(float) * 3);
    // The unsigned comparison also refuses a negative stored count, which reads as a huge one.
    if (count > static_cast<uint32_t>(MAX_BEZIER_POINTS))
    {
        LogMessage("WBezier: stream holds %d points, more than %d; curve refused\n",
                   static_cast<int32_t>(count), MAX_BEZIER_POINTS);
        // Skip the points when they are there, so that what follows them still reads.
        if (count <= stream.GetRemaining() / bytes)
            stream.Seek(stream.Tell() + count * bytes);
        return false;
    }
    if (!stream.ReadBytes(mPoints, count * bytes))
        return false;
    // Set only once all the points have arrived.
    mNumPoints = static_cast<int>(count);
    return true;
}
