/*
 * Writes small booster tables to disk and reads them back through CBoosterTypes. One test looks up
 * packs by id and loads an empty and a missing file; the other damages a good two-pack image in
 * several ways and expects each load to fail with nothing left behind. Both start from the same
 * image, whose first record doubles as the answer for an unknown id.
 */
#include "source/gameiface/CBoosterTypes.h"

#include "tests/kit/TestFiles.h"
#include "tools/writers/BoosterListWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace
{
std::vector<uint8_t> TwoPacks()
{
    return BuildBoosterList({{7, "$Packs.Seven", "seven cards", "gui/HUD/pack7"}, {9, "Nine", "", "gui/HUD/pack9"}});
}
} // namespace

TEST(CBoosterTypes, PacksAreFoundByIdAndUnknownIdsTakeTheFirst)
{
    ASSERT_TRUE(WriteWholeFile("boosters.slb", TwoPacks()));
    CBoosterTypes types;
    ASSERT_TRUE(types.Load("boosters.slb"));
    EXPECT_EQ(types.GetCount(), 2);
    struct Case
    {
        uint32_t packId;
        const char* name;
        const char* icon;
    };
    // The id 1234 is in neither record, so Find falls back to the pack with id 7.
    for (const Case& c : {Case{7, "$Packs.Seven", "gui/HUD/pack7"}, Case{9, "Nine", "gui/HUD/pack9"},
                          Case{1234, "$Packs.Seven", "gui/HUD/pack7"}})
    {
        const BoosterTypeRecord* record = types.Find(c.packId);
        ASSERT_NE(record, nullptr) << c.packId;
        EXPECT_STREQ(record->mName.Get(), c.name) << c.packId;
        EXPECT_STREQ(record->mIcon.Get(), c.icon) << c.packId;
    }

    ASSERT_TRUE(WriteWholeFile("empty.slb", BuildBoosterList({})));
    // The same object is loaded again on purpose: the two packs from before must not survive an
    // empty table or a failed load.
    ASSERT_TRUE(types.Load("empty.slb"));
    EXPECT_EQ(types.Find(7), nullptr) << "an empty table gives rows without name or icon";
    EXPECT_FALSE(types.Load("missing.slb"));
    EXPECT_EQ(types.GetCount(), 0);
}

TEST(CBoosterTypes, TablesReachingOutsideTheirFileAreRefusedWhole)
{
    const std::vector<uint8_t> good = TwoPacks();
    const FileDamage damages[] = {
        {"count raised past the records", 0, 3, ""},
        {"count raised far", 0, 0x7FFFFFFF, ""},
        {"negative count", 0, -1, ""},
        {"cut inside the records", FileDamage::kCut, 20, ""},
    };
    for (const FileDamage& damage : damages)
    {
        ASSERT_TRUE(WriteWholeFile("bad.slb", damage.Apply(good))) << damage.mName;
        CBoosterTypes types;
        EXPECT_FALSE(types.Load("bad.slb")) << damage.mName;
        EXPECT_EQ(types.GetCount(), 0) << damage.mName;
        EXPECT_EQ(types.Find(7), nullptr) << damage.mName;
    }
}
