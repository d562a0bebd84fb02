/*
 * Tests the quaternion functions against turns worked out by hand and against each other, through
 * matrices, rotated vectors and products. The components are ordered w, x, y, z, and the matrices
 * keep the rotated axes in their columns, so m[1], m[5] and m[9] are the turned Y axis. A
 * quaternion and its negation are the same rotation, so some checks allow either sign while others
 * require the exact one. Edge cases such as zero length, a missing axis and opposite directions
 * have their own expected results.
 */
#include "corvalib/Utils/WMatrixMath.h"
#include "corvalib/Utils/WQuat.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/TestMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
constexpr float kHalfPi = 1.5707964f;
constexpr float kTolerance = 1e-5f;

// Equal as rotations: q and -q turn alike.
void ExpectSameRotation(const WQuat& actual, const WQuat& expected)
{
    // The dot product of two unit quaternions is 1 or -1 exactly when they describe the same
    // rotation. Both arguments must have unit length.
    const float dot = actual.w * expected.w + actual.x * expected.x + actual.y * expected.y +
                      actual.z * expected.z;
    EXPECT_NEAR(std::fabs(dot), 1.0f, kTolerance);
}

WQuat Conjugate(const WQuat& q)
{
    // This equals the inverse only for a quaternion of unit length.
    return {q.w, -q.x, -q.y, -q.z};
}

WQuat Unit(float w, float x, float y, float z)
{
    WQuat q{w, x, y, z};
    return QuatNormalize(q);
}
} // namespace

TEST(WQuat, FromEulerAboutZGivesAPositiveTurnInToMatrix)
{
    const float theta = 0.7f;
    WQuat q;
    WQuat::FromEuler(0.0f, 0.0f, theta, q);
    ExpectQuatNear(q, {std::cos(theta / 2), 0.0f, 0.0f, std::sin(theta / 2)});

    float m[16];
    WQuat::ToMatrix(q, m);
    // The sign at row 0, column 1 fixes the direction: with theta 0.7 it is about -0.644, and the
    // X axis turns towards positive Y.
    EXPECT_NEAR(m[1], -std::sin(theta), kTolerance);
    float p[3] = {1.0f, 0.0f, 0.0f};
    MatrixTransformPoint(m, p);
    ExpectVecNear(p, std::cos(theta), std::sin(theta), 0.0f);
}

TEST(WQuat, FromEulerAppliesXThenYThenZ)
{
    WQuat q;
    // The order matters for this vector: with Y applied first, y would stay in place and X would
    // then take it to z, giving (0, 0, 1) instead.
    WQuat::FromEuler(kHalfPi, kHalfPi, 0.0f, q);
    // X a quarter turn takes y to z; Y a quarter turn then takes z to x.
    float v[3] = {0.0f, 1.0f, 0.0f};
    QuatRotateVector(v, q);
    ExpectVecNear(v, 1.0f, 0.0f, 0.0f);
}

TEST(WQuat, RotateVectorAndToMatrixAndYAxisAgree)
{
    const WQuat q = Unit(0.9f, 0.2f, -0.3f, 0.4f);
    float m[16];
    QuatToMatrix(m, q);
    float fromMatrix[3] = {1.5f, -2.0f, 0.5f};
    float fromQuat[3] = {1.5f, -2.0f, 0.5f};
    MatrixTransformPoint(m, fromMatrix);
    QuatRotateVector(fromQuat, q);
    ExpectVecNear(fromQuat, fromMatrix[0], fromMatrix[1], fromMatrix[2]);

    float yAxis[3];
    // The function returns the array it was given, so a call can be used directly as an argument.
    EXPECT_EQ(WQuat::GetYAxis(q, yAxis), yAxis);
    ExpectVecNear(yAxis, m[1], m[5], m[9]);
}

