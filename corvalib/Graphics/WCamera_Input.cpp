/*
 * Turns stick, mouse and pan input into camera movement, scaled by gFrameDeltaSeconds so that
 * speed does not depend on the frame rate. Apart from PanTarget, the methods change only goals,
 * which Update then carries into the view in snap or smooth mode.
 */
#include "corvalib/Graphics/WCamera.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WVectorMath.h"

#include <cmath>
#include <cstring>

namespace
{
// -step below -0.1, +step above 0.1, else nothing.
float PanStep(float axis, float step)
{
    // The axis gives only a direction: 0.2 and 1.0 move equally fast.
    if (axis < -0.1f)
        return -step;
    if (axis > 0.1f)
        return step;
    return 0.0f;
}
} // namespace

void WCamera::OrbitGoals(float yaw, float pitch)
{
    std::memcpy(mEyeGoal, mEye, sizeof(mEye));
    std::memcpy(mTargetGoal, mTarget, sizeof(mTarget));
    std::memcpy(mUpGoal, mUp, sizeof(mUp));
    OrbitPoint(mEyeGoal, mUpGoal, mTargetGoal, yaw, pitch);
}

void WCamera::PanEyeGoal(const float* axes)
{
    const float step = 100.0f * gFrameDeltaSeconds;
    mEyeGoal[0] += PanStep(axes[0], step);
    mEyeGoal[1] += PanStep(axes[1], step);
}

void WCamera::PanTarget(const float* axes)
{
    const float step = 10.0f * gFrameDeltaSeconds;
    // This moves the target itself, not its goal, so in snap mode the next Update puts it back on
    // the goal.
    mTarget[0] += PanStep(axes[0], step);
    mTarget[1] += PanStep(axes[1], step);
}

void WCamera::HandleStick(const WStickInput& input)
{
    WASSERT(input.valid);
    float angles[2] = {0.0f, 0.0f}; // yaw, pitch
    for (int i = 0; i < 2; ++i)
    {
        if (std::fabs(input.axis[i]) > 0.01f)
            angles[i] = gFrameDeltaSeconds * input.axis[i] * 3.1415927f;
    }
    if (angles[0] != 0.0f || angles[1] != 0.0f)
        OrbitPoint(mEyeGoal, mUpGoal, mTargetGoal, angles[0], angles[1]);
}

void WCamera::HandleMouseDrag(const WMouseDragState& state)
{
    const float dt = gFrameDeltaSeconds;
    const float dx = static_cast<float>(state.x - state.previousX);
    const float dy = static_cast<float>(state.y - state.previousY);
    if (state.ignore)
        return;
    if (!state.zoom)
    {
        // A 100 pixel move in a 0.01 s frame turns by about 0.105 radians.
        const float yaw = std::fabs(dx) > 0.01f ? dt * dx * 0.10471976f : 0.0f;
        const float pitch = std::fabs(dy) > 0.01f ? dt * dy * -0.10471976f : 0.0f;
        if (yaw != 0.0f || pitch != 0.0f)
        {
            // A local up vector keeps mUpGoal out of the turn, unlike in HandleStick.
            float up[3] = {0.0f, 1.0f, 0.0f};
            OrbitPoint(mEyeGoal, up, mTargetGoal, yaw, pitch);
        }
        return;
    }
    // With dt 0.01, a dy of -30 gives z = 1.5 and factor 1 / 1.5, so a distance of 60 becomes 40;
    // a dy of 30 gives factor 1.5 and 90.
    const float z = std::fabs(dy) > 1.0f ? dy * -5.0f * dt : 0.0f;
    const float v[3] = {mEyeGoal[0] - mTargetGoal[0], mEyeGoal[1] - mTargetGoal[1], mEyeGoal[2] - mTargetGoal[2]};
    const float d2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    float factor = 0.0f;
    if (z > 0.01f)
    {
        // The limits are compared as squares (10² here, 1000² below) and with the distance before
        // the step.
        if (d2 <= 100.0f)
            return;
        factor = z > 2.0f ? 0.5f : (z < 1.0f ? 1.0f : 1.0f / z);
    }
    else if (z < -0.01f)
    {
        if (d2 >= 1000000.0f)
            return;
        factor = -z < 1.0f ? 1.0f : (-z > 2.0f ? 2.0f : -z);
    }
    else
    {
        return;
    }
    for (int i = 0; i < 3; ++i)
        mEyeGoal[i] = mTargetGoal[i] + v[i] * factor;
}
