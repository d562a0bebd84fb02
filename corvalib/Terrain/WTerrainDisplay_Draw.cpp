/*
 * Draws the prepared terrain and decal triangle lists through fixed-function OpenGL. A draw call
 * sets the common render state, then walks the texture lists in ascending order, preparing the
 * material of each non-empty one and sending its vertices from client memory. Layers are blended
 * over what the frame buffer already holds, so their order decides the result. Decals follow with
 * depth writes off and a vertex path of their own, because their colour bytes are laid out
 * differently.
 */
#include "corvalib/Terrain/WTerrainDisplay.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WMaterial.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderState.h"
#include "source/graphics/WModelEffect.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstddef>

namespace
{
// Blend factor indices of the render state's table: source alpha, one minus source alpha.
constexpr int kBlendSourceAlpha = 6;
constexpr int kBlendInverseSourceAlpha = 7;

constexpr GLfloat kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr GLfloat kBlack[4] = {0.0f, 0.0f, 0.0f, 0.0f};

// Binds the material's frame on unit 0 with texturing on; texturing off when there is none.
bool BindMaterialImage(const WTerrainMaterial& material)
{
    // Binding and the texturing switch act on the active unit, so unit 0 is selected first. A
    // missing image and a missing frame end alike, with texturing off; the caller decides whether
    // an untextured draw is acceptable.
    glActiveTexture(GL_TEXTURE0);
    WPixmap* pixmap = material.mImage ? material.mImage->GetFramePixmap(material.mFrame) : nullptr;
    if (!pixmap)
    {
        gRenderState->DisableTexturing();
        return false;
    }
    pixmap->Bind();
    gRenderState->EnableTexturing();
    return true;
}
} // namespace

void WTerrainDisplay::DrawRange(int minTexture, int maxTexture, int minDecal, int maxDecal, int flags)
{
    if (gLogLevel >= 2)
        LogMessage("ROAM Terrain Draw\n");
    if (maxTexture == MAXROAMTEXTURES)
        maxTexture = mTextureCount;
    if (maxDecal == MAXROAMDECALS)
        maxDecal = mDecalCount;
    WASSERT_TEXT(mData != nullptr, "mData != NULL");
    if (!mData)
        return;
    WASSERT_TEXT(minTexture >= 0 && minTexture < maxTexture, "minTexture >= 0 && minTexture < maxTexture");
    WASSERT_TEXT(maxTexture > minTexture && maxTexture <= mTextureCount,
                 "maxTexture > minTexture && maxTexture <= mTextureCount");

    gRenderState->EnableTexturing();
    gRenderState->EnableLighting();
    gRenderState->SetSmoothShading();
    gRenderState->EnableDepthTest();
    gRenderState->EnableCulling();

    if (flags & kDrawTextures)
    {
        gRenderState->EnableDepthWrite();
        // The loop cuts the range for itself, whatever the checks above found: with 4 textures, a
        // request for 2 up to 9 draws textures 2 and 3.
        const int last = std::min(maxTexture, mTextureCount);
        for (int t = std::max(minTexture, 0); t < last; ++t)
        {
            // The empty test comes before BeginTexture, so an unused layer changes no render
            // state.
            const std::vector<WTerrainVertex>& list = mTextureLists[static_cast<size_t>(t)];
            if (!list.empty() && BeginTexture(t))
                DrawTextureList(list);
        }
    }

    if ((flags & kDrawDecals) && mDecalCount > 0)
    {
        WASSERT_TEXT(minDecal >= 0 && minDecal < maxDecal, "minDecal >= 0 && minDecal < maxDecal");
        WASSERT_TEXT(maxDecal > minDecal && maxDecal <= mDecalCount, "maxDecal > minDecal && maxDecal <= mDecalCount");
        // Decals are still tested against the depth the terrain left but add none of their own, so
        // overlapping decals do not hide one another through the depth buffer.
        gRenderState->DisableDepthWrite();
        const int last = std::min(maxDecal, mDecalCount);
        for (int d = std::max(minDecal, 0); d < last; ++d)
        {
            const std::vector<WTerrainVertex>& list = mDecalLists[static_cast<size_t>(d)];
            if (list.empty())
                continue;
            BeginDecal(d);
            DrawDecalList(list);
        }
    }

    // Colour material was switched on by BeginTexture and BeginDecal. Left on, it would let later
    // glColor calls overwrite the current material.
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_COLOR_MATERIAL);
}

