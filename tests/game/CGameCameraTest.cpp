/*
 * Drives the game camera through scripted input and checks its look-at point, eye, distance,
 * scroll cursor and speeds, then how it is created from a settings file. A test sets the fake
 * window, pointer, keys and settings, lets the camera run a whole frame or a single step of one,
 * and compares the goals it heads for, since those change at once while the eye itself follows
 * gradually. Camera, game, settings, map and terrain are reached through globals, so the fixture
 * saves these, points them at its own objects and takes the camera down before the game. The file
 * tests write their settings into the working folder first, because the search is limited to it.
 */
#include "source/game/CGameCamera.h"

#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/game/CGameSettings.h"
#include "source/game/CVeskGame.h"
#include "source/sharedNetwork/CMap.h"
#include "tests/kit/SampleDataFolder.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/CameraSettingsWriter.h"
#include "tools/writers/SlbWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// Window, pointer, keys and clock as a test sets them.
class FakeCameraInput final : public CGameCameraInput
{
public:
    bool IsWindowActive() const override { return mWindowActive; }
    // Half-open ranges: with the default size, x runs from 0 to 1023 and y from 0 to 767, so -1 is
    // outside and 1023 is the last column.
    bool IsPointInWindow(int x, int y) const override { return x >= 0 && y >= 0 && x < mWidth && y < mHeight; }
    int GetMouseX() const override { return mMouseX; }
    int GetMouseY() const override { return mMouseY; }
    bool IsKeyDown(int keyCode) const override { return mKeys.count(keyCode) != 0; }
    // The movement is written even when no drag is on; the return value alone tells whether it
    // counts.
    bool GetDrag(int* outDx, int* outDy) const override
    {
        *outDx = mDragX;
        *outDy = mDragY;
        return mDragging;
    }
    bool IsInterfaceControlHeld() const override { return mControlHeld; }
    bool IsTextEntryFocused() const override { return mTextFocused; }
    bool IsChatFocused() const override { return mChatFocused; }
    float GetFrameSeconds() const override { return mFrameSeconds; }
    void GetScreenSize(int* outWidth, int* outHeight) const override
    {
        *outWidth = mWidth;
        *outHeight = mHeight;
    }
    bool BattleWorldExists() const override { return mBattleWorld; }

    bool mWindowActive = true;
    int mWidth = 1024;
    int mHeight = 768;
    // The pointer starts at the middle of the 1024 × 768 window, far from the edge zones, so a
    // test that leaves it alone gets no scrolling.
    int mMouseX = 512;
    int mMouseY = 384;
    std::set<int> mKeys;
    bool mDragging = false;
    int mDragX = 0;
    int mDragY = 0;
    bool mControlHeld = false;
    bool mTextFocused = false;
    bool mChatFocused = false;
    // A tenth of a second per frame, fixed so that the expected scroll and turn amounts can be
    // worked out by hand.
    float mFrameSeconds = 0.1f;
    bool mBattleWorld = false;
};

// Looking along +y and down at 45 degrees: right is +x, flattened forward is +y.
CameraSettingsRecord MakeRecord()
{
    // Zeroed first, so fields not set below are 0; the look-at point is therefore the origin, and
    // movements can be read directly as coordinates.
    CameraSettingsRecord record{};
    record.up[2] = 1.0f;
    record.eye[1] = -1000.0f;
    // The eye offset (0, -1000, 1000) is about 1414 long, not the 2000 given as the distance.
    // Tests that only turn the camera see the 1414 offset; those that move it or set a distance
    // see the eye placed at that distance.
    record.eye[2] = 1000.0f;
    record.distance = 2000.0f;
    // Differs from the near plane's 500 on purpose: if this value were taken as the minimum
    // distance, the checks for 500 would fail.
    record.unused40 = 123.0f;
    record.maxDistance = 5000.0f;
    record.zoomSpeed = 100.0f;
    record.rotationSpeed = 2.0f;
    record.edgeFraction = 0.02f;
    record.panSpeed = 10.0f;
    record.nearClip = 500.0f;
    record.farClip = 40000.0f;
    return record;
}

class CGameCameraTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Makes lookups find the files a test writes in the working folder, not a file of the same
        // name elsewhere.
        SearchWorkingFolderOnly();
        mSettings.SetDefaults();
        // Neither percentage is 100 and the two differ, so a speed that skips its percentage, or
        // takes the other one, gives a wrong number.
        mSettings.mCameraSpeed = 50;
        mSettings.mRotationSpeed = 200;
        mSettings.mMouseMovesCamera = true;
        mSettings.mInvertCameraX = false;
        mSettings.mInvertCameraY = false;
        gGameSettings = &mSettings;
        // Without a map and terrain there is no ground to lift the look-at point, so the movement
        // tests work on plain coordinates.
        gMap = nullptr;
        gTerrain = nullptr;
        gRealDeltaSeconds = 0.1f;
        mGame = std::make_unique<CVeskGame>();
        // Built last, after the settings and the game are in place. It is handed a pointer to
        // mInput, so later changes to the fake reach it without rebuilding.
        mCamera = std::make_unique<CGameCamera>(MakeRecord(), &mInput);
    }

    void TearDown() override
    {
        // The camera goes before the game, the reverse of the order in SetUp. The call below
        // removes a camera that a test made through CreateGameCamera, which is separate from
        // mCamera, and must also cope with there being none.
        mCamera.reset();
        mGame.reset();
        DeleteGameCamera();
    }

    // Desired look-at movement of one frame.
    std::vector<float> ScrollOnce()
    {
        float before[3];
        // Reads the goal rather than the current position, so one frame shows its full step with
        // no smoothing in it. Height is left out of the result, as scrolling is measured in x and
        // y.
        mCamera->GetTargetGoal(before);
        mCamera->Update();
        float after[3];
        mCamera->GetTargetGoal(after);
        return {after[0] - before[0], after[1] - before[1]};
    }

    // Full-speed scroll of one frame at the fixture's pan speed of 5 (10 × 50 %). At distance 2000
    // this is sqrt(20000) × 0.1 × 5, about 70.7 units. It follows the current distance, so take it
    // before anything zooms.
    float Speed() const { return std::sqrt(mCamera->GetDistance() * 10.0f) * mInput.mFrameSeconds * 5.0f; }

    // Members are destroyed in reverse order, so these saved globals, declared first, go last,
    // after the camera, game, input and settings that the globals may point to.
    ScopedGlobal<CGameSettings*> mSavedSettings{gGameSettings};
    ScopedGlobal<CMap*> mSavedMap{gMap};
    ScopedGlobal<WTerrain*> mSavedTerrain{gTerrain};
    ScopedGlobal<float> mSavedDelta{gRealDeltaSeconds};
    ScopedGlobal<WCamera*> mSavedCamera{CAMERA};
    ScopedGlobal<ICameraSpeeds*> mSavedSpeeds{gCameraSpeeds};
    CGameSettings mSettings;
    // Declared before mCamera, which keeps a pointer to it, so the input outlives the camera.
    FakeCameraInput mInput;
    std::unique_ptr<CVeskGame> mGame;
    std::unique_ptr<CGameCamera> mCamera;
};

TEST_F(CGameCameraTest, InitTakesTheRecordAndTheSpeedSettings)
{
    const CGameCamera::Settings& settings = mCamera->GetSettings();
    EXPECT_EQ(settings.minDistance, 500.0f);  // the near plane, not the record's byte 40
    EXPECT_EQ(settings.maxDistance, 5000.0f);
    EXPECT_EQ(settings.edgeFraction, 0.02f);
    EXPECT_FLOAT_EQ(settings.panSpeed, 5.0f);       // 10 × 50 %
    EXPECT_FLOAT_EQ(settings.rotationSpeed, 4.0f);  // 2 × 200 %
    EXPECT_EQ(mCamera->GetBasePanSpeed(), 10.0f);
    EXPECT_EQ(mCamera->GetBaseRotationSpeed(), 2.0f);
    EXPECT_EQ(mCamera->GetDistance(), 2000.0f);
    EXPECT_EQ(mCamera->GetFov(), 45.0f);
    EXPECT_EQ(mCamera->GetNear(), 500.0f);
    EXPECT_EQ(mCamera->GetFar(), 40000.0f);
    EXPECT_EQ(mCamera->GetMode(), kCameraSmooth);
    EXPECT_TRUE(mCamera->IsActive());
    EXPECT_EQ(mCamera->GetScrollCursor(), kScrollCursorNone);
    EXPECT_TRUE(mCamera->HoldsOnInterface());
    float minimum[3];
    float maximum[3];
    mCamera->GetBounds(minimum, maximum);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(minimum[i], -1000000.0f);
        EXPECT_EQ(maximum[i], 1000000.0f);
    }

    // Set before the temporary camera is built, so that this camera starts with the battle world
    // present.
    mInput.mBattleWorld = true;
    EXPECT_FALSE(CGameCamera(MakeRecord(), &mInput).HoldsOnInterface());
}

