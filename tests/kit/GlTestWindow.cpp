/*
 * Gives tests a real OpenGL context behind a hidden window, so that they can draw and then check
 * pixels. The constructor makes the window and sets up gRenderState; a test then clears or enters
 * 2D mode, draws, and reads the back buffer. PackColour, ReadPixel, the comparisons and
 * DescribeColour share one packed layout, so a change to it must be made in all of them.
 */
#include "tests/kit/GlTestWindow.h"

#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WWindowLayer.h"
#include "platform/win32/Win32Window.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>

GlTestWindow::GlTestWindow(int width, int height) : mWidth(width), mHeight(height)
{
    // Returning here leaves mReady false, which also keeps the destructor from closing a window
    // that was not made.
    if (!CreateGLWindow(u"gl test", width, height, 32, 0, false, 0, 0))
        return;
    // Nothing is presented: the tests read the back buffer, and a hidden window takes no focus.
    win32::ShowWindow(GetMainWindow(), win32::SW_HIDE);
    gRenderState->Setup();
    gRenderState->SetScreenSize(width, height);
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_BACK);
    // With alignment 1, glReadPixels adds no padding between rows, whatever their width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    mReady = true;
}

GlTestWindow::~GlTestWindow()
{
    if (mReady)
        KillGLWindow();
}

void GlTestWindow::Clear(uint32_t colour) const
{
    gRenderState->SetClearColor(colour);
    // glClear obeys the scissor box and the depth mask, so state left by earlier drawing could
    // otherwise keep part of the old picture or depth.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // As the program's frame begin: the next camera pair builds the frustum, whatever number of
    // camera calls an earlier test left behind.
    gRenderState->ResetFrame();
}

void GlTestWindow::Begin2D(uint32_t colour) const
{
    Clear(colour);
    gRenderState->ClearMode();
    gRenderState->Begin2D();
}

uint32_t GlTestWindow::ReadPixel(int x, int y) const
{
    GLubyte rgba[4] = {0, 0, 0, 0};
    // OpenGL counts rows from the bottom: in a window 64 high, y = 0 reads row 63 and y = 63 reads
    // row 0.
    glReadPixels(x, mHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return static_cast<uint32_t>(rgba[3]) | (static_cast<uint32_t>(rgba[0]) << 8) |
           (static_cast<uint32_t>(rgba[1]) << 16) | (static_cast<uint32_t>(rgba[2]) << 24);
}

bool GlTestWindow::HasAlphaBits() const
{
    GLint bits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &bits);
    return bits > 0;
}

namespace
{
bool ChannelsNear(uint32_t actual, uint32_t expected, int tolerance, int firstShift)
{
    // Starting at shift 8 skips the alpha byte; starting at 0 compares all four channels.
    for (int shift = firstShift; shift < 32; shift += 8)
    {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance)
            return false;
    }
    return true;
}
} // namespace

uint32_t PackColour(int r, int g, int b, int a)
{
    return static_cast<uint32_t>(a) | (static_cast<uint32_t>(r) << 8) | (static_cast<uint32_t>(g) << 16) |
           (static_cast<uint32_t>(b) << 24);
}

bool ColoursNear(uint32_t actual, uint32_t expected, int tolerance)
{
    return ChannelsNear(actual, expected, tolerance, 0);
}

bool ColoursNearRgb(uint32_t actual, uint32_t expected, int tolerance)
{
    return ChannelsNear(actual, expected, tolerance, 8);
}

std::string DescribeColour(uint32_t colour)
{
    char text[64];
    std::snprintf(text, sizeof(text), "r=%u g=%u b=%u a=%u", (colour >> 8) & 0xFF, (colour >> 16) & 0xFF,
                  (colour >> 24) & 0xFF, colour & 0xFF);
    return text;
}
