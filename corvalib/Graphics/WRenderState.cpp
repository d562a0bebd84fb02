/*
 * Holds the program's single render state, finds out what the driver can do, and switches OpenGL
 * between 2D and 3D drawing. Construction runs Reset, which needs no context; Setup needs one, and
 * Begin2D relies on the multitexture flag and unit count it finds. SetScreenSize derives the
 * logical size from which Begin2D builds its matrices and by which SetScissor scales. The mode and
 * the blend pair are remembered so that repeated requests cost little, which holds only while the
 * memory is cleared whenever OpenGL may have changed by another route.
 */
#include "corvalib/Graphics/WRenderState.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphicUtils.h"
#include "corvalib/Utils/WStringUtils.h"
#include "platform/wgl/WglExtensions.h"
#include "platform/win32/Win32Display.h"

#include <GL/glew.h>

#include <climits>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace
{
// Built during static initialisation, before any window exists, so its constructor must not call
// OpenGL.
WRenderState sRenderState;

// The blend factor of each index 0..9.
constexpr GLenum kBlendFactors[WRenderState::kNumValidStates] = {
    GL_ZERO,
    GL_ONE,
    GL_SRC_COLOR,
    GL_ONE_MINUS_SRC_COLOR,
    GL_DST_COLOR,
    GL_ONE_MINUS_DST_COLOR,
    GL_SRC_ALPHA,
    GL_ONE_MINUS_SRC_ALPHA,
    GL_DST_ALPHA,
    GL_ONE_MINUS_DST_ALPHA,
};

// Truncation toward zero that stays defined for values no int holds (settings come from files).
int TruncToInt(double value)
{
    // Only NaN differs from itself; it becomes 0.
    if (!(value == value))
        return 0;
    // Both limits are tested before the cast, because casting a value outside int's range is
    // undefined.
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

// Reads CPUID leaf 1, where bit 25 of EDX reports SSE. Other processor families, or a processor
// without that leaf, answer false.
bool ProcessorHasSse()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned int eax = 0;
    unsigned int ebx = 0;
    unsigned int ecx = 0;
    unsigned int edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return (edx & (1u << 25)) != 0;
#endif
    return false;
}

bool HasEntryPoint(const char* name)
{
    return wgl::wglGetProcAddress(name) != nullptr;
}

// Keeps what precedes the first blank and splits it at the dots: "2.1.2 Build 7" becomes 2, 1 and
// 0, the third part being dropped.
void ParseVersion(const char* version, int* outVersion)
{
    char text[256];
    std::strncpy(text, version, sizeof(text) - 1);
    // strncpy adds no terminator when the source fills the buffer.
    text[sizeof(text) - 1] = '\0';
    if (char* blank = std::strchr(text, ' '))
        *blank = '\0';
    const char* minorText = "";
    if (char* dot = std::strchr(text, '.'))
    {
        *dot = '\0';
        minorText = dot + 1;
        if (char* second = std::strchr(dot + 1, '.'))
            *second = '\0';
    }
    outVersion[0] = StrToInt(text);
    outVersion[1] = StrToInt(minorText);
    outVersion[2] = 0;
}
} // namespace

WRenderState* const gRenderState = &sRenderState;

WRenderState::WRenderState()
{
    Reset();
}

WRenderState::~WRenderState() = default;

// Fields not listed here keep their values, among them the capability flags, the cached blend pair
// and the window size. After a later call the logical size is 640 by 480 until SetScreenSize runs
// again.
void WRenderState::Reset()
{
    mFrustumValid = false;
    mColour = 0xFFFFFFFF;
    mLogicalWidth = 640;
    mLogicalHeight = 480;
    mScaling = false;
    mScaleFactor = 0.0f;
    mReferenceHeight = 480;
    mMode = kModeNone;
    mClearColourEachFrame = true;
    mClearStencil = false;
    mAnisotropyLevel = 0;
    mMaxAnisotropy = 0;
    mMaxTextureSize = 2147483647;
    mTextureLevelDivisor = 1;
    mTrilinear = true;
    mRescaleNormal = false;
}

