/*
 * Stores the camera's view and hands it to the render state. Setters of the eye, target and up
 * refresh the derived vectors at once, while goal setters only store values that Update later
 * moves the view toward. Apply and ApplyView read the current view, so a changed goal shows only
 * after an Update or SnapToGoals has carried it over.
 */
#include "corvalib/Graphics/WCamera.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Utils/WVectorMath.h"

#include <cstring>

WCamera* CAMERA = nullptr;

namespace
{
void Copy3(float* out, const float* in)
{
    std::memcpy(out, in, 3 * sizeof(float));
}

void Set3(float* out, float x, float y, float z)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void Cross(const float* a, const float* b, float* out)
{
    // The results go through locals, so `out` may be one of the inputs. (0, 0, -1) × (0, 1, 0)
    // gives (1, 0, 0).
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    Set3(out, x, y, z);
}
} // namespace

WCamera::~WCamera()
{
    // Both releases may switch the mode through virtual calls; inside this destructor those reach
    // WCamera's own versions, not a subclass's.
    ReleasePath();
    ReleaseAnimSet();
    if (CAMERA == this)
        CAMERA = nullptr;
}

void WCamera::Reset()
{
}

bool WCamera::HandleInputEvent(const WInputEvent&)
{
    return false;
}

bool WCamera::HandleWheel(int)
{
    return false;
}

void WCamera::GetEye(float* outEye) const { Copy3(outEye, mEye); }
void WCamera::GetTarget(float* outTarget) const { Copy3(outTarget, mTarget); }
void WCamera::GetUp(float* outUp) const { Copy3(outUp, mUp); }
void WCamera::GetEyeGoal(float* outEye) const { Copy3(outEye, mEyeGoal); }
void WCamera::GetTargetGoal(float* outTarget) const { Copy3(outTarget, mTargetGoal); }
void WCamera::GetUpGoal(float* outUp) const { Copy3(outUp, mUpGoal); }
void WCamera::GetRight(float* outRight) const { Copy3(outRight, mRight); }
void WCamera::GetViewUp(float* outViewUp) const { Copy3(outViewUp, mViewUp); }

float WCamera::GetFov() const
{
    return mFov;
}

void WCamera::GetFov(float* outFov) const
{
    *outFov = mFov;
}

float WCamera::GetAspect() const
{
    // Both sides are cast before dividing: 800 by 600 gives 1.333, where integer division would
    // give 1. The render state must exist.
    return static_cast<float>(gRenderState->GetWidth()) / static_cast<float>(gRenderState->GetHeight());
}

void WCamera::GetForwardAndRight(float* outForward, float* outRight) const
{
    Copy3(outForward, mForward);
    Copy3(outRight, mRight);
}

void WCamera::GetForward(float* outForward) const
{
    Copy3(outForward, mForward);
}

void WCamera::UpdateVectors()
{
    // The order matters, as each cross product needs the vectors before it. With the eye at (0, 0,
    // 10), the target at the origin and up (0, 2, 0), forward is (0, 0, -1), up becomes (0, 1, 0),
    // right (1, 0, 0) and view-up (0, 1, 0). mUp may lean along forward; mViewUp is the one at
    // right angles to it.
    Set3(mForward, mTarget[0] - mEye[0], mTarget[1] - mEye[1], mTarget[2] - mEye[2]);
    Vec3Normalize(mForward);
    Vec3Normalize(mUp);
    Cross(mForward, mUp, mRight);
    Vec3Normalize(mRight);
    Cross(mRight, mForward, mViewUp);
    Vec3Normalize(mViewUp);
}

void WCamera::SetEyeGoal(float x, float y, float z) { Set3(mEyeGoal, x, y, z); }
void WCamera::SetEyeGoal(const float* eye) { Copy3(mEyeGoal, eye); }
void WCamera::SetTargetGoal(float x, float y, float z) { Set3(mTargetGoal, x, y, z); }
void WCamera::SetTargetGoal(const float* target) { Copy3(mTargetGoal, target); }
void WCamera::SetUpGoal(float x, float y, float z) { Set3(mUpGoal, x, y, z); }
void WCamera::SetUpGoal(const float* up) { Copy3(mUpGoal, up); }