// The options reach the camera while it exists: its speeds become the record's times the new
// percents (not the speeds it had), and scrolling follows them from the next frame.
TEST_F(CGameCameraTest, TheOptionsSetTheSpeedsFromTheRecordWhileTheCameraExists)
{
    ASSERT_EQ(gCameraSpeeds, mCamera.get());
    // The new speeds start from the record's 10 and 2: 10 × 150 % = 15 and 2 × 25 % = 0.5. Scaling
    // the current 5 and 4 instead would give 7.5 and 1.
    gCameraSpeeds->SetSpeedPercents(150, 25);
    EXPECT_FLOAT_EQ(mCamera->GetSettings().panSpeed, 15.0f);
    EXPECT_FLOAT_EQ(mCamera->GetSettings().rotationSpeed, 0.5f);
    // Going to 100 % after other values must give back the record's speeds exactly, which shows
    // that changes do not pile up.
    gCameraSpeeds->SetSpeedPercents(100, 100);
    EXPECT_FLOAT_EQ(mCamera->GetSettings().panSpeed, 10.0f);
    EXPECT_FLOAT_EQ(mCamera->GetSettings().rotationSpeed, 2.0f);

    mInput.mMouseX = 0; // the left edge: full speed
    mInput.mMouseY = 384;
    const std::vector<float> moved = ScrollOnce();
    // Speed() assumes a pan speed of 5, but it is now 10, hence the factor 2. The length of the
    // move is compared, so its direction does not matter here.
    EXPECT_NEAR(std::hypot(moved[0], moved[1]), Speed() * 2.0f, 1e-3f) << "twice the fixture's 50 %";

    mCamera.reset();
    EXPECT_EQ(gCameraSpeeds, nullptr) << "a deleted camera is no longer the options'";
}

TEST_F(CGameCameraTest, EdgesScrollByHowDeepThePointerLiesAndNameTheirCursor)
{
    // 1024 × 768 at 0.02: Kx = trunc(20.48 + 1.5) = 21, Ky = trunc(15.36 + 1.5) = 16.
    struct Case
    {
        const char* mName;
        int mX;
        int mY;
        // Share of full speed, 1 - d / K, where d is the pointer's distance in pixels from the
        // edge and K the zone's depth. At x = 20 on the left it is 1 - 20/21, about 0.048, and at
        // x = 21 it reaches 0.
        float mRight;    // times the speed
        float mForward;
        int mCursor;
    };
    // The right and bottom zones count from the last pixel: x = 1023 is d = 0, x = 1003 is d = 20
    // and x = 1002 is d = 21, just out. In a corner both axes run at full speed; the diagonal is
    // not shortened.
    const Case cases[] = {
        {"left edge, full speed", 0, 384, -1.0f, 0.0f, kScrollCursorLeft},
        {"inside the left zone", 20, 384, -(1.0f - 20.0f / 21.0f), 0.0f, kScrollCursorLeft},
        {"just past the left zone", 21, 384, 0.0f, 0.0f, kScrollCursorNone},
        {"right edge, full speed", 1023, 384, 1.0f, 0.0f, kScrollCursorRight},
        {"first column of the right zone", 1003, 384, 1.0f - 20.0f / 21.0f, 0.0f, kScrollCursorRight},
        {"just before the right zone", 1002, 384, 0.0f, 0.0f, kScrollCursorNone},
        {"top edge", 512, 0, 0.0f, 1.0f, kScrollCursorTop},
        {"just past the top zone", 512, 16, 0.0f, 0.0f, kScrollCursorNone},
        {"bottom edge", 512, 767, 0.0f, -1.0f, kScrollCursorBottom},
        {"left and top", 0, 0, -1.0f, 1.0f, kScrollCursorLeftTop},
        {"right and top", 1023, 0, 1.0f, 1.0f, kScrollCursorRightTop},
        {"left and bottom", 0, 767, -1.0f, -1.0f, kScrollCursorLeftBottom},
        {"right and bottom", 1023, 767, 1.0f, -1.0f, kScrollCursorRightBottom},
    };
    for (const Case& c : cases)
    {
        // A fresh camera per case starts from the origin and distance 2000 again, so no case
        // inherits the scrolling of the one before.
        mCamera = std::make_unique<CGameCamera>(MakeRecord(), &mInput);
        mInput.mMouseX = c.mX;
        mInput.mMouseY = c.mY;
        // Taken before the frame runs, from the distance that the frame will scroll with.
        const float speed = Speed();
        const std::vector<float> moved = ScrollOnce();
        EXPECT_NEAR(moved[0], c.mRight * speed, 1e-3f) << c.mName;
        EXPECT_NEAR(moved[1], c.mForward * speed, 1e-3f) << c.mName;
        EXPECT_EQ(mCamera->GetScrollCursor(), c.mCursor) << c.mName;
    }
}

