/*
 * Draws one mesh part later than the rest of its layer. The constructor keeps only references, so
 * Draw reads the part, group and material as they are at that later time and sets up the material
 * state itself.
 */
#include "corvalib/Graphics/WDeferredPart.h"

#include "corvalib/Graphics/WMeshData.h"
#include "corvalib/Graphics/WRenderMethod.h"
#include "corvalib/Graphics/WRenderMethodLocal.h"
#include "corvalib/Graphics/WRenderState.h"

WDeferredPart::WDeferredPart(const WMeshPart& part, const WMeshGroup& group, WMeshData& mesh)
    : mPart(part), mGroup(group), mMesh(mesh)
{
}

void WDeferredPart::GetPosition(float* outPoint) const
{
    for (int k = 0; k < 3; ++k)
        outPoint[k] = mGroup.boundsCentre[k];
}

void WDeferredPart::Draw()
{
    // A part whose index lies past the material table draws nothing and touches no state.
    if (mPart.materialIndex >= mMesh.mNumMaterials)
        return;
    const WMeshMaterial& material = mMesh.mMaterials[mPart.materialIndex];
    // Drawn after everything else of the layer: whatever material came last would apply.
    RenderMethodApplyListMaterial(material.listIndex);
    if (material.scrollOn)
        RenderMethodScrollTexture(material);
    gRenderState->DisableDepthWrite();
    // Without a render method nothing is drawn, but the texture, depth and blend calls below still
    // run.
    if (material.renderMethod)
        material.renderMethod->DrawGeometry(mPart, mGroup, mMesh);
    if (material.scrollOn)
        RenderMethodResetTexture();
    gRenderState->EnableDepthWrite();
    gRenderState->DisableBlend();
}
