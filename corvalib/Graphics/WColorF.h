#pragma once
// A colour as four floats, red, green, blue and alpha, each 0 to 1: the form materials and
// OpenGL's fixed-function colour calls take. Packed colours (alpha in bits 0-7, red 8-15,
// green 16-23, blue 24-31) convert with SetPacked.

#include <cstdint>

struct WColorF
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    // Each byte of the packed colour divided by 255.
    void SetPacked(uint32_t colour);
    const float* Data() const { return &r; }
};
static_assert(sizeof(WColorF) == 16, "four floats, handed to OpenGL as an array");
