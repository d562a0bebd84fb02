/*
 * Covers the doodad list, the CDoodad objects built from it and the arithmetic that places them.
 * CDoodadManager loads the list from a file, and a type index plus a faction mask then select the
 * variant a doodad is shown with. CDoodad checks both before it asks the display for an object,
 * and the fixture's mDoodadDisplay records the requests that get through. Damaged files are fed to
 * the loader as well, which must refuse them and stay empty.
 */
#include "source/game/CDoodad.h"

#include "source/game/CDoodadManager.h"
#include "source/game/WorldPositions.h"
#include "tests/game/NationFixture.h"
#include "tests/game/SampleDoodads.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <vector>

namespace
{
// Load takes no path, so the sample has to be written exactly where the manager looks for it.
constexpr const char* kListFile = kSampleDoodadListFile;

// Writes a good list file before each test, so a test that damages or removes the file does not
// affect the next one. The manager is a member, and the global pointing to it is cleared in
// TearDown before it is destroyed.
class CDoodadTest : public NationFixture
{
protected:
    void SetUp() override
    {
        NationFixture::SetUp();
        ASSERT_TRUE(SampleDoodadList().Save(kListFile));
        mDoodads.Load();
        ASSERT_TRUE(mDoodads.IsLoaded());
        gDoodadManager = &mDoodads;
    }

    void TearDown() override
    {
        gDoodadManager = nullptr;
        NationFixture::TearDown();
    }

