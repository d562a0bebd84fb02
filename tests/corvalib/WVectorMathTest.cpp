/*
 * Checks the small vector and angle helpers: the approximate arc tangent, normalising, midpoints,
 * rotations, building a vector from angles, orbiting a point, and random points. Expected values
 * are worked out by hand or taken from the standard maths functions, with a tolerance that suits
 * each case. The helpers work on plain float arrays, and several change their arguments in place,
 * so inputs are set up afresh for each call. The random test depends on the shared generator's
 * seed and on the order of the draws.
 */
#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Utils/WVectorMath.h"
#include "tests/kit/TestMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTolerance = 1e-5f;
} // namespace

TEST(WVectorMath, ApproxAtan2KnownAngles)
{
    struct Case
    {
        float y, x, expected;
    };
    // The arguments are y first, then x, as in std::atan2. The approximation has to be exact,
    // within the tolerance, at multiples of 45 degrees; the origin gives 0 and the negative x axis
    // gives +pi.
    const Case cases[] = {
        {1.0f, 1.0f, kPi / 4},   {1.0f, 0.0f, kPi / 2},   {0.0f, -1.0f, kPi},
        {-1.0f, 0.0f, -kPi / 2}, {0.0f, 0.0f, 0.0f},      {-1.0f, -1.0f, -3 * kPi / 4},
        {0.0f, 5.0f, 0.0f},      {2.0f, -2.0f, 3 * kPi / 4},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ApproxAtan2(c.y, c.x), c.expected, kTolerance) << c.y << ", " << c.x;
    EXPECT_NEAR(ApproxAtan2Degrees(1.0f, 0.0f), 90.0f, 1e-4f);
    EXPECT_NEAR(ApproxAtan2Degrees(0.0f, -1.0f), 180.0f, 1e-4f);
}

TEST(WVectorMath, ApproxAtan2StaysWithinItsErrorAllRound)
{
    for (int step = 0; step < 720; ++step)
    {
        // Steps of half a degree starting at -pi. There the sine rounds to a tiny negative number,
        // so the result must be close to -pi and not +pi.
        const double angle = -M_PI + step * (2 * M_PI / 720);
        // A radius of 3 shows that the inputs need not be of unit length.
        const float y = static_cast<float>(3.0 * std::sin(angle));
        const float x = static_cast<float>(3.0 * std::cos(angle));
        const float approx = ApproxAtan2(y, x);
        EXPECT_LE(std::fabs(approx - std::atan2(y, x)), 0.075f) << angle;
        EXPECT_LE(std::fabs(approx), kPi);
    }
}

TEST(WVectorMath, NormalizeKeepsZeroAndReportsTheLength)
{
    float v[3] = {3.0f, 0.0f, -4.0f};
    float length = 0.0f;
    // The function normalises in place and returns the very pointer it was given.
    EXPECT_EQ(Vec3NormalizeLength(v, length), v);
    EXPECT_FLOAT_EQ(length, 5.0f);
    ExpectVecNear(v, 0.6f, 0.0f, -0.8f);

    float zero[3] = {0.0f, 0.0f, 0.0f};
    Vec3Normalize(zero);
    ExpectVecNear(zero, 0.0f, 0.0f, 0.0f);
}

// Vectors whose squared length is not a normal float: a denormal sum measured too short left
// light directions from a data file longer than 1, and an overflowing one turned them to zero.
TEST(WVectorMath, NormalizeTinyAndHugeVectors)
{
    struct Case
    {
        float x, y, z;
        float length;
    };
    const Case cases[] = {
        {1e-30f, 2e-30f, -2e-30f, 3e-30f},  // squares below the smallest float
        {3e-20f, 0.0f, 4e-20f, 5e-20f},     // squares in the denormal range
        {3e30f, 0.0f, -4e30f, 5e30f},       // squares above the largest float
        {0.0f, -7e-44f, 0.0f, 7e-44f},      // a denormal component
    };
    for (const Case& c : cases)
    {
        float v[3] = {c.x, c.y, c.z};
        float length = 0.0f;
        Vec3NormalizeLength(v, length);
        // The ratio is compared because any two lengths this small would pass an absolute
        // tolerance. Two percent leaves room for denormals: 7e-44 is about 50 of the smallest
        // float steps, so rounding alone can cost one percent.
        EXPECT_NEAR(length / c.length, 1.0f, 0.02f) << c.x << ", " << c.y << ", " << c.z;
        ExpectVecNear(v, c.x / c.length, c.y / c.length, c.z / c.length, 0.02f);
    }

    // An infinite length brings finite components to zero, while a NaN leaves the vector as it
    // was.
    float infinite[3] = {INFINITY, 1.0f, 0.0f};
    Vec3Normalize(infinite);
    EXPECT_EQ(infinite[1], 0.0f);
    float notANumber[3] = {NAN, 1.0f, 0.0f};
    Vec3Normalize(notANumber);
    EXPECT_TRUE(std::isnan(notANumber[0]));
    EXPECT_EQ(notANumber[1], 1.0f);
}

