/*
 * Moves the camera once a frame and manages the curves and animation set that can drive it. Update
 * runs the step of the current mode, then the shake, then the derived vectors and the listener. A
 * path that ends, or a source released while in use, drops the camera into smooth mode, where it
 * heads for its goals. Path and animation sources may be owned or borrowed, and a flag for each
 * decides whether releasing deletes them.
 */
#include "corvalib/Graphics/WCamera.h"

#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WAudio.h"
#include "corvalib/Utils/WBezier.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WVectorMath.h"

#include <cmath>

void WCamera::Update()
{
    switch (mMode)
    {
    case kCameraSnap:
        SetEye(mEyeGoal);
        SetTarget(mTargetGoal);
        SetUp(mUpGoal);
        break;
    case kCameraSmooth:
        // These write the points directly; the UpdateVectors call further down brings the derived
        // vectors up to date.
        SmoothApproach(mEye, mEyeGoal);
        SmoothApproach(mTarget, mTargetGoal);
        SmoothApproach(mUp, mUpGoal);
        break;
    case kCameraPath:
        UpdatePath();
        break;
    case kCameraAnim:
        UpdateAnim();
        break;
    default:
        break;
    }
    // The shake comes after the mode's step because it offsets the target that step has just
    // placed.
    if (mShakeLeft > 0.0f)
        UpdateShake();
    // This has to precede the listener call, which passes the view-up and forward vectors.
    UpdateVectors();
    if (mListener)
        WAudio::SetListener(mEye, mViewUp, mForward, nullptr);
}

void WCamera::UpdatePath()
{
    WASSERT(mEyeBezier != nullptr);
    if (mEyeBezier == nullptr)
        return;
    // A path of duration 0 shows its end and ends at once.
    const float u = mPathDuration > 0.0f ? mPathElapsed / mPathDuration : 1.0f;
    float point[3];
    if (mTargetBezier != nullptr)
    {
        mTargetBezier->Evaluate(u, point);
        SetTarget(point);
        SetTargetGoal(point);
    }
    else
    {
        SmoothApproach(mTarget, mTargetGoal);
    }
    mEyeBezier->Evaluate(u, point);
    SetEye(point);
    // The goals follow the curve, so when the path ends and smooth mode takes over, the eye stays
    // here instead of gliding off to an older goal.
    SetEyeGoal(point);
    // Time advances after the curves are read: a 2 s path at 0.5 s a frame is read at 0, 0.25, 0.5
    // and 0.75, then ends. A loop restarts at 0 and drops any time left over.
    mPathElapsed += gRealDeltaSeconds;
    if (mPathElapsed >= mPathDuration)
    {
        if (mPathLoop)
            mPathElapsed = 0.0f;
        else
            SetMode(kCameraSmooth);
    }
}

void WCamera::UpdateAnim()
{
    WASSERT(mAnimSet != nullptr);
    if (mAnimSet == nullptr)
        return;
    // A borrowed set is not advanced here; whoever owns it has to do that.
    if (mOwnsAnimSet)
        mAnimSet->Update(gRealDeltaSeconds);
    float eye[3] = {0.0f, 0.0f, 0.0f};
    float target[3] = {0.0f, 0.0f, 0.0f};
    float up[3] = {0.0f, 1.0f, 0.0f};
    if (mEyeStream != -1)
        mAnimSet->GetStreamVector(eye, mEyeStream, 0);
    if (mViewStream != -1)
        mAnimSet->GetStreamVector(target, mViewStream, 0);
    if (mUpStream != -1)
        mAnimSet->GetStreamVector(up, mUpStream, 0);
    SetEye(eye);
    SetTarget(target);
    SetUp(up);
}

void WCamera::SmoothApproach(float* point, const float* goal)
{
    // A 0.02 s frame covers a tenth of the gap: from 0 toward 10 the point goes to 1, then 1.9. At
    // 0.2 s it lands on the goal, and a longer frame carries it past.
    const float step = 5.0f * gRealDeltaSeconds;
    for (int i = 0; i < 3; ++i)
        point[i] += (goal[i] - point[i]) * step;
}

void WCamera::SetPath(WBezier* eyeCurve, WBezier* targetCurve, float duration)
{
    // Owned curves are deleted here, so the new ones must not be curves this camera already owns.
    // The new ones count as borrowed.
    ReleasePath();
    mEyeBezier = eyeCurve;
    mTargetBezier = targetCurve;
    mPathDuration = duration;
    mPathElapsed = 0.0f;
}

void WCamera::SetPathPoints(const float* eyePoints, int eyeCount, const float* targetPoints, int targetCount,
                            float duration)
{
    auto* eyeCurve = new WBezier();
    eyeCurve->SetPoints(eyePoints, eyeCount);
    WBezier* targetCurve = nullptr;
    if (targetPoints != nullptr)
    {
        targetCurve = new WBezier();
        targetCurve->SetPoints(targetPoints, targetCount);
    }
    SetPath(eyeCurve, targetCurve, duration);
    // Set only after SetPath, whose ReleasePath clears the flag; set earlier, it would make that
    // call delete curves that were only borrowed.
    mOwnsPath = true;
}

