/*
 * Exercises CBuildingManager end to end: the tests build a building list with a writer, save it
 * under the working folder, let a fresh manager load it, and then query types, stats, variants,
 * point lists and scripts. Load takes no path, so the files must be in place before it is called.
 * Expected failures are judged both by the returned null or zero and by the text that appears in
 * the shared log. The type predicates need no file and are tested without the fixture.
 */
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/Factions.h"

#include "corvalib/Utils/WPointList.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/BuildingListWriter.h"
#include "tools/writers/ScriptListWriter.h"
#include "tools/writers/WpoWriter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
// Load is given no path, so this has to be the name the manager opens by itself, relative to the
// working folder.
constexpr const char* kBuildingFile = "buildings/building_list.slb";

// Gives variant v the single faction bit 1 << v, so variant 0 has 1 and variant 3 has 8. The
// lookups below rely on this to tell from a faction which variant must come back.
BuildingWriterType MakeType(uint32_t typeId, const std::string& name)
{
    BuildingWriterType type;
    type.mName = name;
    type.Values().typeId = typeId;
    for (int v = 0; v < kNumBuildingVariants; ++v)
        type.Values().variants[v].faction = 1 << v;
    return type;
}

BuildingStats MakeStats(uint32_t id, int16_t hitPoints)
{
    // The braces zero the other fields, so a record differs from another only in its id and hit
    // points.
    BuildingStats stats{};
    stats.id = id;
    stats.fullHitPoints = hitPoints;
    return stats;
}

// A point list with one point named after the file.
void WritePoints(const std::string& path)
{
    WpoWriter writer;
    const float position[3] = {1.0f, 2.0f, 3.0f};
    const float angles[3] = {};
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is used.
    // At most 31 characters are kept, so test file names must stay shorter than that to compare
    // equal later.
    writer.AddPoint(path.substr(path.find_last_of('/') + 1, 31), position, angles);
    // A failed ASSERT leaves only this helper. The calling test is marked as failed but runs on.
    ASSERT_TRUE(WriteWholeFile(path, writer.Build()));
}

class CBuildingManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SearchWorkingFolderOnly();
    }

    // Searches the log from byte offset mark to its end. Take mark from ReadLog().size() just
    // before the action under test, or an equal line logged earlier would satisfy the check; 0
    // searches the whole log.
    static bool LoggedSince(size_t mark, const std::string& text)
    {
        return ReadLog().find(text, mark) != std::string::npos;
    }
};

TEST(CBuildingManagerPredicates, MatchTheirTypeSets)
{
    const std::set<int32_t> grouped = {17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 35, 36, 37, 38};
    const std::set<int32_t> fourCell = {28, 29, 30, 31};
    const std::set<int32_t> groupEnds = {26, 27, 35, 36, 37, 38};
    const std::set<int32_t> garrisons = {5, 6, 12};
    const std::set<int32_t> permanent = {4, 5, 11, 13, 14};
    // The range reaches beyond the listed types on both sides, so a predicate that accepts one
    // type too many fails just as one that misses a type does.
    for (int32_t type = -1; type <= 130; ++type)
    {
        EXPECT_EQ(CBuildingManager::IsGroupedType(type), grouped.count(type) == 1) << type;
        EXPECT_EQ(CBuildingManager::IsType28To31(type), fourCell.count(type) == 1) << type;
        EXPECT_EQ(CBuildingManager::IsGroupEndType(type), groupEnds.count(type) == 1) << type;
        EXPECT_EQ(CBuildingManager::IsType5Or6Or12(type), garrisons.count(type) == 1) << type;
        // Unqualified, this is the free function of the same name, which has to agree with the
        // static member.
        EXPECT_EQ(IsType5Or6Or12(type), garrisons.count(type) == 1) << type;
        EXPECT_EQ(CBuildingManager::IsPermanentBuildingType(type), permanent.count(type) == 1) << type;
    }

    struct Pair
    {
        int32_t mFirst, mSecond;
        bool mSame;
    };
    // Pairs are tried in both orders, and {20, 20} shows that a grouped type matches itself. {0,
    // 0} is false: equal types outside the groups do not count as the same group.
    const Pair pairs[] = {{26, 36, true},  {36, 26, true},  {26, 35, true},  {27, 38, true},
                          {17, 19, true},  {23, 25, true},  {20, 20, true},  {26, 37, false},
                          {17, 20, false}, {25, 26, false}, {28, 29, false}, {0, 0, false}};
    for (const Pair& pair : pairs)
        EXPECT_EQ(CBuildingManager::IsSameTypeGroup(pair.mFirst, pair.mSecond), pair.mSame)
            << pair.mFirst << ", " << pair.mSecond;
}

