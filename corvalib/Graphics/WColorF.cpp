/*
 * Splits a packed colour into floats: 0x0000FFFF gives red 1, green 0, blue 0, alpha 1.
 */
#include "corvalib/Graphics/WColorF.h"

void WColorF::SetPacked(uint32_t colour)
{
    constexpr float kScale = 1.0f / 255.0f;
    r = static_cast<float>((colour >> 8) & 0xFF) * kScale;
    g = static_cast<float>((colour >> 16) & 0xFF) * kScale;
    b = static_cast<float>((colour >> 24) & 0xFF) * kScale;
    a = static_cast<float>(colour & 0xFF) * kScale;
}
