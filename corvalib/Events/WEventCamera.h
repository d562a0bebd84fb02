#pragma once
// What the event map's camera actions need of the camera (kinds 4 and 5 of a mapset): the
// engine's camera implements it, and the game modes hand theirs to WEventMap::SetEventCamera.
// Vectors are three floats; world units and seconds. Main thread only.

#include <cstdint>

class WBezier;

class WEventCamera
{
public:
    virtual ~WEventCamera() = default;

    virtual void Shake(float duration, float magnitude) = 0;

    // The priority of whatever drives the camera now (-99 when nothing does).
    virtual int16_t GetUserCode() const = 0;
    virtual void SetUserCode(int16_t code) = 0;

    virtual void GetEye(float* outEye) const = 0;
    virtual void GetTarget(float* outTarget) const = 0;
    virtual void GetRight(float* outRight) const = 0;
    virtual void GetViewUp(float* outViewUp) const = 0;
    virtual void GetForward(float* outForward) const = 0;

    // Makes the eye and target curves from point arrays (target points may be null).
    virtual void SetPathPoints(const float* eyePoints, int eyeCount, const float* targetPoints, int targetCount,
                               float duration) = 0;
    // The curves SetPathPoints made, for the event map to move into place; a missing curve is null.
    virtual void GetPath(WBezier** outEye, WBezier** outTarget) = 0;
    // Runs the path from the current eye and target, extra seconds longer.
    virtual void PlayPathFromHere(float extraTime, bool loop) = 0;
    virtual void PlayPath(bool loop) = 0;
    virtual void SetTargetGoal(const float* target) = 0;
};
