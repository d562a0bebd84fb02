#pragma once
// The shader renderers' small maths: 4 x 4 matrices in OpenGL's column-major layout, where each
// combining step post-multiplies as the matching OpenGL call does; 3 x 3 rotations (row by row,
// angles in degrees) that turn v about a unit axis a by t as v cos t + (v x a) sin t +
// a (a . v)(1 - cos t); vectors of three floats; an axis-aligned box; and the placement record
// defaults of the forest generator.

#include <cstddef>
#include <cstdint>
#include <vector>

void IdvMatrixIdentity(float* m);
void IdvMatrixCopy(const float* source, float* out);
void IdvMatrixTranspose(float* m);
// m = m x other.
void IdvMatrixMultiply(float* m, const float* other);
// m = m x translation(x, y, z).
void IdvMatrixTranslate(float* m, float x, float y, float z);

void IdvRotationZ3(float degrees, float* out3x3);
void IdvRotationAxis3(float degrees, const float* axis, float* out3x3);
// out = m v (m row by row); out may be v.
void IdvTransform3(const float* m3x3, const float* v, float* out);

void IdvVecAdd(const float* a, const float* b, float* out);
void IdvVecSubtract(const float* a, const float* b, float* out);
void IdvVecScale(const float* v, float s, float* out);
// Unit length; a vector of squared length at most 0.000011920929 is divided by 0.01 instead.
void IdvVecNormalize(float* v);
float IdvVecDot(const float* a, const float* b);

struct IdvBox
{
    float mMin[3];
    float mMax[3];

    // The empty box: minimum 3.4028235e38, maximum -3.4028235e38 on every axis.
    IdvBox();
    void Reset();
    void Extend(const float* point);
    // Whether any point has been added since the reset.
    bool IsExtended() const;
};

// A list of 4 x 4 matrices (16 floats each) handed to OpenGL as one array.
class IdvMatrixArray
{
public:
    void Add(const float* matrix);
    void Clear() { mFloats.clear(); }
    const float* Data() const { return mFloats.empty() ? nullptr : mFloats.data(); }
    int Count() const { return static_cast<int>(mFloats.size() / 16); }

private:
    std::vector<float> mFloats;
};

// One placement of the forest generator, with its defaults.
struct IdvPlacement
{
    float mScale = 1.0f;
    uint8_t mFlag = 0;
    int32_t mValues[2] = {0, 0};
    float mFirst[3] = {1.0f, 1.0f, 1.0f};
    float mSecond[3] = {1.0f, 1.0f, 1.0f};
};