TEST_F(CBuildingManagerTest, TypesFindTheirStatsVariantsAndCodes)
{
    BuildingListWriter writer;
    writer.AddType(MakeType('keep', "Keep"));
    writer.AddType(MakeType('farm', "Farm"));
    BuildingWriterType tower = MakeType('towr', "Tower");
    // Variant 2 held bit 4 until here. Now variants 0 and 2 are both Light and no variant has bit
    // 4, which is why the Magic lookup below finds nothing.
    tower.Values().variants[2].faction = kFactionLight; // the first Light variant wins
    writer.AddType(tower);
    writer.AddType(MakeType('farm', "Second Farm"));
    // Stats in another order than the types, one type without any, one stat twice.
    writer.AddStats(MakeStats('farm', 300));
    // Stats are matched by id, not by position: type 0 is 'keep', but its records are at 1 and 2.
    // The first of them wins, so 5000 is expected and not 1.
    writer.AddStats(MakeStats('keep', 5000));
    writer.AddStats(MakeStats('keep', 1));
    writer.AddStats(MakeStats('mill', 200));
    ASSERT_TRUE(writer.Save(kBuildingFile));

    CBuildingManager manager;
    manager.Load();
    ASSERT_NE(manager.GetTypeInfo(0), nullptr);
    EXPECT_EQ(manager.GetNumBuildingTypes(), 4);
    // A character constant such as 'farm' is an int, so the cast keeps the comparison unsigned on
    // both sides.
    EXPECT_EQ(manager.GetTypeId(1), static_cast<uint32_t>('farm'));
    EXPECT_STREQ(manager.GetTypeInfo(2)->name.Get(), "Tower");

    EXPECT_EQ(manager.GetTypeStats(manager.GetTypeInfo(0))->fullHitPoints, 5000);
    EXPECT_EQ(manager.GetTypeStats(manager.GetTypeInfo(1))->fullHitPoints, 300);
    // Both 'farm' types share the one 'farm' record, while a lookup by id gives the first of them,
    // index 1.
    EXPECT_EQ(manager.GetTypeStats(manager.GetTypeInfo(3))->fullHitPoints, 300);
    EXPECT_EQ(manager.GetTypeStats(manager.GetTypeInfo(2)), nullptr);
    EXPECT_TRUE(LoggedSince(0, "mBuildings->buildingTypeInfo[gIndex].stats != NULL"));
    EXPECT_EQ(manager.GetStat(3)->id, static_cast<uint32_t>('mill'));
    EXPECT_EQ(manager.GetStat(4), nullptr);

    EXPECT_EQ(manager.FindTypeIndex('farm'), 1);
    EXPECT_EQ(manager.FindTypeIndex('towr'), 2);
    // Marked right before the failing lookup, so the error line must come from that call.
    const size_t mark = ReadLog().size();
    EXPECT_EQ(manager.FindTypeIndex('wall'), CBuildingManager::kNoBuildingType);
    EXPECT_TRUE(LoggedSince(mark, "ERROR: 'wall' (building) not available\n"));

    const BuildingTypeInfo* info = manager.GetTypeInfo(2);
    ASSERT_NE(CBuildingManager::FindFactionVariant(info, kFactionLight), nullptr);
    // Comparing addresses shows that the result points into the loaded record and is not a copy.
    EXPECT_EQ(CBuildingManager::FindFactionVariant(info, kFactionLight), &info->variants[0]);
    EXPECT_EQ(CBuildingManager::FindFactionVariant(info, kFactionWar), &info->variants[3]);
    EXPECT_EQ(CBuildingManager::FindFactionVariant(info, kFactionMagic), nullptr);
    // 0x80 is 1 << 7, one bit above those given to variants 0 to 6.
    EXPECT_EQ(CBuildingManager::FindFactionVariant(info, 0x80), nullptr);
    EXPECT_EQ(CBuildingManager::FindFactionVariant(nullptr, kFactionLight), nullptr);

    // Types address as a signed byte.
    EXPECT_EQ(manager.GetTypeInfo(-1), nullptr);
    EXPECT_EQ(manager.GetTypeInfo(4), nullptr);
    EXPECT_EQ(manager.GetTypeId(4), 0u);
}