TEST_F(CGameCameraTest, ScrollingStopsWhereTheWindowOrTheInterfaceHasThePointer)
{
    struct Case
    {
        const char* mName;
        // Receives the camera as well as the input, because the inactive case has to change the
        // camera itself, after it is built.
        void (*mApply)(FakeCameraInput&, CGameCamera&);
        bool mScrolls;
    };
    const Case cases[] = {
        {"pointer on the left edge", [](FakeCameraInput&, CGameCamera&) {}, true},
        {"window not active", [](FakeCameraInput& in, CGameCamera&) { in.mWindowActive = false; }, false},
        {"pointer outside the window", [](FakeCameraInput& in, CGameCamera&) { in.mMouseX = -1; }, false},
        {"a control held pressed", [](FakeCameraInput& in, CGameCamera&) { in.mControlHeld = true; }, false},
        {"camera inactive", [](FakeCameraInput&, CGameCamera& camera) { camera.SetActive(false); }, false},
    };
    for (const Case& c : cases)
    {
        // Undoes what the previous case changed. The object is assigned in place, so its address,
        // which the camera holds, stays the same.
        mInput = FakeCameraInput();
        mInput.mMouseX = 0;
        mCamera = std::make_unique<CGameCamera>(MakeRecord(), &mInput);
        c.mApply(mInput, *mCamera);
        const std::vector<float> moved = ScrollOnce();
        // Movement and cursor must agree: a blocked edge may neither scroll nor leave an arrow
        // cursor showing.
        EXPECT_EQ(moved[0] != 0.0f, c.mScrolls) << c.mName;
        EXPECT_EQ(mCamera->GetScrollCursor() != kScrollCursorNone, c.mScrolls) << c.mName;
    }

    // In a battle a held control does not stop the edges.
    mInput = FakeCameraInput();
    mInput.mMouseX = 0;
    // Set before the camera is built, as in the init test, where a camera made with the battle
    // world present does not hold on the interface.
    mInput.mBattleWorld = true;
    mInput.mControlHeld = true;
    mCamera = std::make_unique<CGameCamera>(MakeRecord(), &mInput);
    EXPECT_LT(ScrollOnce()[0], 0.0f);
}

TEST_F(CGameCameraTest, ArrowKeysScrollAsEdgesUnlessTheChatHasTheKeyboard)
{
    mSettings.mMouseMovesCamera = false;
    mInput.mMouseX = 0;  // would scroll, but the pointer counts as the screen centre
    EXPECT_EQ(ScrollOnce()[0], 0.0f);
    EXPECT_EQ(mCamera->GetScrollCursor(), kScrollCursorNone);

    // The pointer is still at x = 0 but ignored, so this movement comes from the keys alone. A
    // held key scrolls at full speed, like a pointer right at the edge.
    mInput.mKeys = {kCameraKeyLeft, kCameraKeyUp};
    const float speed = Speed();
    const std::vector<float> moved = ScrollOnce();
    EXPECT_NEAR(moved[0], -speed, 1e-3f);
    EXPECT_NEAR(moved[1], speed, 1e-3f);
    EXPECT_EQ(mCamera->GetScrollCursor(), kScrollCursorLeftTop);

    mInput.mChatFocused = true;
    EXPECT_EQ(ScrollOnce()[0], 0.0f);
    mInput.mChatFocused = false;

    // With Ctrl the arrows turn the camera instead.
    mInput.mKeys = {kCameraKeyRight, kCameraKeyRightCtrl};
    // Both values must be exactly 0: the turn moves the eye around the look-at point and leaves
    // that point where it was.
    const std::vector<float> turned = ScrollOnce();
    EXPECT_EQ(turned[0], 0.0f);
    EXPECT_EQ(turned[1], 0.0f);
    EXPECT_EQ(mCamera->GetScrollCursor(), kScrollCursorNone);
}

