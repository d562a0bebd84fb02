/*
 * Checks how WCamera moves from frame to frame: snapping or smoothing towards its goals, following
 * curves or an animation, shaking, zooming by mouse, and how it reaches streams, the event map and
 * the audio listener. Most tests set the goals, fix the frame time with SetFrame, call Update and
 * compare the eye or target with values worked out by hand. Time only passes through Update, so
 * the number of calls decides how far a path or shake has run. The frame times and the random
 * generator are globals, which the fixture saves and restores around each test.
 */
#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Events/WEventMapRecords.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Io/WAudio.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WBezier.h"
#include "corvalib/Utils/WDataStream.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/corvalib/AudioTestSupport.h"
#include "tests/kit/ScopedEventMap.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/TestMath.h"
#include "tools/writers/EventMapSetWriter.h"
#include "tools/writers/WamWriter.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Puts back the frame times and the generator the camera reads.
class WCameraMotion : public testing::Test
{
protected:
    void SetUp() override
    {
        // The generator's state is an array and cannot be copied by a member initialiser as its
        // index is, so it is saved here, before the test can reseed it.
        std::copy(gRandomState, gRandomState + kRandomStateWords, mRandomState);
        // Lets files that a test writes into the working folder be found again by their bare name.
        WFile::AddSearchDir(".", false);
    }
    void TearDown() override
    {
        WFile::ClearSearchDirs();
        gRealDeltaSeconds = mReal;
        gFrameDeltaSeconds = mFrame;
        std::copy(mRandomState, mRandomState + kRandomStateWords, gRandomState);
        // State and index are put back together, since the index is the position within that
        // state; restoring one alone would change the sequence for later tests.
        gRandomIndex = mRandomIndex;
    }

    // Sets both clocks alike, so the expected values do not depend on which of them a camera mode
    // reads.
    static void SetFrame(float seconds)
    {
        gRealDeltaSeconds = seconds;
        gFrameDeltaSeconds = seconds;
    }

    // A camera at rest looking from (0, -100, 0) at the origin, z up.
    static void Place(WCamera& camera)
    {
        camera.SetEyeGoal(0, -100, 0);
        camera.SetTargetGoal(0, 0, 0);
        camera.SetUpGoal(0, 0, 1);
        // Brings the current view to the goals, so that later movement comes only from what the
        // test changes.
        camera.SnapToGoals();
        camera.UpdateVectors();
    }

private:
    float mReal = gRealDeltaSeconds;
    float mFrame = gFrameDeltaSeconds;
    uint32_t mRandomState[kRandomStateWords] = {};
    int mRandomIndex = gRandomIndex;
};
} // namespace