TEST_F(CBuildingManagerTest, MismatchedCountsAreLoggedAndTolerated)
{
    BuildingListWriter writer;
    writer.AddType(MakeType('keep', "Keep"));
    writer.AddType(MakeType('farm', "Farm"));
    writer.AddStats(MakeStats('farm', 300));
    ASSERT_TRUE(writer.Save(kBuildingFile));

    CBuildingManager manager;
    manager.Load();
    EXPECT_TRUE(LoggedSince(0, "mBuildings->buildingTypeInfoCount == mBuildings->buildingStatCount"));
    // With two types and one stat record the count is 1, so it follows the stat records. A loop
    // bounded by it would miss type 1, which GetTypeInfo still returns.
    EXPECT_EQ(manager.GetNumBuildingTypes(), 1);
    // The operands are swapped compared with the text checked above, so this is a second, separate
    // assertion and the first line cannot satisfy it.
    EXPECT_TRUE(LoggedSince(0, "mBuildings->buildingStatCount == mBuildings->buildingTypeInfoCount"));
    ASSERT_NE(manager.GetTypeInfo(1), nullptr);
    EXPECT_EQ(manager.GetTypeStats(manager.GetTypeInfo(1))->fullHitPoints, 300);
}

TEST_F(CBuildingManagerTest, WithoutAnyPointListEveryVariantHasNone)
{
    // One name without its file, the other variants without a name: no list loads at all.
    BuildingListWriter writer;
    BuildingWriterType keep = MakeType('keep', "Keep");
    keep.mPointFiles[2] = "fx/absent.max";
    writer.AddType(keep);
    writer.AddStats(MakeStats('keep', 1));
    ASSERT_TRUE(writer.Save(kBuildingFile));

    CBuildingManager manager;
    manager.Load();
    const BuildingTypeInfo* keepInfo = manager.GetTypeInfo(0);
    ASSERT_NE(keepInfo, nullptr);
    for (const BuildingVariant& variant : keepInfo->variants)
        EXPECT_EQ(manager.GetVariantPoints(&variant), nullptr);
}

