#pragma once
// OpenGL rendering contexts of window device contexts, over SDL's GL contexts, and the buffer
// swap. Creating a context leaves the current context as it was.

#include "platform/win32/Win32Types.h"

namespace wgl
{
using win32::HDC;

struct HGLRC__;
using HGLRC = HGLRC__*;

// Null, with ERROR_INVALID_PIXEL_FORMAT, until the device context has its pixel format.
HGLRC wglCreateContext(HDC deviceContext);
// A null context makes no context current (the device context is then not read).
bool wglMakeCurrent(HDC deviceContext, HGLRC context);
// A current context stops being current first.
bool wglDeleteContext(HGLRC context);
HGLRC wglGetCurrentContext();
HDC wglGetCurrentDC();

// Presents the back buffer of the device context's window.
bool SwapBuffers(HDC deviceContext);
} // namespace wgl