// The step is the gap times 5 times the frame time. For a gap of 12, 1/60 s gives 12 * 5 / 60 = 1
// and 0.25 s gives 12 * 1.25 = 15, so frames longer than 0.2 s go past the goal.
TEST_F(WCameraMotion, SmoothModeClosesAFifthOfTheGapPerSecondOfFrame)
{
    struct Case
    {
        const char* name;
        float frame;
        float eyeX;
    };
    const Case cases[] = {
        {"1/60 s moves 1/12 of the way", 1.0f / 60.0f, 1.0f},
        {"0.25 s overshoots", 0.25f, 15.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WCamera camera;
        Place(camera);
        camera.SetMode(kCameraSmooth);
        camera.SetEyeGoal(12, -100, 0);
        SetFrame(c.frame);
        camera.Update();
        float eye[3];
        camera.GetEye(eye);
        EXPECT_NEAR(eye[0], c.eyeX, 1e-4f);
    }

    WCamera snapping; // snap mode from construction
    EXPECT_EQ(snapping.GetMode(), kCameraSnap);
    EXPECT_EQ(snapping.GetUserCode(), kCameraNoUserCode);
    snapping.SetEyeGoal(3, 4, 5);
    // In snap mode a single update reaches the goal whatever the frame time.
    snapping.Update();
    float eye[3];
    snapping.GetEye(eye);
    ExpectVecNear(eye, 3, 4, 5);
}

TEST_F(WCameraMotion, PathsLoopOrEndInSmoothModeAtTheirLastPoint)
{
    // The eye points are evenly spaced along x, so the curve's x is simply 20 times the fraction u
    // of the path.
    const float eyePoints[] = {0, 0, 0, 10, 0, 0, 20, 0, 0};
    const float targetPoints[] = {0, 50, 0, 0, 60, 0};
    struct Case
    {
        const char* name;
        bool loop;
        float duration;
        int frames;
        int mode;
        float eyeX;
    };
    // An update shows the current position first and then advances by the 1 s frame. Two updates
    // of a 4 s path show u = 1/4, x = 5; four show u = 3/4, x = 15, and the time then reaches the
    // end.
    const Case cases[] = {
        {"a quarter of the way", false, 4.0f, 2, kCameraPath, 5.0f},
        {"a looping path restarts at 4 s", true, 4.0f, 4, kCameraPath, 15.0f},
        {"a path ends in smooth mode", false, 4.0f, 4, kCameraSmooth, 15.0f},
        {"duration 0 ends at once at the end", false, 0.0f, 1, kCameraSmooth, 20.0f},
    };
    SetFrame(1.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WCamera camera;
        Place(camera);
        camera.SetPathPoints(eyePoints, 3, targetPoints, 2, c.duration);
        camera.PlayPath(c.loop);
        camera.SetUserCode(3);
        for (int i = 0; i < c.frames; ++i)
            camera.Update();
        EXPECT_EQ(camera.GetMode(), c.mode);
        float eye[3];
        camera.GetEye(eye);
        EXPECT_NEAR(eye[0], c.eyeX, 1e-4f); // the last frame of a 4 s path shows u = 3/4
        // A path that runs out also clears the user code, so the camera is free for others; a
        // looping one keeps it.
        EXPECT_EQ(camera.GetUserCode(), c.mode == kCameraPath ? 3 : kCameraNoUserCode);
    }

    // From here: the current eye and target lead both curves, and the path grows longer.
    WCamera camera;
    Place(camera);
    camera.SetPathPoints(eyePoints, 3, targetPoints, 2, 2.0f);
    camera.PlayPathFromHere(2.0f, true);
    WBezier* eyeCurve = nullptr;
    WBezier* targetCurve = nullptr;
    camera.GetPath(&eyeCurve, &targetCurve);
    // One point is put in front of the three given, and it is the eye that Place set.
    ASSERT_EQ(eyeCurve->GetNumPoints(), 4);
    ExpectVecNear(eyeCurve->GetPoint(0), 0, -100, 0);
    ExpectVecNear(targetCurve->GetPoint(0), 0, 0, 0);
    for (int i = 0; i < 3; ++i)
        camera.Update();
    EXPECT_EQ(camera.GetMode(), kCameraPath); // 4 s now, still running at 3 s
    // Giving up the path while it plays leaves the camera in smooth mode, just as reaching its end
    // does.
    camera.ReleasePath();
    EXPECT_EQ(camera.GetMode(), kCameraSmooth);
}

TEST_F(WCameraMotion, AnAnimationDrivesEyeTargetAndUpByStreamName)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> channels; // values along x, y and z in this order
        int eyeAxis;
        int targetAxis;
        int upAxis;
    };
    const Case cases[] = {
        {"named streams in any order", {"camera1_up", "camera1", "camera1_view"}, 1, 2, 0},
        {"unnamed: streams 0, 1 and 2", {"a", "b", "c"}, 0, 1, 2},
    };
    SetFrame(0.5f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WamWriter writer(2.0f);
        for (int i = 0; i < 3; ++i)
        {
            // Channel i has a value on axis i alone, running from i + 1 to twice that over 2 s.
            // The axis on which a result appears therefore tells which channel drove it.
            WamWriter::Key first{0.0f, {}};
            WamWriter::Key last{2.0f, {}};
            first.value[i] = static_cast<float>(i + 1);
            last.value[i] = 2.0f * static_cast<float>(i + 1);
            writer.AddChannel(c.channels[static_cast<std::size_t>(i)], WANIM_TYPE_VECTOR, 0, {first, last});
        }
        // Each case overwrites the same file, so it has to be saved before the camera loads it.
        ASSERT_TRUE(writer.Save("camera.wam"));
        WCamera camera;
        camera.LoadAnimation("camera.wam");
        EXPECT_EQ(camera.GetMode(), kCameraAnim);
        camera.Update(); // the owned mixer advances by the real frame: 0.5 s, a quarter more
        float eye[3];
        float target[3];
        float up[3];
        camera.GetEye(eye);
        camera.GetTarget(target);
        camera.GetUp(up);
        // A quarter of the way from v to 2v is 1.25v; for the named eye on axis 1 that is 1.25 * 2
        // = 2.5.
        EXPECT_NEAR(eye[c.eyeAxis], 1.25f * static_cast<float>(c.eyeAxis + 1), 1e-5f);
        EXPECT_NEAR(target[c.targetAxis], 1.25f * static_cast<float>(c.targetAxis + 1), 1e-5f);
        EXPECT_NEAR(up[c.upAxis], 1.0f, 1e-5f); // made unit length
    }

    WCamera camera; // no streams at all: the fixed defaults
    camera.SetAnimSet(new WAnimSet(), -1, -1, -1, true);
    camera.PlayAnim();
    camera.Update();
    float up[3];
    camera.GetUp(up);
    // The default up is the y axis, not the z axis the other tests set.
    ExpectVecNear(up, 0, 1, 0);
}

