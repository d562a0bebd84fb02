/*
 * Turns yaw, pitch and radius into eye and target goals, which the base camera then works towards
 * in its own step. Input changes the angles at once through Rotate or sets speeds through SetSpin,
 * and Update applies those speeds by frame time. While an object is followed, its position
 * replaces the angles and radius every frame. The radius starts at 0 and Update asserts that it is
 * not, so Reset or SetRadius must come first.
 */
#include "corvalib/Debug/WViewerCamera.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WVectorMath.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr float kTwoPi = 6.2831855f;
// Staying below 90 degrees keeps the view direction from becoming parallel to the up vector, where
// the orientation would be undefined.
constexpr float kMaxPitch = 1.0471976f;
constexpr float kMaxSpin = 0.06f;

float SpinSpeed(float input)
{
    // Examples: 0.02 gives 0, 0.1 gives 0.05, and 0.2 gives 0.1, which is cut to 0.06.
    if (std::fabs(input) < 0.03f)
        return 0.0f;
    return std::clamp(input * 0.5f, -kMaxSpin, kMaxSpin);
}

// Moves speed toward 0 by step, stopping there.
float Decay(float speed, float step)
{
    if (speed > 0.0f)
        return std::max(0.0f, speed - step);
    return std::min(0.0f, speed + step);
}
} // namespace

void WViewerCamera::Update()
{
    if (!mFrozen)
    {
        WASSERT(mRadius != 0);
        if (mFollowed)
        {
            const float* position = mFollowed->GetPosition();
            // This also clears the speeds, so a spin has no effect while following. The radius is
            // the length of the position plus the margin: (300, 0, 400) with margin 50 gives 550.
            SetAnglesFromVector(position);
            mRadius = std::sqrt(position[0] * position[0] + position[1] * position[1] + position[2] * position[2]) +
                      mFollowMargin;
        }
        const float dt = gFrameDeltaSeconds;
        mYaw += mYawSpeed * 50.0f * dt;
        mPitch += mPitchSpeed * 50.0f * dt;
        ClampAngles();
        // At 15 frames a second or more a spin runs on until something stops it. At 10 frames a
        // second dt is 0.1, above the 0.06 limit, so it ends in one frame.
        if (gAverageFramesPerSecond < 15.0f)
        {
            mYawSpeed = Decay(mYawSpeed, dt);
            mPitchSpeed = Decay(mPitchSpeed, dt);
        }
        float v[3];
        VectorFromAngles(v, mRadius, mYaw, mPitch);
        // The angles are built with y as height, so y and z trade places when z is up.
        // SetAnglesFromVector makes the same swap in reverse.
        if (mZUp)
            std::swap(v[1], v[2]);
        SetTargetGoal(mTargetOffset);
        SetEyeGoal(mTargetOffset[0] + v[0], mTargetOffset[1] + v[1], mTargetOffset[2] + v[2]);
    }
    WCamera::Update();
}

void WViewerCamera::Reset()
{
    SetTarget(0.0f, 0.0f, 0.0f);
    SetTargetGoal(0.0f, 0.0f, 0.0f);
    const float up[3] = {0.0f, mZUp ? 0.0f : 1.0f, mZUp ? 1.0f : 0.0f};
    SetUp(up);
    SetUpGoal(up);
    mRadius = 1003.0f;
    mYaw = 0.0f;
    mPitch = 0.62831855f;
    float eye[3];
    VectorFromAngles(eye, 501.5f, 0.0f, 0.62831855f);
    SetEye(eye);
    SetEyeGoal(eye);
    SetFov(45.0f);
    SetNearFar(20.0f, 2500.0f);
    Follow(nullptr, 0.0f);
    SetMode(kCameraSmooth);
    SetListener(true);
    mFrozen = false;
}

void WViewerCamera::Follow(WGameObject* object, float margin)
{
    // Leaving the old object first keeps the camera registered with one object at most, and makes
    // following the same object again work.
    if (mFollowed)
        mFollowed->RemoveListener(this);
    mFollowed = object;
    if (!object)
    {
        SetMode(kCameraSmooth);
        return;
    }
    object->AddListener(this);
    SetMode(kCameraSnap);
    mFollowMargin = margin;
}

void WViewerCamera::ListenToMessage(int message, void* ioParam)
{
    // A followed object that goes away (or stops its effects before it does) is let go.
    if (!mFollowed)
        return;
    const bool changed = message == kMsgGameObjectChanged && ioParam == static_cast<void*>(mFollowed);
    // The broadcaster sends its own base pointer when it dies, and that address may differ from
    // the WGameObject pointer, hence the cast before comparing.
    const bool died =
        message == kMsgBroadcasterDied && ioParam == static_cast<void*>(static_cast<WBroadcaster*>(mFollowed));
    if (changed || died)
        Follow(nullptr, 0.0f);
}

void WViewerCamera::SetFrozen(bool frozen)
{
    mFrozen = frozen;
}

void WViewerCamera::ClampAngles()
{
    mPitch = std::clamp(mPitch, -kMaxPitch, kMaxPitch);
    if (mYaw > kTwoPi)
        mYaw -= kTwoPi;
    else if (mYaw < -kTwoPi)
        mYaw += kTwoPi;
}

void WViewerCamera::Rotate(float yawStep, float pitchStep)
{
    mYaw += yawStep;
    mPitch += pitchStep;
    // Each drag step cancels the spin; EndDrag sets a new one on release.
    StopSpin();
    ClampAngles();
}

void WViewerCamera::SetSpin(float yawInput, float pitchInput)
{
    mYawSpeed = SpinSpeed(yawInput);
    mPitchSpeed = SpinSpeed(pitchInput);
}

void WViewerCamera::StopSpin()
{
    mYawSpeed = 0.0f;
    mPitchSpeed = 0.0f;
}

float WViewerCamera::GetRadius() const
{
    return mRadius;
}

void WViewerCamera::SetRadius(float radius)
{
    mRadius = radius;
}

void WViewerCamera::SetTargetOffset(const float* offset)
{
    std::copy(offset, offset + 3, mTargetOffset);
}

void WViewerCamera::SetZUp(bool zUp)
{
    // Reset derives the up vector from this flag, so set it before calling Reset.
    mZUp = zUp;
}

void WViewerCamera::SetAnglesFromVector(const float* vector)
{
    StopSpin();
    float x = vector[0];
    float y = vector[1];
    float z = vector[2];
    if (mZUp)
        std::swap(y, z);
    // atan2 copes with a zero horizontal length: a point straight above gives 90 degrees, which
    // Update then clamps to 60.
    mPitch = std::atan2(y, std::sqrt(x * x + z * z));
    mYaw = std::atan2(z, x);
}
