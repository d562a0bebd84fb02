/*
 * Builds, combines and applies rotations held as quaternions, and converts them to and from 4x4
 * matrices. Composition and vector rotation go through one unnormalised product in which the
 * right-hand factor acts first; QuatMultiply adds a normalising step on top. The functions keep no
 * state and write to the caller's storage. The conversion to a matrix and the vector rotation
 * assume unit length and do not check it.
 */
#include "corvalib/Utils/WQuat.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WVectorMath.h"

#include <cmath>

namespace
{
// The plain Hamilton product: Euler composition and vector rotation must not normalise.
WQuat HamiltonProduct(const WQuat& p, const WQuat& q)
{
    WQuat r;
    r.w = p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z;
    r.x = p.w * q.x + q.w * p.x + p.y * q.z - p.z * q.y;
    r.y = p.w * q.y + q.w * p.y + p.z * q.x - p.x * q.z;
    r.z = p.w * q.z + q.w * p.z + p.x * q.y - p.y * q.x;
    return r;
}

float& Component(WQuat& q, int index)
{
    return index == 0 ? q.x : (index == 1 ? q.y : q.z);
}
} // namespace

// Needs a unit q, since the diagonal relies on w² + x² + y² + z² = 1. A quarter turn about z (w =
// z = 0.7071) gives m0 = 0, m1 = -1, m4 = 1, m5 = 0, so the X axis, read from m0, m4, m8, becomes
// (0, 1, 0).
void WQuat::ToMatrix(const WQuat& q, float* m)
{
    const float xx = q.x * q.x;
    const float yy = q.y * q.y;
    const float zz = q.z * q.z;
    m[0] = 1.0f - 2.0f * (yy + zz);
    m[1] = 2.0f * (q.x * q.y - q.w * q.z);
    m[2] = 2.0f * (q.x * q.z + q.w * q.y);
    m[3] = 0.0f;
    m[4] = 2.0f * (q.x * q.y + q.w * q.z);
    m[5] = 1.0f - 2.0f * (xx + zz);
    m[6] = 2.0f * (q.y * q.z - q.w * q.x);
    m[7] = 0.0f;
    m[8] = 2.0f * (q.x * q.z - q.w * q.y);
    m[9] = 2.0f * (q.y * q.z + q.w * q.x);
    m[10] = 1.0f - 2.0f * (xx + yy);
    m[11] = 0.0f;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}

// These are elements 1, 5 and 9 of ToMatrix, so a change of convention there must be repeated
// here.
float* WQuat::GetYAxis(const WQuat& q, float* out)
{
    out[0] = 2.0f * (q.x * q.y - q.w * q.z);
    out[1] = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    out[2] = 2.0f * (q.w * q.x + q.y * q.z);
    return out;
}

WQuat& WQuat::FromEuler(float a, float b, float c, WQuat& out)
{
    const WQuat qx{std::cos(a * 0.5f), std::sin(a * 0.5f), 0.0f, 0.0f};
    const WQuat qy{std::cos(b * 0.5f), 0.0f, std::sin(b * 0.5f), 0.0f};
    const WQuat qz{std::cos(c * 0.5f), 0.0f, 0.0f, std::sin(c * 0.5f)};
    // The rightmost factor acts first: the turn about x, then y, then z, all about fixed axes.
    out = HamiltonProduct(HamiltonProduct(qz, qy), qx);
    return out;
}

void WQuat::FromMatrix(const float* m, WQuat& out)
{
    WQuat result{0.0f, 0.0f, 0.0f, 0.0f};
    const float trace = m[0] + m[5] + m[10];
    // For a unit rotation trace + 1 is 4w², so s is 2|w|. A positive trace means |w| is above 0.5
    // and the division by s is well conditioned; the identity has trace 3, s = 2, w = 1.
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f);
        const float f = 0.5f / s;
        result.w = s * 0.5f;
        result.x = (m[6] - m[9]) * f;
        result.y = (m[8] - m[2]) * f;
        result.z = (m[1] - m[4]) * f;
    }
    else
    {
        const auto at = [m](int r, int c) { return m[4 * r + c]; };
        // Here w may be near zero, so the largest diagonal element picks the largest of x, y, z as
        // the divisor instead. A half turn about x has the diagonal 1, -1, -1: i = 0, h = 2, x =
        // 1.
        int i = m[0] < m[5] ? 1 : 0;
        if (m[10] > at(i, i))
            i = 2;
        const int j = (i + 1) % 3;
        const int k = (j + 1) % 3;
        float h = std::sqrt(at(i, i) - (at(k, k) + at(j, j)) + 1.0f);
        Component(result, i) = h * 0.5f;
        if (h != 0.0f)
        {
            h = 0.5f / h;
            result.w = h * (at(j, k) - at(k, j));
            Component(result, j) = h * (at(j, i) + at(i, j));
            Component(result, k) = h * (at(k, i) + at(i, k));
        }
    }
    out = result;
}

