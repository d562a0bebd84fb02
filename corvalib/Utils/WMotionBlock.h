#pragma once
// The motion block: the physical state of a game object, nineteen floats in this order.

#include "corvalib/Utils/WQuat.h"

// Marks a position that was never set (its x).
constexpr float kUnsetPosition = -12345.0f;

struct WMotionBlock
{
    float position[3];          // world units
    WQuat orientation;
    float previousPosition[3];  // position before the last integration step
    float speed;                // divisor of the force; the mover scales its direction by it
    float velocity[3];          // world units per second
    float speedLimitSquared;    // compared with |velocity|² truncated to a whole number
    float speedLimit;           // not read by IntegrateMotion
    float force[3];             // accumulated during a frame, cleared by IntegrateMotion
};
static_assert(sizeof(WMotionBlock) == 19 * sizeof(float), "nineteen floats");

// Position and previous position (-12345, 0, 0), identity orientation, everything else 0.
void InitMotionState(WMotionBlock& block);

// Advances the block by one frame of gFrameDeltaSeconds.
void IntegrateMotion(WMotionBlock& block);

// The same with an explicit step in seconds:
// velocity += force / speed (skipped when speed is 0: no finite result);
// when speedLimitSquared < trunc(|velocity|²), velocity is scaled down to that limit;
// previous position = position; position += velocity · deltaSeconds; force = 0.
void IntegrateMotion(WMotionBlock& block, float deltaSeconds);
