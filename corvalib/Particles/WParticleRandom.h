#pragma once
// uniform (a, b) of the particle code: a + (b - a) · RandomReal, from the program's one
// generator, so a seeded run repeats.

#include "corvalib/Crypto/WRandom.h"

inline float ParticleUniform(float a, float b)
{
    return a + (b - a) * static_cast<float>(RandomReal());
}
