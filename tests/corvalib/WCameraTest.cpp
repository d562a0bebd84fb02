#include "corvalib/Graphics/WCamera.h"

#include "corvalib/Graphics/WRenderState.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestMath.h"

#include <gtest/gtest.h>

TEST(WCamera, DerivedVectorsAreUnitAndSquare)
{
    WCamera camera;
    EXPECT_FLOAT_EQ(camera.GetFov(), 45.0f);
    EXPECT_FLOAT_EQ(camera.GetNear(), 1.0f);
    EXPECT_FLOAT_EQ(camera.GetFar(), 40000.0f);
    camera.SetEye(0, -10, 0);
    camera.SetTarget(0, 0, 0);
    camera.SetUp(0, 0, 3); // not unit, and not square to forward either way
    float forward[3];
    float right[3];
    float viewUp[3];
    float up[3];
    camera.GetForwardAndRight(forward, right);
    camera.GetViewUp(viewUp);
    camera.GetUp(up);
    ExpectVecNear(forward, 0, 1, 0);
    ExpectVecNear(right, 1, 0, 0);
    ExpectVecNear(viewUp, 0, 0, 1);
    ExpectVecNear(up, 0, 0, 1);

    // A tilted up vector still gives a view-up square to forward.
    camera.SetUp(0, 1, 1);
    camera.GetViewUp(viewUp);
    ExpectVecNear(viewUp, 0, 0, 1);
    // Eye on the target: every derived vector is zero rather than not a number.
    camera.SetEye(0, 0, 0);
    camera.GetRight(right);
    ExpectVecNear(right, 0, 0, 0);
}

TEST(WCamera, SavedViewReturnsAsGoalsAndSnaps)
{
    WCamera camera;
    camera.SetEye(1, 2, 3);
    camera.SetTarget(4, 5, 6);
    camera.SetUp(0, 0, 1);
    camera.SaveView();
    camera.SetEye(9, 9, 9);
    camera.RestoreView();
    float goal[3];
    camera.GetEyeGoal(goal);
    ExpectVecNear(goal, 1, 2, 3);
    float eye[3];
    camera.GetEye(eye);
    ExpectVecNear(eye, 9, 9, 9);
    camera.SnapToGoals();
    camera.GetEye(eye);
    ExpectVecNear(eye, 1, 2, 3);
}

TEST(WCameraDraw, ApplyPutsTheTargetInTheMiddleOfTheView)
{
    GlTestWindow window(64, 48);
    ASSERT_TRUE(window.IsReady());
    WCamera camera;
    camera.SetEye(30, -40, 20);
    camera.SetTarget(5, 6, 7);
    camera.SetUp(0, 0, 1);
    camera.Apply();
    float x = 0;
    float y = 0;
    ASSERT_EQ(gRenderState->Project(5, 6, 7, &x, &y), 1);
    EXPECT_NEAR(x, 32.0f, 0.01f);
    EXPECT_NEAR(y, 24.0f, 0.01f);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 64.0f / 48.0f);
    // A point along view-up from the target lies above it on the screen (y down).
    float viewUp[3];
    camera.GetViewUp(viewUp);
    float above = 0;
    ASSERT_EQ(gRenderState->Project(5 + viewUp[0], 6 + viewUp[1], 7 + viewUp[2], &x, &above), 1);
    EXPECT_LT(above, 24.0f);
}
