/*
 * Checks the terrain and skybox tables by writing files with the table writers, loading them back
 * and comparing each field with a value worked out from its index. Damaged versions of the same
 * good tables must then be refused, leave the table empty and put the reason in the log. The
 * builder functions supply the good data for both kinds of test, so a change to their formulas
 * must be matched in the reading tests. The log gathers over a whole test, which lets the refusal
 * tests finish by counting one assertion for each failed load.
 */
#include "source/graphics/SkyboxTable.h"
#include "source/graphics/TerrainTable.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/SkyboxTableWriter.h"
#include "tools/writers/TerrainTableWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Fields follow from the index, so a record read from the wrong place shows: record 4 is "tex4"
// with scales 6 and 8 and colour byte 4, while record 5 has no name. No scale is zero, which the
// water records need in order to load.
TerrainTableWriter GoodTerrainTable(int records = TerrainTable::kRecordCount)
{
    TerrainTableWriter writer;
    for (int i = 0; i < records; ++i)
    {
        TerrainWriterRecord record;
        // Every third record is an empty slot.
        if (i % 3 != 2)
            record.mName = "tex" + std::to_string(i);
        record.mUScale = 2.0f + static_cast<float>(i);
        record.mVScale = 4.0f + static_cast<float>(i);
        record.mMiniMapColour[1] = static_cast<uint8_t>(i);
        writer.mRecords.push_back(record);
    }
    return writer;
}

// Without texts nothing follows the records, so a short table ends at its last record.
TerrainTableWriter NamelessTable(int records)
{
    TerrainTableWriter writer = GoodTerrainTable(records);
    for (TerrainWriterRecord& record : writer.mRecords)
        record.mName.clear();
    return writer;
}

// The indexes take in named records, the empty slots 2 and 86, and the last record, 88. An empty
// slot still gives a record, only with an empty name; just indexes outside 0 to 88 give null, and
// the refusal is logged.
TEST(TerrainTableTest, ReadsEveryRecordAndRefusesIndexesOutside)
{
    ASSERT_TRUE(GoodTerrainTable().Save("terrain.slb"));
    TerrainTable table;
    ASSERT_TRUE(table.Load("terrain.slb"));
    for (int i : {0, 1, 2, 84, 86, 88})
    {
        const TerrainInfo* info = table.GetInfo(i);
        ASSERT_NE(info, nullptr) << i;
        EXPECT_STREQ(TerrainTable::Name(*info), i % 3 == 2 ? "" : ("tex" + std::to_string(i)).c_str());
        EXPECT_FLOAT_EQ(info->mUScale, 2.0f + static_cast<float>(i));
        EXPECT_FLOAT_EQ(info->mVScale, 4.0f + static_cast<float>(i));
        EXPECT_EQ(info->mMiniMapColour[1], i);
    }
    for (int i : {-1, 89, 100000})
        EXPECT_EQ(table.GetInfo(i), nullptr) << i;
    EXPECT_NE(ReadLog().find("Terrain table: no record 89"), std::string::npos);
}

TEST(TerrainTableTest, RefusesDamagedTablesWithTheAssertion)
{
    // NaN compares false with everything, so a check such as scale <= 0 would let it through; it
    // needs a case apart from the zero scale.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* mName;
        TerrainTableWriter mWriter;
        const char* mLogged;
    };
    TerrainTableWriter zeroWater = GoodTerrainTable();
    zeroWater.mRecords[86].mUScale = 0.0f;
    TerrainTableWriter nanWater = GoodTerrainTable();
    nanWater.mRecords[87].mVScale = nan;
    // Both short tables hold 88 records. The named one has texts after its records, so only the
    // general assertion is expected of it, while the nameless one ends with its last record and
    // must be reported as too short.
    const Case cases[] = {
        {"88 records", GoodTerrainTable(88), "mInfo"},
        {"88 nameless records", NamelessTable(88), "fewer than 89 records"},
        {"no records", GoodTerrainTable(0), "mInfo"},
        {"zero water scale", zeroWater, "water record 86"},
        {"nan water scale", nanWater, "water record 87"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(c.mWriter.Save("terrain.slb")) << c.mName;
        TerrainTable table;
        EXPECT_FALSE(table.Load("terrain.slb")) << c.mName;
        EXPECT_FALSE(table.IsLoaded()) << c.mName;
        // Index 0 is valid in a loaded table, so null here shows that nothing of the refused file
        // can be reached.
        EXPECT_EQ(table.GetInfo(0), nullptr) << c.mName;
        EXPECT_NE(ReadLog().find(c.mLogged), std::string::npos) << c.mName;
    }
    TerrainTable missing;
    EXPECT_FALSE(missing.Load("nothing.slb"));
    // The five damaged tables and the missing file must each assert exactly once, six in all.
    EXPECT_EQ(CountOf(ReadLog(), "Assertion failed: mInfo"), std::size(cases) + 1);
}

