#pragma once
// A hidden window with a current OpenGL context for drawing tests (Xvfb and Mesa's software
// renderer in CI), made through the window layer so that the render state, the draw device and
// the buffer swap work as in the program. The render state is set up (Setup) and told the window
// size before any pixmap is made, as the game's set-up does.
//
// Read-back is from the back buffer, before EndFrame swaps it. Window pixel (x, y) counts from
// the top left, like the 2D logical space at scale 1. Colours come back as packed words (alpha
// in bits 0-7, red 8-15, green 16-23, blue 24-31).

#include "tests/kit/ScopedGlobals.h"

#include <cstdint>
#include <string>

class GlTestWindow
{
public:
    // Creates the window and context (width x height pixels) or leaves IsReady() false.
    explicit GlTestWindow(int width = 64, int height = 64);
    ~GlTestWindow();
    GlTestWindow(const GlTestWindow&) = delete;
    GlTestWindow& operator=(const GlTestWindow&) = delete;

    bool IsReady() const { return mReady; }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }

    // Clears the colour buffer to the colour and the depth buffer to 1, and begins a frame of the
    // render state as the program does.
    void Clear(uint32_t colour) const;
    // Clears to the colour, then puts the render state in the plain 2D mode (at scale 1, logical
    // pixel (x, y) is window pixel (x, y)).
    void Begin2D(uint32_t colour) const;
    // The back buffer's pixel at (x, y), y counted from the top.
    uint32_t ReadPixel(int x, int y) const;
    // The alpha channel of the back buffer is not kept by every visual: true when it is.
    bool HasAlphaBits() const;

private:
    ScopedRenderStateScale mScale; // a test may turn scaling on; the next window starts without
    bool mReady = false;
    int mWidth = 0;
    int mHeight = 0;
};

// The packed word of a colour, channels 0-255.
uint32_t PackColour(int r, int g, int b, int a);
// Whether each of the four channels of the two colours differs by at most `tolerance`.
bool ColoursNear(uint32_t actual, uint32_t expected, int tolerance);
// Red, green and blue only (for buffers without alpha).
bool ColoursNearRgb(uint32_t actual, uint32_t expected, int tolerance);
// "r=.. g=.. b=.. a=.." for failure messages.
std::string DescribeColour(uint32_t colour);
