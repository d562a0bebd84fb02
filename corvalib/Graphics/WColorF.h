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

// The packed colour of red, green, blue and alpha: the word the render state, the fonts' colour
// escapes and the interface's colour fields take.
constexpr uint32_t ColourWord(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
{
    return uint32_t{alpha} | uint32_t{red} << 8 | uint32_t{green} << 16 | uint32_t{blue} << 24;
}
