// Forest and grass generation on a fixture map: the seed, tree counts by density, the margin
// band, buildings, the grass layers and the fixed trees.

#include "source/graphics/CForestGenerator.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/graphics/ForestGeneratorTable.h"
#include "source/sharedNetwork/CMap.h"
#include "tests/kit/TestFiles.h"
#include "tests/speedtree/TreeTestFiles.h"
#include "tools/writers/ForestGeneratorWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Shares one map, one table and one set of output lists within a test. Each test builds its input
// with Input(), may change single fields of it, and then calls CForestGenerator::Generate.
class CForestGeneratorTest : public testing::Test
{
protected:
    void SetUp() override { mMap = std::make_unique<CMap>(); }

    // A map of side cells (plus margin on each side) and a table from the writer.
    ForestGenerationInput Input(int side, int margin, const ForestGeneratorWriter& writer)
    {
        // Fill the writer before calling Input: its records are saved and read back here, so later
        // changes to it do not reach the table. The checks are EXPECT because ASSERT cannot be
        // used in a function that returns a value. The result points at mMap and mTable, so a
        // second call also changes what an earlier input sees.
        EXPECT_TRUE(mMap->Reset(side, side, margin));
        EXPECT_TRUE(writer.Save("gen.slb"));
        EXPECT_TRUE(mTable.Load("gen.slb"));
        ForestGenerationInput input;
        input.mMapFileName = "maps/forest.m2b";
        input.mMap = mMap.get();
        input.mTable = &mTable;
        input.mTreeDensity = 1.0f;
        input.mGrassDensity = 1.0f;
        return input;
    }

    // A record with one tree kind, growing from min to max trees in a cell; Trees(9, 9) gives
    // exactly 9 in a cell at full density, away from the margin. The 3 is the tree's seed, which
    // comes back in mTypes[0].mSeed.
    static ForestWriterRecord Trees(int16_t min, int16_t max)
    {
        ForestWriterRecord record;
        record.mTrees.push_back({"oak", 3, 1.0f, 2.0f, -1});
        record.mTreeMin = min;
        record.mTreeMax = max;
        return record;
    }

    std::unique_ptr<CMap> mMap;
    ForestGeneratorTable mTable;
    std::vector<STreeTypeRecord> mTypes;
    std::vector<STreeInstanceRecord> mInstances;
    ForestGrassRecord mGrass[CForestGenerator::kGrassRecords];
    ScopedRandomState mRandom;
};
} // namespace