TEST_F(CGameCameraTest, AnyPauseLevelStopsScrollAndKeyZoomButTheCameraStillClampsAndMoves)
{
    // Two levels are tried because a check for level 1 alone would let scrolling through at level
    // 2.
    for (const int level : {1, 2})
    {
        mCamera = std::make_unique<CGameCamera>(MakeRecord(), &mInput);
        mGame->SetPauseLevel(level);
        mInput.mMouseX = 0;
        mInput.mKeys = {kCameraKeyZoomOut};
        const float min[3] = {100.0f, 200.0f, 0.0f};
        const float max[3] = {300.0f, 400.0f, 0.0f};
        // The look-at point starts at (0, 0), outside these bounds, so the paused frame has to
        // pull it to the nearest corner, (100, 200).
        mCamera->SetBounds(min, max);
        float eyeBefore[3];
        mCamera->GetEye(eyeBefore);
        mCamera->Update();
        float target[3];
        mCamera->GetTargetGoal(target);
        EXPECT_EQ(target[0], 100.0f) << "pause level " << level;
        EXPECT_EQ(target[1], 200.0f) << "pause level " << level;
        EXPECT_EQ(mCamera->GetDistance(), 2000.0f) << "pause level " << level;
        // The cursor is what shows that the edge was ignored: a scroll to the left would have been
        // clamped to x = 100 as well.
        EXPECT_EQ(mCamera->GetScrollCursor(), kScrollCursorNone);
        float eyeAfter[3];
        mCamera->GetEye(eyeAfter);
        // Clamping moves the eye's goal along x together with the look-at point, so even a paused
        // frame must bring the eye nearer to it.
        EXPECT_NE(eyeAfter[0], eyeBefore[0]) << "the eye approaches its goal";
    }
    // The zoom-out key is still held, so the first frame without a pause must increase the
    // distance.
    mGame->ClearPauseLevel();
    mCamera->Update();
    EXPECT_GT(mCamera->GetDistance(), 2000.0f);
}

TEST_F(CGameCameraTest, ALockedCameraTakesNoPlayerControlButStillFollowsTheMode)
{
    mCamera->SetLocked(true);
    // An edge, a zoom key and a drag at once: none of them moves a locked camera.
    mInput.mMouseX = 0;
    mInput.mKeys = {kCameraKeyZoomOut};
    mInput.mDragging = true;
    mInput.mDragX = 100;
    float eyeBefore[3];
    // The goal is compared rather than the smoothed eye, so a turn would show at once and not be
    // hidden by the gradual approach.
    mCamera->GetEyeGoal(eyeBefore);
    EXPECT_EQ(ScrollOnce(), (std::vector<float>{0.0f, 0.0f}));
    float eyeAfter[3];
    mCamera->GetEyeGoal(eyeAfter);
    EXPECT_EQ(eyeAfter[0], eyeBefore[0]) << "no turn";
    EXPECT_EQ(mCamera->GetScrollCursor(), kScrollCursorNone);
    // A refused zoom returns false, so the caller can tell it from one that ran.
    EXPECT_FALSE(mCamera->Zoom(3));
    EXPECT_EQ(mCamera->GetDistance(), 2000.0f);
    // The mode's own moves and distances still apply.
    const float point[3] = {700.0f, 800.0f, 0.0f};
    mCamera->MoveTo(point);
    mCamera->SetDistance(3000.0f);
    mCamera->Update();
    float target[3];
    mCamera->GetTargetGoal(target);
    // The pointer is still on the left edge; a scroll during this frame would have made the value
    // less than 700.
    EXPECT_EQ(target[0], 700.0f);
    EXPECT_EQ(mCamera->GetDistance(), 3000.0f);

    mCamera->SetLocked(false);
    // The drag has to end first, because edges and arrows do not scroll while the pointer turns
    // the camera.
    mInput.mDragging = false;
    EXPECT_LT(ScrollOnce()[0], 0.0f) << "unlocked, the left edge scrolls again";
}

TEST_F(CGameCameraTest, BoundsKeepTheLookAtPointInsideFromTheNextFrame)
{
    float target[3] = {50000.0f, -70000.0f, 0.0f};
    // Moved far out before the bounds exist; the next Update, not SetBounds, is relied on to bring
    // the point back. x = 50000 becomes the maximum 9000 and y = -70000 the minimum 2000.
    mCamera->MoveTo(target);
    const float min[3] = {1000.0f, 2000.0f, 0.0f};
    const float max[3] = {9000.0f, 8000.0f, 0.0f};
    mCamera->SetBounds(min, max);
    mCamera->Update();
    mCamera->GetTargetGoal(target);
    EXPECT_EQ(target[0], 9000.0f);
    EXPECT_EQ(target[1], 2000.0f);
    // The eye keeps its offset and the distance.
    float eye[3];
    mCamera->GetEyeGoal(eye);
    const float offset = std::hypot(eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]);
    EXPECT_NEAR(offset, 2000.0f, 0.5f);
    // The recorded eye has no sideways offset, so it must end at the same x as the clamped look-at
    // point.
    EXPECT_NEAR(eye[0], 9000.0f, 1e-2f);
}