void WCamera::ReleasePath()
{
    // Path mode is left before the curves go, since UpdatePath needs an eye curve.
    if (mMode == kCameraPath)
        StopPath();
    if (mOwnsPath)
    {
        delete mEyeBezier;
        delete mTargetBezier;
    }
    mEyeBezier = nullptr;
    mTargetBezier = nullptr;
    mOwnsPath = false;
}

void WCamera::PlayPathFromHere(float extraTime, bool loop)
{
    WASSERT(mEyeBezier != nullptr);
    if (mEyeBezier == nullptr)
        return;
    // Each call lengthens the path and adds another first point, so repeated calls add up.
    mPathDuration += extraTime;
    mEyeBezier->AddPointFront(mEye);
    if (mTargetBezier != nullptr)
        mTargetBezier->AddPointFront(mTarget);
    PlayPath(false);
    mPathLoop = loop;
}

void WCamera::PlayPath(bool loop)
{
    // The elapsed time is kept, so a path stopped midway goes on from there; SetPath is what
    // rewinds it.
    SetMode(kCameraPath);
    mPathLoop = loop;
}

void WCamera::StopPath()
{
    SetMode(kCameraSmooth);
}

void WCamera::GetPath(WBezier** outEye, WBezier** outTarget)
{
    *outEye = mEyeBezier;
    *outTarget = mTargetBezier;
}

void WCamera::SetAnimSet(WAnimSet* animSet, int eyeStream, int viewStream, int upStream, bool owns)
{
    ReleaseAnimSet();
    mAnimSet = animSet;
    mEyeStream = eyeStream;
    mViewStream = viewStream;
    mUpStream = upStream;
    mOwnsAnimSet = owns;
}

void WCamera::ReleaseAnimSet()
{
    if (mMode == kCameraAnim)
        StopAnim();
    if (mOwnsAnimSet)
        delete mAnimSet;
    mAnimSet = nullptr;
    mOwnsAnimSet = false;
}

void WCamera::PlayAnim()
{
    SetMode(kCameraAnim);
}

void WCamera::StopAnim()
{
    SetMode(kCameraSmooth);
}

WAnimSet* WCamera::GetAnimSet() const
{
    return mAnimSet;
}

void WCamera::LoadAnimation(const char* fileName)
{
    auto* animSet = new WAnimSet();
    if (animSet->AddAnimationFile(fileName, 0) < 0)
        LogMessage("WCamera: camera animation %s not loaded\n", fileName ? fileName : "(null)");
    const int eye = animSet->FindStream("camera1");
    const int view = animSet->FindStream("camera1_view");
    const int up = animSet->FindStream("camera1_up");
    // A missing stream must not pass on its negative index, because -1 makes UpdateAnim use a
    // fixed vector instead of a stream.
    SetAnimSet(animSet, eye >= 0 ? eye : 0, view >= 0 ? view : 1, up >= 0 ? up : 2, true);
    PlayAnim();
}

void WCamera::Shake(float duration, float magnitude)
{
    // A new shake replaces a running one. With a duration of 0 or less, Update never starts it.
    mShakeLeft = duration;
    mShakeDuration = duration;
    mShakeMagnitude = magnitude;
}

void WCamera::UpdateShake()
{
    // The shake runs on gFrameDeltaSeconds, while path, animation and smoothing use
    // gRealDeltaSeconds.
    mShakeLeft -= gFrameDeltaSeconds;
    // With duration 2, magnitude 4 and 1 s left, the amplitude is 2, and each axis gets its own
    // random offset.
    const float amplitude = mShakeLeft / mShakeDuration * mShakeMagnitude;
    const float length = std::sqrt(mForward[0] * mForward[0] + mForward[1] * mForward[1] + mForward[2] * mForward[2]);
    WASSERT_TEXT(std::fabs(1.0f - length) < 0.0001f, "fabsf(1.0f - VECTOR_LEN(mForward)) < 0.0001f");
    float target[3];
    for (int i = 0; i < 3; ++i)
        target[i] = mTarget[i] + static_cast<float>(-amplitude + RandomReal() * 2.0 * amplitude);
    SetTarget(target);
}

void WCamera::SetMode(int mode)
{
    if (mode == kCameraPath)
        WASSERT(mEyeBezier);
    if (mode == kCameraAnim)
        WASSERT(mAnimSet);
    mMode = mode;
    // Callers that want a user code must set it after the mode, or it is lost here.
    mUserCode = kCameraNoUserCode;
}

int WCamera::GetMode() const
{
    return mMode;
}

void WCamera::SetUserCode(int16_t code)
{
    mUserCode = code;
}

int16_t WCamera::GetUserCode() const
{
    return mUserCode;
}

void WCamera::SetListener(bool on)
{
    mListener = on;
}
