#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CPathFind.h"
#include "source/ai/CUnitAI.h"
#include "source/game/LoadingDepth.h"
#include "source/sharedNetwork/CMap.h"
#include "tests/ai/BattleWorldFixture.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/MapFileWriter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace
{
using WorldTest = BattleWorldFixture;

// Asks the grid about each index instead of reading the raw stamps, so a mark left by an earlier
// stamp does not count.
int CountMarked(const CMap& map)
{
    const OccupancyGrid& grid = map.GetOccupancy();
    int marked = 0;
    for (int i = 0; i < static_cast<int>(grid.GetStamps().size()); ++i)
        marked += grid.IsOccupied(i) ? 1 : 0;
    return marked;
}

TEST_F(WorldTest, ArmyLookUpsRefuseIndexesOutsideTheList)
{
    EXPECT_EQ(mWorld->GetArmy(0), mArmies[0]);
    EXPECT_EQ(mWorld->GetArmy(1), mArmies[1]);
    // With two armies, 2 is the first index past the end and -1 the last one before the start.
    // FindUnit has to refuse the army index before it looks for unit 0.
    for (int32_t index : {-1, 2, 1000})
    {
        EXPECT_EQ(mWorld->GetArmy(index), nullptr) << index;
        EXPECT_EQ(mWorld->FindUnit(index, 0), nullptr) << index;
    }
    // The text includes the list size, so this line depends on the fixture creating exactly two
    // armies.
    EXPECT_NE(ReadLog().find("GetArmy Error: Index out of bounds - index=-1, mArmies size=2\n"), std::string::npos);
}

TEST_F(WorldTest, OwnArmyIsTheOneOfTheOwnPlayerIndexAndIndexZeroWhenNone)
{
    mWorld->SetOwnPlayerIndex(1);
    EXPECT_EQ(mWorld->GetOwnArmyIndex(), 1);
    EXPECT_EQ(mWorld->GetOwnArmy(), mArmies[1]);
    mWorld->SetOwnPlayerIndex(0);
    EXPECT_EQ(mWorld->GetOwnArmyIndex(), 0);
    // No army belongs to player 7. The index falls back to 0 while GetOwnArmy answers null, so an
    // index of 0 alone does not prove that an own army exists.
    mWorld->SetOwnPlayerIndex(7);
    EXPECT_EQ(mWorld->GetOwnArmyIndex(), 0);
    EXPECT_EQ(mWorld->GetOwnArmy(), nullptr);
    EXPECT_NE(ReadLog().find("ASRT: '0'"), std::string::npos);
}

TEST_F(WorldTest, ArmyIconColoursFollowTheTableWithTheOwnArmyGreen)
{
    // The second argument is the own army's index. Army 2 has its table colour while army 0 is the
    // own one, and turns green once it is the own army itself.
    EXPECT_EQ(GetArmyIconColour(0, 1), 0xFF0000FFu);
    EXPECT_EQ(GetArmyIconColour(1, 0), 0x0000FFFFu);
    EXPECT_EQ(GetArmyIconColour(2, 0), 0xFF00FFFFu);
    EXPECT_EQ(GetArmyIconColour(3, 0), 0x0080FFFFu);
    EXPECT_EQ(GetArmyIconColour(2, 2), 0x00FF00FFu);
}

TEST_F(WorldTest, ComputerArmyIsNamedEnemyAndLeavesNoLoadingSectionOpen)
{
    BattlePlayerRecord third;
    // The new army is expected to report these same flags, which ties it to this player record.
    third.mFactionFlags = 32;
    mWorld->GetPlayers().push_back(third);
    // Compared with the state before the call, not with false, so the test holds even if a loading
    // section is already open.
    const bool wasLoading = IsLoading();
    CBattleArmy* army = mWorld->AddComputerArmy();
    ASSERT_NE(army, nullptr);
    EXPECT_EQ(IsLoading(), wasLoading);
    EXPECT_EQ(mWorld->GetArmyCount(), 3);
    EXPECT_EQ(mWorld->GetArmy(2), army);
    EXPECT_TRUE(army->IsComputerArmy());
    EXPECT_EQ(army->GetName(), u"ENEMY");
    EXPECT_EQ(army->GetPlayerIndex(), 999);
    EXPECT_EQ(army->GetFactionFlags(), 32);
    EXPECT_EQ(army->GetSpawnPoint()[0], 20000.0f);
    EXPECT_EQ(army->GetSpawnPoint()[1], 60000.0f);
    EXPECT_EQ(mWorld->GetArmiesCreated(), 3);
}

TEST_F(WorldTest, StampWrapClearsTheGridAndStartsAgainAtOne)
{
    // Gives Update something to mark; without a large unit the last check would find an empty
    // grid.
    CUnitAI* large = AddFieldedUnit(0, kLargeCard, 10000, 10000);
    (void)large;
    OccupancyGrid& grid = mMap->GetOccupancy();
    grid.Mark(0); // a stale mark from long ago
    // Stops at the highest 16-bit value, so the single advance made by the next Update has to
    // wrap.
    while (grid.GetStamp() != 65535)
        grid.Advance();
    grid.Mark(1);
    mWorld->Update(0.0f);
    // Restarts at 1 because cleared cells hold 0: a current stamp of 0 would make the whole empty
    // grid look occupied. Without the clearing, old marks could match again as the stamp climbs
    // back through their values.
    EXPECT_EQ(grid.GetStamp(), 1);
    EXPECT_EQ(grid.GetStamps()[0], 0);
    EXPECT_EQ(grid.GetStamps()[1], 0);
    EXPECT_GT(CountMarked(*mMap), 0); // this frame's marks carry the new stamp
}

TEST_F(WorldTest, OnlyLargeCostlyGroundUnitsOnTheFieldMarkTheGrid)
{
    // The first row marks the grid and the others each fail a condition. Costs 13 and 12 sit on
    // either side of the limit.
    const struct
    {
        const char* mName;
        int32_t mCard;
        bool mFielded;
        bool mMarks;
    } cases[] = {
        {"size 4, cost 13", kLargeCard, true, true},
        {"size 4, cost 12", kLargeCheapCard, true, false},
        {"flying", kLargeFlyerCard, true, false},
        {"in reserve", kLargeCard, false, false},
        {"small", kMeleeCard, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        BuildWorld();
        CUnitAI* unit = c.mFielded ? AddFieldedUnit(0, c.mCard, 10000, 10000) : AddUnit(0, c.mCard);
        ASSERT_NE(unit, nullptr);
        mWorld->Update(0.0f);
        const OccupancyGrid& grid = mMap->GetOccupancy();
        EXPECT_EQ(grid.IsOccupied(grid.GetIndex(10000, 10000)), c.mMarks);
        if (c.mMarks)
        {
            // A disc of 400 world units, marked in steps of a sub-cell (250).
            EXPECT_TRUE(grid.IsOccupied(grid.GetIndex(10250, 10000)));
            EXPECT_TRUE(grid.IsOccupied(grid.GetIndex(10000, 9750)));
            // The diagonal neighbour is sqrt(250² + 250²), about 354 units away, so still within
            // 400.
            EXPECT_TRUE(grid.IsOccupied(grid.GetIndex(9750, 10250)));
            // These two lie 500 and about 559 units from the centre, outside the disc.
            EXPECT_FALSE(grid.IsOccupied(grid.GetIndex(10500, 10000)));
            EXPECT_FALSE(grid.IsOccupied(grid.GetIndex(10250, 10500)));
        }
    }
}

TEST_F(WorldTest, UnitNearTheGridsLowEdgeMarksOnlyInsideIt)
{
    AddFieldedUnit(0, kLargeCard, 0, 0);
    mWorld->Update(0.0f);
    const OccupancyGrid& grid = mMap->GetOccupancy();
    EXPECT_TRUE(grid.IsOccupied(grid.GetIndex(0, 0)));
    EXPECT_TRUE(grid.IsOccupied(grid.GetIndex(250, 250)));
    // The disc around (0, 0) also covers this point. It has no index, so marking must skip it: -1
    // used as an index would write in front of the stamps.
    EXPECT_EQ(grid.GetIndex(-250, 0), -1);
}

TEST_F(WorldTest, PortalOpensAtTheFirstAreaFoundInOrder)
{
    // The portal stands at the middle of the area in whole cells, times 1000: corners 1, 1 and 4,
    // 6 give (1 + 4) / 2 = 2 and (1 + 6) / 2 = 3, so (2000, 3000). The kind of area decides, not
    // its place in the list: an end area beats a start area, which beats a region, even when the
    // region is listed first.
    const struct
    {
        const char* mName;
        std::vector<MapArea> mAreas;
        bool mOpens;
        float mX;
        float mY;
    } cases[] = {
        {"none", {{1, 1, 3, 3, 'XXXX'}}, false, 0, 0},
        {"region only", {{1, 1, 4, 6, 'RGN0'}}, true, 2000, 3000},
        {"start before region", {{1, 1, 4, 6, 'RGN0'}, {10, 10, 13, 11, 'STRT'}}, true, 11000, 10000},
        {"end first", {{10, 10, 13, 11, 'STRT'}, {20, 21, 24, 25, 0x454E4400}}, true, 22000, 23000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        BuildWorld();
        mMap->GetAreas() = c.mAreas;
        mWorld->OpenPortal();
        if (!c.mOpens)
        {
            EXPECT_TRUE(mDisplay.mIcons.empty());
            EXPECT_TRUE(mDisplay.mEvents.empty());
            EXPECT_TRUE(mMode.mVictoryPanels.empty());
            // The continue skips the reset at the bottom of the loop, so this branch needs its
            // own.
            mDisplay = RecordingDisplayLink();
            mMode = RecordingModeLink();
            continue;
        }
        EXPECT_EQ(mWorld->GetPortalPos()[0], c.mX);
        EXPECT_EQ(mWorld->GetPortalPos()[1], c.mY);
        ASSERT_EQ(mDisplay.mIcons.size(), 2u);
        EXPECT_EQ(mDisplay.mIcons[0].mPosition, mWorld->GetPortalPos());
        EXPECT_EQ(mDisplay.mIcons[0].mLayerMask, 4);
        EXPECT_EQ(mDisplay.mIcons[0].mColour, 0xB9443AFFu);
        EXPECT_EQ(mDisplay.mIcons[1].mLayerMask, 2);
        ASSERT_EQ(mDisplay.mBlinks.size(), 1u);
        EXPECT_EQ(mDisplay.mBlinks[0].mColour, 0xFFFF00FFu);
        ASSERT_EQ(mDisplay.EventIds(), std::vector<int16_t>{8101});
        EXPECT_EQ(mDisplay.mEvents[0].mFirst, 1); // the own army's faction flags
        EXPECT_EQ(mDisplay.mEvents[0].mPosition[0], c.mX);
        EXPECT_EQ(mMode.mVictoryPanels, std::vector<int32_t>{1});
        mDisplay = RecordingDisplayLink();
        mMode = RecordingModeLink();
    }
}

TEST_F(WorldTest, BuildingLookUpsWalkTheArmiesInOrder)
{
    // The list takes ownership. The raw pointer stays valid while the list grows, because only the
    // unique_ptr moves, not the building.
    auto add = [&](int32_t army, uint32_t id) {
        auto building = std::make_unique<BUILDING>();
        building->UID = id;
        building->PLAYERIDX = static_cast<uint32_t>(army);
        BUILDING* raw = building.get();
        mWorld->GetArmyBuildingList(army)->push_back(std::move(building));
        return raw;
    };
    BUILDING* first = add(1, 40);
    BUILDING* later = add(3, 40); // a list beyond the players
    BUILDING* other = add(0, 41);
    // Id 40 is in the lists of armies 1 and 3, and the lower army index wins. The second one can
    // only be reached by naming its army.
    EXPECT_EQ(mWorld->FindBuilding(40), first);
    EXPECT_EQ(mWorld->FindBuilding(41), other);
    EXPECT_EQ(mWorld->FindBuilding(42), nullptr);
    EXPECT_EQ(mWorld->FindArmyBuilding(3, 40), later);
    EXPECT_EQ(mWorld->FindArmyBuilding(0, 40), nullptr);
    EXPECT_EQ(mWorld->FindArmyBuilding(9, 40), nullptr);
    EXPECT_EQ(mWorld->FindArmyBuilding(-1, 40), nullptr);
    EXPECT_EQ(mWorld->GetArmyBuildingList(-1), nullptr);
    EXPECT_EQ(mWorld->GetArmyBuildingList(CGameClientObject::kMaxArmies), nullptr);
}

TEST_F(WorldTest, ClearFreesEveryListAndThePathFinder)
{
    AddFieldedUnit(0, kMeleeCard, 5000, 5000);
    for (int32_t army : {0, 1, 3})
        mWorld->GetArmyBuildingList(army)->push_back(std::make_unique<BUILDING>());
    mWorld->GetChests().push_back(std::make_unique<ChestRecord>());
    // Makes sure there is a path finder to begin with, so the null found later is Clear's doing.
    ASSERT_NE(gPathFind, nullptr);
    mWorld->Clear();
    EXPECT_EQ(mWorld->GetArmyCount(), 0);
    EXPECT_TRUE(mWorld->GetArmyBuildings().empty());
    EXPECT_TRUE(mWorld->GetChests().empty());
    EXPECT_TRUE(mWorld->GetAllUnits().empty());
    EXPECT_TRUE(mWorld->GetPlayers().empty());
    EXPECT_EQ(gPathFind, nullptr);
    mWorld->Clear(); // a second time changes nothing
    // The fixture's own pointers would dangle now that the world has dropped its armies.
    mArmies = {};
}

TEST_F(WorldTest, TalliesCountPerArmyAndNarrowWhatTheServerSubtracts)
{
    mWorld->AddArmyTally(1, 30);
    mWorld->SubArmyTally(0x10001, 0x10005); // army 1, value 5, both cut to 16 bits
    mWorld->AddArmyTally(2, 99);           // no such army: ignored
    EXPECT_EQ(mWorld->GetArmyTallyCount(0), 0);
    // 30 - 5 = 25. Uncut, the index would be 65537, which is no army, and the tally would have
    // stayed at 30.
    EXPECT_EQ(mWorld->GetArmyTallyCount(1), 25);
    EXPECT_EQ(mWorld->GetArmyTallyCount(2), 0);
}

// Each troop used to get two icons: one from the army, one from the world.
TEST_F(WorldTest, TroopsOfNewArmiesGetOneIconEachInTheirArmyColour)
{
    BattleArmyRecord record;
    record.armyIndex = 1;
    record.team = 1;
    BattleUnitRecord unit;
    unit.cardId = kMeleeCard;
    unit.troopCount = 3;
    record.units = {unit, unit};
    // Drops icons recorded earlier, so the count below covers CreateArmy alone.
    mDisplay.mIcons.clear();
    CBattleArmy* army = mWorld->CreateArmy(record);
    ASSERT_NE(army, nullptr);
    ASSERT_EQ(army->GetUnitCount(), 2);
    // Two units of three troops each; a second icon per troop would make it 12.
    ASSERT_EQ(mDisplay.mIcons.size(), 6u);
    for (const auto& icon : mDisplay.mIcons)
    {
        EXPECT_EQ(icon.mLayerMask, 1);
        EXPECT_EQ(icon.mColour, 0x0000FFFFu);
    }
    // Icons come in unit order, so entries 0 to 2 belong to the first unit and entry 3 opens the
    // second.
    EXPECT_EQ(mDisplay.mIcons[3].mDisplayId, army->GetUnit(1)->GetDisplayHandle());
}

TEST_F(WorldTest, ReleasingATargetHaltsOnlyTheUnitsStillInAction)
{
    CUnitAI* target = AddFieldedUnit(1, kMeleeCard, 9000, 5000);
    CUnitAI* hunter = AddFieldedUnit(0, kMeleeCard, 5000, 5000);
    CUnitAI* fallen = AddFieldedUnit(0, kMeleeCard, 5000, 7000);
    hunter->SetTarget(target);
    fallen->SetTarget(target);
    fallen->SetOutOfAction(true);
    mWorld->ReleaseTargetsOf(target);
    EXPECT_EQ(hunter->GetTarget(), nullptr);
    // A unit out of action is passed over and keeps its pointer to the released target.
    EXPECT_EQ(fallen->GetTarget(), target);
}

TEST_F(WorldTest, PendingPassPushesOverlappingIdleUnitsApart)
{
    CUnitAI* first = AddFieldedUnit(0, kMeleeCard, 10000, 10000);
    CUnitAI* second = AddFieldedUnit(0, kMeleeCard, 10050, 10000);
    for (int frame = 0; frame < 60; ++frame)
        mWorld->Update(1.0f / 60.0f);
    // Signed on purpose: the units start 50 apart on x, and the second must stay on the right for
    // the gap to grow.
    const float gap = second->GetPosition()[0] - first->GetPosition()[0];
    EXPECT_GT(gap, 50.0f);
}

TEST_F(WorldTest, PendingPassLeavesALoneUnitWhereItIsAndReportsItOnTheFirstPass)
{
    CUnitAI* alone = AddFieldedUnit(0, kMeleeCard, 10000, 10000);
    // Counts over everything sent so far, so the result is a running total and not the number
    // since the last call.
    auto flocks = [&] {
        int count = 0;
        for (const auto& sent : mClient.mSent)
            count += U32At(sent, 0) == ID_REQ_FLOCK ? 1 : 0;
        return count;
    };
    // The once-a-second flag is up on the very first pass: the settled unit reports at once.
    mWorld->Update(1.0f / 60.0f);
    ASSERT_EQ(flocks(), 1);
    EXPECT_EQ(S32At(LastSent(), 12), 10000);
    EXPECT_EQ(S32At(LastSent(), 16), 10000);
    // Two more seconds of frames, long enough for a report repeated every second to raise the
    // count.
    for (int frame = 0; frame < 120; ++frame)
        mWorld->Update(1.0f / 60.0f);
    EXPECT_EQ(alone->GetPosition()[0], 10000.0f);
    EXPECT_EQ(alone->GetPosition()[1], 10000.0f);
    EXPECT_EQ(flocks(), 1); // reported once, not every second
}
} // namespace

namespace
{
TEST_F(WorldTest, MapSectionsLoadWholeOrByQuadrantAndFeedTheTerrainLayers)
{
    // 10 x 10 playable cells inside the file's margin, of texture 0 (the writer's ground) with
    // one cell of texture 3.
    MapFileWriter file(10 + 2 * MapFileWriter::kM2bMargin, 10 + 2 * MapFileWriter::kM2bMargin);
    // Adding the margin turns a playable cell into a file cell; this is playable cell (2, 2).
    file.SetTextureWeight(MapFileWriter::kM2bMargin + 2, MapFileWriter::kM2bMargin + 2, 3, 200);
    ASSERT_TRUE(file.SaveM2b("maps/small.m2b"));

    // A null name, a missing file and a section number past the last quadrant, 3, are refused
    // before any layer is filled. Section -1 stands for the whole map.
    EXPECT_FALSE(mWorld->LoadMapSection(nullptr, -1, 256));
    EXPECT_FALSE(mWorld->LoadMapSection("maps/missing", -1, 256));
    EXPECT_FALSE(mWorld->LoadMapSection("maps/small", 4, 256));
    EXPECT_TRUE(mDisplay.mFilledLayers.empty());

    ASSERT_TRUE(mWorld->LoadMapSection("maps/small", -1, 256));
    EXPECT_EQ(mMap->GetSizeX(), 70);
    // A 256 texture halves 8 times: layer 8 x 12 + 1.
    ASSERT_EQ(mDisplay.mFilledLayers.size(), 1u);
    EXPECT_EQ(mDisplay.mFilledLayers[0], (std::pair<int32_t, float>{97, 1.0f}));
    EXPECT_EQ(mDisplay.mTextureWeights, 70 * 70 * kMapTextureCount);
    // Besides the filled layer, only textures that carry weight somewhere on the map are loaded: 0
    // from the ground and 3 from the single cell set above.
    EXPECT_EQ(mDisplay.mLoadedTextures, (std::set<int32_t>{97, TextureLayerIndex(0, 8), TextureLayerIndex(3, 8)}));

    mDisplay = RecordingDisplayLink();
    BuildWorld();
    ASSERT_TRUE(mWorld->LoadMapSection("maps/small", 3, 1));
    // A texture size of 1 cannot be halved, so the layer is 0 x 12 + 1 = 1.
    EXPECT_EQ(mDisplay.mFilledLayers[0], (std::pair<int32_t, float>{1, 1.0f}));
    // A quadrant is 40 cells a side, more than the 35 that an even split of 70 would give.
    EXPECT_EQ(mDisplay.mTextureWeights, 40 * 40 * kMapTextureCount);
}
} // namespace