void WCamera::SetEye(float x, float y, float z)
{
    Set3(mEye, x, y, z);
    // When eye, target and up are set in a row, the vectors in between mix new and old points; the
    // last call settles them.
    UpdateVectors();
}

void WCamera::SetEye(const float* eye)
{
    SetEye(eye[0], eye[1], eye[2]);
}

void WCamera::SetTarget(float x, float y, float z)
{
    Set3(mTarget, x, y, z);
    UpdateVectors();
}

void WCamera::SetTarget(const float* target)
{
    SetTarget(target[0], target[1], target[2]);
}

void WCamera::SetUp(float x, float y, float z)
{
    Set3(mUp, x, y, z);
    UpdateVectors();
}

void WCamera::SetUp(const float* up)
{
    SetUp(up[0], up[1], up[2]);
}

void WCamera::SaveView()
{
    Copy3(mSavedEye, mEye);
    Copy3(mSavedTarget, mTarget);
    Copy3(mSavedUp, mUp);
}

void WCamera::RestoreView()
{
    // The current view stays put: in snap mode the next Update jumps to the saved view, in smooth
    // mode it glides there.
    Copy3(mEyeGoal, mSavedEye);
    Copy3(mTargetGoal, mSavedTarget);
    Copy3(mUpGoal, mSavedUp);
}

void WCamera::SetFov(float degrees)
{
    mFov = degrees;
}

void WCamera::SetNearFar(float nearZ, float farZ)
{
    mNear = nearZ;
    mFar = farZ;
}

float WCamera::GetNear() const
{
    return mNear;
}

float WCamera::GetFar() const
{
    return mFar;
}

void WCamera::SnapToGoals()
{
    // Code that reads forward, right or view-up before the next Update has to call UpdateVectors
    // first.
    Copy3(mEye, mEyeGoal);
    Copy3(mTarget, mTargetGoal);
    Copy3(mUp, mUpGoal);
}

void WCamera::CopyFrom(const WCamera& camera)
{
    Copy3(mEye, camera.mEye);
    Copy3(mTarget, camera.mTarget);
    Copy3(mUp, camera.mUp);
    Copy3(mForward, camera.mForward);
    Copy3(mEyeGoal, camera.mEyeGoal);
    Copy3(mTargetGoal, camera.mTargetGoal);
    Copy3(mUpGoal, camera.mUpGoal);
    Copy3(mSavedEye, camera.mSavedEye);
    Copy3(mSavedTarget, camera.mSavedTarget);
    Copy3(mSavedUp, camera.mSavedUp);
    mFov = camera.mFov;
    mNear = camera.mNear;
    mFar = camera.mFar;
    Copy3(mRight, camera.mRight);
    Copy3(mViewUp, camera.mViewUp);
    // The mode is written directly, so this camera's user code survives. Curves, animation set,
    // shake and listener switch also stay its own, and a copied path or animation mode runs on
    // what this camera holds.
    mMode = camera.mMode;
}

void WCamera::Apply()
{
    WASSERT(gRenderState != nullptr);
    int width = 0;
    int height = 0;
    // The size is read on each call, so the projection follows a changed width or height.
    gRenderState->GetSize(&width, &height);
    gRenderState->SetPerspective(mFov, static_cast<float>(width) / static_cast<float>(height), mNear, mFar);
    ApplyView();
}

void WCamera::ApplyView()
{
    WASSERT(gRenderState != nullptr);
    gRenderState->LookAt(mEye[0], mEye[1], mEye[2], mTarget[0], mTarget[1], mTarget[2], mUp[0], mUp[1], mUp[2]);
}
