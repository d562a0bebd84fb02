#pragma once
// The engine's 3D camera: an eye point, a target point and an up vector, the goals they move
// toward, a saved view, the projection's field of view and planes, and the derived forward,
// right and view-up vectors. Apply hands projection and view to the render state. Main thread
// only; Apply needs the window's context current.
//
// Vectors are three floats in world units; the field of view is in degrees. A new camera has
// zero vectors: callers set eye, target and up (or their goals) before it is applied.

class WCamera
{
public:
    WCamera() = default;
    WCamera(const WCamera&) = delete;
    WCamera& operator=(const WCamera&) = delete;
    virtual ~WCamera();

    virtual void GetEye(float* outEye) const;
    virtual void GetTarget(float* outTarget) const;
    virtual void GetUp(float* outUp) const;
    virtual void GetEyeGoal(float* outEye) const;
    virtual void GetTargetGoal(float* outTarget) const;
    virtual void GetUpGoal(float* outUp) const;
    virtual void GetRight(float* outRight) const;
    virtual void GetViewUp(float* outViewUp) const;
    virtual float GetFov() const;
    virtual void GetFov(float* outFov) const;
    // The render state's logical width over its logical height.
    virtual float GetAspect() const;
    virtual void GetForwardAndRight(float* outForward, float* outRight) const;
    virtual void GetForward(float* outForward) const;

    // forward = unit (target - eye); up made unit; right = unit (forward × up); view-up =
    // unit (right × forward). A zero vector stays zero.
    virtual void UpdateVectors();

    virtual void SetEyeGoal(float x, float y, float z);
    virtual void SetEyeGoal(const float* eye);
    virtual void SetTargetGoal(float x, float y, float z);
    virtual void SetTargetGoal(const float* target);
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

    // The render state's perspective (field of view, logical width / height, near, far), then
    // its look-at from eye, target and up.
    virtual void Apply();
    // The look-at only.
    virtual void ApplyView();

protected:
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
};

// The current camera: set by the model viewer, the game modes and each scene layer before it
// draws its particles; 3D sprites and particles face it. Owns nothing; null at start.
extern WCamera* CAMERA;
