#include "corvalib/Utils/WMotionBlock.h"

#include "corvalib/Utils/WDeltaTime.h"

#include <cmath>

void InitMotionState(WMotionBlock& block)
{
    block = WMotionBlock{};
    block.position[0] = kUnsetPosition;
    block.orientation = WQuat{};
    block.previousPosition[0] = kUnsetPosition;
}

void IntegrateMotion(WMotionBlock& block)
{
    IntegrateMotion(block, gFrameDeltaSeconds);
}

void IntegrateMotion(WMotionBlock& block, float deltaSeconds)
{
    if (block.speed != 0.0f)
    {
        const float inverseSpeed = 1.0f / block.speed;
        for (int i = 0; i < 3; ++i)
            block.velocity[i] += block.force[i] * inverseSpeed;
    }

    // The limit is compared with the truncated square (as the game has always done); trunc
    // rather than an int cast keeps huge speeds defined.
    const float* v = block.velocity;
    const float q = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (q > 0.0f && block.speedLimitSquared < std::trunc(q))
    {
        const float scale = std::sqrt(std::fmax(block.speedLimitSquared, 0.0f) / q);
        for (int i = 0; i < 3; ++i)
            block.velocity[i] *= scale;
    }

    for (int i = 0; i < 3; ++i)
    {
        block.previousPosition[i] = block.position[i];
        block.position[i] += block.velocity[i] * deltaSeconds;
        block.force[i] = 0.0f;
    }
}
