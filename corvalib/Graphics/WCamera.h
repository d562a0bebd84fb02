#pragma once
// The engine's 3D camera: an eye point, a target point and an up vector, the goals they move
// toward, a saved view, the projection's field of view and planes, and the derived forward,
// right and view-up vectors. Once a frame (it is a cycle updater) it moves in one of four modes:
// snap to the goals, approach them smoothly, follow a pair of Bezier curves, or read an animation
// mixer's streams; it can shake and place the audio listener. Apply hands projection and view to
// the render state. Main thread only; Apply needs the window's context current.
//
// Vectors are three floats in world units; the field of view is in degrees; times in seconds.
// A new camera is in snap mode with zero vectors: callers set eye, target and up (or their
// goals) before its first frame.

#include "corvalib/Events/WEventCamera.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "corvalib/Utils/WStreamable.h"

#include <cstdint>

class WAnimSet;
class WBezier;
class WDataStream;
struct WInputEvent;

// Camera modes.
constexpr int kCameraSnap = 1;
constexpr int kCameraSmooth = 2;
constexpr int kCameraPath = 3;
constexpr int kCameraAnim = 4;

// A user code of nothing driving the camera; every mode change sets it.
constexpr int16_t kCameraNoUserCode = -99;

// Two stick axes, each -1 to 1; `valid` when read from a device.
struct WStickInput
{
    bool valid = false;
    float axis[2] = {};
};

// Cursor positions this frame and the last, and two flags whose meaning the caller chooses
// (first: ignore the drag; second: zoom instead of orbiting).
struct WMouseDragState
{
    int16_t x = 0;
    int16_t y = 0;
    int16_t previousX = 0;
    int16_t previousY = 0;
    uint8_t ignore = 0;
    uint8_t zoom = 0;
};

class WCamera : public WCycleUpdater, public WStreamable, public WEventCamera
{
public:
    WCamera() = default;
    WCamera(const WCamera&) = delete;
    WCamera& operator=(const WCamera&) = delete;
    // Releases the path and the animation set, deleting what it owns.
    ~WCamera() override;

    // The per-frame step of the current mode, then the shake, the derived vectors and the
    // listener.
    void Update() override;
    virtual void Reset();
    // Input hooks for subclasses; false (not handled) here.
    virtual bool HandleInputEvent(const WInputEvent& event);
    virtual bool HandleWheel(int clicks);

    void GetEye(float* outEye) const override;
    void GetTarget(float* outTarget) const override;
    virtual void GetUp(float* outUp) const;
    virtual void GetEyeGoal(float* outEye) const;
    virtual void GetTargetGoal(float* outTarget) const;
    virtual void GetUpGoal(float* outUp) const;
    void GetRight(float* outRight) const override;
    void GetViewUp(float* outViewUp) const override;
    virtual float GetFov() const;
    virtual void GetFov(float* outFov) const;
    // The render state's logical width over its logical height.
    virtual float GetAspect() const;
    virtual void GetForwardAndRight(float* outForward, float* outRight) const;
    void GetForward(float* outForward) const override;

    // forward = unit (target - eye); up made unit; right = unit (forward × up); view-up =
    // unit (right × forward). A zero vector stays zero.
    virtual void UpdateVectors();

    virtual void SetEyeGoal(float x, float y, float z);
    virtual void SetEyeGoal(const float* eye);
    virtual void SetTargetGoal(float x, float y, float z);
    void SetTargetGoal(const float* target) override;
    virtual void SetUpGoal(float x, float y, float z);
    virtual void SetUpGoal(const float* up);
    // Each sets the point and then UpdateVectors.
    virtual void SetEye(float x, float y, float z);
    virtual void SetEye(const float* eye);
    virtual void SetTarget(float x, float y, float z);
    virtual void SetTarget(const float* target);
    virtual void SetUp(float x, float y, float z);
    virtual void SetUp(const float* up);

    // Eye, target and up into the saved view.
    virtual void SaveView();
    // The saved view into the goals.
    virtual void RestoreView();
    virtual void SetFov(float degrees);
    virtual void SetNearFar(float nearZ, float farZ);
    virtual float GetNear() const;
    virtual float GetFar() const;
    // The goals into eye, target and up (the derived vectors are left as they are).
    virtual void SnapToGoals();
    // Eye, target, up, forward, goals, saved view, field of view, planes, right, view-up, mode.
    virtual void CopyFrom(const WCamera& camera);