// Entry i has i lights, whose x directions count up from 0: none for entry 0, one for entry 1, and
// 0 and 1 for entry 2. The differing counts show up an entry that reads another one's lights.
SkyboxTableWriter GoodSkyTable()
{
    SkyboxTableWriter writer;
    for (int i = 0; i < 3; ++i)
    {
        SkyboxWriterEntry entry;
        entry.mModelName = "sky/sky" + std::to_string(i) + ".glb";
        entry.mFogColour[1] = static_cast<uint8_t>(10 * i);
        entry.mFogStartFactor = 0.25f * static_cast<float>(i);
        for (int l = 0; l < i; ++l)
        {
            SkyboxWriterLight light;
            light.mDirection[0] = static_cast<float>(l);
            entry.mLights.push_back(light);
        }
        writer.mEntries.push_back(entry);
    }
    return writer;
}

TEST(SkyboxTableTest, ReadsEntriesWithTheirModelsAndLights)
{
    ASSERT_TRUE(GoodSkyTable().Save("skybox.slb"));
    SkyboxTable table;
    ASSERT_TRUE(table.Load("skybox.slb"));
    ASSERT_EQ(table.GetEntryCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        const SkyboxEntry* entry = table.GetEntry(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->mModel.modelName.Get(), ("sky/sky" + std::to_string(i) + ".glb").c_str());
        EXPECT_EQ(entry->mFogColour[1], 10 * i);
        EXPECT_FLOAT_EQ(entry->mFogStartFactor, 0.25f * static_cast<float>(i));
        // Has to stop the test on a mismatch, as the loop below reads i lights from the array.
        ASSERT_EQ(entry->mLightCount, i);
        for (int l = 0; l < i; ++l)
            EXPECT_FLOAT_EQ(entry->mLights.Get()[l].mDirection[0], static_cast<float>(l));
    }
    for (int i : {-1, 3})
        EXPECT_EQ(table.GetEntry(i), nullptr);
    table.Free();
    EXPECT_EQ(table.GetEntryCount(), 0);
}

TEST(SkyboxTableTest, RefusesCountsAndPointersOutsideTheFile)
{
    const std::vector<uint8_t> good = GoodSkyTable().Build();
    // The root is the entry count at 0 and the entry array's offset at 4; the first entry's
    // light count lies at its offset + 36.
    uint32_t entries = 0;
    // The array's place depends on how the writer lays out the file, so it is read from the built
    // bytes and not assumed.
    std::memcpy(&entries, good.data() + 4, sizeof entries);
    // Each value breaks one bound: a count below zero, a count too large for the file, 5000 lights
    // in an entry that has none, and a file cut inside its root, before the array's offset.
    const FileDamage damages[] = {
        {"negative count", 0, -1, "entries outside the file"},
        {"count past the file", 0, 100000, "entries outside the file"},
        {"light count past the file", entries + 36, 5000, "lights outside the file"},
        {"cut root", FileDamage::kCut, 4, ""},
    };
    for (const FileDamage& damage : damages)
    {
        // The damage is applied to the unchanged good bytes every time, so each file has a single
        // fault and the refusal can be put down to it.
        ASSERT_TRUE(WriteWholeFile("skybox.slb", damage.Apply(good))) << damage.mName;
        SkyboxTable table;
        EXPECT_FALSE(table.Load("skybox.slb")) << damage.mName;
        EXPECT_EQ(table.GetEntryCount(), 0) << damage.mName;
        EXPECT_NE(ReadLog().find(damage.mLogged), std::string::npos) << damage.mName;
    }
    EXPECT_EQ(CountOf(ReadLog(), "Assertion failed: mData"), std::size(damages));
}

} // namespace
