// Tree files: any text through the tree kit's reader; a taken file is computed with two seeds,
// and its geometry's indices must name its own vertices, its levels answer the level query.

#include "platform/treekit/CSpeedTreeRT.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The input's bytes become the tree text and its length supplies the settings: wind matrix count,
// tree size and compute seed all come from size, so one input repeats the same run. Control goes
// through load, compute, geometry and level queries; a refusal by either of the first two ends the
// run early, and a broken rule traps so that the fuzzer records the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CSpeedTreeRT tree;
    // The remainder plus one gives 1 to 7 matrices, never 0: size 20 gives 6 + 1 = 7. The wind
    // index check below therefore has a legal range.
    tree.SetNumWindMatrices(static_cast<int>(size % 7) + 1);
    if (!tree.LoadTreeFromText(text, "fuzz.tree"))
    {
        if (CSpeedTreeRT::GetCurrentError()[0] == '\0')
            __builtin_trap(); // a refusal always says why
        return 0;
    }
    tree.SetTreeSize(static_cast<float>(size), 0.5f);
    if (!tree.Compute(nullptr, static_cast<uint32_t>(size), true))
        return 0;
    CSpeedTreeRT::SGeometry g;
    tree.GetGeometry(g, 15);
    for (const CSpeedTreeRT::SStripGeometry* part : {g.mBranches, g.mFronds})
    {
        if (!part)
            continue;
        for (const auto& level : part->mLevels)
            for (const auto& strip : level)
                for (int32_t index : strip)
                    if (index < 0 || static_cast<size_t>(index) >= part->mVertices.size())
                        __builtin_trap();
        for (const auto& v : part->mVertices)
            for (uint8_t k : v.mWindIndex)
                if (k >= tree.GetNumWindMatrices())
                    __builtin_trap();
    }
    // Leaf indices are local to their own mesh, so the bound is that leaf's vertex count: with 4
    // vertices, 3 passes and 4 traps.
    if (g.mLeaves)
        for (const auto& level : g.mLeaves->mLevels)
            for (const auto& leaf : level)
                for (int32_t index : leaf.mMeshIndices)
                    if (index < 0 || static_cast<size_t>(index) >= leaf.mMeshVertices.size())
                        __builtin_trap();
    for (float x : {1.0f, 0.5f, 0.01f, 0.0f})
    {
        CSpeedTreeRT::SLodValues values;
        tree.GetLodValues(values, x);
        if (values.mBranchLevel >= tree.GetBranchLevelCount() || values.mLeafLevels[0] >= tree.GetLeafLevelCount() ||
            values.mLeafLevels[1] >= tree.GetLeafLevelCount())
            __builtin_trap();
    }
    return 0;
}