TEST_F(CBuildingManagerTest, VariantPointListsLoadUnderTheWpoName)
{
    BuildingListWriter writer;
    BuildingWriterType keep = MakeType('keep', "Keep");
    keep.mPointFiles[0] = "fx/keep.max";     // another format's extension
    keep.mPointFiles[1] = "fx/keep_nature";  // no extension
    keep.mPointFiles[2] = "fx/keep.v2.max";  // only the last part is replaced
    keep.mPointFiles[3] = "fx/missing.max";  // no such point list
    writer.AddType(keep);
    BuildingWriterType farm = MakeType('farm', "Farm");
    farm.mPointFiles[6] = "fx/farm.wpo";
    writer.AddType(farm);
    writer.AddStats(MakeStats('keep', 1));
    writer.AddStats(MakeStats('farm', 1));
    ASSERT_TRUE(writer.Save(kBuildingFile));
    // "fx/keep.v2.max.wpo" is there to catch a name that gets ".wpo" appended instead.
    for (const char* path :
         {"fx/keep.wpo", "fx/keep_nature.wpo", "fx/keep.v2.wpo", "fx/farm.wpo", "fx/keep.v2.max.wpo"})
        WritePoints(path);

    CBuildingManager manager;
    manager.Load();
    const BuildingTypeInfo* keepInfo = manager.GetTypeInfo(0);
    const BuildingTypeInfo* farmInfo = manager.GetTypeInfo(1);
    ASSERT_NE(keepInfo, nullptr);
    ASSERT_NE(farmInfo, nullptr);

    struct Case
    {
        const BuildingTypeInfo* mInfo;
        int mVariant;
        const char* mPoint; // name of the loaded list's point, or null for none
    };
    const Case cases[] = {
        {keepInfo, 0, "keep.wpo"}, {keepInfo, 1, "keep_nature.wpo"}, {keepInfo, 2, "keep.v2.wpo"},
        {keepInfo, 3, nullptr},    {keepInfo, 4, nullptr},           {farmInfo, 6, "farm.wpo"},
        {farmInfo, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        // The variant's address is the key, so it must be passed from the loaded record and not
        // from a copy.
        const WPointList* points = manager.GetVariantPoints(&c.mInfo->variants[c.mVariant]);
        if (!c.mPoint)
        {
            EXPECT_EQ(points, nullptr) << c.mVariant;
            continue;
        }
        ASSERT_NE(points, nullptr) << c.mPoint;
        ASSERT_EQ(points->GetNumPoints(), 1);
        // WritePoints named the point after its file, so the name tells which file was opened. For
        // variant 2, "fx/keep.v2.max" must give "keep.v2.wpo"; an appended extension would show as
        // "keep.v2.max.wpo".
        EXPECT_STREQ(points->GetPoint(0).name, c.mPoint);
    }
    // Only records of the loaded file have point lists.
    BuildingVariant stray{};
    EXPECT_EQ(manager.GetVariantPoints(&stray), nullptr);
    // This address lies inside a loaded type record but is not the start of a variant, so being
    // within the file is not enough.
    EXPECT_EQ(manager.GetVariantPoints(reinterpret_cast<const BuildingVariant*>(&keepInfo->typeId)), nullptr);

    // Freeing drops the file and its lists for good: the manager does not load twice.
    manager.FreePointLists();
    // From here on keepInfo, farmInfo and the pointers in cases must not be read, since the file
    // they point into is gone.
    EXPECT_EQ(manager.GetTypeInfo(0), nullptr);
    // The files are still on disk, so the null that follows comes from the manager's refusal to
    // load again.
    manager.Load();
    EXPECT_EQ(manager.GetTypeInfo(0), nullptr);
    EXPECT_EQ(manager.FindTypeIndex('keep'), CBuildingManager::kNoBuildingType);
}

TEST_F(CBuildingManagerTest, ScriptsComeFromTheBuildingScriptList)
{
    ScriptListWriter scripts;
    // Ids are added out of order and with a gap at 2, so a lookup by position would give the wrong
    // script or find one where null is due.
    scripts.AddScript(3, "scripts/tower.lua");
    scripts.AddScript(1, "scripts/gate.lua");
    ASSERT_TRUE(scripts.Save("buildings/script_list.slb"));
    // A writer without types saves an empty building list. The scripts must load all the same.
    ASSERT_TRUE(BuildingListWriter().Save(kBuildingFile));

    CBuildingManager manager;
    manager.Load();
    ASSERT_NE(manager.GetScript(1), nullptr);
    EXPECT_STREQ(manager.GetScript(1)->fileName.Get(), "scripts/gate.lua");
    EXPECT_STREQ(manager.GetScript(3)->fileName.Get(), "scripts/tower.lua");
    EXPECT_EQ(manager.GetScript(2), nullptr);
    // An empty file is logged and leaves no types.
    EXPECT_TRUE(LoggedSince(0, "mBuildings->buildingTypeInfoCount > 0 && mBuildings->buildingTypeInfoCount < 9999"));
    EXPECT_EQ(manager.GetTypeInfo(0), nullptr);
}

TEST_F(CBuildingManagerTest, UnsafeBuildingFilesAreRefusedAndLeaveNoTypes)
{
    BuildingListWriter writer;
    writer.AddType(MakeType('keep', "Keep"));
    writer.AddType(MakeType('farm', "Farm"));
    writer.AddStats(MakeStats('keep', 1));
    writer.AddStats(MakeStats('farm', 1));
    // The undamaged bytes stay in memory, and the damage is applied to them anew for each case, so
    // faults do not add up.
    const std::vector<uint8_t> good = writer.Build();

    // The first case loses the last five bytes; the others overwrite one count in the root. The
    // expected text repeats the damaged number, such as "40 types", which ties the log line to its
    // own case.
    const FileDamage cases[] = {
        {"cut short", FileDamage::kCut, static_cast<int32_t>(good.size() - 5), "could not be loaded"},
        {"negative type count", offsetof(BuildingListRoot, buildingTypeInfoCount), -2, "-2 types"},
        {"types past the end", offsetof(BuildingListRoot, buildingTypeInfoCount), 40, "40 types"},
        {"stats past the end", offsetof(BuildingListRoot, buildingStatCount), 900, "900 stat records"},
        {"negative stat count", offsetof(BuildingListRoot, buildingStatCount), -1, "-1 stat records"},
    };
    for (const FileDamage& c : cases)
    {
        ASSERT_TRUE(WriteWholeFile(kBuildingFile, c.Apply(good)));

        const size_t mark = ReadLog().size();
        // A new manager for each case, because one that has already loaded may not load again.
        CBuildingManager manager;
        manager.Load();
        EXPECT_TRUE(LoggedSince(mark, c.mLogged)) << c.mName;
        EXPECT_EQ(manager.GetTypeInfo(0), nullptr) << c.mName;
        // The queries must stay callable after a refusal and answer as for an empty list.
        EXPECT_EQ(manager.GetNumBuildingTypes(), 0) << c.mName;
        EXPECT_EQ(manager.FindTypeIndex('keep'), CBuildingManager::kNoBuildingType) << c.mName;
    }
}
} // namespace
