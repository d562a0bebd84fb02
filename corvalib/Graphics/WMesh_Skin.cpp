// Binding a mesh's bones to a mixer and skinning its vertices.

#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Anim/WSkeleton.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WMesh.h"

#include <cstring>

namespace
{
// Row by row, with the translation in elements 3, 7 and 11. It has static lifetime, so bone
// pointers may refer to it for as long as they like.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void ReadFloats(const uint8_t* vertex, int offset, float* out)
{
    // Copied bytewise, so the offset need not be aligned for floats.
    std::memcpy(out, vertex + offset, 3 * sizeof(float));
}
// All four bone pointers are read whatever the weights are, so none of the entries may be left
// unset. The shorter cases are right only for weights that sum to 1.
inline void Blend(const float* const* bones, const float* weights, float* outMatrix)
{
    // Fixed-count loops per case, so each one vectorises.
    const float* m0 = bones[0];
    const float* m1 = bones[1];
    const float* m2 = bones[2];
    const float* m3 = bones[3];
    // Weights 0.5, 0.5, 0, 0 blend two bones; 0.5, 0.25, 0.25, 0 blend three; 0.5, 0.25, 0.125,
    // 0.125 blend four. The comparisons are exact: a sum that rounding leaves just off 1 only
    // falls through to a longer case, which gives nearly the same matrix.
    if (weights[0] == 1.0f)
        std::memcpy(outMatrix, m0, 12 * sizeof(float));
    else if (weights[0] + weights[1] == 1.0f)
        for (int i = 0; i < 12; ++i)
            outMatrix[i] = weights[0] * m0[i] + weights[1] * m1[i];
    else if (weights[3] == 0.0f)
        for (int i = 0; i < 12; ++i)
            outMatrix[i] = weights[0] * m0[i] + weights[1] * m1[i] + weights[2] * m2[i];
    else
        for (int i = 0; i < 12; ++i)
            outMatrix[i] = weights[0] * m0[i] + weights[1] * m1[i] + weights[2] * m2[i] + weights[3] * m3[i];
    // The last row is the same for every bone matrix used here, so it is written and not blended.
    outMatrix[12] = 0.0f;
    outMatrix[13] = 0.0f;
    outMatrix[14] = 0.0f;
    outMatrix[15] = 1.0f;
}
} // namespace

void WMesh::SetAnimation(WAnimSet* animation, bool owns)
{
    WGraphic3D::SetAnimation(animation, owns);
    // A null animation leaves both pointers null, so the loop below puts every bone on the
    // identity and the mesh returns to its unskinned shape.
    WSkeleton* skeleton = animation ? animation->GetSkeleton() : nullptr;
    // Bones point into the mixer's matrices and hold no copies. Skin thus picks up new poses
    // without another binding, but the mixer must stay alive until the next SetAnimation.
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
            // A name may fill all 32 bytes with no terminator, so its length is bounded and a
            // terminated string is built for FindBone.
            const std::string name(group.boneNames + b * 32, strnlen(group.boneNames + b * 32, 32));
            const int bone = skeleton->FindBone(name.c_str());
            // Bone 3 points at float 48. A name the skeleton lacks keeps the identity quietly,
            // while a bone beyond the matrix count keeps it and is logged.
            if (bone >= 0 && bone < maxBone)
                mBoneMatrices[g][static_cast<size_t>(b)] = matrices + bone * 16;
            else if (bone >= 0)
                LogAssertFailure("boneNum>=0 && boneNum<maxBone", __FILE__, __LINE__);
        }
    }
    // Discards positions skinned for the previous binding; the copy holds the unskinned vertices
    // until Skin runs.
    MakeSkinnedCopy();
}

void WMesh::MakeSkinnedCopy()
{
    // The whole store is copied, because skinning rewrites only positions, normals and tangents.
    // Texture coordinates and the vertices of groups without bones must already be right in the
    // copy.
    mSkinned = mFile.mVertexStore;
    mData.mSkinnedVertDesc = mFile.mVertexDesc;
    // Taken after the assignment, which may move the vector's storage. An empty store gives null,
    // which Skin refuses.
    mData.mSkinnedVerts = mSkinned.empty() ? nullptr : reinterpret_cast<uint8_t*>(mSkinned.data());
}

void WMesh::BlendBoneMatrices(const float* const* bones, const float* weights, float* outMatrix)
{
    Blend(bones, weights, outMatrix);
}

