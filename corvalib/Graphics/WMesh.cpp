/*
 * Loads a WME model and draws it part by part through render methods. Loading reads the file into
 * mFile, builds materials and groups from its records, publishes both through mData, assigns
 * render methods and finally compiles one display list per part. After that, Update advances spin,
 * texture scrolling, pulsing and skinning, while Draw applies the pulses and hands each part to
 * its material's method. mData and the groups hold pointers into mFile and the mesh's own vectors,
 * so none of these may be resized once loading is done.
 */
#include "corvalib/Graphics/WMesh.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WMaterialList.h"
#include "corvalib/Graphics/WModelMaterialState.h"
#include "corvalib/Graphics/WRenderMethod.h"
#include "corvalib/Graphics/WRenderMethodManager.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WDeltaTime.h"

#include <GL/glew.h>

#include <cstring>
#include <string>

namespace
{
// Byte 255 becomes 0.99609375, not 1. Against WMaterial::kThreshold of 0.99, byte 254 (0.9921875)
// still passes and 253 (0.98828125) does not, which decides whether a loaded material counts as
// prelit or specular.
constexpr float kByteScale = 1.0f / 256.0f;
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// File colours are blue, green, red, alpha.
void SetFromBgra(WMaterial& material, void (WMaterial::*set)(float, float, float, float), const uint8_t* bytes)
{
    (material.*set)(bytes[2] * kByteScale, bytes[1] * kByteScale, bytes[0] * kByteScale, bytes[3] * kByteScale);
}
} // namespace

// Deletes OpenGL display lists, so the context must be current. The entries added to gMaterialList
// stay there; only the render methods are released.
WMesh::~WMesh()
{
    for (WMeshGroup& group : mGroups)
        for (int p = 0; p < group.partCount; ++p)
            if (group.parts[p].displayList != 0)
            {
                glDeleteLists(group.parts[p].displayList, 1);
                group.parts[p].displayList = 0;
            }
    for (WMeshMaterial& material : mMaterials)
        if (material.renderMethod)
            material.renderMethod->Release();
}

int WMesh::LoadFromFile(const char* name, float scale)
{
    return ModelLoadFile(name, ".wme", scale, [this, scale](const void* data, int64_t size, const std::string& fileName) {
        return LoadFromData(data, size, fileName.c_str(), scale);
    });
}

// Returns 0 on success and -1 on failure. A mesh loads once: a second call after success is
// refused, while a failed read leaves mLoaded false.
int WMesh::LoadFromData(const void* data, int64_t size, const char* name, float scale)
{
    if (mLoaded)
    {
        LogAssertFailure("mData == NULL", __FILE__, __LINE__);
        return -1;
    }
    if (!mFile.Read(data, size, name, scale))
        return -1;
    mLoaded = true;
    // The current path is moved to the model's file while BuildMaterials names the textures, then
    // put back so that the caller's path is unchanged.
    std::string previousPath;
    WFile::SetCurrentPathFromFile(name ? name : "", &previousPath);
    BuildMaterials();
    WFile::SetCurrentPath(previousPath.c_str());
    BuildGroups();

    // These are views, not copies: mFile, mMaterials and mGroups own the storage and must outlive
    // each use of mData.
    mData.mMaterials = mMaterials.data();
    mData.mNumMaterials = static_cast<int32_t>(mMaterials.size());
    mData.mVertexData = reinterpret_cast<const uint8_t*>(mFile.mVertexStore.data());
    mData.mNumVerts = mFile.mVertexCount;
    mData.mVertDesc = mFile.mVertexDesc;
    mData.mIndexData = mFile.mIndices.data();
    mData.mNumIndices = static_cast<int32_t>(mFile.mIndices.size());
    mData.mGroups = mGroups.data();
    mData.mNumGroups = static_cast<int32_t>(mGroups.size());
    // Changes the records in place, so mData, which points at the same array, sees the assigned
    // methods.
    for (WMeshMaterial& material : mMaterials)
        WRenderMethodManager::AssignRenderMethod(material);
    if (mHasBones)
        SetAnimation(nullptr, true);
    BuildDisplayLists();
    return 0;
}

