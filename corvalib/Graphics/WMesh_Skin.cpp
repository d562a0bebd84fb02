// Binding a mesh's bones to a mixer and skinning its vertices.

#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Anim/WSkeleton.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WMesh.h"

#include <cstring>

namespace
{
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void ReadFloats(const uint8_t* vertex, int offset, float* out)
{
    std::memcpy(out, vertex + offset, 3 * sizeof(float));
}
} // namespace

void WMesh::SetAnimation(WAnimSet* animation, bool owns)
{
    WGraphic3D::SetAnimation(animation, owns);
    WSkeleton* skeleton = animation ? animation->GetSkeleton() : nullptr;
    const float* matrices = animation ? animation->GetSkinMatrices() : nullptr;
    const int maxBone = animation ? animation->GetMatCount() : 0;
    for (size_t g = 0; g < mGroups.size(); ++g)
    {
        const WMeshGroup& group = mGroups[g];
        for (int b = 0; b < group.boneCount; ++b)
        {
            // Each binding starts from the identity: a bone not found never keeps a pointer into
            // an earlier, maybe deleted, mixer.
            mBoneMatrices[g][static_cast<size_t>(b)] = kIdentity;
            if (!skeleton || !matrices)
                continue;
            const std::string name(group.boneNames + b * 32, strnlen(group.boneNames + b * 32, 32));
            const int bone = skeleton->FindBone(name.c_str());
            if (bone >= 0 && bone < maxBone)
                mBoneMatrices[g][static_cast<size_t>(b)] = matrices + bone * 16;
            else if (bone >= 0)
                LogAssertFailure("boneNum>=0 && boneNum<maxBone", __FILE__, __LINE__);
        }
    }
    MakeSkinnedCopy();
}

void WMesh::MakeSkinnedCopy()
{
    mSkinned = mFile.mVertexStore;
    mData.mSkinnedVertDesc = mFile.mVertexDesc;
    mData.mSkinnedVerts = mSkinned.empty() ? nullptr : reinterpret_cast<uint8_t*>(mSkinned.data());
}

void WMesh::BlendBoneMatrices(const float* const* bones, const float* weights, float* outMatrix)
{
    int used = 4;
    if (weights[0] == 1.0f)
        used = 1;
    else if (weights[0] + weights[1] == 1.0f)
        used = 2;
    else if (weights[3] == 0.0f)
        used = 3;
    for (int i = 0; i < 12; ++i)
    {
        float sum = 0.0f;
        for (int b = 0; b < used; ++b)
            sum += weights[b] * bones[b][i];
        outMatrix[i] = sum;
    }
    outMatrix[12] = 0.0f;
    outMatrix[13] = 0.0f;
    outMatrix[14] = 0.0f;
    outMatrix[15] = 1.0f;
}

void WMesh::SkinVertex(const WMeshGroup& group, int vertex)
{
    const WVertexDesc& desc = mFile.mVertexDesc;
    const WVertexDesc& skinnedDesc = mData.mSkinnedVertDesc;
    const uint8_t* source = mData.mVertexData + static_cast<size_t>(vertex) * static_cast<size_t>(desc.mVertexSize);
    uint8_t* target = mData.mSkinnedVerts + static_cast<size_t>(vertex) * static_cast<size_t>(skinnedDesc.mVertexSize);
    float weights[4];
    std::memcpy(weights, source + desc.mWeightOffset, 3 * sizeof(float));
    weights[3] = 1.0f - weights[0] - weights[1] - weights[2];
    const float* bones[4];
    for (int b = 0; b < 4; ++b)
    {
        const uint8_t index = source[desc.mBoneIndexOffset + b];
        // A bone past the group's list moves nothing.
        bones[b] = index < group.boneCount ? group.boneMatrices[index] : kIdentity;
    }
    float m[16];
    BlendBoneMatrices(bones, weights, m);
    float p[3];
    ReadFloats(source, desc.mPositionOffset, p);
    const float moved[3] = {m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3], m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7],
                            m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11]};
    std::memcpy(target + skinnedDesc.mPositionOffset, moved, sizeof(moved));
    const int16_t directions[2][2] = {{desc.mNormalOffset, skinnedDesc.mNormalOffset},
                                      {desc.mTangentOffset, skinnedDesc.mTangentOffset}};
    for (const auto& offsets : directions)
    {
        if (offsets[0] < 0 || offsets[1] < 0)
            continue;
        float d[3];
        ReadFloats(source, offsets[0], d);
        const float turned[3] = {m[0] * d[0] + m[1] * d[1] + m[2] * d[2], m[4] * d[0] + m[5] * d[1] + m[6] * d[2],
                                 m[8] * d[0] + m[9] * d[1] + m[10] * d[2]};
        std::memcpy(target + offsets[1], turned, sizeof(turned));
    }
}

void WMesh::Skin()
{
    if (!mData.mSkinnedVerts || mFile.mVertexDesc.mWeightOffset < 0 || mFile.mVertexDesc.mBoneIndexOffset < 0)
    {
        WASSERT(mData.mSkinnedVerts != nullptr);
        return;
    }
    for (const WMeshGroup& group : mGroups)
    {
        if (group.boneCount == 0)
            continue;
        // Every part: the skinned copy is what all of the group's parts draw from.
        for (int p = 0; p < group.partCount; ++p)
            for (int v = group.parts[p].firstVertex; v <= group.parts[p].lastVertex; ++v)
                SkinVertex(group, v);
    }
    mSkinnedOnce = true;
}
