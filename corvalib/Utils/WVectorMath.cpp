/*
 * Works on caller-owned float triples, in place or into an output pointer. OrbitPoint ties the
 * pieces together: for a non-zero angle it builds a rotation matrix and passes it to TurnAbout,
 * which moves the eye around the centre and turns the up vector with it. The approximate arc
 * tangents fold every quadrant onto OctantValue by flipping signs.
 */
#include "corvalib/Utils/WVectorMath.h"

#include "corvalib/Utils/WMatrixMath.h"
#include "corvalib/Crypto/WRandom.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float kPi = 3.1415927f;

// Arc tangent of a / b for a, b >= 0, by two straight pieces meeting at 45 degrees.
float OctantValue(float a, float b)
{
    // Past 45 degrees the ratio is inverted and measured down from 90, which keeps it below 1: a =
    // 2, b = 1 gives π/2 - 0.5 · π/4 = 1.178, where the true angle is 1.107.
    if (b < a)
        return kPi / 2.0f - (b / a) * (kPi / 4.0f);
    return (a / (b == 0.0f ? 0.000001f : b)) * (kPi / 4.0f);
}

// eye = centre + M (eye - centre); up = M up.
void TurnAbout(const float* m, float* eye, float* up, const float* centre)
{
    float offset[3] = {eye[0] - centre[0], eye[1] - centre[1], eye[2] - centre[2]};
    MatrixTransformPoint(m, offset);
    for (int i = 0; i < 3; ++i)
        eye[i] = centre[i] + offset[i];
    MatrixTransformPoint(m, up);
}
} // namespace

float* Vec3Normalize(float* v)
{
    float length = 0.0f;
    return Vec3NormalizeLength(v, length);
}

float* Vec3NormalizeLength(float* v, float& outLength)
{
    float squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    float scale = 1.0f;
    if (squared < std::numeric_limits<float>::min() || squared > std::numeric_limits<float>::max())
    {
        // The squares underflowed or overflowed: measured as they stand, a tiny vector would come
        // out longer than 1 and a huge one as zero. Measure it over its largest component.
        const float largest = std::fmax(std::fabs(v[0]), std::fmax(std::fabs(v[1]), std::fabs(v[2])));
        if (largest > 0.0f && std::isfinite(largest))
        {
            // For (3e-30, 4e-30, 0) the squares vanish; over 4e-30 it becomes (0.75, 1, 0) with
            // length 1.25, and multiplying back by scale reports 5e-30.
            scale = largest;
            for (int i = 0; i < 3; ++i)
                v[i] /= scale;
            squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        }
    }
    const float length = std::sqrt(squared);
    outLength = length * scale;
    if (length > 0.0f)
    {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
    return v;
}

void Vec3Midpoint(const float* a, const float* b, float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = (a[i] + b[i]) * 0.5f;
}

void RandomPointBetween(const float* a, const float* b, float* out)
{
    // Each axis takes its own draw, so the point is not confined to the segment from a to b.
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + static_cast<float>(RandomReal()) * (b[i] - a[i]);
}

float* Rotate2D(float* pair, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float x = pair[0];
    const float y = pair[1];
    pair[0] = x * c - y * s;
    pair[1] = x * s + y * c;
    return pair;
}

void VectorFromAngles(float* out, float length, float yaw, float pitch)
{
    out[1] = length * std::sin(pitch);
    const float dx = length * std::cos(yaw);
    const float dz = length * std::sin(yaw);
    // This is the absolute value of length, so a negative sign sits in both dx and scale and
    // cancels: length -2 with zero angles gives x = -2 · -1 = 2.
    const float horizontal = std::sqrt(dx * dx + dz * dz);
    if (horizontal == 0.0f)
    {
        out[0] = 0.0f;
        out[2] = 0.0f;
        return;
    }
    const float scale = length * std::cos(pitch) / horizontal;
    out[0] = dx * scale;
    out[2] = dz * scale;
}

float ApproxAtan2(float y, float x)
{
    if (y < 0.0f)
        return -ApproxAtan2(-y, x);
    if (x < 0.0f)
        return kPi - OctantValue(y, -x);
    return OctantValue(y, x);
}

float ApproxAtan2Degrees(float y, float x)
{
    return ApproxAtan2(y, x) * 180.0f / kPi;
}

void OrbitPoint(float* eye, float* up, const float* centre, float yaw, float pitch)
{
    float m[16];
    if (yaw != 0.0f)
    {
        MatrixRotationAxis(m, up, yaw);
        TurnAbout(m, eye, up, centre);
    }
    // The yaw step has already moved eye and up, so the direction and the pitch axis must be
    // computed from their new values.
    if (pitch != 0.0f)
    {
        float d[3] = {eye[0] - centre[0], eye[1] - centre[1], eye[2] - centre[2]};
        Vec3Normalize(d);
        float axis[3] = {d[1] * up[2] - d[2] * up[1], d[2] * up[0] - d[0] * up[2],
                         d[0] * up[1] - d[1] * up[0]};
        MatrixRotationAxis(m, axis, pitch);
        TurnAbout(m, eye, up, centre);
    }
}
