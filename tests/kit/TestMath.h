#pragma once
// Near-equality checks for the maths tests. Each component is checked on its own, so a failure
// names the one that is off.

#include "corvalib/Utils/WQuat.h"

constexpr float kTestMathTolerance = 1e-5f;

// `actual` points at three floats.
void ExpectVecNear(const float* actual, float x, float y, float z, float tolerance = kTestMathTolerance);
// Component by component: q and -q, the same rotation, do not count as near.
void ExpectQuatNear(const WQuat& actual, const WQuat& expected, float tolerance = kTestMathTolerance);
