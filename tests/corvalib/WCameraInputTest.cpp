#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace
{
float Distance(const float* a, const float* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

class WCameraInput : public testing::Test
{
protected:
    void SetUp() override { gFrameDeltaSeconds = 0.1f; }

    // Goals: the eye `distance` along -y from the target at (5, 0, 0), z up.
    static void Place(WCamera& camera, float distance)
    {
        camera.SetTargetGoal(5, 0, 0);
        camera.SetEyeGoal(5, -distance, 0);
        camera.SetUpGoal(0, 0, 1);
    }

    static float GoalDistance(const WCamera& camera)
    {
        float eye[3];
        float target[3];
        camera.GetEyeGoal(eye);
        camera.GetTargetGoal(target);
        return Distance(eye, target);
    }

    ScopedGlobal<float> mFrameDelta{gFrameDeltaSeconds};
};

WMouseDragState Drag(int dx, int dy, bool zoom, bool ignore = false)
{
    WMouseDragState state;
    state.previousX = 100;
    state.previousY = 100;
    state.x = static_cast<int16_t>(100 + dx);
    state.y = static_cast<int16_t>(100 + dy);
    state.zoom = zoom ? 1 : 0;
    state.ignore = ignore ? 1 : 0;
    return state;
}
} // namespace

// The zoom keeps the eye between 10 and 1000 units of the target, at most halving or doubling
// the distance a step; small moves of the pointer do nothing.
TEST_F(WCameraInput, MouseZoomStepsAreBoundedAndStopAtTheLimits)
{
    struct Case
    {
        const char* mName;
        float mDistance;
        int mDy; // at dt 0.1 the step z is -0.5 dy
        bool mIgnore;
        float mExpected;
    };
    const Case cases[] = {
        {"a one-pixel move is not a zoom", 100.0f, -1, false, 100.0f},
        {"zoom in by 1.5", 100.0f, -3, false, 100.0f / 1.5f},
        {"zoom in by at most a half", 100.0f, -40, false, 50.0f},
        {"zoom in under 1 step is none", 100.0f, -2, false, 100.0f},
        {"no zoom in at 10 units", 10.0f, -40, false, 10.0f},
        {"zoom in just past 10 units halves once", 10.5f, -40, false, 5.25f},
        {"zoom out by 1.5", 100.0f, 3, false, 150.0f},
        {"zoom out by at most double", 100.0f, 40, false, 200.0f},
        {"no zoom out at 1000 units", 1000.0f, 40, false, 1000.0f},
        {"zoom out just under 1000 doubles once", 900.0f, 40, false, 1800.0f},
        {"an ignored drag does nothing", 100.0f, -40, true, 100.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        WCamera camera;
        Place(camera, c.mDistance);
        camera.HandleMouseDrag(Drag(0, c.mDy, true, c.mIgnore));
        EXPECT_NEAR(GoalDistance(camera), c.mExpected, 1e-3f * c.mExpected);
        float eye[3];
        camera.GetEyeGoal(eye);
        EXPECT_NEAR(eye[0], 5.0f, 1e-4f); // along the same line
        EXPECT_NEAR(eye[2], 0.0f, 1e-4f);
    }
}

// A drag orbits about the y axis (its up), turning the eye goal about the target goal at its
// distance, whatever the pointer's jump; the goals never become not-a-number.
TEST_F(WCameraInput, MouseOrbitKeepsTheDistanceAndStaysFinite)
{
    const struct
    {
        const char* mName;
        float mEye[3];
        int mDx;
        int mDy;
    } cases[] = {
        {"yaw", {5, 0, -50}, 20, 0},
        {"pitch", {5, 0, -50}, 0, 20},
        {"both", {5, 30, 40}, 7, -9},
        {"the widest jump 16 bits allow", {5, 0, -50}, 32000, -32000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        WCamera camera;
        camera.SetTargetGoal(5, 0, 0);
        camera.SetEyeGoal(c.mEye);
        camera.SetUpGoal(0, 1, 0);
        WMouseDragState state = Drag(0, 0, false);
        state.previousX = static_cast<int16_t>(c.mDx > 0 ? -c.mDx / 2 : 0);
        state.x = static_cast<int16_t>(state.previousX + c.mDx);
        state.previousY = static_cast<int16_t>(c.mDy > 0 ? -c.mDy / 2 : 0);
        state.y = static_cast<int16_t>(state.previousY + c.mDy);
        camera.HandleMouseDrag(state);
        float eye[3];
        camera.GetEyeGoal(eye);
        for (float value : eye)
            EXPECT_TRUE(std::isfinite(value));
        EXPECT_NEAR(GoalDistance(camera), 50.0f, 1e-2f);
        EXPECT_GT(Distance(eye, c.mEye), 0.1f) << "the drag moved the eye goal";
        float up[3];
        camera.GetUpGoal(up);
        ExpectVecNear(up, 0.0f, 1.0f, 0.0f); // the drag leaves the camera's up goal alone
    }
}

TEST_F(WCameraInput, StickAndPanMoveTheGoalsByTheFrameTime)
{
    WCamera camera;
    Place(camera, 20.0f);
    camera.SetTarget(1, 2, 3);

    // A pan axis acts only past ±0.1, by a fixed step whatever the tilt.
    const float axes[][2] = {{0.05f, -0.1f}, {0.5f, -1.0f}, {-0.2f, 0.11f}};
    const float eyeSteps[][2] = {{0, 0}, {10, -10}, {-10, 10}};
    const float targetSteps[][2] = {{0, 0}, {1, -1}, {-1, 1}};
    float eye[3] = {5, -20, 0};
    float target[3] = {1, 2, 3};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        camera.PanEyeGoal(axes[i]);
        camera.PanTarget(axes[i]);
        eye[0] += eyeSteps[i][0];
        eye[1] += eyeSteps[i][1];
        target[0] += targetSteps[i][0];
        target[1] += targetSteps[i][1];
        float got[3];
        camera.GetEyeGoal(got);
        ExpectVecNear(got, eye[0], eye[1], eye[2]);
        camera.GetTarget(got);
        ExpectVecNear(got, target[0], target[1], target[2]);
    }

    // Full tilt for 0.1 s turns the eye goal by π/10 about the up goal; a dead stick does nothing.
    Place(camera, 20.0f);
    WStickInput stick;
    stick.valid = true;
    stick.axis[0] = 0.005f;
    camera.HandleStick(stick);
    camera.GetEyeGoal(eye);
    ExpectVecNear(eye, 5.0f, -20.0f, 0.0f);
    stick.axis[0] = 1.0f;
    camera.HandleStick(stick);
    camera.GetEyeGoal(eye);
    const float angle = 0.1f * 3.1415927f;
    EXPECT_NEAR(std::fabs(eye[0] - 5.0f), 20.0f * std::sin(angle), 1e-3f);
    EXPECT_NEAR(eye[1], -20.0f * std::cos(angle), 1e-3f);
    EXPECT_NEAR(eye[2], 0.0f, 1e-4f);
    EXPECT_NEAR(GoalDistance(camera), 20.0f, 1e-3f);

    // OrbitGoals starts from the current view, not the old goals.
    camera.SetEye(5, -30, 0);
    camera.SetTarget(5, 0, 0);
    camera.SetUp(0, 0, 1);
    camera.OrbitGoals(0.0f, 0.0f);
    camera.GetEyeGoal(eye);
    ExpectVecNear(eye, 5.0f, -30.0f, 0.0f);
    camera.OrbitGoals(3.1415927f, 0.0f);
    camera.GetEyeGoal(eye);
    ExpectVecNear(eye, 5.0f, 30.0f, 0.0f, 1e-3f);
    float up[3];
    camera.GetUpGoal(up);
    ExpectVecNear(up, 0.0f, 0.0f, 1.0f, 1e-4f);
}
