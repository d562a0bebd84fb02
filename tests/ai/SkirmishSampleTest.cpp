// The sample battle as the sample data builder writes it: the skirmish map loads with the battle
// map's loader, its river is crossed only at the fords, and every order of the skirmish finds
// its way within the battle's step budget.

#include "corvalib/Io/WFile.h"
#include "source/ai/CPathFind.h"
#include "source/game/CDoodadManager.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/CMapList.h"
#include "source/sharedNetwork/CScenarioList.h"
#include "tests/kit/BattleScenarioFile.h"
#include "tools/sampledata/BattleSamples.h"
#include "tools/sampledata/GameModeSamples.h"
#include "tools/writers/MapListWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Every test writes the sample files into the working folder and reads them back through the
// game's own loaders, so the builder's output is tested together with the code that consumes it.
// mMap starts out empty; tests that need it call LoadBattleMap first.
class SkirmishSampleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto& [path, bytes] : BattleSampleFiles())
            WriteFile(path, bytes);
        for (const auto& [path, bytes] : GameModeFiles())
            WriteFile(path, bytes);
        // The map list is put together by its own writer here rather than coming from the two file
        // sets above.
        MapListWriter maps;
        AddBattleMaps(maps);
        WriteFile("maps/map_file_list.slb", maps.Build());
        // The files are on disk before anything is read. TearDown pops this entry again, and gtest
        // calls it even when the assertion below fails, so pushes and pops stay paired.
        WFile::PushSearchDir("", false);
        ASSERT_TRUE(ReadBattleScenarioFile(kSkirmishBattleFile, mBattle));
        mMap = std::make_unique<CMap>();
    }
    void TearDown() override { WFile::PopSearchDir(); }

    static void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        // An ofstream doesn't create folders, so the parent has to exist first. Binary mode keeps
        // the bytes from being changed by newline translation.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // The map with its blocking, as the battle world builds it.
    void LoadBattleMap()
    {
        ASSERT_TRUE(mMap->LoadMap(kSkirmishMapName, 30));
        mMap->BuildPassability();
        // Only the wood's doodad type gets a footprint; other types return 0. The constant
        // replaces a lookup in the doodad table, and the first test checks that the table agrees
        // with it.
        mMap->ApplyDoodadBlocking([](uint8_t type) { return type == kSkirmishWoodDoodadType ? kSkirmishWoodFootprint : 0; });
    }

    // Uses the path finder's own rounding, so the cells judged here are the ones it works with.
    static int FileCell(float world) { return CPathFind::ToCell(world); }

    BattleScenario mBattle;
    std::unique_ptr<CMap> mMap;
};

TEST_F(SkirmishSampleTest, TheListsNameTheMapAndTheScenario)
{
    CMapList maps;
    maps.Load();
    const MapListEntry* entry = maps.FindMap(kSkirmishMapId);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->mFileName, kSkirmishMapName);
    EXPECT_EQ(mBattle.mMapId, kSkirmishMapId);

    CScenarioList scenarios;
    scenarios.Load();
    const ScenarioEntry* scenario = scenarios.GetScenario(kSkirmishScenarioId);
    ASSERT_NE(scenario, nullptr);
    EXPECT_EQ(mBattle.mScenarioId, kSkirmishScenarioId);
    WSlkImage data = scenarios.LoadScenarioFile(scenario);
    EXPECT_TRUE(data.IsLoaded());
    // The loaded image is handed back through the list's own release function once it has been
    // checked.
    CScenarioList::FreeScenarioFile(data);

    // The wood's doodads are whole-cell ones of the footprint the map was laid out for.
    CDoodadManager doodads;
    // Ties the shipped doodad table to the constants LoadBattleMap passes in. If the two drifted
    // apart, the blocking tested here would no longer match the table.
    doodads.Load();
    const DoodadType* wood = doodads.GetType(kSkirmishWoodDoodadType);
    ASSERT_NE(wood, nullptr);
    EXPECT_TRUE(wood->IsWholeCell());
    EXPECT_EQ(wood->footprint, kSkirmishWoodFootprint);
}