void WQuat::Slerp(const WQuat& a, const WQuat& b, float t, WQuat& out)
{
    WQuat to = b;
    float cosine = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    // q and -q are the same rotation; flipping b keeps the arc on the shorter side.
    if (cosine < 0.0f)
    {
        cosine = -cosine;
        to = WQuat{-b.w, -b.x, -b.y, -b.z};
    }
    float weightA = 1.0f - t;
    float weightB = t;
    // Nearly equal inputs keep the linear weights, as the sine would approach zero. This also
    // keeps a cosine rounded slightly above 1 away from acos.
    if (1.0f - cosine > 0.000001f)
    {
        const float theta = std::acos(cosine);
        const float sine = std::sin(theta);
        weightA = std::sin((1.0f - t) * theta) / sine;
        weightB = std::sin(t * theta) / sine;
    }
    // Copied because out may be a, whose w would otherwise be overwritten before it is fully used.
    const WQuat from = a;
    out.w = weightA * from.w + weightB * to.w;
    out.x = weightA * from.x + weightB * to.x;
    out.y = weightA * from.y + weightB * to.y;
    out.z = weightA * from.z + weightB * to.z;
}

WQuat& QuatNormalize(WQuat& q)
{
    const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (length == 0.0f)
    {
        WASSERT_TEXT(false, "0 && \"Normalizing an uninitialized quaternion?\"");
        q.w = 1.0f;
        return q;
    }
    q.w /= length;
    q.x /= length;
    q.y /= length;
    q.z /= length;
    return q;
}

WQuat& QuatFromAxisAngle(WQuat& out, float ax, float ay, float az, float angle)
{
    const float axisSquared = ax * ax + ay * ay + az * az;
    if (axisSquared == 0.0f)
    {
        // No direction to turn about: the identity rather than a division by zero.
        out = WQuat{};
        return out;
    }
    const float w = std::cos(angle * 0.5f);
    // Equals |sin(angle / 2)| / |axis|, so the axis is normalised in the same step: axis (0, 0, 2)
    // with a half turn gives scale 0.5 and z = 1.
    const float scale = std::sqrt((1.0f - w * w) / axisSquared);
    out = WQuat{w, ax * scale, ay * scale, az * scale};
    return out;
}

WQuat& QuatInverse(WQuat& q)
{
    const float normSquared = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    if (normSquared == 0.0f)
        return q;
    q.w = q.w / normSquared;
    q.x = -q.x / normSquared;
    q.y = -q.y / normSquared;
    q.z = -q.z / normSquared;
    return q;
}

void QuatRotationBetween(WQuat& out, const float* from, const float* to)
{
    const float d = from[0] * to[0] + from[1] * to[1] + from[2] * to[2];
    // For nearly parallel directions the cross product below is too short to give a reliable axis.
    if (d > 0.99999f)
    {
        out = WQuat{};
        return;
    }
    if (d < -0.99999f)
    {
        // Opposite directions: any axis at right angles serves for the half turn.
        float axis[3] = {0.0f, from[2], -from[1]};
        float length = 0.0f;
        Vec3NormalizeLength(axis, length);
        // The first candidate axis vanishes when from lies along x; the second is then along z.
        if (length < 0.000001f)
        {
            axis[0] = -from[2];
            axis[1] = 0.0f;
            axis[2] = from[0];
            Vec3Normalize(axis);
        }
        out = WQuat{0.0f, axis[0], axis[1], axis[2]};
        return;
    }
    float axis[3] = {from[1] * to[2] - from[2] * to[1], from[2] * to[0] - from[0] * to[2],
                     from[0] * to[1] - from[1] * to[0]};
    Vec3Normalize(axis);
    // Half-angle formulas give sine and cosine from d without trigonometry. From x to y, d = 0 and
    // both are 0.7071, a quarter turn about z.
    const float s = std::sqrt((1.0f - d) * 0.5f);
    out = WQuat{std::sqrt((1.0f + d) * 0.5f), axis[0] * s, axis[1] * s, axis[2] * s};
}

void QuatMultiply(const WQuat& p, const WQuat& q, WQuat& out)
{
    out = HamiltonProduct(p, q);
    // Keeps rounding errors from building up over long chains of products.
    QuatNormalize(out);
}

float* QuatToMatrix(float* m, const WQuat& q)
{
    WQuat::ToMatrix(q, m);
    return m;
}

void QuatRotateVector(float* v, const WQuat& q)
{
    const WQuat pure{0.0f, v[0], v[1], v[2]};
    // The conjugate equals the inverse only for a unit q; otherwise the vector is also scaled by
    // |q|².
    const WQuat conjugate{q.w, -q.x, -q.y, -q.z};
    const WQuat r = HamiltonProduct(HamiltonProduct(q, pure), conjugate);
    v[0] = r.x;
    v[1] = r.y;
    v[2] = r.z;
}