void WMesh::BuildMaterials()
{
    // One entry per file record, in file order, because the parts' materialIndex is used directly
    // as an index into this vector.
    mMaterials.assign(mFile.mMaterials.size(), WMeshMaterial());
    for (size_t m = 0; m < mMaterials.size(); ++m)
    {
        const WWmeMaterialRecord& record = mFile.mMaterials[m];
        WMaterial built;
        built.SetIndex(-1);
        built.SetFlags(0);
        SetFromBgra(built, &WMaterial::SetDiffuse, record.diffuse);
        SetFromBgra(built, &WMaterial::SetAmbient, record.ambient);
        SetFromBgra(built, &WMaterial::SetEmission, record.emission);
        SetFromBgra(built, &WMaterial::SetSpecular, record.specular);
        built.SetShininess(record.shininess);
        built.SetBlend(6, (record.flags & WMeshMaterial::kAdditive) ? 1 : 7);
        for (int layer = 0; layer < record.layerCount; ++layer)
        {
            const WWmeMaterialRecord::Layer& entry = record.layers[layer];
            // A name may fill its whole field without a terminator, so the length is bounded by
            // the field's size.
            const std::string texture(entry.name, strnlen(entry.name, sizeof(entry.name)));
            built.Layers().emplace_back();
            built.Layers().back().SetTexture(texture.c_str(), (entry.flags & 0x0004) ? 2 : 1);
        }
        mMaterials[m].listIndex = gMaterialList.Add(built);
        // The render method defers additive parts by the record's bit: without the file's,
        // an additive part would be drawn among the opaque ones, writing depth.
        mMaterials[m].flags = record.flags & WMeshMaterial::kAdditive;
    }
}

// Fills the group records with pointers to the names, parts and bone names held in mFile. The
// parts are shared, not copied, so the display lists made later are stored in mFile's part
// records.
void WMesh::BuildGroups()
{
    const WVertexDesc& desc = mFile.mVertexDesc;
    // An offset below 0 means that the vertex format lacks the field; skinning needs both weights
    // and bone indices.
    const bool skinnable = desc.mWeightOffset >= 0 && desc.mBoneIndexOffset >= 0;
    mGroups.assign(mFile.mGroups.size(), WMeshGroup());
    mBoneMatrices.assign(mFile.mGroups.size(), {});
    for (size_t g = 0; g < mGroups.size(); ++g)
    {
        WWmeFile::Group& source = mFile.mGroups[g];
        WMeshGroup& group = mGroups[g];
        group.name = source.name.c_str();
        group.partCount = static_cast<int32_t>(source.parts.size());
        group.parts = source.parts.data();
        group.boneCount = static_cast<int32_t>(source.boneNames.size());
        if (group.boneCount > 0 && !skinnable)
        {
            LogMessage("WME group %s has bones but its vertices no weights or bone indices: drawn unskinned\n",
                       group.name);
            // Cleared before the matrices are sized, so the group gets none and does not set
            // mHasBones below.
            group.boneCount = 0;
        }
        group.boneNames = source.boneNameBlock.data();
        // Identity matrices leave the vertices where the file put them until an animation supplies
        // others. The pointer is taken after sizing, since resizing could move the storage.
        mBoneMatrices[g].assign(static_cast<size_t>(group.boneCount), kIdentity);
        group.boneMatrices = mBoneMatrices[g].data();
        std::memcpy(group.boundsCentre, source.bounds.centre, sizeof(group.boundsCentre));
        group.boundsRadius = source.bounds.radius;
        std::memcpy(group.boundsMin, source.bounds.min, sizeof(group.boundsMin));
        std::memcpy(group.boundsMax, source.bounds.max, sizeof(group.boundsMax));
        if (group.boneCount > 0)
            mHasBones = true;
    }
}

