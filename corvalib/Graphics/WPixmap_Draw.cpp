// The draw state and the draw family of WPixmap: one textured quad per call.

#include "corvalib/Graphics/WPixmap.h"

#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Utils/WMatrixMath.h"

#include <GL/glew.h>

// GL_RGBA counts only when the pixel format and the internal format both say so; the other forms
// are recognised by mPixelFormat alone. BeginDraw and SetDrawBlend both choose blending from this
// answer.
bool WPixmap::HasAlpha() const
{
    // Software-decoded DXT1 with alpha lands in GL_RGB5_A1: its one-bit alpha must reach the
    // alpha test as the compressed form's does, or its transparent pixels would draw black.
    return (mPixelFormat == GL_RGBA && mInternalFormat == GL_RGBA) || mPixelFormat == GL_RGB5_A1 ||
           mPixelFormat == GL_COMPRESSED_RGBA_S3TC_DXT1_EXT || mPixelFormat == GL_COMPRESSED_RGBA_S3TC_DXT3_EXT ||
           mPixelFormat == GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
}

// Sets the whole state a 2D draw relies on and leaves it set, since the draw methods below touch
// none of it except the colour in DrawSub. Blending is chosen from the image and, when modulating,
// from the current colour too, so an opaque image can still be faded.
void WPixmap::BeginDraw(bool modulate)
{
    Upload();
    gRenderState->DisableCulling();
    gRenderState->DisableLighting();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_COLOR_MATERIAL);
    gRenderState->EnableTexturing();
    gRenderState->SetFlatShading();
    int colourAlpha = 255;
    if (modulate)
    {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        uint32_t colour = 0;
        gRenderState->GetColor(&colour);
        // The low byte of the packed colour is its alpha: 0xFFFFFF80 gives 128, which turns
        // blending on even for an image without alpha.
        colourAlpha = static_cast<int>(colour & 0xFF);
    }
    else
    {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    }
    if (HasAlpha() || colourAlpha < 255)
    {
        glEnable(GL_ALPHA_TEST);
        // Drops fully transparent fragments only: the smallest non-zero 8-bit alpha, 1/255 or
        // about 0.0039, still passes.
        glAlphaFunc(GL_GREATER, 0.001f);
        gRenderState->EnableBlend();
        gRenderState->SetBlendFunc(6, 7);
    }
    else
    {
        glDisable(GL_ALPHA_TEST);
        gRenderState->DisableBlend();
        gRenderState->SetBlendFunc(1, 0);
    }
}

// The lighter sibling of BeginDraw: it changes blending and the texture environment, while alpha
// test, depth test, culling and lighting stay as they were. An image without alpha is drawn with
// GL_REPLACE whatever modulate says, so the current colour does not tint it.
void WPixmap::SetDrawBlend(bool modulate)
{
    Upload();
    if (HasAlpha())
    {
        gRenderState->EnableBlend();
        gRenderState->SetBlendFunc(6, 7);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, modulate ? GL_MODULATE : GL_REPLACE);
    }
    else
    {
        gRenderState->DisableBlend();
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    }
}

namespace
{
// Inside glBegin(GL_QUADS): four vertices (3 floats each) with their texture corners (2 each).
void EmitTexturedQuad(const float* corners, const float* texCoords)
{
    for (int i = 0; i < 4; ++i)
    {
        // glVertex takes the texture coordinate current at that moment, so the coordinate has to
        // be set first.
        glTexCoord2f(texCoords[2 * i], texCoords[2 * i + 1]);
        glVertex3f(corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]);
    }
}

// Corner order is top left, bottom left, bottom right, top right, with v growing downwards. Every
// corners array in this file follows the same order; changing one alone would twist or mirror the
// image.
constexpr float kWholeTexture[8] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
} // namespace

// The common end of the single-quad draws. Callers upload the image and set any filter beforehand;
// binding has to happen before glBegin, as OpenGL does not allow it inside the pair.
void WPixmap::DrawTexturedQuad(const float* corners, const float* texCoords)
{
    Bind();
    gRenderer->CountBatch();
    glBegin(GL_QUADS);
    EmitTexturedQuad(corners, texCoords);
    glEnd();
}

void WPixmap::Draw(float x, float y)
{
    DrawScaled(x, y, 0.0f, 1.0f, 1.0f);
}

void WPixmap::DrawScaled(float x, float y, float z, float scaleX, float scaleY)
{
    const float origin[2] = {x, y};
    DrawScaledBatch(origin, z, scaleX, scaleY);
}

