/*
 * Tests how a window gets its pixel format and what a context needs from it. The order is fixed:
 * choose a format, set it once on the window's device context, create the context, then make it
 * current. The fixture supplies a window class and a descriptor that the tests pass on or copy.
 * Multisampling breaks the simple path, since a format found on one window can be set only on a
 * window created later.
 */
#include "platform/wgl/WglContext.h"
#include "platform/wgl/WglPixelFormat.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestWindowClass.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

using namespace win32;
using namespace wgl;

namespace
{
LRESULT Ignore(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

class WglPixelFormatTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mClass.IsRegistered());
        mDescriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        mDescriptor.cColorBits = 32;
        mDescriptor.cDepthBits = 24;
        mDescriptor.cStencilBits = 1;
    }

    // Gives null when the window could not be created, so callers assert on the result before
    // using it.
    HDC NewWindowDc()
    {
        const HWND window = mClass.CreateWindow(u"gl", 32, 32);
        return window ? GetDC(window) : nullptr;
    }

    // Declared first, so it is constructed before the window class and destroyed after it.
    ScopedNextWindowSurface mNextSurface; // a multisample choice sets it for later windows
    TestWindowClass mClass{u"Gl", Ignore, CS_OWNDC};
    PIXELFORMATDESCRIPTOR mDescriptor;
};
} // namespace

TEST_F(WglPixelFormatTest, ContextNeedsTheWindowFormatSetOnce)
{
    const HDC dc = NewWindowDc();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(wglCreateContext(dc), nullptr) << "no context before the pixel format";

    const int format = ChoosePixelFormat(dc, &mDescriptor);
    ASSERT_GT(format, 0);
    // Choosing only looks a format up; the window still reports 0, meaning none, until it is set.
    EXPECT_EQ(GetPixelFormat(dc), 0);
    ASSERT_TRUE(SetPixelFormat(dc, format, &mDescriptor));
    EXPECT_EQ(GetPixelFormat(dc), format);
    EXPECT_FALSE(SetPixelFormat(dc, format, &mDescriptor)) << "a window's format is set once";
    // Read directly after the failed call, before another call can replace the error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PIXEL_FORMAT));

    const HGLRC context = wglCreateContext(dc);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), nullptr) << "creating a context does not make it current";
    ASSERT_TRUE(wglMakeCurrent(dc, context));
    EXPECT_EQ(wglGetCurrentContext(), context);
    EXPECT_EQ(wglGetCurrentDC(), dc);
    int depth = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    // At least, not exactly: the driver may give more depth bits than asked for.
    EXPECT_GE(depth, 24);
    EXPECT_TRUE(SwapBuffers(dc));

    ASSERT_TRUE(wglDeleteContext(context));
    EXPECT_EQ(wglGetCurrentContext(), nullptr) << "deleting the current context releases it";
    // The handle is already gone, so a second delete must fail.
    EXPECT_FALSE(wglDeleteContext(context));
}

TEST_F(WglPixelFormatTest, ChoosingRefusesWhatIsNoOpenGLWindowFormat)
{
    const HDC dc = NewWindowDc();
    ASSERT_NE(dc, nullptr);
    // A copy without PFD_DRAW_TO_WINDOW, leaving the fixture's descriptor valid for the checks
    // that follow.
    PIXELFORMATDESCRIPTOR bitmapOnly = mDescriptor;
    bitmapOnly.dwFlags = PFD_SUPPORT_OPENGL;
    EXPECT_EQ(ChoosePixelFormat(dc, &bitmapOnly), 0);
    EXPECT_EQ(ChoosePixelFormat(nullptr, &mDescriptor), 0);
    EXPECT_EQ(ChoosePixelFormat(dc, nullptr), 0);
    EXPECT_FALSE(SetPixelFormat(dc, 99, &mDescriptor));
}

// Multisample negotiation: the format found applies to the next window, whose context then has
// the sample buffers; the window asked on keeps its own format.
TEST_F(WglPixelFormatTest, MultisampleFormatIsTheNextWindowsFormat)
{
    const HDC first = NewWindowDc();
    ASSERT_NE(first, nullptr);
    const int plain = ChoosePixelFormat(first, &mDescriptor);

    // Pairs of attribute and value, ended by a zero.
    const int attributes[] = {WGL_DRAW_TO_WINDOW_ARB, 1, WGL_SUPPORT_OPENGL_ARB, 1, WGL_ACCELERATION_ARB,
                              WGL_FULL_ACCELERATION_ARB, WGL_COLOR_BITS_ARB, 24, WGL_ALPHA_BITS_ARB, 8,
                              WGL_DEPTH_BITS_ARB, 24, WGL_STENCIL_BITS_ARB, 8, WGL_DOUBLE_BUFFER_ARB, 1,
                              WGL_SAMPLE_BUFFERS_ARB, 1, WGL_SAMPLES_ARB, 4, 0, 0};
    const float noFloats[] = {0, 0};
    int format = 0;
    UINT count = 0;
    ASSERT_TRUE(wglChoosePixelFormatARB(first, attributes, noFloats, 1, &format, &count));
    // The call can succeed and still match nothing; a count of 0 is a limit of the display, so the
    // test is skipped and does not fail.
    if (count == 0)
        GTEST_SKIP() << "this display offers no 4-sample framebuffer";
    EXPECT_NE(format, plain);
    // This window never had a format set, so the refusal comes from the format itself and not from
    // the set-once rule.
    EXPECT_FALSE(SetPixelFormat(first, format, &mDescriptor)) << "the first window keeps its framebuffer";

    // Must be created after the choice above, because only later windows get the multisample
    // framebuffer.
    const HDC second = NewWindowDc();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(SetPixelFormat(second, format, &mDescriptor));
    const HGLRC context = wglCreateContext(second);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(wglMakeCurrent(second, context));
    int samples = 0;
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    EXPECT_GE(samples, 4);
    wglDeleteContext(context);
}

TEST_F(WglPixelFormatTest, ChooseFormatRefusesUnknownAttributes)
{
    const HDC dc = NewWindowDc();
    ASSERT_NE(dc, nullptr);
    const int unknown[] = {0x7777, 1, 0};
    int format = 0;
    // Starts at 9 so that the 0 checked below must have been written by the refused call.
    UINT count = 9;
    EXPECT_FALSE(wglChoosePixelFormatARB(dc, unknown, nullptr, 1, &format, &count));
    EXPECT_EQ(count, 0u);
    // The multisample test passes this same attribute with another value, so here it is the value
    // that is refused.
    const int software[] = {WGL_ACCELERATION_ARB, 0x2025, 0};
    EXPECT_FALSE(wglChoosePixelFormatARB(dc, software, nullptr, 1, &format, &count));
}
