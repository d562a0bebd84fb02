/*
 * Turns one page of glyph pixels into an OpenGL texture and draws glyphs from it as textured quads
 * in immediate mode. SetPage only records the pixels; the texture is made by the first BeginDraw
 * that finds none, or by a direct Upload. BeginDraw sets the state and opens the batch, DrawGlyph
 * and DrawGlyphColored add page rectangles through Quad, and EndDraw closes the batch. mInBatch
 * guards that order, and mModulating remembers whether the open batch multiplies the texture by
 * the current colour.
 */
#include "corvalib/Graphics/WFont2d_Pixmap.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WFont2dRecords.h"
#include "corvalib/Graphics/WRenderState.h"

#include <GL/glew.h>

namespace
{
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr int kBlendSourceAlpha = 6;
constexpr int kBlendOneMinusSourceAlpha = 7;
} // namespace

WFont2d_Pixmap::~WFont2d_Pixmap()
{
    // An open batch is closed first, because OpenGL accepts no texture deletion between glBegin
    // and glEnd.
    if (mInBatch)
        EndDraw();
    if (mPageTexture != 0)
    {
        const GLuint name = mPageTexture;
        glDeleteTextures(1, &name);
    }
}

bool WFont2d_Pixmap::SetPage(const uint8_t* pixels, int width, int height, int pixelFormat)
{
    if (!pixels || (pixelFormat != kFontPixelRGB && pixelFormat != kFontPixelRGBA))
        return false;
    // The page never writes its pixels; the pixmap only reads them.
    SetDataRef(const_cast<uint8_t*>(pixels), width, height,
               pixelFormat == kFontPixelRGB ? kPixelRGB : kPixelRGBA);
    // The data pointer tells whether the pixmap took the pixels: anything but the caller's own
    // pointer counts as a refusal.
    if (GetData() != pixels)
        return false;
    mRGBA = pixelFormat == kFontPixelRGBA;
    return true;
}

void WFont2d_Pixmap::Upload()
{
    WASSERT_TEXT(GetData() != nullptr, "mPixmap != NULL");
    if (!GetData())
        return;
    // Rows are packed without padding. An RGB page 5 pixels wide has 15-byte rows, while the
    // default alignment of 4 would make OpenGL step 16 bytes and skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint name = mPageTexture;
    if (name != 0)
        glDeleteTextures(1, &name);
    glGenTextures(1, &name);
    mPageTexture = name;
    glBindTexture(GL_TEXTURE_2D, name);
    gRenderer->CountTextureBind();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, mRGBA ? GL_RGBA4 : GL_RGB5, GetWidth(), GetHeight(), 0, mRGBA ? GL_RGBA : GL_RGB,
                 GL_UNSIGNED_BYTE, GetData());
}

void WFont2d_Pixmap::OpenBatch()
{
    glBegin(GL_QUADS);
    gRenderer->CountBatch();
}

void WFont2d_Pixmap::BeginDraw(bool colourSet)
{
    if (mInBatch)
    {
        WASSERT_TEXT(false, "!mInBatch");
        return;
    }
    // The upload has to come before OpenBatch, since texture calls are errors after glBegin.
    if (mPageTexture == 0)
        Upload();
    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT);
    glBindTexture(GL_TEXTURE_2D, mPageTexture);
    gRenderer->CountTextureBind();
    gRenderState->DisableCulling();
    gRenderState->DisableLighting();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_COLOR_MATERIAL);
    gRenderState->EnableTexturing();
    if (mRGBA)
    {
        gRenderState->EnableBlend();
        gRenderState->SetBlendFunc(kBlendSourceAlpha, kBlendOneMinusSourceAlpha);
        mModulating = colourSet;
    }
    else
    {
        gRenderState->DisableBlend();
        mModulating = false;
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mModulating ? GL_MODULATE : GL_REPLACE);
    mInBatch = true;
    OpenBatch();
}

void WFont2d_Pixmap::EndDraw()
{
    if (!mInBatch)
        return;
    glEnd();
    glPopAttrib();
    mInBatch = false;
    mModulating = false;
}

void WFont2d_Pixmap::Quad(float x, float y, float scaleX, float scaleY, float width, float height, float u,
                          float v) const
{
    const float pageWidth = static_cast<float>(GetWidth());
    const float pageHeight = static_cast<float>(GetHeight());
    if (pageWidth <= 0.0f || pageHeight <= 0.0f)
        return;
    // Page pixels become texture fractions: on a page 256 wide, u 64 and width 16 give u0 = 0.25
    // and u1 = 80 / 256 = 0.3125. The scale stretches only the screen rectangle.
    const float u0 = u / pageWidth;
    const float v0 = v / pageHeight;
    const float u1 = (u + width) / pageWidth;
    const float v1 = (v + height) / pageHeight;
    const float right = x + width * scaleX;
    const float bottom = y + height * scaleY;
    glTexCoord2f(u0, v0);
    glVertex2f(x, y);
    glTexCoord2f(u0, v1);
    glVertex2f(x, bottom);
    glTexCoord2f(u1, v1);
    glVertex2f(right, bottom);
    glTexCoord2f(u1, v0);
    glVertex2f(right, y);
}

void WFont2d_Pixmap::DrawGlyph(float x, float y, float scaleX, float scaleY, float width, float height, float u,
                               float v)
{
    if (!mInBatch)
        return;
    // A tinting batch shows the texture's own colours through white.
    if (mModulating)
        gRenderState->SetColor(kWhite);
    Quad(x, y, scaleX, scaleY, width, height, u, v);
}

void WFont2d_Pixmap::DrawGlyphColored(float x, float y, float scaleX, float scaleY, uint32_t colour, float width,
                                      float height, float u, float v)
{
    if (!mInBatch)
        return;
    // Happens at most once per batch, because mModulating stays set until EndDraw. Quads added
    // before the switch keep the old mode, since glEnd completes them first.
    if (mRGBA && !mModulating)
    {
        // The texture environment cannot change inside a batch.
        glEnd();
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        mModulating = true;
        OpenBatch();
    }
    // On an RGB page the environment stays GL_REPLACE, so this colour does not show.
    gRenderState->SetColor(colour);
    Quad(x, y, scaleX, scaleY, width, height, u, v);
}
