/*
 * Does the matrix, rotation, vector and bounding-box arithmetic on plain float arrays that the
 * caller owns. The 4 x 4 steps lean on the engine's matrix routines, with operands swapped to suit
 * the column-major layout, while the 3 x 3 rotations and vectors are worked out here. Vector
 * results are written one component at a time from the same component of the inputs, so an output
 * may be one of its inputs.
 */
#include "source/graphics/IdvMath.h"

#include "corvalib/Utils/WMatrixMath.h"

#include <cmath>

namespace
{
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kLargest = 3.4028235e38f;
}

void IdvMatrixIdentity(float* m)
{
    MatrixIdentity(m);
}

void IdvMatrixCopy(const float* source, float* out)
{
    for (int i = 0; i < 16; ++i)
        out[i] = source[i];
}

void IdvMatrixTranspose(float* m)
{
    MatrixTranspose(m, m);
}

void IdvMatrixMultiply(float* m, const float* other)
{
    // Column-major arrays read row by row are the transposed matrices: (m x other)' = other' x m',
    // which the engine's concatenation gives with m acting first.
    MatrixConcat(m, other, m);
}

void IdvMatrixTranslate(float* m, float x, float y, float z)
{
    float translation[16];
    MatrixIdentity(translation);
    // Elements 12 to 14 are the fourth column. As the right-hand factor, the translation acts on a
    // point before whatever m already held.
    translation[12] = x;
    translation[13] = y;
    translation[14] = z;
    IdvMatrixMultiply(m, translation);
}

void IdvRotationAxis3(float degrees, const float* a, float* out)
{
    const float t = degrees / kDegreesPerRadian;
    const float c = std::cos(t);
    const float s = std::sin(t);
    // Column j is the turned unit vector e_j.
    for (int j = 0; j < 3; ++j)
    {
        float e[3] = {0, 0, 0};
        e[j] = 1.0f;
        // This is e x a, not a x e, so positive angles turn the opposite way to the right-hand
        // rule: about z by 90 degrees, (1, 0, 0) becomes (0, -1, 0).
        const float cross[3] = {e[1] * a[2] - e[2] * a[1], e[2] * a[0] - e[0] * a[2], e[0] * a[1] - e[1] * a[0]};
        for (int i = 0; i < 3; ++i)
            out[3 * i + j] = e[i] * c + cross[i] * s + a[i] * a[j] * (1.0f - c);
    }
}

void IdvRotationZ3(float degrees, float* out)
{
    const float z[3] = {0, 0, 1};
    IdvRotationAxis3(degrees, z, out);
}

void IdvTransform3(const float* m, const float* v, float* out)
{
    // Copies are taken because out may be v; without them the second row would read an x already
    // overwritten by the first.
    const float x = v[0];
    const float y = v[1];
    const float z = v[2];
    for (int i = 0; i < 3; ++i)
        out[i] = m[3 * i] * x + m[3 * i + 1] * y + m[3 * i + 2] * z;
}

void IdvVecAdd(const float* a, const float* b, float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + b[i];
}

void IdvVecSubtract(const float* a, const float* b, float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] - b[i];
}

void IdvVecScale(const float* v, float s, float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = v[i] * s;
}

void IdvVecNormalize(float* v)
{
    const float squared = IdvVecDot(v, v);
    // A zero vector stays zero instead of dividing by zero. A very short one does not reach unit
    // length: (0.001, 0, 0) becomes (0.1, 0, 0).
    const float length = squared <= 0.000011920929f ? 0.01f : std::sqrt(squared);
    IdvVecScale(v, 1.0f / length, v);
}

float IdvVecDot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

IdvBox::IdvBox()
{
    Reset();
}

void IdvBox::Reset()
{
    for (int i = 0; i < 3; ++i)
    {
        // The bounds start inverted so that the first point added replaces both of them.
        mMin[i] = kLargest;
        mMax[i] = -kLargest;
    }
}

void IdvBox::Extend(const float* point)
{
    for (int i = 0; i < 3; ++i)
    {
        mMin[i] = std::fmin(mMin[i], point[i]);
        mMax[i] = std::fmax(mMax[i], point[i]);
    }
}

bool IdvBox::IsExtended() const
{
    // One axis is enough to test, since Extend updates all three together.
    return mMin[0] <= mMax[0];
}

void IdvMatrixArray::Add(const float* matrix)
{
    // Adding exactly 16 floats keeps Count's division exact. The matrix must not point into this
    // list, whose storage may move as it grows.
    mFloats.insert(mFloats.end(), matrix, matrix + 16);
}
