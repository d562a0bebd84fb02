/*
 * Compares component by component with EXPECT_NEAR, which records a failure and carries on, so one
 * call can report several components; the tolerance is an absolute difference.
 */
#include "tests/kit/TestMath.h"

#include <gtest/gtest.h>

void ExpectVecNear(const float* actual, float x, float y, float z, float tolerance)
{
    EXPECT_NEAR(actual[0], x, tolerance);
    EXPECT_NEAR(actual[1], y, tolerance);
    EXPECT_NEAR(actual[2], z, tolerance);
}

void ExpectQuatNear(const WQuat& actual, const WQuat& expected, float tolerance)
{
    EXPECT_NEAR(actual.w, expected.w, tolerance);
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