// Must run after mData is filled, as the vertex and index pointers come from there. Each part's
// arrays are set up, compiled into a list and switched off again.
void WMesh::BuildDisplayLists()
{
    const WVertexDesc& desc = mFile.mVertexDesc;
    const uint8_t* vertices = mData.mVertexData;
    // With a buffer bound, OpenGL would read the pointers below as offsets into that buffer
    // instead of addresses in memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (WMeshGroup& group : mGroups)
        for (int p = 0; p < group.partCount; ++p)
        {
            WMeshPart& part = group.parts[p];
            part.displayList = glGenLists(1);
            // 0 means that no list could be made; the part keeps 0, which the destructor skips.
            if (part.displayList == 0)
                continue;
            glEnableClientState(GL_VERTEX_ARRAY);
            // Positions sit at the start of each vertex; the other fields are found by their
            // offsets, and mVertexSize is the step between vertices.
            glVertexPointer(3, GL_FLOAT, desc.mVertexSize, vertices);
            if (desc.mNormalOffset >= 0)
            {
                glEnableClientState(GL_NORMAL_ARRAY);
                glNormalPointer(GL_FLOAT, desc.mVertexSize, vertices + desc.mNormalOffset);
            }
            if (desc.mColorOffset >= 0)
            {
                glEnableClientState(GL_COLOR_ARRAY);
                glColorPointer(4, GL_UNSIGNED_BYTE, desc.mVertexSize, vertices + desc.mColorOffset);
            }
            if (desc.mTexCoord2Offset[0] >= 0)
            {
                glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                glTexCoordPointer(2, GL_FLOAT, desc.mVertexSize, vertices + desc.mTexCoord2Offset[0]);
            }
            // Client array state is not recorded in a list, so it is set up beforehand. The draw
            // call reads the arrays while compiling, and the list keeps the vertex values as they
            // are now: later changes to the vertices do not reach it.
            glNewList(part.displayList, GL_COMPILE);
            // Three 16-bit indices per triangle: a part of 12 triangles reads 36, starting at
            // firstIndex.
            glDrawRangeElements(GL_TRIANGLES, part.firstVertex, part.lastVertex, 3 * part.triangleCount,
                                GL_UNSIGNED_SHORT, mData.mIndexData + part.firstIndex);
            glEndList();
            glDisableClientState(GL_VERTEX_ARRAY);
            glDisableClientState(GL_NORMAL_ARRAY);
            glDisableClientState(GL_COLOR_ARRAY);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
}

// An invisible mesh skips everything, the base class update included, so its spin, scrolling and
// pulse stand still and resume where they stopped.
void WMesh::Update()
{
    if (!IsVisible())
        return;
    const float dt = gFrameDeltaSeconds;
    for (WMeshGroup& group : mGroups)
        if (group.spinSpeed != 0.0f)
        {
            WQuat rotation;
            std::memcpy(&rotation, group.spinRotation, sizeof(rotation));
            ModelSpinStep(rotation, group.spinAxis, group.spinSpeed, dt);
            std::memcpy(group.spinRotation, &rotation, sizeof(rotation));
        }
    for (WMeshMaterial& material : mMaterials)
    {
        if (material.scrollOn)
            ModelAdvanceScroll(material.scrollSpeed, material.scrollOffset, dt);
        if (material.pulseOn)
            ModelAdvancePulse(material.pulseRate, material.pulsePhase, dt);
    }
    // Until mSkinnedOnce is set, skinning runs even for a mesh out of view; after that it is done
    // only when the mesh is shown and in view.
    if (mHasBones && (!mSkinnedOnce || (IsShown() && IsInView())))
        Skin();
    // The source graphic takes over this mesh's place before it builds its shadow volume,
    // otherwise the volume would be built from its previous transform.
    if (WGraphic3D* source = GetSourceGraphic())
    {
        WQuat rotation;
        GetOrientation(rotation);
        source->SetTransform(GetPositionRef(), rotation);
        if (GetFlags() & kFlagShadowCaster)
            source->BuildShadowCasters();
    }
    WGraphic3D::Update();
}

void WMesh::Draw()
{
    BuildShadowCasters();
    // Every pulse is applied before the first part is drawn, so parts sharing a material see the
    // same state.
    for (int m = 0; m < static_cast<int>(mMaterials.size()); ++m)
        ApplyPulse(m);
    for (WMeshGroup& group : mGroups)
        for (int p = 0; p < group.partCount; ++p)
        {
            const WMeshPart& part = group.parts[p];
            WRenderMethod* method = mMaterials[part.materialIndex].renderMethod;
            if (method)
                method->DrawPart(part, group, mData, true);
            gRenderer->AddTrianglesDrawn(part.triangleCount);
        }
}

// Draws a single part and pulses only that part's material. An invalid group or part number is
// ignored.
void WMesh::DrawGroupByIndex(int group, int part)
{
    if (!CheckGroup(group) || part < 0 || part >= mGroups[static_cast<size_t>(group)].partCount)
        return;
    WMeshGroup& record = mGroups[static_cast<size_t>(group)];
    const WMeshPart& drawn = record.parts[part];
    ApplyPulse(drawn.materialIndex);
    if (WRenderMethod* method = mMaterials[drawn.materialIndex].renderMethod)
        method->DrawPart(drawn, record, mData, false);
    gRenderer->AddTrianglesDrawn(drawn.triangleCount);
}

// Builds the volume at this object's own position and orientation, but takes the geometry from the
// source graphic when that is a WMesh. With no source, or one of another type, the cast gives null
// and the mesh uses its own data.
void WMesh::BuildShadowCasters()
{
    if (!(GetFlags() & kFlagShadowCaster))
        return;
    WShadowVolume& volume = GetShadowVolume();
    // Done before the geometry is checked, so a mesh without usable vertices does not keep an
    // earlier volume.
    volume.Empty();
    auto* source = dynamic_cast<WMesh*>(GetSourceGraphic());
    const WMesh& data = source ? *source : *this;
    WShadowCaster caster;
    caster.position = GetPositionRef();
    caster.rotation = &GetOrientationRef();
    caster.indices = data.mData.mIndexData;
    caster.indexCount = data.mData.mNumIndices;
    caster.vertexCount = data.mData.mNumVerts;
    // Pointer and vertex size must be chosen together: skinned vertices have their own layout, and
    // stepping through them with the file's size would read wrong positions.
    const bool skinned = data.mHasBones && data.mData.mSkinnedVerts;
    caster.vertices = skinned ? data.mData.mSkinnedVerts : data.mData.mVertexData;
    caster.vertexSize = skinned ? data.mData.mSkinnedVertDesc.mVertexSize : data.mData.mVertDesc.mVertexSize;
    if (caster.vertices && caster.vertexSize > 0)
        volume.BuildVolume(caster);
}
