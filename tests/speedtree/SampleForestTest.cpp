// The sample data set's forests: every tree file computes, the wind file and generator tables
// load, the effects compile as the forest and the grass compile them, and the demo map's table
// grows its fixed trees.

#include "platform/cg/CgEffectFile.h"
#include "platform/treekit/CSpeedTreeRT.h"
#include "platform/treekit/CSpeedWind.h"
#include "source/graphics/CForestGenerator.h"
#include "source/graphics/ForestGeneratorTable.h"
#include "source/sharedNetwork/CMap.h"
#include "tests/kit/TestFiles.h"
#include "tests/speedtree/TreeTestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Resolves a path against the sample data folder fixed at build time, so the tests don't depend on
// the working directory.
std::string Sample(const std::string& path)
{
    return std::string(VESK_SAMPLEDATA_DIR) + "/" + path;
}
} // namespace

TEST(SampleForestTest, TreesWindAndEffects)
{
    for (const char* name : {"oak", "pine", "birch"})
    {
        CSpeedTreeRT tree;
        // An assertion rather than an expectation, because the size, geometry and map calls below
        // mean nothing for a tree that did not load.
        ASSERT_TRUE(tree.LoadTree(Sample(std::string("trees/") + name + ".tree").c_str())) << CSpeedTreeRT::GetCurrentError();
        // The size has to be set before Compute, which builds the geometry at that scale.
        tree.SetTreeSize(700.0f, 0.0f);
        EXPECT_TRUE(tree.Compute(nullptr, 1, true)) << name;
        CSpeedTreeRT::SMapBank bank;
        tree.GetMapBank(bank);
        // The tree file names its bark map without a folder, so the name is looked up beside the
        // tree. An empty read means a missing or empty texture.
        EXPECT_FALSE(ReadFileBytes(Sample("trees/" + bank.mBranchMaps[0])).empty()) << name;
    }
    CSpeedWind wind;
    EXPECT_TRUE(wind.Load(Sample("trees/SpeedWind.ini").c_str())) << wind.GetError();

    const struct
    {
        // The argument lists repeat -DIDV_OPENGL and carry values with spaces and an apostrophe.
        // The parser has to accept both.
        const char* file;
        std::vector<std::string> arguments;
    } effects[] = {
        {"trees/SpeedTree.fx",
         {"-DIDV_OPENGL=Doesn't matter", "-DUSE_FOG=Doesn't matter", "-DNUM_WIND_MATRICES=4", "-DMAX_NUM_LEAF_ANGLES=4",
          "-DNUM_360_IMAGES=5", "-DSUPPORT_360_BILLBOARDS=Doesn't matter", "-DIDV_OPENGL"}},
        {"trees/Ground.fx", {"-DIDV_OPENGL=Doesn't matter", "-DUSE_FOG=Doesn't matter", "-DIDV_OPENGL"}},
        {"trees/grass.fx", {"-DUSE_FOG=1", "-DIDV_OPENGL"}},
    };
    for (const auto& e : effects)
    {
        CgEffectSource source;
        std::string listing;
        EXPECT_TRUE(CgParseEffect(ReadWholeFile(Sample(e.file)), e.arguments, source, listing)) << e.file << listing;
    }
}

TEST(SampleForestTest, GeneratorTablesGrowTheSampleTrees)
{
    // Puts the global random state back at the end, so generating here does not shift the numbers
    // later tests draw.
    const ScopedRandomState random;
    for (const char* faction : {"Light", "Nature", "Magic", "War", "Machines", "Undead", "Neutral"})
    {
        ForestGeneratorTable table;
        EXPECT_TRUE(table.Load(Sample(std::string("maps/default_") + faction + ".slb").c_str())) << faction;
    }
    ForestGeneratorTable demo;
    ASSERT_TRUE(demo.Load(Sample("maps/forest_demo.slb").c_str()));
    EXPECT_EQ(demo.GetFixedTreeCount(), 3);
    CMap map;
    ASSERT_TRUE(map.Reset(20, 20, 2));
    ForestGenerationInput input;
    input.mMapFileName = "maps/forest_demo.m2b";
    input.mMap = &map;
    input.mTable = &demo;
    // Zero density suppresses the randomly placed trees, leaving the three fixed ones counted
    // above. With grass off, no grass record is needed and null is passed for it.
    input.mTreeDensity = 0.0f;
    input.mGrass = false;
    std::vector<STreeTypeRecord> types;
    std::vector<STreeInstanceRecord> instances;
    ASSERT_TRUE(CForestGenerator::Generate(input, types, instances, nullptr));
    EXPECT_EQ(instances.size(), 3u) << "no density: the fixed trees only";
    // The generator's names start with "./", which substr(2) drops: "./trees/oak.tree" becomes
    // "trees/oak.tree" before the sample folder is put in front.
    for (const STreeTypeRecord& type : types)
        EXPECT_FALSE(ReadFileBytes(Sample(type.mFileName.substr(2))).empty()) << type.mFileName;
}