TEST_F(CGameCameraTest, ZoomStepsByTheNotchesWithinTheDistanceLimits)
{
    // Zero notches count as a handled zoom, although the distance stays the same.
    EXPECT_TRUE(mCamera->Zoom(0));
    EXPECT_EQ(mCamera->GetDistance(), 2000.0f);
    ASSERT_TRUE(mCamera->Zoom(1));
    // One notch takes zoom speed × distance × 0.00001 off: 100 × 2000 × 0.00001 = 2, leaving 1998.
    // Positive notches bring the eye closer.
    EXPECT_FLOAT_EQ(mCamera->GetDistance(), 2000.0f - 100.0f * 2000.0f * 0.00001f);
    ASSERT_TRUE(mCamera->Zoom(-3));
    EXPECT_GT(mCamera->GetDistance(), 2000.0f);

    // A step far too large still succeeds and stops at the limit, 500 going in and 5000 going out,
    // so the distance cannot pass through zero.
    EXPECT_TRUE(mCamera->Zoom(100000));
    EXPECT_EQ(mCamera->GetDistance(), 500.0f);
    EXPECT_TRUE(mCamera->Zoom(-100000));
    EXPECT_EQ(mCamera->GetDistance(), 5000.0f);
    // SetDistance has the same limits as Zoom, so 10 becomes 500. The eye's goal must follow
    // straight away, with no Update in between.
    mCamera->SetDistance(10.0f);
    EXPECT_EQ(mCamera->GetDistance(), 500.0f);
    float eye[3];
    float target[3];
    mCamera->GetEyeGoal(eye);
    mCamera->GetTargetGoal(target);
    EXPECT_NEAR(std::hypot(eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]), 500.0f, 0.1f);

    mCamera->SetActive(false);
    EXPECT_FALSE(mCamera->Zoom(1));
    EXPECT_EQ(mCamera->GetDistance(), 500.0f);
}

TEST_F(CGameCameraTest, MinusAndEqualsZoomWhileNoTextEntryHasTheKeyboard)
{
    mInput.mKeys = {kCameraKeyZoomOut};
    mCamera->KeyboardZoom();
    EXPECT_GT(mCamera->GetDistance(), 2000.0f);
    const float out = mCamera->GetDistance();
    mInput.mKeys = {kCameraKeyZoomIn};
    mCamera->KeyboardZoom();
    EXPECT_LT(mCamera->GetDistance(), out);
    const float in = mCamera->GetDistance();
    // The zoom-in key stays held, so the unchanged distance is due to the text entry having the
    // keyboard.
    mInput.mTextFocused = true;
    mCamera->KeyboardZoom();
    EXPECT_EQ(mCamera->GetDistance(), in);
}

TEST_F(CGameCameraTest, InvertSettingsNegateOnlyTheirOwnAxis)
{
    struct Case
    {
        bool mInvertX;
        bool mInvertY;
    };
    // All four combinations are run, so a setting that also flips the other axis, or two that
    // cancel out, would show.
    const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases)
    {
        mSettings.mInvertCameraX = c.mInvertX;
        mSettings.mInvertCameraY = c.mInvertY;
        // Ctrl + Left turns about the vertical axis: the eye swings in x. Ctrl + Down tilts.
        mCamera = std::make_unique<CGameCamera>(MakeRecord(), &mInput);
        mInput.mKeys = {kCameraKeyLeftCtrl, kCameraKeyLeft};
        mCamera->ScrollAndRotate();
        float eye[3];
        mCamera->GetEyeGoal(eye);
        const bool swungPositiveX = eye[0] > 0.0f;
        EXPECT_NEAR(eye[2], 1000.0f, 1e-2f) << "yaw keeps the height";

        // A new camera, so the yaw above does not carry over and x is 0 again before the tilt.
        mCamera = std::make_unique<CGameCamera>(MakeRecord(), &mInput);
        mInput.mKeys = {kCameraKeyLeftCtrl, kCameraKeyDown};
        mCamera->ScrollAndRotate();
        mCamera->GetEyeGoal(eye);
        // The eye starts 45 degrees up, 1414 away. Tilting by 0.24 radians, about 13.75 degrees,
        // lowers it to 1000 × (cos 0.24 - sin 0.24), about 734; inverted, it rises to about 1209.
        const bool rose = eye[2] > 1000.0f;
        EXPECT_NEAR(eye[0], 0.0f, 1e-2f) << "pitch keeps the side";

        // Left turns by +600 × 0.1 × 4 × 0.001 = 0.24 radians, anticlockwise seen from above: the
        // eye at (0, −1000) swings towards +x. Down tilts by +0.24 about the right axis: the eye sinks.
        EXPECT_EQ(swungPositiveX, !c.mInvertX) << "invert x " << c.mInvertX << ", y " << c.mInvertY;
        EXPECT_EQ(rose, c.mInvertY) << "invert x " << c.mInvertX << ", y " << c.mInvertY;
    }
}

