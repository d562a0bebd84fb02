#include "platform/win32/Win32Backend.h"

#include "platform/win32/Win32System.h"

#include <string>

namespace win32::backend
{
namespace
{
bool sVideoStarted = false;
SurfaceFormat sNextSurface;
} // namespace

bool EnsureVideo()
{
    if (sVideoStarted)
        return true;
    // Closing the window is a window message here, as on Win32; only a signal asks to quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        const std::string line = std::string("SDL video did not start: ") + SDL_GetError() + "\n";
        OutputDebugString(line.c_str());
        return false;
    }
    sVideoStarted = true;
    // SDL is not shut down at exit: closing the display would unload the OpenGL driver before
    // the leak check could name it. The display modes are restored by whoever changed them.
    ApplyCursorVisibility();
    return true;
}

bool IsVideoStarted()
{
    return sVideoStarted;
}

void SetNextWindowSurface(const SurfaceFormat& format)
{
    sNextSurface = format;
}

SurfaceFormat GetNextWindowSurface()
{
    return sNextSurface;
}

void ApplySurfaceAttributes(const SurfaceFormat& format)
{
    const int channel = format.mColourBits / 3;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, format.mAlphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, format.mDepthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, format.mStencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, format.mDoubleBuffer ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, format.mSamples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, format.mSamples);
}
} // namespace win32::backend
