/*
 * Keeps a list of framebuffer formats and a map of which format each device context has taken.
 * ChoosePixelFormat returns the number of the window's own format, SetPixelFormat checks that
 * number against the window again and records it, and GetPixelFormat reads it back.
 * wglChoosePixelFormatARB serves the step before: it tests a wanted format with a hidden window
 * and stores it for the next window, so it has to run before the window meant to use it is made.
 */
#include "platform/wgl/WglPixelFormat.h"

#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"

#include <map>
#include <vector>

namespace wgl
{
namespace
{
using win32::backend::SurfaceFormat;

// Only appended to, so a number once returned keeps its meaning.
std::vector<SurfaceFormat> sFormats;     // format n is sFormats[n - 1]
std::map<uintptr_t, int> sContextFormats;  // device context -> format set on it

// Equal formats share one number: the first stored gets 1, and asking for it again gives 1 without
// growing the list.
int IndexOf(const SurfaceFormat& format)
{
    for (size_t i = 0; i < sFormats.size(); ++i)
    {
        if (sFormats[i] == format)
            return static_cast<int>(i) + 1;
    }
    sFormats.push_back(format);
    return static_cast<int>(sFormats.size());
}

bool WindowSurfaceOf(HDC deviceContext, SurfaceFormat* outFormat)
{
    return win32::backend::GetWindowSurface(win32::WindowFromDC(deviceContext), outFormat);
}

// Whether SDL can make a window with that framebuffer.
bool DriverOffers(const SurfaceFormat& format)
{
    if (!win32::backend::EnsureVideo())
        return false;
    // SDL reads these attributes when it creates a window, so they must be set first. 24 colour
    // bits become 8 for each channel.
    win32::backend::ApplySurfaceAttributes(format);
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe)
        return false;
    SDL_DestroyWindow(probe);
    return true;
}
} // namespace

int ChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* descriptor)
{
    SurfaceFormat format;
    if (!descriptor || !WindowSurfaceOf(deviceContext, &format))
    {
        win32::SetLastError(win32::ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DWORD needed = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    // Both flags must be present: 0x25 passes the 0x24 mask, 0x21 does not. The descriptor's bit
    // counts are not looked at.
    if ((descriptor->dwFlags & needed) != needed || descriptor->iPixelType != PFD_TYPE_RGBA)
    {
        win32::SetLastError(win32::ERROR_INVALID_PIXEL_FORMAT);
        return 0;
    }
    return IndexOf(format);
}

bool SetPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR*)
{
    SurfaceFormat windowFormat;
    const auto key = reinterpret_cast<uintptr_t>(deviceContext);
    // The range tests come before sFormats[format - 1] is read, since 0 or a number past the end
    // has no element.
    if (!WindowSurfaceOf(deviceContext, &windowFormat) || sContextFormats.count(key) || format < 1 ||
        format > static_cast<int>(sFormats.size()) || !(sFormats[format - 1] == windowFormat))
    {
        win32::SetLastError(win32::ERROR_INVALID_PIXEL_FORMAT);
        return false;
    }
    sContextFormats[key] = format;
    return true;
}

int GetPixelFormat(HDC deviceContext)
{
    // A context whose window is gone reads as having no format, even if the map still holds one.
    if (!win32::WindowFromDC(deviceContext))
        return 0;
    const auto found = sContextFormats.find(reinterpret_cast<uintptr_t>(deviceContext));
    return found == sContextFormats.end() ? 0 : found->second;
}

bool wglChoosePixelFormatARB(HDC deviceContext, const int* intAttributes, const float* floatAttributes,
                             UINT maxFormats, int* outFormats, UINT* outFormatCount)
{
    if (!win32::WindowFromDC(deviceContext) || !outFormats || !outFormatCount || maxFormats == 0 ||
        (floatAttributes && floatAttributes[0] != 0.0f))
    {
        win32::SetLastError(win32::ERROR_INVALID_PARAMETER);
        return false;
    }
    *outFormatCount = 0;

    SurfaceFormat format;
    // Cleared so that attributes not asked for add no demand; colour and alpha bits keep
    // SurfaceFormat's defaults.
    format.mDepthBits = 0;
    format.mStencilBits = 0;
    format.mDoubleBuffer = false;
    int sampleBuffers = 0;
    int samples = 0;
    for (const int* pair = intAttributes; pair && pair[0] != 0; pair += 2)
    {
        const int value = pair[1];
        bool valid = true;
        switch (pair[0])
        {
        case WGL_DRAW_TO_WINDOW_ARB:
        case WGL_SUPPORT_OPENGL_ARB: valid = value == 1; break;
        case WGL_ACCELERATION_ARB: valid = value == WGL_FULL_ACCELERATION_ARB; break;
        case WGL_PIXEL_TYPE_ARB: valid = value == WGL_TYPE_RGBA_ARB; break;
        case WGL_DOUBLE_BUFFER_ARB: format.mDoubleBuffer = value != 0; break;
        case WGL_COLOR_BITS_ARB: format.mColourBits = value; break;
        case WGL_ALPHA_BITS_ARB: format.mAlphaBits = value; break;
        case WGL_DEPTH_BITS_ARB: format.mDepthBits = value; break;
        case WGL_STENCIL_BITS_ARB: format.mStencilBits = value; break;
        case WGL_SAMPLE_BUFFERS_ARB: sampleBuffers = value; break;
        case WGL_SAMPLES_ARB: samples = value; break;
        default: valid = false; break;
        }
        if (!valid)
        {
            win32::SetLastError(win32::ERROR_INVALID_PARAMETER);
            return false;
        }
    }
    // A sample count needs sample buffers: 1 and 4 give 4, 0 and 4 give 0.
    format.mSamples = sampleBuffers > 0 ? samples : 0;

    if (!DriverOffers(format))
        return true;
    outFormats[0] = IndexOf(format);
    *outFormatCount = 1;
    win32::backend::SetNextWindowSurface(format);
    return true;
}
} // namespace wgl
