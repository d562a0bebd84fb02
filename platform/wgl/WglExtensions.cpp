/*
 * Resolves function names against a fixed list of window-system entry points, then through SDL,
 * and passes swap intervals to SDL only while a context is current.
 */
#include "platform/wgl/WglExtensions.h"

#include "platform/wgl/WglContext.h"
#include "platform/wgl/WglPixelFormat.h"
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Window.h"

#include <cstring>

namespace wgl
{
namespace
{
constexpr const char* kExtensions =
    "WGL_ARB_extensions_string WGL_ARB_multisample WGL_ARB_pixel_format WGL_EXT_swap_control";

// The cast drops the signature; a caller must cast back to the matching PFN type before calling.
template <typename Function>
PROC AsProc(Function function)
{
    return reinterpret_cast<PROC>(function);
}
} // namespace

PROC wglGetProcAddress(const char* name)
{
    if (!name)
        return nullptr;
    if (std::strcmp(name, "wglGetExtensionsStringARB") == 0)
        return AsProc(&wglGetExtensionsStringARB);
    if (std::strcmp(name, "wglChoosePixelFormatARB") == 0)
        return AsProc(&wglChoosePixelFormatARB);
    if (std::strcmp(name, "wglSwapIntervalEXT") == 0)
        return AsProc(&wglSwapIntervalEXT);
    if (std::strcmp(name, "wglGetSwapIntervalEXT") == 0)
        return AsProc(&wglGetSwapIntervalEXT);
    // The four names above resolve without a current context. Any other "wgl" name stops here and
    // never reaches SDL.
    if (std::strncmp(name, "wgl", 3) == 0 || !wglGetCurrentContext())
        return nullptr;
    return reinterpret_cast<PROC>(SDL_GL_GetProcAddress(name));
}

const char* wglGetExtensionsStringARB(HDC deviceContext)
{
    return win32::WindowFromDC(deviceContext) ? kExtensions : nullptr;
}

bool wglSwapIntervalEXT(int interval)
{
    return wglGetCurrentContext() && SDL_GL_SetSwapInterval(interval) == 0;
}

int wglGetSwapIntervalEXT()
{
    // 0 can mean no current context as well as no waiting.
    return wglGetCurrentContext() ? SDL_GL_GetSwapInterval() : 0;
}
} // namespace wgl
