/*
 * Follows the WGL entry points and the extension string through the life of one context. Before a
 * context is current, WGL names resolve but OpenGL ones do not; with one current, both do. Once
 * the window is destroyed, its device context gives no extension string.
 */
#include "platform/wgl/WglContext.h"
#include "platform/wgl/WglExtensions.h"
#include "platform/wgl/WglPixelFormat.h"
#include "platform/win32/Win32Window.h"
#include "tests/kit/TestWindowClass.h"

#include <gtest/gtest.h>

#include <string>

using namespace win32;
using namespace wgl;

namespace
{
LRESULT Ignore(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}
} // namespace

TEST(WglExtensions, EntryPointsAndStringsFollowTheCurrentContext)
{
    EXPECT_NE(wglGetProcAddress("wglChoosePixelFormatARB"), nullptr);
    EXPECT_EQ(wglGetProcAddress("wglCreatePbufferARB"), nullptr);
    EXPECT_EQ(wglGetProcAddress("glGenBuffers"), nullptr) << "no OpenGL function without a current context";
    EXPECT_EQ(wglGetExtensionsStringARB(nullptr), nullptr);

    TestWindowClass windowClass(u"Ext", Ignore);
    ASSERT_TRUE(windowClass.IsRegistered());
    const HWND window = windowClass.CreateWindow(u"ext", 16, 16);
    ASSERT_NE(window, nullptr);
    const HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR descriptor;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &descriptor), &descriptor));
    const HGLRC context = wglCreateContext(dc);
    ASSERT_TRUE(wglMakeCurrent(dc, context));

    const auto getString =
        reinterpret_cast<PFNWGLGETEXTENSIONSSTRINGARBPROC>(wglGetProcAddress("wglGetExtensionsStringARB"));
    ASSERT_NE(getString, nullptr);
    const std::string extensions = getString(dc);
    // Blanks around both the list and the name make this a whole-word search, so
    // WGL_ARB_pixel_format is not found inside a longer name such as WGL_ARB_pixel_format_float.
    for (const char* name : {"WGL_ARB_multisample", "WGL_ARB_pixel_format", "WGL_EXT_swap_control"})
        EXPECT_NE((" " + extensions + " ").find(std::string(" ") + name + " "), std::string::npos) << name;
    EXPECT_NE(wglGetProcAddress("glGenBuffers"), nullptr);

    const auto setInterval = reinterpret_cast<PFNWGLSWAPINTERVALEXTPROC>(wglGetProcAddress("wglSwapIntervalEXT"));
    const auto getInterval = reinterpret_cast<PFNWGLGETSWAPINTERVALEXTPROC>(wglGetProcAddress("wglGetSwapIntervalEXT"));
    ASSERT_NE(setInterval, nullptr);
    ASSERT_NE(getInterval, nullptr);
    // A driver may refuse the interval, so the value is read back only when the call succeeded.
    if (setInterval(0))
    {
        EXPECT_EQ(getInterval(), 0);
    }

    // The context is released and deleted before its window goes; dc is kept as a stale handle for
    // the last check.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    DestroyWindow(window);
    EXPECT_EQ(wglGetExtensionsStringARB(dc), nullptr) << "the context of a destroyed window has no extensions";
}