void WTerrainDisplay::DrawTextureList(const std::vector<WTerrainVertex>& list) const
{
    const int count = static_cast<int>(list.size());
    WASSERT_TEXT(count % 3 == 0, "(endVertex - startVertex) % 3 == 0");
    const auto* base = reinterpret_cast<const uint8_t*>(list.data());
    constexpr GLsizei kStride = sizeof(WTerrainVertex);
    // With no buffer bound, the pointers below are read as client memory addresses; with one
    // bound, GL would take them as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, kStride, base + offsetof(WTerrainVertex, mPosition));
    glEnableClientState(GL_COLOR_ARRAY);
    // Unsigned bytes are scaled to 0..1, so the weight in the fourth byte arrives as vertex alpha:
    // 51 becomes 0.2.
    glColorPointer(4, GL_UNSIGNED_BYTE, kStride, base + offsetof(WTerrainVertex, mColour));
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, kStride, base + offsetof(WTerrainVertex, mNormal));
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, kStride, base + offsetof(WTerrainVertex, mU));
    // Only whole triangles are sent: 8 vertices draw 6, which matches the 2 triangles counted
    // below.
    glDrawArrays(GL_TRIANGLES, 0, count - count % 3);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    gRenderer->CountBatch();
    gRenderer->AddTrianglesDrawn(count / 3);
}

void WTerrainDisplay::DrawDecalList(const std::vector<WTerrainVertex>& list) const
{
    // Decal corners carry a packed colour: alpha first, then red, green, blue.
    glBegin(GL_TRIANGLES);
    // The alpha byte comes first, which glColorPointer cannot express, so each component is picked
    // by hand. Bytes 128, 255, 0, 0 with a decal alpha of 0.5 give pure red at about 0.25 alpha.
    // glVertex3fv must come last, as it emits the vertex with the attributes current at that
    // moment.
    for (const WTerrainVertex& vertex : list)
    {
        glColor4f(vertex.mColour[1] / 255.0f, vertex.mColour[2] / 255.0f, vertex.mColour[3] / 255.0f,
                  mDecalAlpha * (vertex.mColour[0] / 255.0f));
        glNormal3fv(vertex.mNormal);
        glTexCoord2f(vertex.mU, vertex.mV);
        glVertex3fv(vertex.mPosition);
    }
    glEnd();
    gRenderer->CountBatch();
}

bool WTerrainDisplay::BeginTexture(int texture)
{
    const int index = mTextureOffset + texture;
    if (index < 0 || index >= static_cast<int>(mMaterials.size()))
        return false;
    const WTerrainMaterial& material = mMaterials[static_cast<size_t>(index)];
    // The bind runs first whatever the flags say. Without an image, a material carrying
    // kMaterialNeedsImage refuses the list, while one without that flag is drawn untextured in its
    // vertex colours.
    if (!BindMaterialImage(material) && (material.mFlags & kMaterialNeedsImage))
        return false;

    const bool unlit = (material.mFlags & kMaterialUnlit) != 0;
    glEnable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, kBlack);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, kWhite);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, kBlack);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
    glColor4fv(kWhite);

    if (gModelEffect.IsPassRunning())
    {
        gModelEffect.SetTechnique(unlit ? WModelEffect::Technique::Prelit : WModelEffect::Technique::Lit);
        gModelEffect.GetConstant(WModelEffect::Constant::MaterialColor).Set4f(1.0f, 1.0f, 1.0f, 1.0f);
    }

    // Lighting is set both ways because the previous texture may have left it in the other state.
    if (unlit)
        gRenderState->DisableLighting();
    else
        gRenderState->EnableLighting();

    WMaterial::CombineModulate();
    glEnable(GL_ALPHA_TEST);
    // Fragments with practically no weight are dropped before they blend or write depth. With an
    // opaque texture, weight 0 fails and weight 1 (about 0.0039) passes.
    glAlphaFunc(GL_GREATER, 0.001f);
    gRenderState->EnableBlend();
    // New colour times alpha plus old colour times one minus alpha: at alpha 0.2 the layer
    // contributes a fifth and four fifths of what lies below remain.
    gRenderState->SetBlendFunc(kBlendSourceAlpha, kBlendInverseSourceAlpha);
    return true;
}

void WTerrainDisplay::BeginDecal(int decal)
{
    glEnable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, kWhite);
    // Must precede the image bind, since it leaves texturing off; the bind turns it on again when
    // the decal has an image.
    SetupTextureUnits();
    WASSERT_TEXT(decal + mTextureOffset <= MAXROAMDECALS, "0");
    if (decal >= 0 && decal < static_cast<int>(mDecalMaterials.size()))
        BindMaterialImage(mDecalMaterials[static_cast<size_t>(decal)]);
    else
        gRenderState->DisableTexturing();
    gRenderState->EnableBlend();
    gRenderState->SetBlendFunc(kBlendSourceAlpha, kBlendInverseSourceAlpha);
}

void WTerrainDisplay::SetupTextureUnits()
{
    if (!gRenderState->mMultitexture)
    {
        gRenderState->DisableTexturing();
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        return;
    }
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    // Counting down leaves unit 0 active at the end, so the combine mode is set on the unit that
    // the material images use.
    for (int unit = units - 1; unit >= 0; --unit)
    {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        gRenderState->DisableTexturing();
    }
    WMaterial::CombineModulate();
}