void WRenderState::Setup()
{
    if (gLogLevel > 0)
        LogMessage("RS Setup in\n");
    // The context may be new: its blend pair is OpenGL's default, whatever the cache held, and
    // it has no camera yet.
    ForgetBlendFunc();
    mFrustumValid = false;
    const GLenum glewResult = glewInit();
    if (glewResult != GLEW_OK)
        LogMessage("RS Setup: GLEW could not start (%s)\n",
                   reinterpret_cast<const char*>(glewGetErrorString(glewResult)));

    // glGetString answers null on failure; the earlier value is then kept.
    if (const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION)))
        ParseVersion(version, mGLVersion);
    if (const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER)))
        mRenderer = renderer;
    if (const auto* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR)))
        mVendor = vendor;

    using WGraphicUtils::IsExtensionSupported;
    mRescaleNormal = IsExtensionSupported("GL_EXT_rescale_normal");

    if (IsExtensionSupported("GL_EXT_texture_filter_anisotropic"))
    {
        GLfloat maximum = 0.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
        mMaxAnisotropy = TruncToInt(maximum);
        // A request for 16 on a driver whose maximum is 8 is lowered to 8.
        if (mAnisotropyLevel > mMaxAnisotropy)
            mAnisotropyLevel = mMaxAnisotropy;
    }

    mMultitexture = (IsExtensionSupported("GL_EXT_multitexture") || IsExtensionSupported("GL_ARB_multitexture")) &&
                    IsExtensionSupported("GL_EXT_texture_env_combine");
    if (mMultitexture)
    {
        // The first name decides the family, so that all four entry points are looked up as EXT or
        // all as ARB.
        const bool ext = HasEntryPoint("glClientActiveTextureEXT");
        const char* const names[4] = {
            ext ? "glClientActiveTextureEXT" : "glClientActiveTextureARB",
            ext ? "glActiveTextureEXT" : "glActiveTextureARB",
            ext ? "glMultiTexCoord2fvEXT" : "glMultiTexCoord2fvARB",
            ext ? "glMultiTexCoord2fEXT" : "glMultiTexCoord2fARB",
        };
        // One missing entry point is enough to turn multitexture off.
        for (const char* name : names)
            mMultitexture = mMultitexture && HasEntryPoint(name);
        // Begin2D switches texturing off through GLEW's entry point.
        mMultitexture = mMultitexture && glActiveTextureARB != nullptr;
    }
    if (mMultitexture)
    {
        GLint units = 1;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
        mTextureUnitCount = units > 0 ? units : 1;
    }

    mSeparateSpecular = IsExtensionSupported("GL_EXT_separate_specular_color");
    mBlendFuncSeparate = IsExtensionSupported("GL_EXT_blend_func_separate");
    mSSE = ProcessorHasSse();
    mDot3 = IsExtensionSupported("GL_ARB_texture_env_dot3");
    if (gLogLevel > 0)
        LogMessage("RS Setup out\n");

    mS3TC = IsExtensionSupported("GL_EXT_texture_compression_s3tc") && HasEntryPoint("glCompressedTexImage2DARB") &&
            glCompressedTexImage2DARB != nullptr;
    mPixelBuffers = IsExtensionSupported("WGL_ARB_pbuffer") && IsExtensionSupported("WGL_ARB_pixel_format") &&
                    IsExtensionSupported("WGL_ARB_render_texture");
    // Starts at 0 because a failed query leaves the variable untouched; the old maximum then
    // stays.
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    if (maxTextureSize > 0)
        mMaxTextureSize = maxTextureSize;
}

void WRenderState::Shutdown()
{
}

void WRenderState::Begin2D()
{
    // A new logical size therefore reaches the matrices only after the mode has left 2D, which
    // ResetFrame brings about at each frame begin.
    if (mMode != kMode2D)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const double width = mLogicalWidth;
        const double height = mLogicalHeight;
        // A near of 0 and a far of -1 make z from 0 to 1 span the whole depth range.
        glOrtho(0.0, width, 0.0, height, 0.0, -1.0);
        // Flips y: with height 480, y = 0 becomes 480, the top edge in OpenGL's terms, and y = 480
        // becomes 0.
        glScalef(1.0f, -1.0f, 1.0f);
        glTranslatef(0.0f, static_cast<float>(-height), 0.0f);
    }
    if (mMultitexture)
    {
        // Counts down so that unit 0 is the active one afterwards; the texture environment set
        // below applies to the active unit only.
        for (int unit = mTextureUnitCount - 1; unit >= 0; --unit)
        {
            glActiveTextureARB(GL_TEXTURE0_ARB + unit);
            glDisable(GL_TEXTURE_2D);
        }
    }
    else
    {
        glDisable(GL_TEXTURE_2D);
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_DITHER);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.001f);
    EnableBlend();
    // Clearing the cache first makes the next call reach OpenGL even if the same pair was cached.
    ForgetBlendFunc();
    SetBlendFunc(6, 7);
    glDisable(GL_FOG);
    glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, 0.0f);
    mMode = kMode2D;
}