TEST_F(WCameraMotion, AShakeJittersTheTargetWithinItsFallingAmplitude)
{
    SetFrame(0.5f);
    RandomSeed(1234);
    // Takes the three numbers the camera will draw, one for each axis; seeding again below makes
    // it receive the same ones.
    float draws[3];
    for (float& draw : draws)
        draw = static_cast<float>(RandomReal());
    RandomSeed(1234);

    WCamera camera;
    Place(camera);
    // Smooth mode leaves the shaken target off its goal, so the next update has a gap to close.
    camera.SetMode(kCameraSmooth);
    camera.Shake(1.0f, 10.0f);
    camera.Update(); // half-way: amplitude 5
    float target[3];
    camera.GetTarget(target);
    for (int i = 0; i < 3; ++i)
    {
        // Half of the 1 s is gone, so the amplitude of 10 has fallen to 5 and a draw from 0 to 1
        // maps to -5 to 5; a draw of 0.8 gives 3.
        EXPECT_NEAR(target[i], -5.0f + 10.0f * draws[i], 1e-4f);
        EXPECT_LE(std::fabs(target[i]), 5.0f);
    }

    // The time left reaches 0: amplitude 0, and the smooth step (2.5 of the gap) turns the
    // target back past its goal.
    camera.Update();
    camera.GetTarget(target);
    // Closing 5 * 0.5 = 2.5 times the gap leaves 1 - 2.5 = -1.5 of it, so a target at 3 ends at
    // -4.5.
    ExpectVecNear(target, (-5.0f + 10.0f * draws[0]) * -1.5f, (-5.0f + 10.0f * draws[1]) * -1.5f,
                  (-5.0f + 10.0f * draws[2]) * -1.5f, 1e-4f);
    camera.Update();
    const uint32_t next = RandomInt();
    RandomSeed(1234);
    // Two updates with three draws each use six numbers. If the third update had drawn as well,
    // the next number would not be the seventh of the sequence.
    for (int i = 0; i < 6; ++i)
        RandomInt();
    EXPECT_EQ(next, RandomInt()); // six draws in all: the shake is over
}

TEST_F(WCameraMotion, MouseDragZoomsWithinItsLimits)
{
    struct Case
    {
        const char* name;
        float distance;
        int16_t dy;
        uint8_t ignore;
        float result;
    };
    // At 0.1 s the distance changes by a factor of half the pixels moved, so 3 pixels give 1.5,
    // and 10 pixels would give 5 but are held to 2.
    const Case cases[] = {
        {"a fast zoom in halves", 100.0f, -10, 0, 50.0f},
        {"a slow zoom in", 100.0f, -3, 0, 100.0f / 1.5f},
        {"no zoom in at 10 or less", 10.0f, -10, 0, 10.0f},
        {"a fast zoom out doubles", 100.0f, 10, 0, 200.0f},
        {"no zoom out at 1000 or more", 1000.0f, 10, 0, 1000.0f},
        {"a one-pixel move does nothing", 100.0f, 1, 0, 100.0f},
        {"the first flag ignores the drag", 100.0f, -10, 1, 100.0f},
    };
    SetFrame(0.1f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WCamera camera;
        camera.SetTargetGoal(1, 2, 3);
        // The eye lies straight along z from the target, so the new distance can be read from z
        // while x and y must stay as they are.
        camera.SetEyeGoal(1, 2, 3 + c.distance);
        WMouseDragState drag;
        drag.y = c.dy;
        drag.ignore = c.ignore;
        drag.zoom = 1;
        camera.HandleMouseDrag(drag);
        float eye[3];
        camera.GetEyeGoal(eye);
        ExpectVecNear(eye, 1, 2, 3 + c.result, 1e-3f);
    }
}