TEST(WVectorMath, MidpointAndRotate2D)
{
    const float a[3] = {1.0f, 2.0f, 3.0f};
    const float b[3] = {3.0f, -2.0f, 5.0f};
    float mid[3];
    Vec3Midpoint(a, b, mid);
    ExpectVecNear(mid, 2.0f, 0.0f, 4.0f);

    float pair[2] = {1.0f, 0.0f};
    // A positive angle turns from +x towards +y.
    Rotate2D(pair, kHalfPi);
    EXPECT_NEAR(pair[0], 0.0f, kTolerance);
    EXPECT_NEAR(pair[1], 1.0f, kTolerance);
}

TEST(WVectorMath, VectorFromAnglesPlacesYawInXZAndPitchInY)
{
    struct Case
    {
        const char* name;
        float length, yaw, pitch;
        float x, y, z;
    };
    // Pitch splits the length into cos(pitch) on the ground and sin(pitch) in y, and yaw then
    // splits the ground part between x and z. Straight up, the ground part is zero, so the yaw of
    // 0.3 has no effect.
    const Case cases[] = {
        {"ahead", 2.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f},
        {"yaw", 2.0f, kHalfPi, 0.0f, 0.0f, 0.0f, 2.0f},
        {"straight up", 2.0f, 0.3f, kHalfPi, 0.0f, 2.0f, 0.0f},
        {"both", 501.5f, 0.0f, 0.62831855f, 501.5f * std::cos(0.62831855f),
         501.5f * std::sin(0.62831855f), 0.0f},
        // The horizontal direction is normalised from the length's own sign: only y turns.
        {"negative length", -2.0f, 0.0f, 0.5f, 2.0f * std::cos(0.5f), -2.0f * std::sin(0.5f),
         0.0f},
        {"zero length", 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Filled with 9 so that a component left unwritten shows up, above all in the zero-length
        // case.
        float out[3] = {9.0f, 9.0f, 9.0f};
        VectorFromAngles(out, c.length, c.yaw, c.pitch);
        EXPECT_NEAR(out[0], c.x, 1e-4f);
        EXPECT_NEAR(out[1], c.y, 1e-4f);
        EXPECT_NEAR(out[2], c.z, 1e-4f);
    }
}

TEST(WVectorMath, OrbitPointTurnsByTheNegativeAngles)
{
    // Yaw about up (normalised in place): a quarter turn clockwise seen from above.
    float eye[3] = {6.0f, 0.0f, 0.0f};
    float up[3] = {0.0f, 3.0f, 0.0f};
    const float centre[3] = {5.0f, 0.0f, 0.0f};
    // The offset from the centre, (1, 0, 0), turns to (0, 0, 1), and adding the centre back gives
    // (5, 0, 1).
    OrbitPoint(eye, up, centre, kHalfPi, 0.0f);
    ExpectVecNear(eye, 5.0f, 0.0f, 1.0f);
    ExpectVecNear(up, 0.0f, 1.0f, 0.0f);

    // Pitch about (eye - centre) x up, which turns up as well.
    float eye2[3] = {1.0f, 0.0f, 0.0f};
    float up2[3] = {0.0f, 1.0f, 0.0f};
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    // The axis is (1, 0, 0) x (0, 1, 0) = (0, 0, 1). A quarter turn by the negative angle takes +x
    // to -y and +y to +x, so eye and up stay perpendicular.
    OrbitPoint(eye2, up2, origin, 0.0f, kHalfPi);
    ExpectVecNear(eye2, 0.0f, -1.0f, 0.0f);
    ExpectVecNear(up2, 1.0f, 0.0f, 0.0f);

    // No angles: nothing moves, up is not even normalised.
    float eye3[3] = {1.0f, 2.0f, 3.0f};
    float up3[3] = {0.0f, 2.0f, 0.0f};
    OrbitPoint(eye3, up3, origin, 0.0f, 0.0f);
    ExpectVecNear(eye3, 1.0f, 2.0f, 3.0f);
    ExpectVecNear(up3, 0.0f, 2.0f, 0.0f);
}

TEST(WVectorMath, RandomPointBetweenDrawsXThenYThenZ)
{
    const float a[3] = {0.0f, 10.0f, -4.0f};
    const float b[3] = {1.0f, 20.0f, 4.0f};
    RandomSeed(1234);
    // A braced list is evaluated from left to right, so these are the first three draws in order.
    // Seeding again with the same number makes the function under test draw the same three.
    const double draws[3] = {RandomReal(), RandomReal(), RandomReal()};
    RandomSeed(1234);
    float out[3];
    RandomPointBetween(a, b, out);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(out[i], a[i] + draws[i] * (b[i] - a[i]), 1e-5) << i;
        // The range checks hold because each component of a is below that of b.
        EXPECT_GE(out[i], a[i]);
        EXPECT_LE(out[i], b[i]);
    }
}
