/*
 * Turns a tree description into text, one statement per line, and writes it to a file. Format does
 * the text work without keeping state, and Save streams its result. The trunk line and the map
 * lines appear only when the description has them; the other statements are written every time.
 */
#include "tools/writers/TreeFileWriter.h"

#include <cstdio>
#include <fstream>

std::string TreeFileWriter::Format(const STreeFileDesc& d)
{
    std::string text = "tree 1\n";
    char line[512];
    if (d.mHasTrunk)
    {
        // Nine significant digits are enough to read a 32-bit float back exactly.
        std::snprintf(line, sizeof line, "trunk %.9g %.9g %d\n", d.mTrunkHeight, d.mTrunkRadius, d.mTrunkSides);
        text += line;
    }
    std::snprintf(line, sizeof line,
                  "branch_levels %d\nbranch_strips %d\nfronds %d %d\ncrown %.9g %.9g\nleaves %d %.9g %d\nleaf_meshes %d\n"
                  "billboard_images %d\nself_shadow %d\n",
                  d.mBranchLevels, d.mBranchStrips, d.mFrondCount, d.mFrondLevels, d.mCrownRadius,
                  d.mCrownHalfHeight, d.mLeafCount, d.mLeafSize, d.mLeafLevels, d.mLeafMeshes ? 1 : 0,
                  d.mBillboardImages, d.mSelfShadow ? 1 : 0);
    text += line;
    const auto map = [&text](const char* layer, const std::string& name) {
        if (!name.empty())
            text += std::string("map ") + layer + " " + name + "\n";
    };
    // Layer i takes its keyword from the same index of kTreeFileBranchLayers, so both arrays must
    // keep one order.
    for (int i = 0; i < STreeFileDesc::kBranchMapLayers; ++i)
        map(kTreeFileBranchLayers[i], d.mBranchMaps[i]);
    map("leaf_diffuse", d.mLeafDiffuseMap);
    map("leaf_normal", d.mLeafNormalMap);
    map("billboard_diffuse", d.mBillboardDiffuseMap);
    map("billboard_normal", d.mBillboardNormalMap);
    map("self_shadow", d.mSelfShadowMap);
    return text;
}

bool TreeFileWriter::Save(const std::string& path, const STreeFileDesc& desc)
{
    std::ofstream file(path, std::ios::binary);
    // If the file did not open, the stream is already in a failed state, so this writes nothing
    // and the result is false.
    file << Format(desc);
    return static_cast<bool>(file);
}