// FromMatrix reads the block in the transposed arrangement, so it yields the inverse rotation;
// the bone code relies on that and negates w. Each case takes a different branch.
TEST(WQuat, FromMatrixOfToMatrixYieldsTheInverse)
{
    struct Case
    {
        const char* name;
        WQuat q;
    };
    // The trace of a rotation matrix is 4w² - 1. The first case has w² of about 0.85 and a trace
    // of about 2.4; in the others w is small or zero and the trace negative, so the result has to
    // be built from the largest of x, y and z.
    const Case cases[] = {
        {"positive trace", Unit(0.9f, 0.2f, -0.3f, 0.1f)},
        {"largest x", Unit(0.1f, 0.9f, 0.3f, -0.2f)},
        {"largest y", Unit(-0.1f, 0.2f, -0.95f, 0.1f)},
        {"largest z", Unit(0.05f, -0.1f, 0.2f, 0.97f)},
        {"half turn about z", {0.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float m[16];
        WQuat::ToMatrix(c.q, m);
        WQuat back;
        WQuat::FromMatrix(m, back);
        const WQuat expected = Conjugate(c.q);
        // FromMatrix may return either of the two equal forms, so the expected value is flipped to
        // the side of the result before comparing components.
        const float sign = (back.w * expected.w + back.x * expected.x + back.y * expected.y +
                            back.z * expected.z) < 0.0f ? -1.0f : 1.0f;
        ExpectQuatNear(back, {sign * expected.w, sign * expected.x, sign * expected.y,
                              sign * expected.z});
    }
}

TEST(WQuat, FromAxisAngleIgnoresTheSignOfTheAngle)
{
    WQuat positive;
    WQuat negative;
    // The axis has length 2 on purpose: the expected z is sin(0.3), not twice that, so the axis
    // must be normalised.
    QuatFromAxisAngle(positive, 0.0f, 0.0f, 2.0f, 0.6f);
    QuatFromAxisAngle(negative, 0.0f, 0.0f, 2.0f, -0.6f);
    ExpectQuatNear(negative, positive);
    ExpectQuatNear(positive, {std::cos(0.3f), 0.0f, 0.0f, std::sin(0.3f)});

    // The other direction comes from the reversed axis.
    WQuat reversed;
    QuatFromAxisAngle(reversed, 0.0f, 0.0f, -1.0f, 0.6f);
    ExpectQuatNear(reversed, Conjugate(positive));

    // No axis: the identity, not a division by zero.
    WQuat none;
    QuatFromAxisAngle(none, 0.0f, 0.0f, 0.0f, 0.6f);
    ExpectQuatNear(none, WQuat{});
}

TEST(WQuat, NormalizeOfZeroLogsAndGivesTheIdentity)
{
    WQuat zero{0.0f, 0.0f, 0.0f, 0.0f};
    QuatNormalize(zero);
    ExpectQuatNear(zero, WQuat{});
    // The message is the text of a failed assertion, after which the call goes on and sets the
    // identity.
    EXPECT_NE(ReadLog().find("0 && \"Normalizing an uninitialized quaternion?\""),
              std::string::npos);
}

TEST(WQuat, MultiplyComposesRightThenLeftAndNormalises)
{
    WQuat aboutX;
    WQuat aboutY;
    WQuat::FromEuler(kHalfPi, 0.0f, 0.0f, aboutX);
    WQuat::FromEuler(0.0f, kHalfPi, 0.0f, aboutY);
    WQuat product;
    QuatMultiply(aboutY, aboutX, product); // X first, then Y
    float v[3] = {0.0f, 1.0f, 0.0f};
    QuatRotateVector(v, product);
    ExpectVecNear(v, 1.0f, 0.0f, 0.0f);

    const WQuat longP{2.0f, 0.0f, 0.0f, 0.0f};
    const WQuat longQ{0.0f, 0.0f, 3.0f, 0.0f};
    // The raw product is (0, 0, 6, 0); the expected length of 1 shows that the result is
    // normalised.
    QuatMultiply(longP, longQ, product);
    ExpectQuatNear(product, {0.0f, 0.0f, 1.0f, 0.0f});

    WQuat inPlace = aboutX;
    // The output is also the left operand here, so all components have to be read before the first
    // is overwritten.
    QuatMultiply(inPlace, aboutY, inPlace);
    WQuat expected;
    QuatMultiply(aboutX, aboutY, expected);
    ExpectQuatNear(inPlace, expected);
}

TEST(WQuat, InverseUndoesAnyNonZeroQuaternion)
{
    // The squared length is 6.25, so negating x, y and z is not by itself the inverse.
    // QuatMultiply normalises its result, so the check below concerns the turn and not the scale.
    const WQuat q{1.0f, 2.0f, -1.0f, 0.5f};
    WQuat inverse = q;
    QuatInverse(inverse);
    WQuat product;
    QuatMultiply(q, inverse, product);
    ExpectQuatNear(product, WQuat{});

    WQuat zero{0.0f, 0.0f, 0.0f, 0.0f};
    QuatInverse(zero);
    // Zero has no inverse and is left as it is, unlike in QuatNormalize, which replaces it with
    // the identity.
    EXPECT_EQ(zero.w, 0.0f);
}

TEST(WQuat, SlerpTakesTheShortArcWithUnnormalisedLinearWeightsWhenClose)
{
    const WQuat identity;
    WQuat quarter;
    WQuat::FromEuler(0.0f, 0.0f, kHalfPi, quarter);
    WQuat eighth;
    WQuat::FromEuler(0.0f, 0.0f, kHalfPi / 2, eighth);

    WQuat out;
    WQuat::Slerp(identity, quarter, 0.5f, out);
    ExpectQuatNear(out, eighth);
    WQuat::Slerp(identity, quarter, 1.0f, out);
    ExpectQuatNear(out, quarter);

    // The same rotation written with all signs reversed interpolates along the same arc.
    const WQuat flipped{-quarter.w, -quarter.x, -quarter.y, -quarter.z};
    // The dot product with the identity is about -0.707. Without turning one end round, the blend
    // would take the long way and miss the eighth turn.
    WQuat::Slerp(identity, flipped, 0.5f, out);
    ExpectQuatNear(out, eighth);

    // Ends whose dot product is 1 or more are blended linearly and the result is not normalised.
    const WQuat a{1.0f, 0.0f, 0.0f, 0.0f};
    const WQuat b{2.0f, 0.0f, 0.0f, 0.0f};
    // The dot product is 2, and the blend is 0.5 * 1 + 0.5 * 2 = 1.5. A normalised result would
    // have w = 1.
    WQuat::Slerp(a, b, 0.5f, out);
    ExpectQuatNear(out, {1.5f, 0.0f, 0.0f, 0.0f});
}

TEST(WQuat, RotationBetweenTurnsOneDirectionOntoTheOther)
{
    struct Case
    {
        const char* name;
        float from[3];
        float to[3];
    };
    // All directions have unit length. For equal or opposite ones the cross product is zero and
    // gives no axis. Opposites are tried along both X and Y because a single fixed substitute axis
    // could be parallel to the input.
    const Case cases[] = {
        {"quarter turn", {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {"general", {0.6f, 0.0f, 0.8f}, {0.0f, -0.8f, 0.6f}},
        {"same", {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}},
        {"opposite along x", {1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
        {"opposite along y", {0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WQuat q;
        QuatRotationBetween(q, c.from, c.to);
        EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, kTolerance);
        float v[3] = {c.from[0], c.from[1], c.from[2]};
        QuatRotateVector(v, q);
        ExpectVecNear(v, c.to[0], c.to[1], c.to[2]);
    }

    // A half turn for opposite directions along X goes about Z.
    WQuat half;
    const float x[3] = {1.0f, 0.0f, 0.0f};
    const float minusX[3] = {-1.0f, 0.0f, 0.0f};
    QuatRotationBetween(half, x, minusX);
    // A half turn about Z and one about -Z are the same rotation with opposite signs, so the
    // comparison accepts both.
    ExpectSameRotation(half, {0.0f, 0.0f, 0.0f, 1.0f});
}
