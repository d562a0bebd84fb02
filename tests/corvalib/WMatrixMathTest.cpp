#include "corvalib/Utils/WMatrixMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace
{
constexpr float kHalfPi = 1.5707964f;
constexpr float kTolerance = 1e-5f;

struct Vec
{
    float x, y, z;
};

Vec Apply(const float* m, Vec p)
{
    float v[3] = {p.x, p.y, p.z};
    MatrixTransformPoint(m, v);
    return {v[0], v[1], v[2]};
}

void ExpectVecNear(Vec actual, Vec expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

void Translation(float* m, float x, float y, float z)
{
    MatrixIdentity(m);
    m[3] = x;
    m[7] = y;
    m[11] = z;
}

// Distinct entries so that any transposition or order mistake shows.
void Numbered(float* m, float start)
{
    for (int i = 0; i < 16; ++i)
        m[i] = start + static_cast<float>(i);
}
} // namespace

TEST(WMatrixMath, ConcatFormsBTimesASoTheFirstArgumentActsFirst)
{
    float translate[16];
    float scale[16];
    float out[16];
    Translation(translate, 1.0f, 0.0f, 0.0f);
    MatrixScaling(scale, 2.0f, 2.0f, 2.0f);

    // Translate first, then scale: (1 + 1) x 2. The other order would give 3.
    MatrixConcat(translate, scale, out);
    ExpectVecNear(Apply(out, {1.0f, 0.0f, 0.0f}), {4.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(out[3], 2.0f);
}

TEST(WMatrixMath, MultiplyWritesTheProductTransposed)
{
    float a[16];
    float b[16];
    Numbered(a, 1.0f);
    Numbered(b, -7.0f);
    float product[16];
    MatrixConcat(b, a, product); // a · b
    float out[16];
    MatrixMultiply(out, a, b);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(out[4 * c + r], product[4 * r + c]) << r << "," << c;
}

TEST(WMatrixMath, ProductsAndTransposeMayWriteOverTheirInputs)
{
    float a[16];
    float b[16];
    Numbered(a, 1.0f);
    Numbered(b, 3.0f);
    float expected[16];
    MatrixConcat(a, b, expected);
    MatrixConcat(a, b, a);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(a[i], expected[i]);

    Numbered(a, 1.0f);
    MatrixTranspose(a, a);
    EXPECT_FLOAT_EQ(a[1], 5.0f);
    EXPECT_FLOAT_EQ(a[4], 2.0f);
    EXPECT_FLOAT_EQ(a[14], 12.0f);
}

// The routines built in the transposed arrangement turn column vectors by the negative angle.
TEST(WMatrixMath, TransposedRotationsTurnByTheNegativeAngle)
{
    struct Case
    {
        const char* name;
        int axis; // 0 X, 1 Y, 2 Z
        Vec point;
        Vec expected; // after a quarter turn clockwise (the negative sense)
    };
    const Case cases[] = {
        {"X", 0, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
        {"Y", 1, {0.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 0.0f}},
        {"Z", 2, {1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float axis[3] = {0.0f, 0.0f, 0.0f};
        axis[c.axis] = 1.0f;
        float m[16];
        MatrixRotationAxis(m, axis, kHalfPi);
        ExpectVecNear(Apply(m, c.point), c.expected);

        float parts[3][16];
        const float angles[3] = {c.axis == 0 ? kHalfPi : 0.0f, c.axis == 1 ? kHalfPi : 0.0f,
                                 c.axis == 2 ? kHalfPi : 0.0f};
        MatrixEulerParts(angles[0], angles[1], angles[2], parts[0], parts[1], parts[2]);
        ExpectVecNear(Apply(parts[c.axis], c.point), c.expected);

        const float origin[3] = {0.0f, 0.0f, 0.0f};
        MatrixRotationXYZ(m, kHalfPi, c.axis, origin);
        Vec turned = Apply(m, c.point);
        // The element along the axis of rotation is 1 (see the next test); take it away.
        (c.axis == 0 ? turned.x : (c.axis == 1 ? turned.y : turned.z)) -= 1.0f;
        ExpectVecNear(turned, c.expected);
    }
}

TEST(WMatrixMath, RotationAxisNormalisesTheAxisInPlace)
{
    float axis[3] = {0.0f, 0.0f, 4.0f};
    float m[16];
    MatrixRotationAxis(m, axis, kHalfPi);
    EXPECT_FLOAT_EQ(axis[2], 1.0f);
    ExpectVecNear(Apply(m, {1.0f, 0.0f, 0.0f}), {0.0f, -1.0f, 0.0f});
}

TEST(WMatrixMath, RotationXYZPutsOneInTheTranslationAlongItsAxis)
{
    // The only user draws pixmaps about the origin and the Z axis: a point gains z = 1.
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    float m[16];
    MatrixRotationXYZ(m, kHalfPi, 2, origin);
    EXPECT_FLOAT_EQ(m[11], 1.0f);
    ExpectVecNear(Apply(m, {1.0f, 0.0f, 0.0f}), {0.0f, -1.0f, 1.0f});

    // With a pivot the translation is that of the positive turn about it.
    const float pivot[3] = {1.0f, 2.0f, 3.0f};
    struct Case
    {
        int axis;
        Vec translation; // m3, m7, m11
    };
    const Case cases[] = {
        {0, {1.0f, 3.0f + 2.0f, 3.0f - 2.0f}},
        {1, {3.0f + 1.0f, 1.0f, 3.0f - 1.0f}},
        {2, {2.0f + 1.0f, 2.0f - 1.0f, 1.0f}},
        {7, {3.0f + 1.0f, 1.0f, 3.0f - 1.0f}}, // any other index is Y
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.axis);
        MatrixRotationXYZ(m, kHalfPi, c.axis, pivot);
        ExpectVecNear({m[3], m[7], m[11]}, c.translation);
    }
}

TEST(WMatrixMath, FromEulerAppliesXThenYThenZWithTheFirstAngleAboutZ)
{
    float m[16];
    MatrixFromEuler(m, kHalfPi, 0.0f, 0.0f);
    ExpectVecNear(Apply(m, {1.0f, 0.0f, 0.0f}), {0.0f, -1.0f, 0.0f});

    const float a = 0.3f;
    const float b = -1.1f;
    const float c = 2.0f;
    float x[16];
    float y[16];
    float z[16];
    MatrixEulerParts(c, b, a, x, y, z);
    MatrixFromEuler(m, a, b, c);
    const Vec p{0.5f, -2.0f, 3.0f};
    ExpectVecNear(Apply(m, p), Apply(z, Apply(y, Apply(x, p))));
}

TEST(WMatrixMath, TransformVectorIgnoresTheTranslation)
{
    float m[16];
    Translation(m, 5.0f, 6.0f, 7.0f);
    m[0] = 2.0f;
    float v[3] = {1.0f, 1.0f, 1.0f};
    MatrixTransformVector(m, v);
    ExpectVecNear({v[0], v[1], v[2]}, {2.0f, 1.0f, 1.0f});
}

TEST(WMatrixMath, TransformProjectedDividesByW)
{
    float m[16];
    MatrixIdentity(m);
    m[14] = 1.0f; // w = z
    m[15] = 0.0f;
    const float p[3] = {2.0f, 4.0f, 2.0f};
    float out[4];
    MatrixTransformProjected(m, p, out);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 2.0f);
    EXPECT_FLOAT_EQ(out[2], 1.0f);
    EXPECT_FLOAT_EQ(out[3], 0.5f);

    // w = 0 has no projection; the values must stay finite for the screen conversion.
    const float onEyePlane[3] = {3.0f, 3.0f, 0.0f};
    MatrixTransformProjected(m, onEyePlane, out);
    for (const float value : out)
        EXPECT_EQ(value, 0.0f);
}

TEST(WMatrixMath, InvertRigidInvertsATransformWithTranslationInTheLastRow)
{
    // A rigid transform in the transposed arrangement: rotation block and translation 12-14.
    float in[16];
    float axis[3] = {1.0f, 2.0f, -0.5f};
    MatrixRotationAxis(in, axis, 0.8f);
    in[12] = 3.0f;
    in[13] = -4.0f;
    in[14] = 0.25f;
    float out[16];
    EXPECT_EQ(MatrixInvertRigid(in, out), in);
    EXPECT_EQ(out[3], 0.0f);
    EXPECT_EQ(out[7], 0.0f);
    EXPECT_EQ(out[11], 0.0f);
    EXPECT_EQ(out[15], 1.0f);

    float product[16];
    MatrixConcat(out, in, product); // in · out
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product[i], (i % 5 == 0) ? 1.0f : 0.0f, kTolerance) << i;
}
