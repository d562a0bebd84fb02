/*
 * Hands out numbered handles for SDL GL contexts and remembers which handle and device context are
 * current. wglCreateContext needs a pixel format set on the device context first; wglMakeCurrent
 * then binds the handle to a window, and SwapBuffers presents that window. Handles are looked up
 * in a map before use, so an unknown one gives an error instead of reaching SDL.
 */
#include "platform/wgl/WglContext.h"

#include "platform/wgl/WglPixelFormat.h"
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"

#include <map>
#include <string>

namespace wgl
{
namespace
{
struct ContextRecord
{
    SDL_GLContext mSdlContext = nullptr;
};

std::map<uintptr_t, ContextRecord> sContexts;
// Counts up and is never reset, so a deleted handle is not given out again and Find answers null
// for it. The first handles are 0x10 and 0x11.
uintptr_t sNextContextId = 0x10;
HGLRC sCurrentContext = nullptr;
HDC sCurrentDc = nullptr;

ContextRecord* Find(HGLRC context)
{
    const auto found = sContexts.find(reinterpret_cast<uintptr_t>(context));
    return found == sContexts.end() ? nullptr : &found->second;
}

SDL_Window* WindowOf(HDC deviceContext)
{
    return win32::backend::GetSdlWindow(win32::WindowFromDC(deviceContext));
}
} // namespace

HGLRC wglCreateContext(HDC deviceContext)
{
    SDL_Window* window = WindowOf(deviceContext);
    if (!window || GetPixelFormat(deviceContext) == 0)
    {
        win32::SetLastError(win32::ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    SDL_GLContext sdlContext = SDL_GL_CreateContext(window);
    if (!sdlContext)
    {
        win32::OutputDebugString((std::string("SDL could not make a GL context: ") + SDL_GetError() + "\n").c_str());
        win32::SetLastError(win32::ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    // SDL makes the new context current; Win32 leaves the current one alone.
    const ContextRecord* current = Find(sCurrentContext);
    // With nothing current both arguments are null, which releases the new context.
    // sCurrentContext and sCurrentDc need no change.
    SDL_GL_MakeCurrent(current ? WindowOf(sCurrentDc) : nullptr, current ? current->mSdlContext : nullptr);

    const auto handle = reinterpret_cast<HGLRC>(sNextContextId++);
    sContexts[reinterpret_cast<uintptr_t>(handle)].mSdlContext = sdlContext;
    return handle;
}

bool wglMakeCurrent(HDC deviceContext, HGLRC context)
{
    if (!context)
    {
        // Before video starts there is no SDL context to release, so SDL is left alone.
        if (win32::backend::IsVideoStarted())
            SDL_GL_MakeCurrent(nullptr, nullptr);
        sCurrentContext = nullptr;
        sCurrentDc = nullptr;
        return true;
    }
    ContextRecord* record = Find(context);
    SDL_Window* window = WindowOf(deviceContext);
    // Tested left to right, so SDL is called only with a known record and an existing window. On
    // failure the stored pair keeps its old values.
    if (!record || !window || SDL_GL_MakeCurrent(window, record->mSdlContext) != 0)
    {
        win32::SetLastError(win32::ERROR_INVALID_PARAMETER);
        return false;
    }
    sCurrentContext = context;
    sCurrentDc = deviceContext;
    return true;
}

bool wglDeleteContext(HGLRC context)
{
    ContextRecord* record = Find(context);
    if (!record)
    {
        win32::SetLastError(win32::ERROR_INVALID_PARAMETER);
        return false;
    }
    // Release comes before deletion so that the stored pair does not name an erased handle. This
    // call leaves the map alone, so `record` stays valid.
    if (context == sCurrentContext)
        wglMakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(record->mSdlContext);
    sContexts.erase(reinterpret_cast<uintptr_t>(context));
    return true;
}

HGLRC wglGetCurrentContext()
{
    return sCurrentContext;
}

HDC wglGetCurrentDC()
{
    // The window behind the current context may be gone; its context then is no longer usable.
    return win32::WindowFromDC(sCurrentDc) ? sCurrentDc : nullptr;
}

bool SwapBuffers(HDC deviceContext)
{
    SDL_Window* window = WindowOf(deviceContext);
    if (!window)
    {
        win32::SetLastError(win32::ERROR_INVALID_PARAMETER);
        return false;
    }
    SDL_GL_SwapWindow(window);
    return true;
}
} // namespace wgl