TEST_F(CGameCameraTest, APointerDragTurnsByItsMovement)
{
    mInput.mDragging = true;
    mInput.mDragX = 100;
    mInput.mKeys = {kCameraKeyLeft};  // arrows do not scroll while turning
    mCamera->ScrollAndRotate();
    float eye[3];
    mCamera->GetEyeGoal(eye);
    // 100 pixels × 4 × 0.001 = 0.4 radians about the vertical axis.
    EXPECT_NEAR(std::atan2(eye[0], -eye[1]), 0.4f, 1e-4f);
    float target[3];
    mCamera->GetTargetGoal(target);
    EXPECT_EQ(target[0], 0.0f);
}

TEST_F(CGameCameraTest, KeepAboveGroundWithAndWithoutAMap)
{
    float point[3] = {5000.0f, 5000.0f, 10.0f};
    // With no map the function returns 0 and leaves the point as it was, even though its height is
    // 10.
    EXPECT_EQ(mCamera->KeepAboveGround(point), 0.0f);
    EXPECT_EQ(point[2], 10.0f);

    WTerrain terrain;
    terrain.SetHeightScale(75.0f);
    // Grid point (5, 5) lies at world (5000, 5000), which is where the hill cases look.
    terrain.SetGridSpacing(1000.0f);
    terrain.Flatten(kTerrainZeroHeight);
    gTerrain = &terrain;
    CMap map;
    gMap = &map;
    ASSERT_TRUE(map.SetSize(20, 20, 0));
    terrain.SetHeight(5, 5, 137);  // 750 units

    struct Case
    {
        // The result is the larger of the point's own height and max(ground, floor 125) + 500.
        // Hill: 750 + 500 = 1250. Flat or outside the map: 125 + 500 = 625.
        const char* mName;
        float mX;
        float mZ;
        float mResult;
    };
    // Minimum distance 500, ground floor 500 − 375 = 125.
    const Case cases[] = {
        {"below a hill: raised to hill + minimum", 5000.0f, 10.0f, 1250.0f},
        {"above a hill: kept", 5000.0f, 2000.0f, 2000.0f},
        {"flat ground: the ground floor counts", 15000.0f, -50.0f, 625.0f},
        {"outside the map: height 0", -3000.0f, 0.0f, 625.0f},
    };
    for (const Case& c : cases)
    {
        float p[3] = {c.mX, 5000.0f, c.mZ};
        // The height is both returned and written into the point; x must stay as it was.
        EXPECT_FLOAT_EQ(mCamera->KeepAboveGround(p), c.mResult) << c.mName;
        EXPECT_FLOAT_EQ(p[2], c.mResult) << c.mName;
        EXPECT_EQ(p[0], c.mX) << c.mName;
    }

    // The look-at point floats the minimum distance over the ground.
    const float hill[3] = {5000.0f, 5000.0f, 0.0f};
    // Given at height 0, the point must come out at 1250, so MoveTo applies the same ground rule.
    mCamera->MoveTo(hill);
    float target[3];
    mCamera->GetTargetGoal(target);
    EXPECT_FLOAT_EQ(target[2], 1250.0f);
    // Both globals point to locals of this test. They are cleared before those go out of scope,
    // because TearDown still destroys the camera and the game afterwards.
    gMap = nullptr;
    gTerrain = nullptr;
}

using CGameCameraFileTest = CGameCameraTest;

