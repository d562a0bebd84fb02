#pragma once
// One grass blade as forest generation makes it and the grass layer draws it. Colours are 0..1.

#include <cstdint>

struct SGrassBlade
{
    float mPosition[3] = {};       // world units, z up
    float mNormal[3] = {0, 0, 1};  // the ground's normal under the blade
    float mSize = 0.0f;            // blade height, world units
    uint32_t mFlag = 0;            // not read by the layer
    float mValue = 0.0f;           // not read by the layer
    float mSway = 0.0f;            // phase offset of the blade's wind sway
    float mBottomColour[3] = {};   // red, green, blue of the two bottom corners
    float mTopColour[3] = {};      // red, green, blue of the two top corners
};

static_assert(sizeof(SGrassBlade) == 64, "a blade is 16 words");
