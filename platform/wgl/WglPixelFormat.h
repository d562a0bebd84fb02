#pragma once
// Pixel formats of window device contexts. A window's framebuffer is fixed when the window is
// made (the next-window format, see wglChoosePixelFormatARB), so a device context can take one
// format only: the one its window was made with. Format indices start at 1.

#include "platform/win32/Win32Types.h"

namespace wgl
{
using win32::DWORD;
using win32::HDC;
using win32::UINT;
using win32::WORD;

enum : DWORD
{
    PFD_DOUBLEBUFFER = 0x00000001,
    PFD_DRAW_TO_WINDOW = 0x00000004,
    PFD_SUPPORT_OPENGL = 0x00000020,
};

enum : uint8_t
{
    PFD_TYPE_RGBA = 0,
    PFD_MAIN_PLANE = 0,
};

struct PIXELFORMATDESCRIPTOR
{
    WORD nSize = sizeof(PIXELFORMATDESCRIPTOR);
    WORD nVersion = 1;
    DWORD dwFlags = 0;
    uint8_t iPixelType = PFD_TYPE_RGBA;
    uint8_t cColorBits = 0;
    uint8_t cRedBits = 0;
    uint8_t cRedShift = 0;
    uint8_t cGreenBits = 0;
    uint8_t cGreenShift = 0;
    uint8_t cBlueBits = 0;
    uint8_t cBlueShift = 0;
    uint8_t cAlphaBits = 0;
    uint8_t cAlphaShift = 0;
    uint8_t cAccumBits = 0;
    uint8_t cAccumRedBits = 0;
    uint8_t cAccumGreenBits = 0;
    uint8_t cAccumBlueBits = 0;
    uint8_t cAccumAlphaBits = 0;
    uint8_t cDepthBits = 0;
    uint8_t cStencilBits = 0;
    uint8_t cAuxBuffers = 0;
    uint8_t iLayerType = PFD_MAIN_PLANE;
    uint8_t bReserved = 0;
    DWORD dwLayerMask = 0;
    DWORD dwVisibleMask = 0;
    DWORD dwDamageMask = 0;
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);

// The format the context's window was made with, when the descriptor asks for an RGBA OpenGL
// window format; else 0 (also for a context that is not a window's).
int ChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* descriptor);
// Once per device context, and only the format its window was made with; otherwise false with
// ERROR_INVALID_PIXEL_FORMAT.
bool SetPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR* descriptor);
// The format set on the context, or 0.
int GetPixelFormat(HDC deviceContext);

// Integer attributes of wglChoosePixelFormatARB (each a minimum, except the exact ones marked).
enum : int
{
    WGL_DRAW_TO_WINDOW_ARB = 0x2001,  // must be 1
    WGL_ACCELERATION_ARB = 0x2003,    // exact: WGL_FULL_ACCELERATION_ARB
    WGL_SUPPORT_OPENGL_ARB = 0x2010,  // must be 1
    WGL_DOUBLE_BUFFER_ARB = 0x2011,   // exact
    WGL_PIXEL_TYPE_ARB = 0x2013,      // exact: WGL_TYPE_RGBA_ARB
    WGL_COLOR_BITS_ARB = 0x2014,      // red + green + blue
    WGL_ALPHA_BITS_ARB = 0x201B,
    WGL_DEPTH_BITS_ARB = 0x2022,
    WGL_STENCIL_BITS_ARB = 0x2023,
    WGL_FULL_ACCELERATION_ARB = 0x2027,
    WGL_TYPE_RGBA_ARB = 0x202B,
    WGL_SAMPLE_BUFFERS_ARB = 0x2041,
    WGL_SAMPLES_ARB = 0x2042,
};

// Finds a window format with at least the attributes asked for (a zero-ended list of pairs;
// float attributes are not supported and must be null or empty). The driver is asked by making
// a hidden window with that framebuffer. When it can: one format, which becomes the format of
// the next window made. False for an unknown attribute or bad arguments; true with a count of 0
// when the driver has no such framebuffer.
bool wglChoosePixelFormatARB(HDC deviceContext, const int* intAttributes, const float* floatAttributes,
                             UINT maxFormats, int* outFormats, UINT* outFormatCount);
} // namespace wgl