// The first four characters of the base name fill the seed from the top byte down, so "abcd" and
// "abcdef" both give 0x61626364. In "a\xFFbc" the 0xFF is a negative char: shifted by 16 it is
// 0xFFFF0000, which covers the 0x61 and leaves 0xFFFF6263. The literals are split after \xFF
// because a, b and c are hex digits and would be read as part of the escape.
TEST(CForestGeneratorSeedTest, SeedFromTheBaseName)
{
    const struct
    {
        const char* name;
        uint32_t seed;
    } cases[] = {
        {"maps/abcd.m2b", 0x61626364u},
        {"C:\\maps/x\\abcdef.m2b", 0x61626364u}, // the last backslash wins
        {"maps/ab.m2b", 0x61620000u},             // missing characters count as 0
        {"noext", 0x6E6F6578u},                   // used whole
        {"a.b.c", 0x612E6200u},                   // cut at the last dot
        {"", 0u},
        {"\xFF" "abc", 0xFF616263u},              // a signed byte spreads over the higher ones
        {"a\xFF" "bc", 0xFFFF6263u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CForestGenerator::SeedFromName(c.name), c.seed) << c.name;
}

// The result depends on the map's name: the same input must give the same bytes twice, and another
// name must give another forest.
TEST_F(CForestGeneratorTest, OneNameGrowsOneForest)
{
    ForestGeneratorWriter writer;
    writer.mRecords[0] = Trees(0, 3);
    writer.mRecords[0].mGrassName = "meadow";
    writer.mRecords[0].mGrassMin = 20;
    writer.mRecords[0].mGrassMax = 40;
    ForestGenerationInput input = Input(20, 2, writer);
    ASSERT_TRUE(CForestGenerator::Generate(input, mTypes, mInstances, mGrass));
    ASSERT_FALSE(mInstances.empty());
    ASSERT_EQ(mTypes.size(), 1u);
    EXPECT_EQ(mTypes[0].mFileName, "./trees/oak.tree");
    EXPECT_EQ(mTypes[0].mSeed, 3u);
    EXPECT_EQ(mTypes[0].mSize, 700.0f);
    EXPECT_NE(ReadLog().find("- Tree Type: ./trees/oak.tree\n"), std::string::npos);
    // Works out as 0 + 1 - 1 + 2 - 1 = 1. A faction takes 12 records, so the same slot for faction
    // 1 is 13, as in GrassLayersByWeight.
    const int base = 12 * 0 + 1 - 1 + 2 - 1; // faction 0, no dominant layer: record 1
    ASSERT_FALSE(mGrass[base].mBlades.empty());
    EXPECT_EQ(mGrass[base].mName, "./trees/meadow.spa");
    EXPECT_EQ(mGrass[base].mTerrainIndex, 1) << "the base layer's blades lie over the faction's first slot";

    // Separate outputs for the second run, so that the two results can be compared side by side.
    std::vector<STreeTypeRecord> types;
    std::vector<STreeInstanceRecord> again;
    ForestGrassRecord grass[CForestGenerator::kGrassRecords];
    ASSERT_TRUE(CForestGenerator::Generate(input, types, again, grass));
    // The sizes are asserted first because memcmp then reads that many records from both lists. It
    // compares raw bytes, so even the last bit of a float has to agree.
    ASSERT_EQ(again.size(), mInstances.size());
    EXPECT_EQ(std::memcmp(again.data(), mInstances.data(), again.size() * sizeof(STreeInstanceRecord)), 0);
    ASSERT_EQ(grass[base].mBlades.size(), mGrass[base].mBlades.size());
    EXPECT_EQ(std::memcmp(grass[base].mBlades.data(), mGrass[base].mBlades.data(),
                          grass[base].mBlades.size() * sizeof(SGrassBlade)),
              0);

    input.mMapFileName = "maps/other.m2b";
    std::vector<STreeInstanceRecord> other;
    // A null grass output is allowed, and trees are still generated.
    ASSERT_TRUE(CForestGenerator::Generate(input, types, other, nullptr));
    // Two forests may happen to have the same number of trees, so they count as equal only if the
    // bytes match as well.
    EXPECT_FALSE(other.size() == mInstances.size() &&
                 std::memcmp(other.data(), mInstances.data(), other.size() * sizeof(STreeInstanceRecord)) == 0);
}

// With 0 or 1 tree in a cell, the number of trees divided by the number of cells is the chance
// that a cell grows one. That chance falls with the density but does not reach zero: density 0
// still leaves about one cell in ten with a tree.
TEST_F(CForestGeneratorTest, OneTreeAtMostByDensity)
{
    ForestGeneratorWriter writer;
    writer.mRecords[0] = Trees(0, 1);
    const struct
    {
        float density;
        float share;
    } cases[] = {{0.95f, 0.5f}, {0.5f, 0.2f}, {0.0f, 0.1f}};
    for (const auto& c : cases)
    {
        ForestGenerationInput input = Input(100, 0, writer);
        input.mTreeDensity = c.density;
        // Emptied so that the count below belongs to this density alone.
        mInstances.clear();
        ASSERT_TRUE(CForestGenerator::Generate(input, mTypes, mInstances, nullptr));
        // A map of 100 cells without a margin grows on cells 1 to 99 each way, which is 9801. For
        // a share of 0.5 that means about 4900 trees, and the tolerance of 0.03 allows some 294
        // more or fewer.
        const float cells = 99.0f * 99.0f;
        EXPECT_NEAR(static_cast<float>(mInstances.size()) / cells, c.share, 0.03f) << c.density;
    }
}

TEST_F(CForestGeneratorTest, MarginBandAndBuildings)
{
    ForestGeneratorWriter writer;
    writer.mRecords[0] = Trees(9, 9);
    writer.mRecords[0].mGrassName = "meadow";
    writer.mRecords[0].mGrassMin = 100;
    writer.mRecords[0].mGrassMax = 100;
    ForestGenerationInput input = Input(20, 5, writer); // 30 x 30 cells, band of 5
    ASSERT_TRUE(CForestGenerator::Generate(input, mTypes, mInstances, mGrass));
    // Cells 1..29 each way; 21 x 21 inside the band grow 9 trees, the 400 band cells a third of
    // that, trunc(9 x 0.333) = 2.
    EXPECT_EQ(mInstances.size(), 21u * 21u * 9u + 400u * 2u);
    // Grass: 100 blades a cell inside; the band at most 0.15 of that.
    const size_t blades = mGrass[1].mBlades.size();
    // Inside the band the count is fixed at 44100 blades. The band's share varies, so the total is
    // checked as a range, up to 44100 + 6000 = 50100.
    EXPECT_GE(blades, 21u * 21u * 100u);
    EXPECT_LE(blades, 21u * 21u * 100u + 400u * 15u);

    // A building with a radius over the middle keeps its ground clear.
    std::vector<STreeInstanceRecord> cleared;
    // The map is 30 cells of 1000 units wide, so 15000 is its middle. The circle of 2500 lies well
    // inside the band, where trees grow at their full number.
    ForestObstacle hall;
    hall.mPosition[0] = 15000.0f;
    hall.mPosition[1] = 15000.0f;
    hall.mRadius = 2500.0f;
    input.mObstacles.push_back(hall);
    ASSERT_TRUE(CForestGenerator::Generate(input, mTypes, cleared, nullptr));
    EXPECT_LT(cleared.size(), mInstances.size());
    for (const auto& t : cleared)
    {
        const float dx = t.mX - 15000.0f;
        const float dy = t.mY - 15000.0f;
        // Distance is measured in three dimensions from the building's centre, with its height
        // taken as 0.
        EXPECT_GT(dx * dx + dy * dy + t.mZ * t.mZ, 2500.0f * 2500.0f);
    }
}

// A texture layer above the lower limit grows grass from the record after its own number, and the
// bare ground uses record 0. Layer 7 therefore takes record 8, named "grass8", and when dominant
// puts its blades in slot 12 + 7 + 2 = 21 for faction 1.
TEST_F(CForestGeneratorTest, GrassLayersByWeight)
{
    ForestGeneratorWriter writer;
    // A different name in each record lets the checks tell from mName which record was used.
    for (int r = 0; r < 11; ++r)
    {
        writer.mRecords[r].mGrassName = "grass" + std::to_string(r);
        writer.mRecords[r].mGrassMin = 400;
        writer.mRecords[r].mGrassMax = 400;
    }
    ForestGenerationInput input = Input(10, 0, writer);
    input.mTrees = false;
    input.mFaction = 1;
    // One cell each: (2, 2) layer 3 at 20 (under 32: nothing) and layer 5 at 100 (not dominant);
    // (5, 5) layer 7 at 200 (dominant, stops the rest); all others bare (base only).
    mMap->GetCell(2, 2)->mTextureWeights[3] = 20;
    mMap->GetCell(2, 2)->mTextureWeights[5] = 100;
    mMap->GetCell(5, 5)->mTextureWeights[7] = 200;
    // Enough weight to grow on its own, but the dominant layer 7 in this cell keeps it out. If it
    // grew too, mTerrainIndex would no longer be the slot of layer 7.
    mMap->GetCell(5, 5)->mTextureWeights[1] = 100;
    ASSERT_TRUE(CForestGenerator::Generate(input, mTypes, mInstances, mGrass));
    // Counts the blades of one grass record within 800 units of a cell's point along both axes;
    // cells lie 1000 units apart.
    const auto cellBlades = [this](int record, int x, int y) {
        return std::count_if(mGrass[record].mBlades.begin(), mGrass[record].mBlades.end(), [x, y](const SGrassBlade& b) {
            return std::abs(b.mPosition[0] - x * 1000.0f) <= 800.0f && std::abs(b.mPosition[1] - y * 1000.0f) <= 800.0f;
        });
    };
    const int baseSlot = 12 * 1 + 1;       // no dominant layer
    const int dominantSlot = 12 * 1 + 7 + 2;
    EXPECT_GT(cellBlades(baseSlot, 2, 2), 0) << "layer 5 and the base layer over the base record";
    EXPECT_GT(cellBlades(dominantSlot, 5, 5), 0);
    EXPECT_EQ(mGrass[dominantSlot].mTerrainIndex, dominantSlot) << "only layer 7 grew: 200 stops the rest";
    EXPECT_EQ(mGrass[dominantSlot].mName, "./trees/grass8.spa");
    EXPECT_EQ(mGrass[baseSlot].mName, "./trees/grass0.spa") << "named once, by the first cell (bare) that grew there";
    EXPECT_EQ(mGrass[baseSlot].mTerrainIndex, 12 * 1 + 1) << "the base layer last";
}

TEST_F(CForestGeneratorTest, FixedTreesAndReseeding)
{
    ForestGeneratorWriter writer;
    // Position is given in cells and comes out in units: 4 and 6 become 4000 and 6000. The scale
    // 2.5 and the rotation 90 are passed on unchanged.
    writer.mFixedTrees.push_back({"pine", 9, 2.5f, 90, 4.0f, 6.0f});
    writer.mFixedTrees.push_back({"", 1, 1.0f, 0, 1.0f, 1.0f}); // no name: skipped
    ForestGenerationInput input = Input(10, 0, writer);
    input.mTreeDensity = 0.0f;
    ASSERT_TRUE(CForestGenerator::Generate(input, mTypes, mInstances, nullptr));
    ASSERT_EQ(mInstances.size(), 1u) << "fixed trees ignore the density";
    EXPECT_EQ(mInstances[0].mX, 4000.0f);
    EXPECT_EQ(mInstances[0].mY, 6000.0f);
    EXPECT_EQ(mInstances[0].mScale, 2.5f);
    EXPECT_EQ(mInstances[0].mRotation, 90.0f);
    EXPECT_EQ(mTypes[0].mFileName, "./trees/pine.tree");

    // This takes the next number from the stream that Generate left behind, so it has to come
    // before RandomSeed below. Equal numbers mean that both seeds came from the same whole second.
    const uint32_t next = RandomInt();
    RandomSeed(static_cast<uint32_t>(GetElapsedSeconds()));
    EXPECT_EQ(next, RandomInt()) << "reseeded from the seconds since start";
}

TEST_F(CForestGeneratorTest, RefusalsAndMissingTables)
{
    ForestGeneratorWriter writer;
    writer.mRecords[0] = Trees(1, 1);
    ForestGenerationInput input = Input(10, 0, writer);
    // A bad section makes Generate return false and log the number. A missing table is treated
    // differently: Generate returns true and simply plants nothing.
    for (int section : {-1, 4, 254})
    {
        input.mSection = section;
        EXPECT_FALSE(CForestGenerator::Generate(input, mTypes, mInstances, nullptr)) << section;
    }
    EXPECT_NE(ReadLog().find("Forest generation: section 4 refused"), std::string::npos);
    // 255 is accepted although 254 is refused, so it is a special value and not the end of a
    // range.
    input.mSection = 255;
    input.mTable = nullptr;
    EXPECT_TRUE(CForestGenerator::Generate(input, mTypes, mInstances, nullptr));
    EXPECT_TRUE(mInstances.empty()) << "a missing table plants nothing";

    ForestGeneratorTable table;
    EXPECT_FALSE(table.Load("missing.slb"));
    ForestGeneratorWriter bad;
    // The writer saves a minimum above its maximum without complaint, so it is Load that has to
    // find it and name the record.
    bad.mRecords[3].mTreeMin = 5;
    bad.mRecords[3].mTreeMax = 2;
    ASSERT_TRUE(bad.Save("bad.slb"));
    EXPECT_FALSE(table.Load("bad.slb"));
    EXPECT_NE(ReadLog().find("Forest generator table [bad.slb]: a minimum above its maximum or below 0 (record 3)"),
              std::string::npos);
}

// Section 2 of an 80-cell map is the block with high x and low y.
TEST_F(CForestGeneratorTest, SectionsGrowTheirOwnBlock)
{
    ForestGeneratorWriter writer;
    writer.mRecords[0] = Trees(1, 1);
    ForestGenerationInput input = Input(80, 0, writer);
    input.mSection = 2; // cells (41..78, 1..38)
    ASSERT_TRUE(CForestGenerator::Generate(input, mTypes, mInstances, nullptr));
    ASSERT_FALSE(mInstances.empty());
    for (const auto& t : mInstances)
    {
        // The limits allow one cell of 1000 units around the block, since a tree may stand off its
        // cell's point: cells 41 to 78 give 40000 to 79000, and cell 38 gives at most 39000.
        EXPECT_GE(t.mX, 40000.0f);
        EXPECT_LE(t.mX, 79000.0f);
        EXPECT_LE(t.mY, 39000.0f);
    }
}