void WRenderState::Begin3D()
{
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_DITHER);
    DisableBlend();
    // As in Begin2D, the pair is sent whatever the cache held.
    ForgetBlendFunc();
    SetBlendFunc(1, 0);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.001f);
    DisableNormalize();
    glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, mTextureLodBias);
    mMode = kMode3D;
}

// The next Begin2D will rebuild its matrices, which is needed once other code has changed them.
void WRenderState::ClearMode()
{
    mMode = kModeNone;
}

void WRenderState::ResetFrame()
{
    mMode = kModeNone;
    // Without this, an unpaired camera call in one frame would make the next frame's first call
    // count as the second of a pair.
    mCameraPairToggle = false;
}

void WRenderState::OnFrameEnd()
{
}

void WRenderState::SetScreenSize(int width, int height)
{
    if (gLogLevel > 0)
        LogMessage("RS SSD in\n");
    mWindowWidth = width;
    mWindowHeight = height;
    mLogicalWidth = width;
    mLogicalHeight = height;
    // The height check also keeps the division below from dividing by zero.
    if (mScaling && height > 0)
    {
        const float s = mScaleFactor;
        if (s >= 0.0f)
        {
            // For a 1920 by 1080 window, s = 0.5 and a reference height of 480: 1080 - 300 = 780,
            // and the width is 780 / 1080 × 1920, cut to 1386.
            const int logicalHeight = height - TruncToInt(static_cast<double>(s) * (height - mReferenceHeight));
            const float f = static_cast<float>(logicalHeight) / static_cast<float>(height);
            mLogicalHeight = logicalHeight;
            mLogicalWidth = TruncToInt(f * static_cast<float>(width));
        }
        else if (s > -1.0f)
        {
            // s = -0.5 gives f = 2, so a 1920 by 1080 window gets a logical space of 3840 by 2160.
            const float f = 1.0f / (s + 1.0f);
            mLogicalHeight = TruncToInt(static_cast<float>(height) * f);
            mLogicalWidth = TruncToInt(f * static_cast<float>(width));
        }
        else
        {
            // 1 / (s + 1) is infinite or negative here: no logical space to draw in.
            LogMessage("RS SSD: scale factor %f refused, the window size is used\n", static_cast<double>(s));
        }
    }
    // The viewport covers the whole window whatever the scaling; only the logical size changes.
    glViewport(0, 0, width, height);
    glGetIntegerv(GL_VIEWPORT, mViewport);
    if (gLogLevel > 0)
        LogMessage("RS SSD out\n");
}

void WRenderState::GetSize(int* outWidth, int* outHeight) const
{
    if (outWidth)
        *outWidth = mLogicalWidth;
    if (outHeight)
        *outHeight = mLogicalHeight;
}

int WRenderState::GetWidth() const
{
    return mLogicalWidth;
}

int WRenderState::GetHeight() const
{
    return mLogicalHeight;
}

void WRenderState::SetScaling(bool on)
{
    mScaling = on;
}

bool WRenderState::GetScaling() const
{
    return mScaling;
}

void WRenderState::SetScaleFactor(float factor)
{
    mScaleFactor = factor;
}

float WRenderState::GetScaleFactor() const
{
    return mScaleFactor;
}

void WRenderState::SetReferenceHeight(int height)
{
    mReferenceHeight = height;
}

void WRenderState::GetViewRectShort(int16_t* outRect) const
{
    float rect[4];
    GetViewRect(rect);
    for (int i = 0; i < 4; ++i)
        outRect[i] = static_cast<int16_t>(TruncToInt(rect[i]));
}

float* WRenderState::GetViewRect(float* outRect) const
{
    outRect[0] = 0.0f;
    outRect[1] = 0.0f;
    outRect[2] = static_cast<float>(mLogicalWidth);
    outRect[3] = static_cast<float>(mLogicalHeight);
    return outRect;
}

