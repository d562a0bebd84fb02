#pragma once
// One tree model of a forest: a kit tree loaded from one tree file, plus what the forest needs to
// draw it without the kit: branch textures, materials and light scalars, its bounding radius,
// where each part and level lies in the forest's four shared buffers, and its billboard
// template. Main thread only; the Setup calls and texture loads need the context current.
//
// Vertex layouts written into the shared buffers (packed wind: trunc(k x 10 / n) + w x 0.98 for
// matrix index byte k, weight w and n wind matrices; leaf-angle index: the leaf's number in its
// level modulo the wind's leaf-angle count):
//   branches, fronds  position 4 (x, y, z, self-shadow u or 0); unit 0 4 (normal x, y, z,
//                     self-shadow v or 0); unit 1 4 (u, v, wind 1, wind 2); unit 2 4 zeros;
//                     unit 3 3 zeros. One triangle strip per level.
//   leaf cards        position 4 (leaf x, y, z, corner 0..3); normal 3 (that corner's); unit 0 4
//                     (corner u, v, wind 1, wind 2); unit 1 4 (width, height, pivot x - 0.5,
//                     pivot y - 0.5); unit 2 4 (angle 1, angle 2 in radians, leaf-angle index,
//                     dimming). Quads.
//   leaf meshes       position 4 (mesh offset x, y, z, wind 1); normal 3; unit 0 4 (u, v,
//                     leaf-angle index, dimming); unit 1 3 (x of the leaf's third, second, first
//                     vector); unit 2 3 (z of the same); unit 3 4 (leaf x, y, z, wind 2).
//                     Indexed triangles.

#include "platform/treekit/CSpeedTreeRT.h"
#include "source/graphics/CIdvTexture.h"

#include <cstdint>
#include <string>
#include <vector>

class CIdvImmediateModeBuffer;
class CSpeedWind;

class CSpeedTreeWrapper : public CSpeedTreeRT
{
public:
    static constexpr int kBranchTextureSlots = 8;
    static constexpr int kBillboardVertexFloats = 15;

    struct SMaterial
    {
        float mAmbient[3] = {1.0f, 1.0f, 1.0f};
        float mDiffuse[3] = {1.0f, 1.0f, 1.0f};
        float mSpecular[3] = {1.0f, 1.0f, 1.0f};
        float mEmissive[3] = {1.0f, 1.0f, 1.0f};
        float mShininess = 5.0f;
    };

    // 60 bytes: position x, y, z, corner; unit 0 width, height, rotation, fade; unit 1 scale,
    // first 360 image, 360 image count, fourth value; unit 2 three light terms.
    struct SBillboardVertex
    {
        float mPosition[4];
        float mUnit0[4];
        float mUnit1[4];
        float mUnit2[3];
    };
    static_assert(sizeof(SBillboardVertex) == 60, "the billboard vertex is 60 bytes");

    // Where one level of a part lies: first index (or vertex) and count.
    struct SLevelRange
    {
        int32_t mStart = 0;
        int32_t mCount = 0;
    };

    CSpeedTreeWrapper();
    ~CSpeedTreeWrapper() override;

    // False with an error text: the kit's, or "Internal Error: CSpeedTreeRT::Compute() failed
    // for [%s]". Size and variance reach the kit only when both are not negative.
    bool Load(std::string& outError, const std::string& fileName, int windMatrixCount, uint32_t seed, float size,
              float sizeVariance);

    // Append this model's part to a shared buffer and record where it lies.
    void SetupBranchGeometry(CIdvImmediateModeBuffer& buffer, const CSpeedWind& wind);
    void SetupFrondGeometry(CIdvImmediateModeBuffer& buffer, const CSpeedWind& wind);
    void SetupLeafGeometry(CIdvImmediateModeBuffer& buffer, const CSpeedWind& wind);
    void SetupLeafMeshGeometry(CIdvImmediateModeBuffer& buffer, const CSpeedWind& wind);
    // `firstImage`: the index of this model's first 360 image in the forest.
    void SetupBillboards(int firstImage);

    static float PackWind(uint8_t matrixIndex, float weight, int matrixCount);
    // The bit trick: (bits of x >> 1) + 0x1FC00000 read back as a float.
    static float FastSqrt(float x);

    const std::string& GetModelFileName() const { return mFileName; }
    float GetBoundingRadius() const { return mBoundingRadius; }
    int GetModelKey() const { return mModelKey; }
    void SetModelKey(int key) { mModelKey = key; }
    const SMaterial& GetBranchMaterialData() const { return mMaterials[0]; }
    const SMaterial& GetFrondMaterialData() const { return mMaterials[1]; }
    const SMaterial& GetLeafMaterialData() const { return mMaterials[2]; }
    const float* GetLightScalarData() const { return mLightScalars; }
    const CIdvTexture& GetBranchTexture(int layer) const { return mBranchTextures[layer]; }
    const float* GetLeafAngleScalars() const { return mLeafAngleScalars; }

    const SBillboardVertex* GetBillboardTemplate() const { return mBillboardTemplate; }
    int GetBillboardImageCount() const { return mBillboardImageCount; }
    const std::vector<float>& GetBillboardTexCoords() const { return mBillboardTexCoords; }

    bool HasBranches() const { return mHasBranches; }
    bool HasFronds() const { return mHasFronds; }
    bool HasLeafCards() const { return mHasLeafCards; }
    bool HasLeafMeshes() const { return mHasLeafMeshes; }
    bool HasBranchSelfShadow() const { return mBranchSelfShadow; }
    bool HasFrondSelfShadow() const { return mFrondSelfShadow; }

    int GetBranchBaseVertex() const { return mBranchBaseVertex; }
    const std::vector<SLevelRange>& GetBranchLevels() const { return mBranchLevelRanges; }
    const std::vector<SLevelRange>& GetFrondLevels() const { return mFrondLevelRanges; }
    const std::vector<SLevelRange>& GetLeafCardLevels() const { return mLeafCardRanges; }
    const std::vector<SLevelRange>& GetLeafMeshLevels() const { return mLeafMeshRanges; }

private:
    void LoadBranchTextures();
    // Branches or fronds; returns whether the geometry had self-shadow coordinates.
    bool SetupStripGeometry(const SStripGeometry* geometry, CIdvImmediateModeBuffer& buffer, const CSpeedWind& wind,
                            int& outBaseVertex, std::vector<SLevelRange>& outLevels, bool& outHasPart);

    std::string mFileName;
    CIdvTexture mBranchTextures[kBranchTextureSlots];
    SMaterial mMaterials[3]; // branches, fronds, leaves
    float mLightScalars[kLightScalars] = {1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 1.0f, 1.0f, 0.5f};
    float mBoundingRadius = 0.0f;
    SBillboardVertex mBillboardTemplate[4] = {};
    int mBillboardImageCount = 0;
    std::vector<float> mBillboardTexCoords; // 4 per image
    int mBranchBaseVertex = -1;
    int mFrondBaseVertex = -1;
    std::vector<SLevelRange> mBranchLevelRanges;
    std::vector<SLevelRange> mFrondLevelRanges;
    std::vector<SLevelRange> mLeafCardRanges;
    std::vector<SLevelRange> mLeafMeshRanges;
    int mModelKey = -1;
    float mLeafAngleScalars[2] = {1.0f, 1.0f};
    bool mHasBranches = false;
    bool mHasFronds = false;
    bool mHasLeafCards = false;
    bool mHasLeafMeshes = false;
    bool mBranchSelfShadow = true;
    bool mFrondSelfShadow = true;
};