TEST_F(CGameCameraFileTest, CreateMakesTheCameraFromTheFirstRecord)
{
    CameraSettingsRecord record = MakeRecord();
    record.maxDistance = 7777.0f;
    SlbWriter longer;  // a longer record is taken, its first 76 bytes read
    const uint32_t offset = longer.AddRecord(100);
    // Fills the start of the 100-byte record; the bytes after it are extra and must not stop the
    // load.
    longer.Write(offset, &record, sizeof(record));
    ASSERT_TRUE(WriteWholeFile(kGameCameraFile, longer.Finish()));
    ASSERT_TRUE(CreateGameCamera(&mInput));
    ASSERT_NE(gGameCamera, nullptr);
    EXPECT_EQ(gGameCamera->GetSettings().maxDistance, 7777.0f);

    // A second camera replaces the first; deleting clears CAMERA when it names the camera.
    ASSERT_TRUE(CameraSettingsWriter(MakeRecord()).Save(kGameCameraFile));
    ASSERT_TRUE(CreateGameCamera(&mInput));
    EXPECT_EQ(gGameCamera->GetSettings().maxDistance, 5000.0f);
    // CAMERA is set by hand here so that deletion has something to clear; otherwise it would be
    // left pointing to a deleted object.
    CAMERA = gGameCamera;
    DeleteGameCamera();
    EXPECT_EQ(gGameCamera, nullptr);
    EXPECT_EQ(CAMERA, nullptr);
}

TEST_F(CGameCameraFileTest, TheSampleSettingsMakeACameraAboveTheMapMiddle)
{
    // The sample is copied into the working folder under the name the loader uses, since SetUp
    // limits the search to that folder.
    ASSERT_TRUE(WriteWholeFile(kGameCameraFile, ReadFileBytes(SampleDataFolder() / kGameCameraFile)));
    ASSERT_TRUE(CreateGameCamera(&mInput));
    float target[3];
    gGameCamera->GetTargetGoal(target);
    EXPECT_EQ(target[0], 64000.0f);
    EXPECT_EQ(target[1], 64000.0f);
    const CGameCamera::Settings& settings = gGameCamera->GetSettings();
    // The settings are checked by their order and sign rather than by exact values: the starting
    // distance must lie strictly between the limits, and the edge zone and pan speed must be above
    // zero.
    EXPECT_LT(settings.minDistance, gGameCamera->GetDistance());
    EXPECT_LT(gGameCamera->GetDistance(), settings.maxDistance);
    EXPECT_GT(settings.edgeFraction, 0.0f);
    EXPECT_GT(settings.panSpeed, 0.0f);
}

TEST_F(CGameCameraFileTest, BadFilesLeaveTheModeWithoutACamera)
{
    const std::vector<uint8_t> good = CameraSettingsWriter(MakeRecord()).Build();
    SlbWriter shortRecord;
    // Four bytes short of the 76-byte record, just enough to be refused.
    shortRecord.AddRecord(72);
    std::vector<uint8_t> notANumber = good;
    const uint32_t nan = 0x7FC00000u;
    // Overwrites the edge fraction, a float at byte 60, with the bits of a quiet NaN. The record
    // lies at the start of the built file, so the offset within the record is also the offset in
    // the file.
    std::memcpy(notANumber.data() + 60, &nan, 4);
    struct Case
    {
        const char* mName;
        std::vector<uint8_t> mBytes;  // empty: no file
        const char* mLogged;
    };
    // The third case keeps the first 76 bytes of a good file, so the record's bytes are there but
    // what follows them in the file is cut off.
    const Case cases[] = {
        {"missing", {}, "could not be loaded"},
        {"record of 72 bytes", shortRecord.Finish(), "72 bytes, shorter than the 76-byte record"},
        {"not a slb file", std::vector<uint8_t>(good.begin(), good.begin() + 76), "could not be loaded"},
        {"edge fraction not a number", notANumber, "the value at byte 60 is not a finite number"},
    };
    for (const Case& c : cases)
    {
        // Removes the file of the previous case, which would otherwise be loaded in the missing
        // case. Removing a file that does not exist is no error here.
        std::filesystem::remove(kGameCameraFile);
        if (!c.mBytes.empty())
        {
            ASSERT_TRUE(WriteWholeFile(kGameCameraFile, c.mBytes)) << c.mName;
        }
        EXPECT_FALSE(CreateGameCamera(&mInput)) << c.mName;
        // The fixture's own mCamera exists all along but is not the global one, so the global must
        // stay null after a failed load.
        EXPECT_EQ(gGameCamera, nullptr) << c.mName;
        EXPECT_NE(ReadLog().find(c.mLogged), std::string::npos) << c.mName;
    }
    EXPECT_NE(ReadLog().find("The game runs without a camera"), std::string::npos);
}
} // namespace