namespace
{
// Offsets read from the declarations.
struct RuntimeLayout
{
    RuntimeLayout(const WVertexDesc& desc, const WVertexDesc& skinnedDesc)
        : size(static_cast<size_t>(desc.mVertexSize)), skinnedSize(static_cast<size_t>(skinnedDesc.mVertexSize)),
          weight(desc.mWeightOffset), bone(desc.mBoneIndexOffset), position(desc.mPositionOffset),
          skinnedPosition(skinnedDesc.mPositionOffset)
    {
        const int pairs[2][2] = {{desc.mNormalOffset, skinnedDesc.mNormalOffset},
                                 {desc.mTangentOffset, skinnedDesc.mTangentOffset}};
        // A direction is turned only if both declarations have it. An absent offset is -1 and
        // would address the byte before the vertex.
        for (const auto& pair : pairs)
            if (pair[0] >= 0 && pair[1] >= 0)
            {
                directions[directionCount][0] = pair[0];
                directions[directionCount][1] = pair[1];
                ++directionCount;
            }
    }
    size_t size, skinnedSize;
    int weight, bone, position, skinnedPosition;
    int directionCount = 0;
    int directions[2][2] = {};
};

// The usual skinned layout (position, weights, bone indices, normal, texture coordinates; 48
// bytes) with its offsets known when compiled.
struct SkinnedNormalLayout
{
    // Position fills bytes 0-11, three weights 12-23, four bone indices 24-27 and the normal
    // 28-39, which leaves 40-47 for texture coordinates.
    static constexpr size_t size = 48, skinnedSize = 48;
    static constexpr int weight = 12, bone = 24, position = 0, skinnedPosition = 0, directionCount = 1;
    static constexpr int directions[1][2] = {{28, 28}};

    // Every offset that SkinLoop takes from the constants has to be tested here, or it would read
    // the wrong bytes. A source with a tangent is turned away because this layout turns one
    // direction only and would leave the tangent unskinned.
    static bool Matches(const WVertexDesc& desc, const WVertexDesc& skinnedDesc)
    {
        return desc.mVertexSize == 48 && skinnedDesc.mVertexSize == 48 && desc.mWeightOffset == weight &&
               desc.mBoneIndexOffset == bone && desc.mPositionOffset == 0 && skinnedDesc.mPositionOffset == 0 &&
               desc.mNormalOffset == 28 && skinnedDesc.mNormalOffset == 28 && desc.mTangentOffset < 0;
    }
};

// The range includes `last`. Input comes from the unskinned vertices and never from the target, so
// vertices shared by two parts can be done twice with the same result, and poses do not add up
// from one call to the next.
template <typename Layout>
void SkinLoop(const Layout& layout, const WMeshGroup& group, const uint8_t* vertices, uint8_t* skinned, int first,
              int last)
{
    // Locals: the byte writes below may alias anything the compiler would otherwise reload.
    const int boneCount = group.boneCount;
    const float* const* boneMatrices = group.boneMatrices;
    for (int vertex = first; vertex <= last; ++vertex)
    {
        const uint8_t* source = vertices + static_cast<size_t>(vertex) * layout.size;
        uint8_t* target = skinned + static_cast<size_t>(vertex) * layout.skinnedSize;
        float weights[4];
        std::memcpy(weights, source + layout.weight, 3 * sizeof(float));
        // The vertex stores three weights and the fourth is what remains to 1: 0.5, 0.25 and 0.125
        // leave 0.125.
        weights[3] = 1.0f - weights[0] - weights[1] - weights[2];
        const float* bones[4];
        for (int b = 0; b < 4; ++b)
        {
            const uint8_t index = source[layout.bone + b];
            // A bone past the group's list moves nothing.
            bones[b] = index < boneCount ? boneMatrices[index] : kIdentity;
        }
        float m[16];
        Blend(bones, weights, m);
        float p[3];
        ReadFloats(source, layout.position, p);
        // Each row's dot product plus its translation: with an identity matrix whose m[3] is 2,
        // the point (1, 0, 0) moves to (3, 0, 0).
        const float moved[3] = {m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3],
                                m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7],
                                m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11]};
        std::memcpy(target + layout.skinnedPosition, moved, sizeof(moved));
        for (int k = 0; k < layout.directionCount; ++k)
        {
            float d[3];
            ReadFloats(source, layout.directions[k][0], d);
            // Directions leave out the translation. They are not normalised again, so scaling in a
            // bone changes their length.
            const float turned[3] = {m[0] * d[0] + m[1] * d[1] + m[2] * d[2], m[4] * d[0] + m[5] * d[1] + m[6] * d[2],
                                     m[8] * d[0] + m[9] * d[1] + m[10] * d[2]};
            std::memcpy(target + layout.directions[k][1], turned, sizeof(turned));
        }
    }
}
} // namespace

void WMesh::SkinRange(const WMeshGroup& group, const WVertexDesc& desc, const uint8_t* vertices,
                      const WVertexDesc& skinnedDesc, uint8_t* skinned, int first, int last)
{
    // Both branches do the same arithmetic; the first just has its offsets fixed at compile time.
    if (SkinnedNormalLayout::Matches(desc, skinnedDesc))
        SkinLoop(SkinnedNormalLayout(), group, vertices, skinned, first, last);
    else
        SkinLoop(RuntimeLayout(desc, skinnedDesc), group, vertices, skinned, first, last);
}

void WMesh::Skin()
{
    // Without weights or bone indices the offsets are -1 and SkinLoop would read outside the
    // vertex. That case returns quietly; only a missing copy asserts.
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
            SkinRange(group, mFile.mVertexDesc, mData.mVertexData, mData.mSkinnedVertDesc, mData.mSkinnedVerts,
                      group.parts[p].firstVertex, group.parts[p].lastVertex);
    }
    // Set only after the loop has run, so a refused call does not count as skinned.
    mSkinnedOnce = true;
}