TEST_F(SkirmishSampleTest, TheMapHoldsItsGroundWaterWoodAndAreas)
{
    LoadBattleMap();
    EXPECT_EQ(mMap->GetSizeX(), 100);
    EXPECT_EQ(mMap->GetSizeY(), 100);
    // These helpers take playable coordinates and add the origin, as the map counts whole-map
    // cells. The two blocking helpers differ only in the flying flag.
    const auto cell = [&](int u, int v) { return mMap->GetCell(u + kSkirmishOrigin, v + kSkirmishOrigin); };
    const auto walkable = [&](int u, int v) { return !IsCellBlocked(*mMap, u + kSkirmishOrigin, v + kSkirmishOrigin, false); };
    const auto flyable = [&](int u, int v) { return !IsCellBlocked(*mMap, u + kSkirmishOrigin, v + kSkirmishOrigin, true); };

    // The river runs from edge to edge, open only at the fords; flyers cross it anywhere.
    for (int v = 1; v < kSkirmishSide; ++v)
    {
        const bool ford = (v >= kSkirmishFords[0][0] && v <= kSkirmishFords[0][1])
            || (v >= kSkirmishFords[1][0] && v <= kSkirmishFords[1][1]);
        for (int u = kSkirmishRiverFirstU; u <= kSkirmishRiverLastU; ++u)
        {
            // Compared with ford rather than just expected true, so this catches both a blocked
            // ford and a gap in the river elsewhere.
            EXPECT_EQ(walkable(u, v), ford) << u << "," << v;
            EXPECT_TRUE(flyable(u, v)) << u << "," << v;
        }
    }
    // The wood blocks walkers: doodads block the ground only.
    for (int u = 11; u <= 16; ++u)
        for (int v = 24; v <= 29; ++v)
            EXPECT_FALSE(walkable(u, v)) << u << "," << v;
    // Columns 10 and 17 lie right beside the wood's 11 to 16, so these two checks catch a wood
    // that has grown too wide.
    EXPECT_TRUE(walkable(10, 26));
    EXPECT_TRUE(walkable(17, 26));
    // The hills rise and stay walkable; the pond is water.
    EXPECT_GE(cell(10, 6)->mHeight, 8);
    EXPECT_GE(cell(31, 31)->mHeight, 8);
    // An 11 by 11 block centred on the hill's cell (10, 6) must be walkable throughout, so no
    // slope cuts the hill off.
    for (int u = 5; u <= 15; ++u)
        for (int v = 1; v <= 11; ++v)
            EXPECT_TRUE(walkable(u, v)) << u << "," << v;
    EXPECT_FALSE(walkable(6, 32));
    EXPECT_LE(cell(6, 32)->mHeight, CMap::kWaterHeight);

    for (const uint32_t id : {uint32_t{'STRT'}, uint32_t{'RGN0'}, uint32_t{0x454E4400}})
    {
        const MapArea* area = mMap->FindArea(id);
        ASSERT_NE(area, nullptr) << std::hex << id;
        // Area bounds include both ends and are already whole-map cells, so no origin is added.
        for (int x = area->mX1; x <= area->mX2; ++x)
            for (int y = area->mY1; y <= area->mY2; ++y)
                EXPECT_FALSE(IsCellBlocked(*mMap, x, y, false)) << std::hex << id << std::dec << " " << x << "," << y;
    }
}

TEST_F(SkirmishSampleTest, ArmiesDeployOnTheirStartAreasAndEveryOrderFindsItsWayByAFord)
{
    LoadBattleMap();
    // Indexed by army number: army 0 starts on the first area, army 1 on the second.
    const MapArea* starts[2] = {mMap->FindArea('STRT'), mMap->FindArea('RGN0')};
    ASSERT_NE(starts[0], nullptr);
    ASSERT_NE(starts[1], nullptr);
    ASSERT_EQ(mBattle.mArmies.size(), 2u);

    // Keyed by army and unit, holding the world point of the deploy. Commands are taken in file
    // order, so a unit's deploy must come before its moves.
    std::map<std::pair<int, int>, std::pair<float, float>> deployed;
    int crossings = 0;
    for (const BattleScenarioCommand& command : mBattle.mCommands)
    {
        SCOPED_TRACE(testing::Message() << "army " << command.mArmy << " unit " << command.mUnit << " at " << command.mTime);
        const int x = FileCell(command.mPoint[0]);
        const int y = FileCell(command.mPoint[1]);
        if (command.mVerb == BattleCommandVerb::kDeploy)
        {
            const MapArea& area = *starts[command.mArmy];
            EXPECT_TRUE(x >= area.mX1 && x <= area.mX2 && y >= area.mY1 && y <= area.mY2);
            EXPECT_FALSE(IsCellBlocked(*mMap, x, y, false));
            deployed[{command.mArmy, command.mUnit}] = {command.mPoint[0], command.mPoint[1]};
            continue;
        }
        if (command.mVerb != BattleCommandVerb::kMove)
            continue;
        // Checked before the lookup below, because operator[] would insert a start at (0, 0) for a
        // missing unit.
        ASSERT_EQ(deployed.count({command.mArmy, command.mUnit}), 1u) << "moves a unit never deployed";
        // Moves never update this entry, so each one is searched from the deploy point, even when
        // an earlier move sent the unit elsewhere.
        const auto from = deployed[{command.mArmy, command.mUnit}];
        auto search = std::make_unique<PathSearch>();
        search->mMap = mMap.get();
        // The loop below looks at path points, not at the lines between them. With smoothing on, a
        // path might step over the river columns without a point in them, and the crossing would
        // go uncounted.
        search->mNoSmoothing = 1;
        const float start[2] = {from.first, from.second};
        CPathFind finder;
        finder.InitSearch(*search, start, command.mPoint);
        // Any other result fails, so an order that the search can't finish is caught here.
        ASSERT_EQ(finder.Solve(*search), kPathFound);
        bool crossed = false;
        for (int i = 0; i < search->mPointCount; ++i)
        {
            const int u = FileCell(search->mPoints[i][0]) - kSkirmishOrigin;
            const int v = FileCell(search->mPoints[i][1]) - kSkirmishOrigin;
            // Points outside the river columns say nothing about fords and are passed over.
            if (u < kSkirmishRiverFirstU || u > kSkirmishRiverLastU)
                continue;
            crossed = true;
            EXPECT_TRUE((v >= kSkirmishFords[0][0] && v <= kSkirmishFords[0][1])
                        || (v >= kSkirmishFords[1][0] && v <= kSkirmishFords[1][1]))
                << "in the river at " << u << "," << v;
        }
        if (crossed)
        {
            ++crossings;
            // The straight way is wet: only the search's detour by a ford gets the unit across.
            const float fromCell[2] = {from.first * 0.001f, from.second * 0.001f};
            // The straight walk test gets map cells with their fraction kept, so 12500 becomes
            // 12.5 instead of being rounded to a cell.
            const float toCell[2] = {command.mPoint[0] * 0.001f, command.mPoint[1] * 0.001f};
            EXPECT_FALSE(CPathFind::IsStraightWalkClear(*mMap, fromCell, toCell, false));
        }
    }
    // Exactly two move orders may cross. The count also guards the ford check above, which would
    // pass without testing anything if no path entered the river.
    EXPECT_EQ(crossings, 2);
}
} // namespace
