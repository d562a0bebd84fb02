#pragma once
// The tree kit's tree model file (".tree"): a small text file of one statement a line. Blank
// lines and lines starting with '#' are skipped; words are separated by blanks. The first
// statement must be "tree 1". Then, in any order, each at most once unless marked:
//
//     trunk HEIGHT RADIUS SIDES     trunk cylinder; HEIGHT 1..100000, RADIUS 0.01..10000, SIDES 3..32
//     branch_levels N               branch strips, one per level of detail, N 1..8 (default 3)
//     branch_strips N               strips per branch level, 1..4 (default 1; more draw nothing)
//     fronds COUNT LEVELS           crossed frond cards: COUNT 0..64, LEVELS 1..8 (default 0 1)
//     crown RADIUS HALF_HEIGHT      crown ellipsoid centred on the trunk top, 0..100000 each
//     leaves COUNT SIZE LEVELS      COUNT 0..4096 leaves at full detail, halved each level (at
//                                   least 1), SIZE 0.01..10000, LEVELS 1..8 (default 0 1 1)
//     leaf_meshes 0|1               leaves are small meshes instead of cards (default 0)
//     billboard_images N            360-degree billboard images, 0..16 (default 1)
//     self_shadow 0|1               branch and frond vertices carry self-shadow coordinates
//     map LAYER NAME                a texture file name (no blanks); repeatable per layer
//
// Map layers: branch_diffuse, branch_detail, branch_normal, branch_height, branch_specular,
// branch_user1, branch_user2 (the 7 branch layers, in this order), leaf_diffuse, leaf_normal,
// billboard_diffuse, billboard_normal, self_shadow.
//
// A file without a trunk statement loads; computing its geometry fails. Anything else outside
// these rules refuses the file with a message naming the line.

#include <cstdint>
#include <string>
#include <string_view>

struct STreeFileDesc
{
    static constexpr int kBranchMapLayers = 7;
    static constexpr int kMaxLevels = 8;
    static constexpr int kMaxLeaves = 4096;

    bool mHasTrunk = false;
    float mTrunkHeight = 0.0f;
    float mTrunkRadius = 0.0f;
    int mTrunkSides = 0;
    int mBranchLevels = 3;
    int mBranchStrips = 1;
    int mFrondCount = 0;
    int mFrondLevels = 1;
    float mCrownRadius = 0.0f;
    float mCrownHalfHeight = 0.0f;
    int mLeafCount = 0;
    float mLeafSize = 1.0f;
    int mLeafLevels = 1;
    bool mLeafMeshes = false;
    int mBillboardImages = 1;
    bool mSelfShadow = false;

    std::string mBranchMaps[kBranchMapLayers];
    std::string mLeafDiffuseMap;
    std::string mLeafNormalMap;
    std::string mBillboardDiffuseMap;
    std::string mBillboardNormalMap;
    std::string mSelfShadowMap;
};

// Parses the text. False with `outError` ("line N: ...") when the text is refused.
bool TreeFileParse(std::string_view text, STreeFileDesc& out, std::string& outError);
// The map layer words of the 7 branch layers, in layer order.
extern const char* const kTreeFileBranchLayers[STreeFileDesc::kBranchMapLayers];
