/*
 * Draws a mesh part with a reflected environment in one pass, using the texture units as a chain
 * in which each works on the colour of the one before. DrawWithMaterial sets the state, calls the
 * virtual SetupCombiners when the material has its own texture, draws, and then calls
 * ResetCombiners. Derived methods can therefore change the combiners and keep the rest. The
 * helpers for sphere mapping and the environment work on whichever unit is active, so the order of
 * the glActiveTextureARB calls matters.
 */
#include "corvalib/Graphics/WRenderMethod_EnvMap3.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WMeshData.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderMethodManager.h"
#include "corvalib/Graphics/WRenderState.h"

#include <GL/glew.h>

namespace
{
// A null pixmap leaves the unit's earlier binding in place.
void BindIfAny(WPixmap* pixmap)
{
    if (pixmap)
        pixmap->Bind();
}
} // namespace

WRenderMethod_EnvMap3::~WRenderMethod_EnvMap3() = default;

WPixmap* WRenderMethod_EnvMap3::BaseTexture(const WMeshMaterial& material)
{
    const WMeshImageSlot& slot = material.images[0];
    WPixmap* texture = slot.image ? slot.image->GetFramePixmap(slot.frame) : nullptr;
    WASSERT(texture != nullptr);
    return texture;
}

void WRenderMethod_EnvMap3::SetSphereMapping(bool on)
{
    if (!on)
    {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        return;
    }
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
}

void WRenderMethod_EnvMap3::UseEnvironmentTexture()
{
    if (!gEnvMapTexture)
    {
        gRenderState->DisableTexturing();
        return;
    }
    gEnvMapTexture->Bind();
    gRenderState->EnableTexturing();
    SetSphereMapping(true);
}

void WRenderMethod_EnvMap3::DrawWithMaterial(const WMeshPart& part, const WMeshGroup& group, WMeshData& mesh)
{
    if (part.materialIndex >= mesh.mNumMaterials)
        return;
    WMeshMaterial& material = mesh.mMaterials[part.materialIndex];
    gRenderState->EnableLighting();
    gRenderState->SetSmoothShading();
    gRenderState->EnableCulling();
    gRenderState->DisableBlend();
    // With colour material on, OpenGL's current colour would override the material colours.
    glDisable(GL_COLOR_MATERIAL);
    gRenderState->EnableDepthTest();
    gRenderState->EnableDepthWrite();
    // This writes to the mesh's own material, not to a copy, so the white diffuse stays after the
    // draw.
    material.diffuse = 0xFFFFFFFF;
    if (material.flags & WMeshMaterial::kOwnTexture)
    {
        SetupCombiners(BaseTexture(material), gEnvMapTexture);
    }
    else
    {
        UseEnvironmentTexture();
    }
    DrawGeometry(part, group, mesh);
    // Also runs when no combiners were set up; it then merely switches off units that were not
    // used. It must leave unit 0 active for the call below.
    ResetCombiners();
    // Without an own texture, unit 0 drew the environment through sphere mapping.
    SetSphereMapping(false);
}

void WRenderMethod_EnvMap3::SetupBaseUnit(WPixmap* base)
{
    glActiveTextureARB(GL_TEXTURE0_ARB);
    BindIfAny(base);
    gRenderState->EnableTexturing();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}

void WRenderMethod_EnvMap3::SetupEnvironmentUnit(WPixmap* environment)
{
    // On the active unit: 0.3 × environment + 0.7 × the previous unit's colour.
    BindIfAny(environment);
    gRenderState->EnableTexturing();
    static constexpr float kConstant[4] = {1.0f, 1.0f, 1.0f, 0.3f};
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_INTERPOLATE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PREVIOUS_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB_ARB, GL_CONSTANT_ARB);
    // The third source is the interpolation weight, taken from the constant's alpha. An
    // environment value of 1.0 over a base of 0.5 gives 0.3 + 0.35 = 0.65.
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB_ARB, GL_SRC_ALPHA);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, kConstant);
}

void WRenderMethod_EnvMap3::SetupCombiners(WPixmap* base, WPixmap* environment)
{
    SetupBaseUnit(base);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    SetSphereMapping(true);
    SetupEnvironmentUnit(environment);

    // Lit by the primary colour.
    glActiveTextureARB(GL_TEXTURE2_ARB);
    gRenderState->EnableTexturing();
    // The combiner below never reads this texture. It is bound because a unit takes part only
    // while texturing is enabled with a usable texture.
    BindIfAny(base);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PRIMARY_COLOR_ARB);

    glActiveTextureARB(GL_TEXTURE0_ARB);
}

void WRenderMethod_EnvMap3::ResetCombiners()
{
    glActiveTextureARB(GL_TEXTURE1_ARB);
    gRenderState->DisableTexturing();
    SetSphereMapping(false);
    glActiveTextureARB(GL_TEXTURE2_ARB);
    gRenderState->DisableTexturing();
    glActiveTextureARB(GL_TEXTURE0_ARB);
}
