#pragma once
// The model viewer's camera: orbits a target point at a radius with yaw and pitch angles
// (radians), spun by input at a speed that dies away when the frame rate drops below 15. It may
// follow a game object, orbiting it at its distance plus a margin, until the object reports
// kMsgGameObjectChanged (401) about itself. Main thread only.

#include "corvalib/Events/WListener.h"
#include "corvalib/Graphics/WCamera.h"

class WGameObject;

class WViewerCamera : public WCamera, public WListener
{
public:
    WViewerCamera() = default;

    // Null: mode 2 (smooth) and nothing followed; else mode 1 (snap) looking at the object.
    virtual void Follow(WGameObject* object, float margin);
    WGameObject* GetFollowed() const { return mFollowed; }
    void ListenToMessage(int message, void* ioParam) override;

    // Unless frozen, places the goals on the orbit (about the followed object's direction and
    // distance when there is one); then the camera's own step.
    void Update() override;
    // Target at the origin, radius 1003, yaw 0, pitch 36 degrees, fov 45, planes 20 and 2500,
    // smooth mode, listener on, not frozen.
    void Reset() override;

    virtual void SetFrozen(bool frozen);
    // Pitch within ±60 degrees; a yaw past ±2π comes back by 2π once.
    virtual void ClampAngles();
    // Turns by the steps and stops any spin.
    virtual void Rotate(float yawStep, float pitchStep);
    // Inputs below 0.03 in size count as 0; speeds = input · 0.5 within ±0.06.
    virtual void SetSpin(float yawInput, float pitchInput);
    virtual void StopSpin();
    virtual float GetRadius() const;
    virtual void SetRadius(float radius);
    // The orbit's centre.
    virtual void SetTargetOffset(const float* offset);
    // Whether z (true) or y is up.
    virtual void SetZUp(bool zUp);
    // The angles looking along the vector; stops any spin.
    virtual void SetAnglesFromVector(const float* vector);

    float GetYaw() const { return mYaw; }
    float GetPitch() const { return mPitch; }
    float GetYawSpeed() const { return mYawSpeed; }
    float GetPitchSpeed() const { return mPitchSpeed; }

private:
    float mYaw = 0.0f;
    float mPitch = 0.0f;
    float mYawSpeed = 0.0f;     // radians per 1/50 s
    float mPitchSpeed = 0.0f;
    float mRadius = 0.0f;       // distance from the target
    WGameObject* mFollowed = nullptr; // listened to while followed
    float mFollowMargin = 0.0f;       // added to its distance
    bool mZUp = true;
    float mTargetOffset[3] = {};
    bool mFrozen = false;
};
