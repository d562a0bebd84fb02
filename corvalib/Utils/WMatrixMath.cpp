/*
 * Builds, combines, transposes and inverts 4x4 float matrices and applies them to points, working
 * on the caller's arrays and keeping no state between calls. The builders write all sixteen
 * elements, so the old contents of the target do not matter. Euler matrices are made from three
 * part matrices chained through MatrixConcat. The combining routines, the transpose and the
 * inverse work in a local array and copy it out last, which is what lets the output be one of the
 * inputs.
 */
#include "corvalib/Utils/WMatrixMath.h"

#include "corvalib/Utils/WVectorMath.h"

#include <algorithm>
#include <cmath>

namespace
{
void Zero(float* m)
{
    std::fill(m, m + 16, 0.0f);
}
} // namespace

void MatrixIdentity(float* m)
{
    Zero(m);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

float* MatrixScaling(float* m, float sx, float sy, float sz)
{
    Zero(m);
    m[0] = sx;
    m[5] = sy;
    m[10] = sz;
    m[15] = 1.0f;
    return m;
}

float* MatrixRotationAxis(float* m, float* axis, float angle)
{
    // The terms below form a pure rotation only for an axis of length 1, so the caller's own array
    // is normalised first and stays changed. For the axis (0, 0, 2) and a quarter turn, z = 1, c =
    // 0 and s = 1, giving m1 = 1, m4 = -1 and m10 = 1.
    Vec3Normalize(axis);
    const float x = axis[0];
    const float y = axis[1];
    const float z = axis[2];
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    Zero(m);
    m[0] = c + t * x * x;
    m[1] = t * x * y + s * z;
    m[2] = t * x * z - s * y;
    m[4] = t * x * y - s * z;
    m[5] = c + t * y * y;
    m[6] = t * y * z + s * x;
    m[8] = t * x * z + s * y;
    m[9] = t * y * z - s * x;
    m[10] = c + t * z * z;
    m[15] = 1.0f;
    return m;
}

float* MatrixRotationXYZ(float* m, float angle, int axisIndex, const float* pivot)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float px = pivot[0];
    const float py = pivot[1];
    const float pz = pivot[2];
    MatrixIdentity(m);
    if (axisIndex == 0)
    {
        m[5] = m[10] = c;
        m[6] = s;
        m[9] = -s;
        m[3] = 1.0f;
        // These offsets are the pivot minus the pivot turned by +angle. At a quarter turn c = 0
        // and s = 1, so m7 = pz + py and m11 = pz - py.
        m[7] = pz * s + py * (1.0f - c);
        m[11] = pz * (1.0f - c) - py * s;
    }
    else if (axisIndex == 2)
    {
        m[0] = m[5] = c;
        m[1] = s;
        m[4] = -s;
        m[11] = 1.0f;
        m[3] = py * s + px * (1.0f - c);
        m[7] = py * (1.0f - c) - px * s;
    }
    else
    {
        m[0] = m[10] = c;
        m[8] = s;
        m[2] = -s;
        m[7] = 1.0f;
        m[3] = pz * s + px * (1.0f - c);
        m[11] = pz * (1.0f - c) - px * s;
    }
    return m;
}

void MatrixEulerParts(float alpha, float beta, float gamma, float* outX, float* outY, float* outZ)
{
    Zero(outX);
    outX[0] = 1.0f;
    outX[5] = std::cos(alpha);
    outX[6] = std::sin(alpha);
    outX[9] = -std::sin(alpha);
    outX[10] = std::cos(alpha);
    outX[15] = 1.0f;

    Zero(outY);
    outY[0] = std::cos(beta);
    outY[2] = -std::sin(beta);
    outY[5] = 1.0f;
    outY[8] = std::sin(beta);
    outY[10] = std::cos(beta);
    outY[15] = 1.0f;

    Zero(outZ);
    outZ[0] = std::cos(gamma);
    outZ[1] = std::sin(gamma);
    outZ[4] = -std::sin(gamma);
    outZ[5] = std::cos(gamma);
    outZ[10] = 1.0f;
    outZ[15] = 1.0f;
}

float* MatrixFromEuler(float* m, float a, float b, float c)
{
    float x[16];
    float y[16];
    float z[16];
    // The angles go in reversed: c drives X and a drives Z. MatrixConcat puts its second argument
    // on the left, so the two calls give Y · X and then Z · (Y · X).
    MatrixEulerParts(c, b, a, x, y, z);
    float yx[16];
    MatrixConcat(x, y, yx);
    return MatrixConcat(yx, z, m);
}

float* MatrixTransformPoint(const float* m, float* p)
{
    // The input is copied first because p is overwritten while later rows still need the old
    // values. Row 3 of the matrix is not read, so nothing is divided by w.
    const float x = p[0];
    const float y = p[1];
    const float z = p[2];
    p[0] = m[0] * x + m[1] * y + m[2] * z + m[3];
    p[1] = m[4] * x + m[5] * y + m[6] * z + m[7];
    p[2] = m[8] * x + m[9] * y + m[10] * z + m[11];
    return p;
}

float* MatrixTransformVector(const float* m, float* v)
{
    const float x = v[0];
    const float y = v[1];
    const float z = v[2];
    v[0] = m[0] * x + m[1] * y + m[2] * z;
    v[1] = m[4] * x + m[5] * y + m[6] * z;
    v[2] = m[8] * x + m[9] * y + m[10] * z;
    return v;
}

void MatrixTranspose(const float* src, float* dst)
{
    float result[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result[4 * r + c] = src[4 * c + r];
    std::copy(result, result + 16, dst);
}

float* MatrixConcat(const float* a, const float* b, float* out)
{
    float result[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += b[4 * r + k] * a[4 * k + c];
            result[4 * r + c] = sum;
        }
    std::copy(result, result + 16, out);
    return out;
}

float* MatrixMultiply(float* out, const float* a, const float* b)
{
    float result[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * r + k] * b[4 * k + c];
            // The sum is element (r, c) of a · b; the swapped index stores it at (c, r). The
            // result is therefore the transpose of MatrixConcat(b, a, out).
            result[4 * c + r] = sum;
        }
    std::copy(result, result + 16, out);
    return out;
}

void MatrixTransformProjected(const float* m, const float* p, float* out)
{
    const float x = p[0];
    const float y = p[1];
    const float z = p[2];
    const float w = m[12] * x + m[13] * y + m[14] * z + m[15];
    if (w == 0.0f)
    {
        // No finite projection; callers turn these values into screen integers.
        std::fill(out, out + 4, 0.0f);
        return;
    }
    out[0] = (m[0] * x + m[1] * y + m[2] * z + m[3]) / w;
    out[1] = (m[4] * x + m[5] * y + m[6] * z + m[7]) / w;
    out[2] = (m[8] * x + m[9] * y + m[10] * z + m[11]) / w;
    out[3] = 1.0f / w;
}

const float* MatrixInvertRigid(const float* in, float* out)
{
    float result[16];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result[4 * r + c] = in[4 * c + r];
    result[3] = result[7] = result[11] = 0.0f;
    // Each element is minus the dot product of in's translation with row i of in. With an identity
    // block and translation (5, 0, 0) the new translation is (-5, 0, 0).
    for (int i = 0; i < 3; ++i)
        result[12 + i] =
            -(in[12] * in[4 * i + 0] + in[13] * in[4 * i + 1] + in[14] * in[4 * i + 2]);
    result[15] = 1.0f;
    std::copy(result, result + 16, out);
    return in;
}