    // Keeps the curves (not owned; the target curve may be null) for a path of `duration`.
    virtual void SetPath(WBezier* eyeCurve, WBezier* targetCurve, float duration);
    // Owned curves of at most 50 points each; null target points give no target curve.
    void SetPathPoints(const float* eyePoints, int eyeCount, const float* targetPoints, int targetCount,
                       float duration) override;
    // Stops a running path and deletes owned curves.
    virtual void ReleasePath();
    // The path from the current eye (and target): both become the curves' first points.
    void PlayPathFromHere(float extraTime, bool loop) override;
    void PlayPath(bool loop) override;
    virtual void StopPath();
    void GetPath(WBezier** outEye, WBezier** outTarget) override;

    // Streams of the set give eye, target and up in animation mode (-1: (0, 0, 0), or (0, 1, 0)
    // for up). With `owns` the camera deletes the set and advances it every frame.
    virtual void SetAnimSet(WAnimSet* animSet, int eyeStream, int viewStream, int upStream, bool owns);
    virtual void ReleaseAnimSet();
    virtual void PlayAnim();
    virtual void StopAnim();
    virtual WAnimSet* GetAnimSet() const;
    // Plays a .wam from the streams "camera1", "camera1_view" and "camera1_up" (0, 1 and 2 for
    // any that is missing).
    virtual void LoadAnimation(const char* fileName);

    // The target jitters by up to magnitude, falling to 0 over the duration.
    void Shake(float duration, float magnitude) override;
    virtual void UpdateShake();
    // Any mode; the user code becomes kCameraNoUserCode.
    virtual void SetMode(int mode);
    virtual int GetMode() const;
    void SetUserCode(int16_t code) override;
    int16_t GetUserCode() const override;
    // Every update then places the audio listener at the eye.
    virtual void SetListener(bool on);

    // The goals take the current view, then the eye goal and up goal turn about the target goal.
    virtual void OrbitGoals(float yaw, float pitch);
    // Moves the eye goal's x and y by 100 units a second per axis past ±0.1.
    virtual void PanEyeGoal(const float* axes);
    // Moves the current target's x and y by 10 units a second.
    virtual void PanTarget(const float* axes);
    // Each axis past ±0.01 turns the goals by π radians a second at full tilt.
    virtual void HandleStick(const WStickInput& input);
    // Orbits, or zooms (the eye goal keeps 10 to 1000 units from the target goal; one step at
    // most halves or doubles the distance).
    virtual void HandleMouseDrag(const WMouseDragState& state);

    // The render state's perspective (field of view, logical width / height, near, far), then
    // its look-at from eye, target and up.
    virtual void Apply();
    // The look-at only.
    virtual void ApplyView();
    // point += (goal - point) · 5 · gRealDeltaSeconds, unclamped.
    virtual void SmoothApproach(float* point, const float* goal);

    // Layout: eye, target, up, forward, eye goal, target goal, up goal, saved eye, saved target,
    // saved up (3 floats each); fov, near, far; right, view-up; mode (u32), path duration, path
    // elapsed; loop (u8); eye and target curve present (u32 each) and each present curve; eye,
    // view and up stream (u32 each); user code (2 bytes); shake left, duration, magnitude;
    // listener (u8). Reading makes owned curves and leaves no animation set.
    void WriteToStream(WDataStream& stream) const override;
    bool ReadFromStream(WDataStream& stream) override;

protected:
    void UpdatePath();
    void UpdateAnim();

    float mEye[3] = {};
    float mTarget[3] = {};
    float mUp[3] = {};
    float mForward[3] = {};     // unit, eye to target
    float mEyeGoal[3] = {};
    float mTargetGoal[3] = {};
    float mUpGoal[3] = {};
    float mSavedEye[3] = {};
    float mSavedTarget[3] = {};
    float mSavedUp[3] = {};
    float mFov = 45.0f;         // degrees
    float mNear = 1.0f;
    float mFar = 40000.0f;
    float mRight[3] = {};       // unit forward × up
    float mViewUp[3] = {};      // unit right × forward
    int mMode = kCameraSnap;
    float mPathDuration = 0.0f;
    float mPathElapsed = 0.0f;
    bool mPathLoop = false;
    WBezier* mEyeBezier = nullptr;
    WBezier* mTargetBezier = nullptr;  // optional
    bool mOwnsPath = false;
    WAnimSet* mAnimSet = nullptr;
    bool mOwnsAnimSet = false;         // and advances it
    int mEyeStream = -1;
    int mViewStream = -1;
    int mUpStream = -1;
    int16_t mUserCode = kCameraNoUserCode;
    float mShakeLeft = -1.0f;
    float mShakeDuration = -1.0f;
    float mShakeMagnitude = 0.0f;
    bool mListener = false;
};

// The current camera: set by the model viewer, the game modes and each scene layer before it
// draws its particles; 3D sprites and particles face it. Owns nothing; null at start.
extern WCamera* CAMERA;
