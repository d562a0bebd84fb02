#pragma once
// Checks of what a camera draws into a test window, pixel by pixel, shared by the tests of
// camera-facing sprites and particles.
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WRenderState.h"
#include "tests/kit/GlTestWindow.h"

#include <gtest/gtest.h>

#include <cstdint>

// 3D mode begun and the camera applied at the eye (x, y, z), looking at the origin.
inline void LookAtOrigin(WCamera& camera, float x, float y, float z, const float* up)
{
    camera.SetEye(x, y, z);
    camera.SetTarget(0, 0, 0);
    camera.SetUp(up);
    gRenderState->Begin3D();
    camera.Apply();
}

// The window's pixel at (x, y) is `expected` within `tolerance` on red, green and blue.
inline void ExpectPixelNear(const GlTestWindow& window, float x, float y, uint32_t expected, int tolerance = 8)
{
    const uint32_t actual = window.ReadPixel(static_cast<int>(x), static_cast<int>(y));
    EXPECT_TRUE(ColoursNearRgb(actual, expected, tolerance))
        << "pixel (" << x << ", " << y << "): " << DescribeColour(actual) << ", expected " << DescribeColour(expected);
}

// A square about (cx, cy), `half` its half side: `fill` on a grid reaching `inside` of the half
// side, `background` at `outside` of it along both axes.
inline void ExpectLevelSquareAbout(const GlTestWindow& window, float cx, float cy, float half, float inside,
                                   float outside, uint32_t fill, uint32_t background)
{
    for (const float dx : {-inside, 0.0f, inside})
    {
        for (const float dy : {-inside, 0.0f, inside})
            ExpectPixelNear(window, cx + dx * half, cy + dy * half, fill);
    }
    for (const float d : {-outside, outside})
    {
        ExpectPixelNear(window, cx + d * half, cy, background);
        ExpectPixelNear(window, cx, cy + d * half, background);
    }
}
