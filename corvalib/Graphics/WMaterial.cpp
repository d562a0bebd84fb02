/*
 * Turns a material's stored colours, flags and texture layers into OpenGL state. Apply drives the
 * work: it picks an effect technique if a pass is running, sets lighting unless that step has
 * already done so, then sets the primary colour, the texture units, depth, and last the alpha test
 * and blending. The need for alpha is gathered on the way, from the diffuse alpha and the layers'
 * images, and decides that last step. The OpenGL state set here stays in force until another call
 * changes it.
 */
#include "corvalib/Graphics/WMaterial.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WMaterialList.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderState.h"
#include "source/graphics/WModelEffect.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace
{
void CopyColour(float* out, float r, float g, float b, float a)
{
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
}

bool SameColour(const float* a, const float* b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

// The frame's pixmap of a layer, or null after the "spa" assertion.
WPixmap* LayerPixmap(const TextureLayer& layer)
{
    WPixmap* pixmap = layer.GetImage() ? layer.GetImage()->GetFramePixmap(layer.GetFrame()) : nullptr;
    if (!pixmap)
        LogAssertFailure("spa", "corvalib\\graphics\\WImageSPA", 149);
    return pixmap;
}

bool ImageNeedsAlpha(const TextureLayer& layer)
{
    return layer.GetImage() && (layer.GetImage()->GetFlags() & TextureLayer::kImageFlagNeedsAlpha) != 0;
}
} // namespace

void WMaterial::CombineModulate()
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
}

WMaterial::WMaterial() = default;

void WMaterial::SetDiffuse(float r, float g, float b, float a)
{
    CopyColour(mDiffuse, r, g, b, a);
}

void WMaterial::SetAmbient(float r, float g, float b, float a)
{
    CopyColour(mAmbient, r, g, b, a);
}

void WMaterial::SetEmission(float r, float g, float b, float a)
{
    CopyColour(mEmission, r, g, b, a);
}

void WMaterial::SetSpecular(float r, float g, float b, float a)
{
    CopyColour(mSpecular, r, g, b, a);
}

void WMaterial::SetBlend(int32_t source, int32_t dest)
{
    mBlendSource = source;
    mBlendDest = dest;
}

// Colours are compared exactly, channel by channel, so a NaN channel makes a material unequal even
// to itself. The index takes part as well: two list entries with different indices are unequal
// even when everything else matches.
bool WMaterial::IsEqual(const WMaterial& other) const
{
    return mIndex == other.mIndex && mFlags == other.mFlags && SameColour(mDiffuse, other.mDiffuse) &&
           SameColour(mAmbient, other.mAmbient) && SameColour(mEmission, other.mEmission) &&
           SameColour(mSpecular, other.mSpecular) && mShininess == other.mShininess &&
           mBlendSource == other.mBlendSource && mBlendDest == other.mBlendDest && mExtra[0] == other.mExtra[0] &&
           mExtra[1] == other.mExtra[1] && mLayers == other.mLayers;
}

bool WMaterial::IsPrelit() const
{
    return mEmission[0] >= kThreshold && mEmission[1] >= kThreshold && mEmission[2] >= kThreshold;
}

bool WMaterial::IsSpecular() const
{
    return mSpecular[0] > kThreshold || mSpecular[1] > kThreshold || mSpecular[2] > kThreshold;
}

// The tests run in order of priority, so a textured material that is both specular and prelit gets
// the Specular technique. In that case false is returned, and ApplyLighting still switches
// lighting off through its own prelit argument.
bool WMaterial::ChooseTechnique() const
{
    // Set ahead of the branches because every technique chosen below is left with this constant.
    gModelEffect.GetConstant(WModelEffect::Constant::MaterialColor).Set4fv(mDiffuse);
    if (mLayers.empty() || IsEqual(gMaterialList.At(0)))
    {
        gModelEffect.SetTechnique(WModelEffect::Technique::NoTexture);
        return false;
    }
    if (IsSpecular())
    {
        gModelEffect.SetTechnique(WModelEffect::Technique::Specular);
        gModelEffect.GetConstant(WModelEffect::Constant::Specular)
            .Set4f(mSpecular[0], mSpecular[1], mSpecular[2], mShininess);
        return false;
    }
    if (IsPrelit())
    {
        gModelEffect.SetTechnique(WModelEffect::Technique::Prelit);
        gRenderState->DisableLighting();
        glDisable(GL_COLOR_MATERIAL);
        return true;
    }
    gModelEffect.SetTechnique(WModelEffect::Technique::Lit);
    return false;
}