    CDoodadManager mDoodads;
};

TEST_F(CDoodadTest, TheListIsFoundByIdAndFaction)
{
    EXPECT_EQ(mDoodads.GetCount(), 3);
    EXPECT_EQ(mDoodads.GetDoodadIndex('Rock'), 1);
    EXPECT_EQ(mDoodads.GetDoodadIndex('None'), CDoodadManager::kNoDoodad);
    EXPECT_EQ(mDoodads.FindDoodad('None'), nullptr);
    const DoodadType* tree = mDoodads.FindDoodad('Tree');
    ASSERT_NE(tree, nullptr);
    // Mask 0x04 selects the dark tree. Mask 0x05 adds bit 0x01 and selects the other variant, so a
    // mask that fits two variants still gives a single one. Mask 0x02 fits neither and gives null.
    EXPECT_STREQ(FindDoodadCategory(tree, 0x04)->modelFile.Get(), "models/tree_dark.wme");
    EXPECT_STREQ(FindDoodadCategory(tree, 0x05)->modelFile.Get(), "models/tree.wme");
    EXPECT_EQ(FindDoodadCategory(tree, 0x02), nullptr);
    EXPECT_EQ(FindDoodadCategory(tree, 0x100), nullptr); // only the low byte counts
    EXPECT_EQ(FindDoodadCategory(nullptr, 0xFF), nullptr);

    // After unloading, lookups must report nothing found and not reach into the released list.
    mDoodads.Unload();
    EXPECT_EQ(mDoodads.FindDoodad('Tree'), nullptr);
    EXPECT_EQ(mDoodads.GetDoodadIndex('Tree'), CDoodadManager::kNoDoodad);
}

TEST_F(CDoodadTest, BadListsAreRefusedAndLeaveItEmpty)
{
    const std::vector<uint8_t> good = SampleDoodadList().Build();
    // The tree's first variant has no second name; the records follow the 8-byte root.
    constexpr size_t kSecondName = 8 + offsetof(DoodadType, variants) + offsetof(DoodadVariant, secondName);
    // Each entry gives an offset, a value to write there and the text expected in the log; kCut
    // shortens the file instead. The list holds 3 records, so both -1 and 4000 are counts the file
    // cannot satisfy.
    const FileDamage damages[] = {
        {"cut to four bytes", FileDamage::kCut, 4, "cannot hold a trailer"},
        {"negative count", offsetof(DoodadListRoot, count), -1, "-1 records do not lie inside the file"},
        {"count past the end", offsetof(DoodadListRoot, count), 4000, "4000 records do not lie inside the file"},
        // A pointer field the patch table does not list (an empty name) resolves wherever its
        // bytes say.
        {"name after the file", kSecondName, 0x40000000, "record 0: a name lies outside the file"},
        {"name before the file", kSecondName, -0x4000, "record 0: a name lies outside the file"},
    };
    for (const FileDamage& damage : damages)
    {
        // Drops the list loaded in SetUp, so the checks below describe this load alone. The damage
        // is applied to the good bytes each time and does not build up from case to case.
        mDoodads.Unload();
        ASSERT_TRUE(WriteWholeFile(kListFile, damage.Apply(good)));
        const size_t mark = LogMark();
        mDoodads.Load();
        EXPECT_FALSE(mDoodads.IsLoaded()) << damage.mName;
        EXPECT_EQ(mDoodads.GetCount(), 0) << damage.mName;
        EXPECT_EQ(mDoodads.GetType(0), nullptr) << damage.mName;
        const std::string logged = LogSince(mark);
        EXPECT_NE(logged.find(damage.mLogged), std::string::npos) << damage.mName << ": " << logged;
        EXPECT_NE(logged.find("'mDoodadList'"), std::string::npos) << damage.mName;
    }
    std::remove(kListFile);
    mDoodads.Unload();
    // A missing file is logged differently from a damaged one, with the text of the load call. The
    // new mark keeps the messages of the loop out of the search.
    const size_t mark = LogMark();
    mDoodads.Load();
    EXPECT_NE(LogSince(mark).find("WSlkLoad(\"doodads/doodad_list.slb\", (char **)&mDoodadList)"), std::string::npos);
}

TEST_F(CDoodadTest, ModelsNeedATypeInTheListAndAVariantForTheFaction)
{
    const struct
    {
        const char* mName;
        uint8_t mType;
        uint32_t mMask;
        bool mMade;
    } cases[] = {
        {"tree", 0, 0x01, true}, {"rock", 1, 0x40, true},     {"banner, faction 2", 2, 0x02, true},
        {"banner, faction 1", 2, 0x01, false},                {"past the list", 3, 0xFF, false},
        {"far past the list", 250, 0xFF, false},
    };
    for (const auto& c : cases)
    {
        CDoodad doodad;
        doodad.SetInfo({4, 6, c.mType, 1, {0, 0}});
        EXPECT_EQ(doodad.CreateGameObject(c.mMask), c.mMade) << c.mName;
        EXPECT_EQ(doodad.GetGameObject() != nullptr, c.mMade) << c.mName;
        // Called for the refused cases too, where there is no object, and must then do nothing.
        doodad.ReleaseGameObject();
    }
    EXPECT_EQ(mDoodadDisplay.mLive, 0);
    // Three masks for six cases: the refused ones never reached the display, so type and variant
    // are checked before an object is requested.
    EXPECT_EQ(mDoodadDisplay.mMasks, (std::vector<uint32_t>{0x01, 0x40, 0x02}));
}

TEST_F(CDoodadTest, WholeCellDoodadsBlockTheirHalvedCell)
{
    CDoodad rock;
    rock.SetInfo({9, 7, 1, 1, {0, 0}});
    ASSERT_TRUE(rock.CreateGameObject(1));
    // Half cell (9, 7) halves to cell (4, 3), rounding down. That cell alone is expected to be
    // blocked; (4, 2) next to it stays open although the rock's footprint is 2.
    EXPECT_TRUE(mMap->GetCell(4, 3)->mFlags & kMapBlockedGround);
    EXPECT_FALSE(mMap->GetCell(4, 2)->mFlags & kMapBlockedGround);
    CDoodad tree;
    // The tree stands on half cells and not on a whole cell, so its cell, 21 / 2 = 10 on both
    // axes, stays open.
    tree.SetInfo({21, 21, 0, 1, {0, 0}});
    ASSERT_TRUE(tree.CreateGameObject(1));
    EXPECT_FALSE(mMap->GetCell(10, 10)->mFlags & kMapBlockedGround);
    rock.ReleaseGameObject();
    tree.ReleaseGameObject();
}

TEST_F(CDoodadTest, RotationsWrapAtFour)
{
    // The step is subtracted, as for buildings, but 5 wraps here: 4 - (-1) = 5 becomes 1. At the
    // lower end 1 - 1 = 0 becomes 4, and 4 - 2 = 2 needs no wrap.
    const struct
    {
        uint8_t mFrom;
        int mStep;
        uint8_t mTo;
    } cases[] = {{4, -1, 1}, {1, 1, 4}, {2, 1, 1}, {3, -1, 4}, {4, 2, 2}};
    CDoodad doodad;
    doodad.SetInfo({2, 2, 0, 1, {0, 0}});
    ASSERT_TRUE(doodad.CreateGameObject(1));
    for (const auto& c : cases)
    {
        // Works on a copy of the record so that only the rotation changes. SetInfo leaves the
        // model in place, which Rotate then turns.
        MapDoodad info = doodad.GetInfo();
        info.mRotation = c.mFrom;
        doodad.SetInfo(info);
        doodad.Rotate(c.mStep);
        EXPECT_EQ(doodad.GetInfo().mRotation, c.mTo) << int{c.mFrom} << " step " << c.mStep;
    }
    doodad.ReleaseGameObject();
}

TEST_F(CDoodadTest, DoodadPositionsUseHalfCellsOrWholeCells)
{
    for (int x = 0; x < 41; ++x)
        for (int y = 0; y < 41; ++y)
        {
            mTerrain->SetHeight(x, y, static_cast<uint8_t>(kTerrainZeroHeight + x));
            mMap->GetCell(x, y)->mHeight = static_cast<int8_t>(x);
        }
    float point[3];
    GetDoodadWorldPosition(9, 7, mDoodads.GetType(1), point); // rock: cell (4, 3), footprint 2
    EXPECT_FLOAT_EQ(point[0], 4500.0f);
    EXPECT_FLOAT_EQ(point[1], 2500.0f);
    EXPECT_FLOAT_EQ(point[2], 4 * 75.0f);
    GetDoodadWorldPosition(9, 7, mDoodads.GetType(0), point); // tree: on the terrain
    EXPECT_FLOAT_EQ(point[0], 4500.0f);
    EXPECT_FLOAT_EQ(point[1], 3500.0f);
    EXPECT_FLOAT_EQ(point[2], 4.5f * 75.0f);

    // Halving floors: −1 is cell −1, which does not exist.
    EXPECT_EQ(HalfCellToCell(-1), -1);
    EXPECT_EQ(HalfCellToCell(-2), -1);
    EXPECT_EQ(HalfCellToCell(3), 1);
    GetDoodadWorldPosition(-1, 0, mDoodads.GetType(1), point);
    // Cell -1 starts at -1000, and the footprint of 2 adds 500. No cell exists there to give a
    // height, so z is 0.
    EXPECT_FLOAT_EQ(point[0], -500.0f);
    EXPECT_FLOAT_EQ(point[2], 0.0f);

    const size_t mark = LogMark();
    // A recognisable value, to show that a null type leaves the output point untouched and is
    // logged.
    point[0] = 12.0f;
    GetDoodadWorldPosition(1, 1, nullptr, point);
    EXPECT_FLOAT_EQ(point[0], 12.0f);
    EXPECT_NE(LogSince(mark).find("dInfo != NULL"), std::string::npos);
}
} // namespace
