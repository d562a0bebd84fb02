#pragma once
// Extension entry points of the window-system layer and the lookup of OpenGL functions.
// The extensions offered: WGL_ARB_extensions_string, WGL_ARB_multisample, WGL_ARB_pixel_format
// (wglChoosePixelFormatARB only) and WGL_EXT_swap_control.

#include "platform/win32/Win32Types.h"

namespace wgl
{
using win32::HDC;

using PROC = void (*)();

using PFNWGLGETEXTENSIONSSTRINGARBPROC = const char* (*)(HDC deviceContext);
using PFNWGLCHOOSEPIXELFORMATARBPROC = bool (*)(HDC deviceContext, const int* intAttributes,
                                                const float* floatAttributes, win32::UINT maxFormats,
                                                int* outFormats, win32::UINT* outFormatCount);
using PFNWGLSWAPINTERVALEXTPROC = bool (*)(int interval);
using PFNWGLGETSWAPINTERVALEXTPROC = int (*)();

// The entry point of the name: the "wgl..." extension functions above (null for any other "wgl"
// name), or an OpenGL function of the current context (null while no context is current).
PROC wglGetProcAddress(const char* name);

// The blank-separated extension names, for a window's device context; null for anything else.
const char* wglGetExtensionsStringARB(HDC deviceContext);
// Frames to wait for the vertical blank at each swap (0: none); false when the driver refuses.
bool wglSwapIntervalEXT(int interval);
int wglGetSwapIntervalEXT();
} // namespace wgl