// The origins are x, y pairs that share one bind, one glBegin and one counted batch, which makes
// this cheaper than repeated DrawScaled calls. An empty span draws nothing but still binds and
// counts a batch.
void WPixmap::DrawScaledBatch(std::span<const float> origins, float z, float scaleX, float scaleY)
{
    Upload();
    const bool scaled = scaleX != 1.0f || scaleY != 1.0f;
    // At natural size a pixel maps to a pixel unless the whole 2D space is stretched.
    SetFilter(scaled || gRenderState->GetScaleFactor() != 0.0f ? kFilterLinear : kFilterNearest);
    Bind();
    gRenderer->CountBatch();
    glBegin(GL_QUADS);
    // Testing i + 1 skips an unpaired last value: five floats give quads from indices 0 and 2, and
    // the fifth is ignored.
    for (size_t i = 0; i + 1 < origins.size(); i += 2)
    {
        const float x = origins[i];
        const float y = origins[i + 1];
        const float right = x + mWidth * scaleX;
        const float bottom = y + mHeight * scaleY;
        const float corners[12] = {x, y, z, x, bottom, z, right, bottom, z, right, y, z};
        EmitTexturedQuad(corners, kWholeTexture);
    }
    glEnd();
}

// A negative width or height stands for the image's own; zero is taken literally and gives a quad
// without area. The texture rectangle starts at u, v and extends by du, dv, as fractions of the
// image.
void WPixmap::DrawEx(float x, float y, float z, float width, float height, float u, float v, float du, float dv,
                     float skewX, float skewY)
{
    Upload();
    if (width < 0.0f)
        width = mWidth;
    if (height < 0.0f)
        height = mHeight;
    // Size alone decides the filter here: a skewed quad or one showing part of the texture still
    // uses the nearest filter at natural size.
    const bool natural = width == static_cast<float>(mWidth) && height == static_cast<float>(mHeight);
    SetFilter(!natural || gRenderState->GetScaleFactor() != 0.0f ? kFilterLinear : kFilterNearest);
    // skewX moves the bottom edge sideways and skewY moves the right edge down. With x 0, width
    // 100 and skewX 20, the top runs from 0 to 100 and the bottom from 20 to 120.
    const float corners[12] = {
        x,         y,         z, x + skewX, y + height, z, x + width + skewX, y + height + skewY, z,
        x + width, y + skewY, z,
    };
    const float texCoords[8] = {u, v, u, v + dv, u + du, v + dv, u + du, v};
    DrawTexturedQuad(corners, texCoords);
}

// Here x, y is the top left corner of the scaled image before turning; the turn is about the
// image's centre, so the centre stays put at any angle.
void WPixmap::DrawRotated(float x, float y, float z, float scaleX, float scaleY, float angle)
{
    Upload();
    SetFilter(kFilterLinear);
    const float halfWidth = mWidth * scaleX * 0.5f;
    const float halfHeight = mHeight * scaleY * 0.5f;
    const float centreX = x + halfWidth;
    const float centreY = y + halfHeight;
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    float rotation[16];
    MatrixRotationXYZ(rotation, angle, 2, origin);
    // Offsets are measured from the centre, so rotating them about the origin and adding the
    // centre back turns the image in place.
    const float offsets[4][2] = {
        {-halfWidth, -halfHeight}, {-halfWidth, halfHeight}, {halfWidth, halfHeight}, {halfWidth, -halfHeight}};
    float corners[12];
    for (int i = 0; i < 4; ++i)
    {
        // Turned as a direction: the matrix's translation along z must not move the depth.
        float offset[3] = {offsets[i][0], offsets[i][1], 0.0f};
        MatrixTransformVector(rotation, offset);
        corners[3 * i] = centreX + offset[0];
        corners[3 * i + 1] = centreY + offset[1];
        corners[3 * i + 2] = z;
    }
    DrawTexturedQuad(corners, kWholeTexture);
}

// The points, three floats each, receive the image's top left, bottom left, bottom right and top
// right in that order. The filter is left as the last setting made it.
void WPixmap::DrawQuad(const float* a, const float* b, const float* c, const float* d)
{
    Upload();
    const float corners[12] = {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], d[0], d[1], d[2]};
    DrawTexturedQuad(corners, kWholeTexture);
}

void WPixmap::DrawSubWhite(float x, float y, float scaleX, float scaleY, float width, float height, float sourceX,
                           float sourceY)
{
    DrawSub(x, y, scaleX, scaleY, 0xFFFFFFFF, width, height, sourceX, sourceY);
}

// The source rectangle is given in image pixels and drawn at depth 0, its size multiplied by the
// scale. The colour stays set in the render state afterwards, and the filter is not changed.
void WPixmap::DrawSub(float x, float y, float scaleX, float scaleY, uint32_t colour, float width, float height,
                      float sourceX, float sourceY)
{
    Upload();
    // The texture rectangle is a fraction of the image: an image without pixels has none.
    if (mWidth <= 0 || mHeight <= 0)
        return;
    gRenderState->SetColor(colour);
    const float w = mWidth;
    const float h = mHeight;
    // For an image 128 wide, sourceX 32 and width 64 give u from 0.25 to 0.75.
    const float u0 = sourceX / w;
    const float v0 = sourceY / h;
    const float u1 = (sourceX + width) / w;
    const float v1 = (sourceY + height) / h;
    const float right = x + width * scaleX;
    const float bottom = y + height * scaleY;
    const float corners[12] = {x, y, 0.0f, x, bottom, 0.0f, right, bottom, 0.0f, right, y, 0.0f};
    const float texCoords[8] = {u0, v0, u0, v1, u1, v1, u1, v0};
    DrawTexturedQuad(corners, texCoords);
}
