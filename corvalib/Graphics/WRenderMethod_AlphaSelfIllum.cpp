/*
 * Blends two passes over the same geometry so that texture alpha decides how much of each texel
 * ignores the lighting. DrawWithMaterial picks the pixmap from the material's first image slot,
 * and both passes share that binding and any scrolling. A material index out of range or a missing
 * pixmap draws nothing.
 */
#include "corvalib/Graphics/WRenderMethod_AlphaSelfIllum.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WMeshData.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderMethodLocal.h"
#include "corvalib/Graphics/WRenderState.h"

#include <GL/glew.h>

WRenderMethod_AlphaSelfIllum::~WRenderMethod_AlphaSelfIllum() = default;

void WRenderMethod_AlphaSelfIllum::DrawWithMaterial(const WMeshPart& part, const WMeshGroup& group, WMeshData& mesh)
{
    if (part.materialIndex >= mesh.mNumMaterials)
        return;
    const WMeshMaterial& material = mesh.mMaterials[part.materialIndex];
    const WMeshImageSlot& slot = material.images[0];
    WPixmap* texture = slot.image ? slot.image->GetFramePixmap(slot.frame) : nullptr;
    WASSERT(texture != nullptr);
    if (!texture)
        return;
    gRenderState->EnableLighting();
    gRenderState->SetSmoothShading();
    gRenderState->EnableCulling();
    // The alpha test would discard texels with alpha 0, which the first pass has to draw at full
    // weight.
    glDisable(GL_ALPHA_TEST);
    texture->Bind();
    gRenderState->EnableTexturing();
    if (material.scrollOn)
        RenderMethodScrollTexture(material);
    // Lit texture weighted by one minus its alpha ...
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // With alpha 0.25 the passes add up to 0.75 × lit + 0.25 × unlit.
    gRenderState->SetBlendFunc(7, 0);
    gRenderState->EnableBlend();
    DrawGeometry(part, group, mesh);
    // ... plus the unlit texture weighted by its alpha.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gRenderState->SetBlendFunc(6, 1);
    // The second pass lands at the same depth, so the depth function must accept equal values.
    gRenderState->DisableDepthWrite();
    DrawGeometry(part, group, mesh);
    if (material.scrollOn)
        RenderMethodResetTexture();
    gRenderState->EnableDepthWrite();
    gRenderState->DisableBlend();
    glEnable(GL_ALPHA_TEST);
}
