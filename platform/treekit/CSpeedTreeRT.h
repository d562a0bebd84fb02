#pragma once
// The tree kit's tree object: loads a tree file (TreeFile.h), builds its geometry from the file
// and a seed, and answers the renderer's questions about it. Units: the file's, scaled by
// SetTreeSize; z is up; the tree stands on (0, 0, 0).
//
// Geometry that Compute builds (the kit's own generator, TreeKitRandom.h, seeded with the seed):
// - branches: per level of detail k, the trunk as a cylinder of max(3, sides >> k) sides made of
//   `branch_strips` triangle strips (one strip: bottom and top ring alternating, closed);
// - fronds: per level k, max(1, count >> k) crossed cards near the trunk top, one strip per level
//   (degenerate joins);
// - leaves: per level k, max(1, count >> k) leaves spread in the crown; each leaf has a card
//   (four corners turned by a random angle) or, with leaf meshes, a 4-vertex diamond of 2
//   triangles given as offsets from the leaf position;
// - every vertex and leaf has two wind influences: a matrix index byte (below the wind matrix
//   count) and a weight in [0, 1); trunk weights grow with height;
// - self-shadow coordinates, when the file asks: the vertex's x and y over the crown's width;
// - a billboard of the tree's width and height with `billboard_images` images laid side by side
//   in the billboard composite map, image i spanning u from i / n to (i + 1) / n.
//
// Level of detail (GetLodValues, value x from 1 full detail to 0): with L levels of a part and
// p = (1 - x) x L, the level is min(L - 1, trunc(p)). Branches and fronds keep alpha 84. The two
// leaf levels cross-fade: level 1 = that level with alpha 84 + 171 f (f = p - level, fading out),
// level 2 = the next level with alpha 255 - 171 f, or -1 past the last level. In the last level
// of the leaves, with the billboard transition on, the billboard fades in as f, else 0. x <= 0
// gives every level -1 and fade 1. The limits (SetLodLimits) are kept for the caller: the value
// is the caller's to compute.
//
// Camera (shared by all trees): SetCamera keeps the position and a direction (normalised; the
// renderer passes the one from the trees toward the viewer). Camera angles, in degrees: azimuth
// = atan2(dir.y, dir.x), pitch = asin(dir.z). Billboard tables: four rows (one per billboard
// corner 0..3) of three floats each: the normal is the horizontal part of the direction (x axis
// when it has none) turned about z by -30 degrees for corners 0 and 3
// and +30 for 1 and 2 (the card reads as rounded); the binormal is (0, 0, 1); the tangent is
// binormal x normal.
//
// Main thread only.

