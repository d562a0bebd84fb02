/*
 * Splits the environment-map effect into two blended passes that need only one texture unit. Since
 * there is no combiner to weight the textures, the weights 0.7 and 0.3 are put into the material
 * colours, and GL_MODULATE carries them into the texture. DrawWithMaterial replaces the inherited
 * one completely and uses the base class only for its texture and sphere-mapping helpers. Depth
 * writes, blending and the global ambient light are changed for the second pass and put back after
 * it.
 */
#include "corvalib/Graphics/WRenderMethod_EnvMapFixed.h"

#include "corvalib/Graphics/WMeshData.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderMethodManager.h"
#include "corvalib/Graphics/WRenderState.h"

#include <GL/glew.h>

namespace
{
// A colour word with red in bits 16-23, green 8-15, blue 0-7, scaled, alpha 1.
void WordColour(uint32_t word, float scale, float* out)
{
    // For 0x00FF8000 at scale 0.7 this gives red 0.7, green about 0.35 and blue 0.
    out[0] = static_cast<float>((word >> 16) & 0xFF) / 255.0f * scale;
    out[1] = static_cast<float>((word >> 8) & 0xFF) / 255.0f * scale;
    out[2] = static_cast<float>(word & 0xFF) / 255.0f * scale;
    out[3] = 1.0f;
}
} // namespace

WRenderMethod_EnvMapFixed::~WRenderMethod_EnvMapFixed() = default;

void WRenderMethod_EnvMapFixed::DrawWithMaterial(const WMeshPart& part, const WMeshGroup& group, WMeshData& mesh)
{
    if (part.materialIndex >= mesh.mNumMaterials)
        return;
    const WMeshMaterial& material = mesh.mMaterials[part.materialIndex];
    static constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    static constexpr float kLitShare[4] = {0.7f, 0.7f, 0.7f, 1.0f};
    static constexpr float kEnvironmentShare[4] = {0.3f, 0.3f, 0.3f, 1.0f};

    gRenderState->EnableLighting();
    gRenderState->SetSmoothShading();
    gRenderState->DisableBlend();
    glDisable(GL_COLOR_MATERIAL);
    gRenderState->EnableDepthTest();
    gRenderState->EnableDepthWrite();
    // Both passes take their shares through the lit colour; the 2D pass leaves unit 0 replacing.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // One buffer can serve emission and then specular because glMaterialfv copies the values
    // during the call.
    float colour[4];
    if (material.flags & WMeshMaterial::kEmission)
        WordColour(material.emission, 0.7f, colour);
    // The buffer is filled only when the emission flag is set, so black must be passed otherwise.
    glMaterialfv(GL_FRONT, GL_EMISSION, (material.flags & WMeshMaterial::kEmission) ? colour : kBlack);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, kLitShare);
    if (material.flags & WMeshMaterial::kSpecular)
    {
        WordColour(material.specular, 0.7f, colour);
        glMaterialfv(GL_FRONT, GL_SPECULAR, colour);
        glMaterialf(GL_FRONT, GL_SHININESS, material.shininess);
    }
    else
    {
        glMaterialfv(GL_FRONT, GL_SPECULAR, kBlack);
        glMaterialf(GL_FRONT, GL_SHININESS, 0.0f);
    }
    if (material.flags & WMeshMaterial::kOwnTexture)
    {
        if (WPixmap* base = BaseTexture(material))
            base->Bind();
        gRenderState->EnableTexturing();
    }
    else
    {
        // Here both passes show the environment, at shares of 0.7 and 0.3.
        UseEnvironmentTexture();
    }
    DrawGeometry(part, group, mesh);
    SetSphereMapping(false);

    // The environment added on top at 0.3, without ambient light.
    if (!gEnvMapTexture)
        return;
    // Leaving early above is possible because the first pass already ran with blending off and
    // depth writes on.
    gRenderState->EnableLighting();
    gRenderState->DisableDepthWrite();
    gEnvMapTexture->Bind();
    gRenderState->EnableTexturing();
    SetSphereMapping(true);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, kEnvironmentShare);
    glMaterialfv(GL_FRONT, GL_EMISSION, kBlack);
    glMaterialfv(GL_FRONT, GL_SPECULAR, kBlack);
    gRenderState->EnableBlend();
    // One and one: the second pass is added to the first at full strength, as its 0.3 is already
    // in the material.
    gRenderState->SetBlendFunc(1, 1);
    float savedAmbient[4];
    // The global ambient belongs to the whole scene, so it is read back here and restored after
    // the pass.
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, savedAmbient);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kBlack);
    DrawGeometry(part, group, mesh);
    SetSphereMapping(false);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, savedAmbient);
    gRenderState->DisableBlend();
    gRenderState->EnableDepthWrite();
}

void WRenderMethod_EnvMapFixed::SetupCombiners(WPixmap*, WPixmap*)
{
}

void WRenderMethod_EnvMapFixed::ResetCombiners()
{
}