void WMaterial::ApplyLighting(bool prelit) const
{
    if (prelit)
    {
        gRenderState->DisableLighting();
        glDisable(GL_COLOR_MATERIAL);
        return;
    }
    gRenderState->EnableLighting();
    glEnable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT, GL_EMISSION, mEmission);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, mDiffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, mSpecular);
    // A shininess from a file may be anything: OpenGL takes 0..128, and a float outside int's
    // range cannot be converted.
    const float shininess = std::isfinite(mShininess) ? std::clamp(mShininess, 0.0f, 128.0f) : 0.0f;
    glMateriali(GL_FRONT, GL_SHININESS, static_cast<int>(shininess));
}

// Needs at least one layer, since the path without multitexture reads mLayers.front(); Apply calls
// it only when the list is not empty.
bool WMaterial::ApplyLayers() const
{
    bool needsAlpha = false;
    // With a single unit only the first layer is shown, and only its image can ask for alpha.
    if (!gRenderState->mMultitexture)
    {
        glActiveTexture(GL_TEXTURE0);
        gRenderState->EnableTexturing();
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        if (WPixmap* pixmap = LayerPixmap(mLayers.front()))
        {
            pixmap->Bind();
            needsAlpha = ImageNeedsAlpha(mLayers.front());
        }
        else
            glBindTexture(GL_TEXTURE_2D, 0);
        return needsAlpha;
    }
    // Starts at 1 so that a failed query, which leaves the variable untouched, still gives one
    // usable unit.
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    // Layers beyond the hardware's units are dropped: 3 layers on 2 units set up the first 2.
    const int used = std::min(static_cast<int>(mLayers.size()), static_cast<int>(units));
    for (int unit = 0; unit < used; ++unit)
    {
        const TextureLayer& layer = mLayers[static_cast<size_t>(unit)];
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        WPixmap* pixmap = LayerPixmap(layer);
        CombineModulate();
        // A layer of another kind gets the combine mode only: its unit's image and texturing
        // switch stay as they were, and its image does not count towards alpha.
        if (layer.GetKind() != 0)
            continue;
        if (!pixmap)
        {
            // Nothing to read through: the unit stays without an image.
            glBindTexture(GL_TEXTURE_2D, 0);
            gRenderState->DisableTexturing();
            continue;
        }
        gRenderState->EnableTexturing();
        pixmap->Bind();
        needsAlpha = needsAlpha || ImageNeedsAlpha(layer);
    }
    // Units without a layer are switched off, or textures left by an earlier material would still
    // be modulated in.
    for (int unit = used; unit < units; ++unit)
    {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        gRenderState->DisableTexturing();
    }
    // Later texture calls act on the active unit, so unit 0 is selected again before returning.
    glActiveTexture(GL_TEXTURE0);
    return needsAlpha;
}

void WMaterial::Apply() const
{
    const bool prelit = IsPrelit();
    bool needsAlpha = mDiffuse[3] < kThreshold;

    // Becomes true only for the Prelit technique, where ChooseTechnique has already turned
    // lighting off. Without a running pass, ApplyLighting does the work.
    bool lightingDone = false;
    if (gModelEffect.IsPassRunning())
        lightingDone = ChooseTechnique();
    if (!lightingDone)
        ApplyLighting(prelit);

    // Needed with lighting off too: the texture units multiply by the primary colour, which is
    // then this value.
    glColor4fv(mDiffuse);
    // ApplyLayers stands first in the || so that it runs in each case; with needsAlpha first, a
    // translucent material would skip its texture setup.
    if (mLayers.empty())
        gRenderState->DisableTexturing();
    else
        needsAlpha = ApplyLayers() || needsAlpha;

    gRenderState->EnableDepthWrite();
    gRenderState->EnableDepthTest();
    if (!needsAlpha)
    {
        gRenderState->DisableBlend();
        return;
    }
    glEnable(GL_ALPHA_TEST);
    // Chooses between cut-out and blended drawing. Diffuse alpha 1 with an image that needs alpha
    // and no graded flag on the first layer is a cut-out: fragments below 0.5 are discarded, the
    // rest are drawn opaque. With diffuse alpha 0.5 the same texture is blended.
    if (!mLayers.empty() && (mLayers.front().GetFlags() & TextureLayer::kFlagGradedAlpha) == 0 &&
        mDiffuse[3] >= kThreshold)
    {
        // A cut-out texture on an opaque material.
        gRenderState->DisableBlend();
        glAlphaFunc(GL_GEQUAL, 0.5f);
    }
    else
    {
        // Depth writing stays on while blending, so the alpha test drops almost invisible
        // fragments, which would otherwise hide what is drawn behind them later.
        gRenderState->EnableBlend();
        glAlphaFunc(GL_GREATER, 0.001f);
    }
    gRenderState->SetBlendFunc(mBlendSource, mBlendDest);
}