#include "platform/treekit/TreeFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSpeedTreeRT
{
public:
    enum GeometryPart : uint32_t
    {
        kBranches = 1,
        kFronds = 2,
        kLeaves = 4,
        kBillboard = 8,
    };

    struct SVertex
    {
        float mPosition[3];
        float mNormal[3];
        float mTexCoord[2];
        float mSelfShadow[2];    // 0 without self-shadow coordinates
        uint8_t mWindIndex[2];   // matrix index of each wind influence
        float mWindWeight[2];
    };

    struct SStripGeometry // branches or fronds
    {
        std::vector<SVertex> mVertices;
        bool mHasSelfShadow = false;
        // Per level, its strips, each a list of indices into mVertices.
        std::vector<std::vector<std::vector<int32_t>>> mLevels;
    };

    struct SLeafMeshVertex
    {
        float mOffset[3];   // from the leaf position
        float mNormal[3];
        float mTexCoord[2];
    };

    struct SLeaf
    {
        float mPosition[3];
        float mCornerNormals[4][3];
        float mCornerTexCoords[4][2]; // corners 0..3: (1, 1), (0, 1), (0, 0), (1, 0)
        float mWidth;
        float mHeight;
        float mPivot[2];              // in card units, 0.5 the middle
        float mAngles[2];             // degrees
        float mDimming;               // 0..1
        float mVectors[3][3];         // first, second, third axis of the leaf
        uint8_t mWindIndex[2];
        float mWindWeight[2];
        bool mHasMesh;
        std::vector<SLeafMeshVertex> mMeshVertices;
        std::vector<int32_t> mMeshIndices;
    };

    struct SLeafGeometry
    {
        std::vector<std::vector<SLeaf>> mLevels;
        float mAngleScalars[2] = {1.0f, 1.0f}; // of the first level
    };

    struct SBillboard
    {
        float mWidth = 0.0f;
        float mHeight = 0.0f;
        int mImageCount = 0;
        float mFourth = 0.0f;            // passed through to the billboard shader
        // 8 floats per image: corners (u, v) in the order (right, top), (left, top), (left,
        // bottom), (right, bottom).
        std::vector<float> mTexCoords;
    };

    // Pointers into the tree; null for parts not asked for, not built or dropped.
    struct SGeometry
    {
        const SStripGeometry* mBranches = nullptr;
        const SStripGeometry* mFronds = nullptr;
        const SLeafGeometry* mLeaves = nullptr;
        const SBillboard* mBillboard = nullptr;
    };

    struct SLodValues
    {
        int mBranchLevel = -1;
        float mBranchAlpha = 84.0f;
        int mFrondLevel = -1;
        float mFrondAlpha = 84.0f;
        int mLeafLevels[2] = {-1, -1};
        float mLeafAlphas[2] = {84.0f, 84.0f};
        float mBillboardFade = 0.0f;
    };

    // Composite and branch map names as the file gives them (may hold folders).
    struct SMapBank
    {
        std::string mBranchMaps[STreeFileDesc::kBranchMapLayers];
        std::string mLeafDiffuse;
        std::string mLeafNormal;
        std::string mBillboardDiffuse;
        std::string mBillboardNormal;
        std::string mSelfShadow;
    };

    // Ambient, diffuse, specular and emissive colours and a shininess, in the kit's order:
    // diffuse floats 0-2, ambient 3-5, specular 6-8, emissive 9-11, shininess 12.
    static constexpr int kMaterialFloats = 13;
    static constexpr int kLightScalars = 8;

    CSpeedTreeRT();
    virtual ~CSpeedTreeRT();
    CSpeedTreeRT(const CSpeedTreeRT&) = delete;
    CSpeedTreeRT& operator=(const CSpeedTreeRT&) = delete;

    // The text of the last failure of any tree ("" after a success).
    static const char* GetCurrentError();

    // At least 1; the wind index bytes of Compute stay below it.
    void SetNumWindMatrices(int count);
    int GetNumWindMatrices() const { return mNumWindMatrices; }

    // Reads and parses the file. False with the error text "Failed to open tree file [%s]" or
    // "Bad tree file [%s]: line N: ...".
    bool LoadTree(const char* path);
    // The same from text (tests, fuzzing); `name` is used in messages.
    bool LoadTreeFromText(const std::string& text, const char* name);

    // The renderer's lighting and wind codes; kept, the geometry does not change with them.
    void SetBranchLightingMethod(int method) { mLightingMethods[0] = method; }
    void SetLeafLightingMethod(int method) { mLightingMethods[1] = method; }
    void SetFrondLightingMethod(int method) { mLightingMethods[2] = method; }
    void SetBranchWindMethod(int method) { mWindMethods[0] = method; }
    void SetLeafWindMethod(int method) { mWindMethods[1] = method; }
    void SetFrondWindMethod(int method) { mWindMethods[2] = method; }

    // Height of the computed tree (trunk top + crown half height) = size + variance x (2u - 1),
    // u from the seed's generator; without it the file's own size.
    void SetTreeSize(float size, float variance);

    // Builds the geometry. `transform` (16 floats) is not supported and must be null. False
    // ("Compute: no trunk in [%s]" as the current error) without a loaded file or a trunk.
    bool Compute(const float* transform, uint32_t seed, bool compositeStrips);

    // Minimum x, y, z, then maximum x, y, z; zeros before Compute.
    void GetBoundingBox(float* outBox6) const;

    // This tree's wind switch (kept; the geometry carries its influences either way).
    void SetLocalWindEngine(int on) { mLocalWind = on; }
    // For all trees: the lowest leaf level fades into the billboard (see above).
    static void SetDropToBillboard(bool on);
    static bool GetDropToBillboard();

    void GetBranchMaterial(float* out13) const;
    void GetFrondMaterial(float* out13) const;
    void GetLeafMaterial(float* out13) const;
    void GetLightScalars(float* out8) const;

    void GetMapBank(SMapBank& out) const;

    // Any mix of GeometryPart bits.
    void GetGeometry(SGeometry& out, uint32_t parts) const;
    int GetBranchLevelCount() const;
    int GetFrondLevelCount() const;
    int GetLeafLevelCount() const;

    // The current level of detail (clamped to 0..1); UpdateBillboardGeometry refreshes the
    // billboard's fade-independent values from it.
    void SetLodLevel(float level);
    float GetLodLevel() const { return mLodLevel; }
    void UpdateBillboardGeometry();
    void SetLodLimits(float nearDistance, float farDistance);
    void GetLodLimits(float& outNear, float& outFar) const;
    void GetLodValues(SLodValues& out, float level) const;

    void DeleteBranchGeometry();
    void DeleteFrondGeometry();
    void DeleteLeafGeometry();
    // The file description and the billboard texture coordinates.
    void DeleteTransientData();

    static void SetCamera(const float* position3, const float* direction3);
    static void GetCamera(float* outPosition3, float* outDirection3);
    // Degrees.
    static void GetCameraAngles(float& outAzimuth, float& outPitch);
    // Four rows of three floats each.
    static void GetBillboardTables(float* outNormals12, float* outBinormals12, float* outTangents12);

    const std::string& GetFileName() const { return mFileName; }

private:
    void ComputeBranches(class CTreeKitRandom& random, float scale);
    void ComputeFronds(CTreeKitRandom& random, float scale);
    void ComputeLeaves(CTreeKitRandom& random, float scale);
    void ComputeBillboard();
    void ExtendBox(const float* point, float radius);
    void WindInfluence(CTreeKitRandom& random, float height, uint8_t* outIndex, float* outWeight) const;

    std::unique_ptr<STreeFileDesc> mDesc;
    std::string mFileName;
    int mNumWindMatrices = 1;
    int mLightingMethods[3] = {};
    int mWindMethods[3] = {};
    int mLocalWind = 0;
    float mSize = -1.0f;
    float mSizeVariance = 0.0f;
    bool mComputed = false;
    float mBox[6] = {};
    float mTreeHeight = 0.0f;
    float mTreeWidth = 0.0f;
    int mBranchLevels = 0;
    int mFrondLevels = 0;
    int mLeafLevels = 0;
    std::unique_ptr<SStripGeometry> mBranches;
    std::unique_ptr<SStripGeometry> mFronds;
    std::unique_ptr<SLeafGeometry> mLeaves;
    SBillboard mBillboard;
    SMapBank mMaps;
    float mLodLevel = 1.0f;
    float mLodNear = 100.0f;
    float mLodFar = 1000.0f;
};
