/*
 * Checks the viewer camera's reset pose, its spin over many frames, its limits on speed and
 * angles, and how it follows and drops an object. Camera motion depends on global frame times, so
 * SetFrames gives them one steady rate before a test calls Update, and TearDown puts the saved
 * values back.
 */
#include "corvalib/Debug/WViewerCamera.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WVectorMath.h"
#include "tests/kit/TestMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Puts back the frame times and the averaged frame rate the viewer camera reads.
class WViewerCameraTest : public testing::Test
{
protected:
    void TearDown() override
    {
        gRealDeltaSeconds = mReal;
        gFrameDeltaSeconds = mFrame;
        gAverageFramesPerSecond = mFps;
    }

    static void SetFrames(float fps)
    {
        gRealDeltaSeconds = 1.0f / fps;
        gFrameDeltaSeconds = 1.0f / fps;
        gAverageFramesPerSecond = fps;
    }

private:
    // gtest builds a new fixture for each test, so these initialisers read the globals before the
    // test body changes them.
    float mReal = gRealDeltaSeconds;
    float mFrame = gFrameDeltaSeconds;
    float mFps = gAverageFramesPerSecond;
};
} // namespace

TEST_F(WViewerCameraTest, ResetLooksDownAtTheOriginFromTheOrbit)
{
    WViewerCamera camera;
    camera.Reset();
    EXPECT_EQ(camera.GetMode(), kCameraSmooth);
    EXPECT_FLOAT_EQ(camera.GetRadius(), 1003.0f);
    EXPECT_FLOAT_EQ(camera.GetNear(), 20.0f);
    EXPECT_FLOAT_EQ(camera.GetFar(), 2500.0f);
    float eye[3];
    camera.GetEye(eye);
    float expected[3];
    VectorFromAngles(expected, 501.5f, 0.0f, 0.62831855f);
    ExpectVecNear(eye, expected[0], expected[1], expected[2]);
    float up[3];
    camera.GetUp(up);
    ExpectVecNear(up, 0, 0, 1);

    SetFrames(60.0f);
    camera.Update(); // the goal moves onto the orbit, z up
    float goal[3];
    camera.GetEyeGoal(goal);
    VectorFromAngles(expected, 1003.0f, 0.0f, 0.62831855f);
    // The goal is z up, so the last two components are swapped here. The eye checked before Update
    // was unswapped and at half the radius, 501.5.
    ExpectVecNear(goal, expected[0], expected[2], expected[1], 1e-3f);
}

TEST_F(WViewerCameraTest, FullSpinTurnsThreeRadiansASecondWhileTheFrameRateHolds)
{
    struct Case
    {
        const char* name;
        float fps;
        float yawAfterOneSecond;
        float speedAfter;
    };
    // Full speed is 0.06 a frame, scaled by 50 / fps: at 15 fps each Update turns 0.2, and 15 of
    // them give 3.0. At 14 fps only the first Update turns, by about 0.214.
    const Case cases[] = {
        {"at 15 fps it keeps spinning", 15.0f, 3.0f, 0.06f},
        {"below 15 fps the spin dies in a frame", 14.0f, 0.06f * 50.0f / 14.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetFrames(c.fps);
        WViewerCamera camera;
        camera.Reset();
        camera.SetSpin(1.0f, 0.0f);
        EXPECT_FLOAT_EQ(camera.GetYawSpeed(), 0.06f);
        for (int i = 0; i < static_cast<int>(c.fps); ++i)
            camera.Update();
        EXPECT_NEAR(camera.GetYaw(), c.yawAfterOneSecond, 1e-4f);
        EXPECT_FLOAT_EQ(camera.GetYawSpeed(), c.speedAfter);
    }
}

TEST_F(WViewerCameraTest, SpinInputsAndAnglesAreClamped)
{
    WViewerCamera camera;
    // Inputs are halved and held to 0.06: 0.5 would give 0.25 but ends at 0.06. An input as small
    // as 0.02 counts as none.
    camera.SetSpin(0.02f, 0.5f);
    EXPECT_FLOAT_EQ(camera.GetYawSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(camera.GetPitchSpeed(), 0.06f);
    camera.SetSpin(-0.1f, -0.04f);
    EXPECT_FLOAT_EQ(camera.GetYawSpeed(), -0.05f);
    EXPECT_FLOAT_EQ(camera.GetPitchSpeed(), -0.02f);

    // Rotate also stops the yaw spin left above. Yaw wraps at a full turn, so 7.0 becomes about
    // 0.717; pitch stops at 60 degrees.
    camera.Rotate(7.0f, 2.0f);
    EXPECT_FLOAT_EQ(camera.GetYawSpeed(), 0.0f);
    EXPECT_NEAR(camera.GetYaw(), 7.0f - 6.2831855f, 1e-6f);
    EXPECT_FLOAT_EQ(camera.GetPitch(), 1.0471976f);

    const float along[3] = {0.0f, 1.0f, 1.0f}; // z up: 45 degrees above the +y axis
    camera.SetAnglesFromVector(along);
    EXPECT_NEAR(camera.GetPitch(), 0.78539816f, 1e-6f);
    EXPECT_NEAR(camera.GetYaw(), 1.5707964f, 1e-6f);
}

TEST_F(WViewerCameraTest, AFollowedObjectIsOrbitedUntilItReportsAChangeOrGoesAway)
{
    SetFrames(60.0f);
    WViewerCamera camera;
    camera.Reset();
    auto* object = new WGameObject(false);
    object->SetPositionXYZ(3.0f, 4.0f, 0.0f);
    camera.Follow(object, 5.0f);
    EXPECT_EQ(camera.GetMode(), kCameraSnap);
    camera.Update();
    // The object at (3, 4, 0) is 5 from the origin, and Follow's 5.0 is added to that.
    EXPECT_NEAR(camera.GetRadius(), 10.0f, 1e-5f);
    float eye[3];
    camera.GetEye(eye); // snapped onto the orbit at the radius, looking along the object's direction
    EXPECT_NEAR(std::sqrt(eye[0] * eye[0] + eye[1] * eye[1] + eye[2] * eye[2]), 10.0f, 1e-4f);

    object->StopEffectsAndNotify(); // 401 about itself lets it go
    EXPECT_EQ(camera.GetFollowed(), nullptr);
    EXPECT_EQ(camera.GetMode(), kCameraSmooth);

    camera.Follow(object, 0.0f);
    delete object; // the camera forgets it rather than reading a freed object
    EXPECT_EQ(camera.GetFollowed(), nullptr);
    camera.Update();
}