void WRenderState::SetClearColor(uint32_t colour)
{
    // By this layout 0x0000FFFF is opaque red.
    const auto channel = [colour](int shift) { return static_cast<float>((colour >> shift) & 0xFF) / 255.0f; };
    glClearColor(channel(8), channel(16), channel(24), channel(0));
}

void WRenderState::EnableBlend()
{
    glEnable(GL_BLEND);
}

void WRenderState::DisableBlend()
{
    glDisable(GL_BLEND);
}

// No valid index equals -1, so the next valid pair is sent to OpenGL.
void WRenderState::ForgetBlendFunc()
{
    mSourceFactor = -1;
    mDestFactor = -1;
}

void WRenderState::SetBlendFunc(int sourceIndex, int destIndex)
{
    if (sourceIndex == mSourceFactor && destIndex == mDestFactor)
        return;
    const bool sourceValid = sourceIndex >= 0 && sourceIndex < kNumValidStates;
    const bool destValid = destIndex >= 0 && destIndex < kNumValidStates;
    WASSERT_TEXT(sourceValid, "mSourceFactor >= 0 && mSourceFactor < kNumValidStates");
    WASSERT_TEXT(destValid, "mDestFactor >= 0 && mDestFactor < kNumValidStates");
    // A refused pair must not reach the cache either, or the cache would no longer say what
    // OpenGL holds.
    if (!sourceValid || !destValid)
        return;
    mSourceFactor = sourceIndex;
    mDestFactor = destIndex;
    glBlendFunc(kBlendFactors[sourceIndex], kBlendFactors[destIndex]);
}

void WRenderState::GetBlendFunc(int* outSource, int* outDest) const
{
    if (outSource)
        *outSource = mSourceFactor;
    if (outDest)
        *outDest = mDestFactor;
}

void WRenderState::SetClearColorEachFrame(bool on)
{
    mClearColourEachFrame = on;
}

bool WRenderState::GetClearColorEachFrame() const
{
    return mClearColourEachFrame;
}

void WRenderState::EnableStencilClear()
{
    mClearStencil = true;
}

void WRenderState::DisableStencilClear()
{
    mClearStencil = false;
}

bool WRenderState::GetStencilClear() const
{
    return mClearStencil;
}

void WRenderState::SetScissor(float x, float y, float width, float height)
{
    // A logical size of 0 gives a zero area instead of a division by zero, and the test below then
    // returns before the later divisions.
    const float areaX = width * (mLogicalWidth > 0 ? static_cast<float>(mWindowWidth) / mLogicalWidth : 0.0f);
    const float areaY = height * (mLogicalHeight > 0 ? static_cast<float>(mWindowHeight) / mLogicalHeight : 0.0f);
    // Written as a negation so that NaN also ends up here.
    if (!(areaX * areaY > 0.0f))
    {
        // One pixel left of the window and just above its top row, so nothing visible passes.
        glScissor(-1, mWindowHeight, 1, 1);
        return;
    }
    const float sx = static_cast<float>(mWindowWidth) / mLogicalWidth;
    const float sy = static_cast<float>(mWindowHeight) / mLogicalHeight;
    const float left = x * sx;
    const float top = y * sy;
    // OpenGL measures from the bottom edge. With a 1920 by 1080 window and a logical 960 by 540,
    // the rectangle 10, 20, 100, 50 becomes x 20, y 1080 - (100 + 40) = 940, width 200 and height
    // 100.
    glScissor(TruncToInt(left), TruncToInt(mWindowHeight - (areaY + top)), TruncToInt(areaX), TruncToInt(areaY));
}

bool WRenderState::EnumDisplayMode(int modeIndex, int* outWidth, int* outHeight, int* outBitsPerPixel) const
{
    // A negative index would read as the "current settings" request.
    if (modeIndex < 0)
        return false;
    win32::DEVMODE mode;
    // On failure the outputs stay untouched, so a caller can count up from 0 until the answer is
    // false.
    if (!win32::EnumDisplaySettings(nullptr, static_cast<win32::DWORD>(modeIndex), &mode))
        return false;
    if (outWidth)
        *outWidth = static_cast<int>(mode.dmPelsWidth);
    if (outHeight)
        *outHeight = static_cast<int>(mode.dmPelsHeight);
    if (outBitsPerPixel)
        *outBitsPerPixel = static_cast<int>(mode.dmBitsPerPel);
    return true;
}
