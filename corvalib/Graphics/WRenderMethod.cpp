/*
 * Draws mesh parts, either from a display list or from client-side vertex arrays, and ends the
 * life of the method that draws them. DrawPart is the full path: it checks the material index,
 * queues additive parts for later, and otherwise wraps the draw in the material and texture scroll
 * steps. DrawGeometry makes the same choice by bone count without touching the material. Release
 * and the destructor together keep the manager's list and the program-wide pointers free of
 * deleted methods.
 */
#include "corvalib/Graphics/WRenderMethod.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WDeferredPart.h"
#include "corvalib/Graphics/WMeshData.h"
#include "corvalib/Graphics/WRenderMethodLocal.h"
#include "corvalib/Graphics/WRenderMethodManager.h"
#include "corvalib/Graphics/WScene.h"

#include <GL/glew.h>

namespace
{
const GLvoid* At(const uint8_t* data, int offset)
{
    return data + offset;
}
} // namespace

// The pointers are cleared here rather than in Release because the manager's DeleteAll deletes
// methods directly. A cleared pointer makes the next request build a new method.
WRenderMethod::~WRenderMethod()
{
    for (WRenderMethod** kind : {&gStandardRenderMethod, &gAlphaSelfIllumRenderMethod, &gEnvMapRenderMethod})
    {
        if (*kind == this)
            *kind = nullptr;
    }
}

void WRenderMethod::Init()
{
}

void WRenderMethod::Release()
{
    if (--mRefCount > 0)
        return;
    // Remove asserts a count of 0, so it has to follow the decrement, and it needs the object
    // still alive.
    WRenderMethodManager::Remove(this);
    delete this;
}

void WRenderMethod::DrawGeometry(const WMeshPart& part, const WMeshGroup& group, WMeshData& mesh)
{
    if (group.boneCount != 0)
        DrawSkinned(part, mesh);
    else
        DrawDisplayList(part, mesh);
}

void WRenderMethod::DrawPart(const WMeshPart& part, const WMeshGroup& group, WMeshData& mesh, bool withMaterial)
{
    if (part.materialIndex >= mesh.mNumMaterials)
    {
        LogAssertFailure("materialIndex < mNumMaterials", __FILE__, __LINE__);
        return;
    }
    const WMeshMaterial& material = mesh.mMaterials[part.materialIndex];
    if (material.flags & WMeshMaterial::kAdditive)
    {
        // Returns before any material or matrix change, so a deferred part leaves the current
        // state as it was.
        WScene::QueueDeferredDraw(new WDeferredPart(part, group, mesh));
        return;
    }
    if (withMaterial)
        RenderMethodApplyListMaterial(material.listIndex);
    if (material.scrollOn)
        RenderMethodScrollTexture(material);
    if (group.boneCount != 0)
        DrawSkinned(part, mesh);
    else
        DrawDisplayList(part, mesh);
    if (material.scrollOn)
        RenderMethodResetTexture();
}

void WRenderMethod::DrawSkinned(const WMeshPart& part, WMeshData& mesh)
{
    WASSERT(mesh.mSkinnedVerts != nullptr);
    if (mesh.mSkinnedVertDesc.mNormalOffset != -1)
        WASSERT(mesh.mSkinnedVertDesc.mNormalOffset > 0);
    // A part may end exactly at the last index: firstIndex 30 with 10 triangles needs 60 indices.
    // One that goes further is logged and not drawn.
    if (!mesh.mIndexData || static_cast<int64_t>(part.firstIndex) + 3 * part.triangleCount > mesh.mNumIndices)
    {
        LogMessage("Mesh part of %d triangles from index %d passes the mesh's %d indices\n", part.triangleCount,
                   part.firstIndex, mesh.mNumIndices);
        return;
    }
    const WVertexDesc& own = mesh.mVertDesc;
    const WVertexDesc& skinned = mesh.mSkinnedVertDesc;
    const bool hasSkinned = mesh.mSkinnedVerts != nullptr;

    // With a buffer bound, OpenGL would read the pointers below as offsets into that buffer
    // instead of as client memory.
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    glDisableClientState(GL_INDEX_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    if (hasSkinned)
        glVertexPointer(3, GL_FLOAT, skinned.mVertexSize, mesh.mSkinnedVerts);
    else
        glVertexPointer(3, GL_FLOAT, own.mVertexSize, mesh.mVertexData);
    // The mesh's own layout decides whether normals are used at all; the skinned copy only
    // replaces their source. Without normals in the copy, the unskinned ones are used.
    if (own.mNormalOffset != -1)
    {
        glEnableClientState(GL_NORMAL_ARRAY);
        if (hasSkinned && skinned.mNormalOffset != -1)
            glNormalPointer(GL_FLOAT, skinned.mVertexSize, At(mesh.mSkinnedVerts, skinned.mNormalOffset));
        else
            glNormalPointer(GL_FLOAT, own.mVertexSize, At(mesh.mVertexData, own.mNormalOffset));
    }
    if (own.mColorOffset != -1)
    {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, own.mVertexSize, At(mesh.mVertexData, own.mColorOffset));
    }
    if (own.mTexCoord2Offset[0] != -1)
    {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, own.mVertexSize, At(mesh.mVertexData, own.mTexCoord2Offset[0]));
    }
    RenderMethodHandMatricesToEffect();
    glDrawElements(GL_TRIANGLES, 3 * part.triangleCount, GL_UNSIGNED_SHORT, mesh.mIndexData + part.firstIndex);
    // Enabled arrays would carry over into later draws, which could then read through this mesh's
    // pointers.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}

void WRenderMethod::DrawDisplayList(const WMeshPart& part, WMeshData&)
{
    glCallList(part.displayList);
}