TEST_F(WCameraMotion, SerialisationRoundTripsEveryField)
{
    const float eyePoints[] = {1, 2, 3, 4, 5, 6};
    WCamera camera;
    Place(camera);
    camera.SaveView();
    camera.SetFov(60.0f);
    camera.SetNearFar(2.0f, 900.0f);
    camera.SetPathPoints(eyePoints, 2, eyePoints, 1, 7.0f);
    camera.PlayPath(true);
    camera.SetUserCode(4);
    camera.Shake(2.0f, 3.0f);
    camera.SetListener(true);
    // Attached after the path was started; the copy below is still expected in path mode, so
    // attaching a set does not switch the mode.
    camera.SetAnimSet(new WAnimSet(), 5, 6, 7, true);

    WDataStream first;
    camera.WriteToStream(first);
    WCamera copy;
    WDataStream reading(first.GetBytes());
    ASSERT_TRUE(copy.ReadFromStream(reading));
    // The animation set itself is not carried by the stream, so whoever reads a camera back has to
    // attach one again.
    EXPECT_EQ(copy.GetAnimSet(), nullptr);
    EXPECT_EQ(copy.GetMode(), kCameraPath);
    EXPECT_EQ(copy.GetUserCode(), 4);
    EXPECT_FLOAT_EQ(copy.GetFov(), 60.0f);
    WBezier* eyeCurve = nullptr;
    WBezier* targetCurve = nullptr;
    copy.GetPath(&eyeCurve, &targetCurve);
    ASSERT_NE(targetCurve, nullptr);
    ExpectVecNear(eyeCurve->GetPoint(1), 4, 5, 6);

    WDataStream second;
    copy.WriteToStream(second);
    // The sizes must match first, because the comparison below takes its length from the first
    // stream alone.
    ASSERT_EQ(first.GetSize(), second.GetSize());
    // Writing the copy again and comparing bytes also covers fields not read back one by one here,
    // such as the shake and the saved view.
    EXPECT_TRUE(std::equal(first.GetBytes().begin(), first.GetBytes().end(), second.GetBytes().begin()));

    // A single missing byte is enough for the read to be refused and logged.
    WDataStream cut(first.GetBytes().first(first.GetSize() - 1));
    WCamera refused;
    EXPECT_FALSE(refused.ReadFromStream(cut));
    EXPECT_NE(ReadLog().find("camera stream is short"), std::string::npos);
}

TEST_F(WCameraMotion, TheEventMapShakesAndMovesTheCamera)
{
    SearchWorkingFolderOnly();
    const ScopedEventMap eventMap; // shut, and without this test's camera, however the test ends
    EventMapDesc shake;
    shake.mEvent = 110;
    shake.Add(WEventActionKind::CameraShake, EventMapSetWriter::CameraShake(4.0f, 1.0f));
    EventMapDesc path;
    path.mEvent = 111;
    path.Add(WEventActionKind::CameraPath,
             EventMapSetWriter::CameraPath(kPathAbsolute, 2, 2.0f, 0.0f, {0, 0, 50, 0, 0, 60}, {}));
    ASSERT_GE(LoadEventMaps("camera.slb", {shake, path}), 0);

    WCamera camera;
    Place(camera);
    camera.SetMode(kCameraSmooth);
    WEventMap::SetEventCamera(&camera);
    // Differs from both the camera's place and the path points, so it is clear which values come
    // from the event.
    const float position[3] = {7.0f, 8.0f, 9.0f};
    SetFrame(0.25f);

    WEventMap::TriggerEvent(110, position, nullptr, -1, -1);
    camera.Update();
    float target[3];
    camera.GetTarget(target);
    // The target was at rest on the origin, its goal, so any distance from it is due to the shake.
    EXPECT_GT(std::fabs(target[0]) + std::fabs(target[1]) + std::fabs(target[2]), 0.0f);

    camera.SetUserCode(5); // priority 2 is refused while 5 drives the camera
    WEventMap::TriggerEvent(111, position, nullptr, -1, -1);
    EXPECT_EQ(camera.GetMode(), kCameraSmooth);
    EXPECT_EQ(camera.GetUserCode(), 5);

    camera.SetUserCode(kCameraNoUserCode);
    WEventMap::TriggerEvent(111, position, nullptr, -1, -1);
    EXPECT_EQ(camera.GetMode(), kCameraPath);
    // An accepted path leaves its priority as the camera's user code, which later requests are
    // measured against.
    EXPECT_EQ(camera.GetUserCode(), 2);
    camera.Update();
    float eye[3];
    camera.GetEye(eye);
    // The first update shows the start of the path. Its points are absolute, so the event's
    // position is not added to them.
    ExpectVecNear(eye, 0, 0, 50);
    float goal[3];
    camera.GetTargetGoal(goal);
    ExpectVecNear(goal, 7, 8, 9); // no target curve: look at the event
}

TEST_F(WCameraMotion, TheListenerFollowsTheEye)
{
    LoopbackAudio audio;
    ASSERT_TRUE(audio.IsOpen());
    WCamera camera;
    camera.SetEyeGoal(3, 4, 5);
    camera.SetTargetGoal(3, 14, 5);
    camera.SetUpGoal(0, 0, 1);
    camera.Update();
    float position[3] = {};
    alGetListenerfv(AL_POSITION, position);
    ExpectVecNear(position, 0, 0, 0); // off until asked

    camera.SetListener(true);
    camera.Update();
    alGetListenerfv(AL_POSITION, position);
    ExpectVecNear(position, 3, 4, 0); // the listener has no height
    float orientation[6] = {};
    alGetListenerfv(AL_ORIENTATION, orientation);
    // The first three values are the viewing direction, from (3, 4, 5) to (3, 14, 5) at unit
    // length, and the last three are the up vector.
    ExpectVecNear(orientation, 0, 1, 0);
    ExpectVecNear(orientation + 3, 0, 0, 1);
}
