// The battle world's buildings: spawn, blocking, removal, damage updates, gatehouses, tallies.
#include "source/ai/BattleBuilding.h"
#include "source/ai/CBuildingAI.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/MapRecords.h"
#include "tests/ai/BattleWorldFixture.h"
#include "tests/kit/InjectedDraws.h"

#include <utility>
#include <vector>

namespace
{
// Reads the block flags straight from the map cells, so the tests see what a building really does
// to the map. Bit 0x80 blocks ground units and 0x40 flyers.
class BattleBuildingsTest : public BattleWorldFixture
{
protected:
    bool Blocked(int x, int y, bool flying = false) const
    {
        const MapCell* cell = mMap->GetCell(x, y);
        // A cell outside the map counts as not blocked.
        return cell != nullptr && (cell->mFlags & (flying ? 0x40 : 0x80)) != 0;
    }
    // Scans row by row, so the result is ordered by y and then x; expected lists must be written
    // in that order.
    std::vector<std::pair<int, int>> BlockedCells(bool flying = false) const
    {
        std::vector<std::pair<int, int>> cells;
        for (int y = 0; y < kMapSide; ++y)
            for (int x = 0; x < kMapSide; ++x)
                if (Blocked(x, y, flying))
                    cells.emplace_back(x, y);
        return cells;
    }
};

using Cells = std::vector<std::pair<int, int>>;

TEST_F(BattleBuildingsTest, SpawnFillsTheRecordAndTheLists)
{
    BUILDING* tower = mWorld->SpawnBuilding(kArcherTowerType, 10, 10, 3, 41, 5, 0);
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->HITPOINTS, 100u);
    EXPECT_EQ(tower->DAMAGE, 0u);
    EXPECT_EQ(tower->TEAMID, 3u);
    // Team, owner and holder all start as the spawning army; only a capture makes the holder
    // differ.
    EXPECT_EQ(tower->OWNERUID, 3u);
    EXPECT_EQ(tower->possessedBy, 3);
    EXPECT_EQ(tower->mSpawnValue1, -1);
    EXPECT_EQ(tower->mSpawnValue3, -1);
    EXPECT_EQ(mWorld->FindArmyBuilding(3, 41), tower);
    EXPECT_EQ(mWorld->FindBuilding(41), tower);
    // An archer tower is worth 3 building points, a figure the tally test below relies on too.
    EXPECT_EQ(mWorld->GetStartBuildingPoints(3), 3);
    ASSERT_EQ(mWorld->GetBuildingAIs().size(), 1u);
    // The world's list owns the AI, and the building only points to the same object.
    EXPECT_EQ(tower->buildingAI, mWorld->GetBuildingAIs()[0].get());
    // A hut cannot attack.
    EXPECT_EQ(mWorld->SpawnBuilding(kHutType, 20, 20, 0, 42, 0, 0)->buildingAI, nullptr);
}

TEST_F(BattleBuildingsTest, ServerArmyValuesAreBoundedAndFactionZeroFallsBack)
{
    // Army 255 is the highest accepted and leaves the army list with 256 entries; 256 and -1 are
    // both refused with null.
    EXPECT_NE(mWorld->SpawnBuilding(kHutType, 1, 1, 255, 1, 0, 4), nullptr);
    EXPECT_EQ(mWorld->GetArmyBuildings().size(), 256u);
    EXPECT_EQ(mWorld->SpawnBuilding(kHutType, 1, 1, 256, 2, 0, 4), nullptr);
    EXPECT_EQ(mWorld->SpawnBuilding(kHutType, 1, 1, -1, 3, 0, 4), nullptr);

    // Drops the hut shown by the successful spawn above, so the indices below start at 0.
    mDisplay.mShownBuildings.clear();
    mWorld->SpawnBuilding(kHutType, 2, 2, 1, 4, 0, 0);     // player 1's flags are 8
    // The last argument is the faction: 16 is kept as given, while 0 is replaced by the player's
    // flags where a player record exists.
    mWorld->SpawnBuilding(kHutType, 3, 3, 1, 5, 0, 16);
    mWorld->SpawnBuilding(kHutType, 4, 4, 9, 6, 0, 0);     // no player record: stays 0
    ASSERT_EQ(mDisplay.mShownBuildings.size(), 3u);
    EXPECT_EQ(mDisplay.mShownBuildings[0].second, 8);
    EXPECT_EQ(mDisplay.mShownBuildings[1].second, 16);
    EXPECT_EQ(mDisplay.mShownBuildings[2].second, 0);
}

TEST_F(BattleBuildingsTest, WallPiecesBlockThreeCellsByTheirDirection)
{
    // Direction 1 blocks three cells along x in the row y = 9; direction 0, further down, blocks
    // three along y in the column x = 21.
    mWorld->SpawnBuilding(kWallType, 10, 10, 0, 1, 1, 0);
    EXPECT_EQ(BlockedCells(), (Cells{{10, 9}, {11, 9}, {12, 9}}));
    mWorld->RemoveBuilding(1);
    EXPECT_TRUE(BlockedCells().empty());

    mWorld->SpawnBuilding(kWallType, 20, 20, 0, 2, 0, 0);
    EXPECT_EQ(BlockedCells(), (Cells{{21, 18}, {21, 19}, {21, 20}}));
    // A wall stops ground units only.
    EXPECT_TRUE(BlockedCells(true).empty());
}

TEST_F(BattleBuildingsTest, HeightOf21BlocksFlyersAnd20DoesNot)
{
    mWorld->SpawnBuilding(kLowHallType, 5, 5, 0, 1, 0, 0);
    // The low hall stands for the height of 20: it blocks the ground but leaves the air free.
    EXPECT_FALSE(BlockedCells().empty());
    EXPECT_TRUE(BlockedCells(true).empty());
    mWorld->SpawnBuilding(kArcherTowerType, 20, 20, 0, 2, 0, 0);
    EXPECT_EQ(BlockedCells(true).size(), 4u);

    mWorld->RemoveBuilding(2);
    // Removal keeps the record, so it can still be found by id; it is moved to x = 1000 and its
    // damage is raised to its hit points.
    const BUILDING* removed = mWorld->FindBuilding(2);
    // Empty although the low hall still stands, since that one never blocked flyers.
    EXPECT_TRUE(BlockedCells(true).empty());
    EXPECT_EQ(removed->POSX, 1000u);
    EXPECT_EQ(removed->DAMAGE, removed->HITPOINTS);
    EXPECT_EQ(mDisplay.mHiddenBuildings.size(), 1u);
    mWorld->RemoveBuilding(999); // unknown: nothing
}

TEST_F(BattleBuildingsTest, DamageUpdatesShowIntensityByPercentAndTheDestructionOnce)
{
    BUILDING* tower = mWorld->SpawnBuilding(kArcherTowerType, 10, 10, 0, 1, 0, 0);
    struct Case
    {
        uint32_t damage;
        int32_t intensity;    // 0: no effect
    } cases[] = {{0, 0}, {33, 1}, {34, 2}, {66, 2}, {67, 3}, {99, 3}};
    for (const Case& c : cases)
    {
        mDisplay.mBuildingEffects.clear();
        tower->DAMAGE = c.damage;
        // Fixes the draw that picks the effect point: 4 modulo the 3 points gives point 1.
        InjectDraws({4});
        mWorld->ApplyBuildingUpdate(*tower, 1);
        if (c.intensity == 0)
        {
            EXPECT_TRUE(mDisplay.mBuildingEffects.empty()) << c.damage;
            continue;
        }
        ASSERT_EQ(mDisplay.mBuildingEffects.size(), 1u) << c.damage;
        EXPECT_EQ(mDisplay.mBuildingEffects[0].mEffect, 3010);
        EXPECT_EQ(mDisplay.mBuildingEffects[0].mIntensity, c.intensity) << c.damage;
        EXPECT_EQ(mDisplay.mBuildingEffects[0].mPoint, 1) << "draw 4 of 3 points";
    }
    // A faction with no variant stops before anything.
    mDisplay.mBuildingEffects.clear();
    mWorld->ApplyBuildingUpdate(*tower, 8);
    EXPECT_TRUE(mDisplay.mBuildingEffects.empty());

    // Damage above the hit points counts as destroyed. The second update must add nothing, which
    // the single ruin and single dropped building below confirm.
    tower->DAMAGE = 150;
    mWorld->ApplyBuildingUpdate(*tower, 1);
    mWorld->ApplyBuildingUpdate(*tower, 1);
    EXPECT_EQ(mDisplay.mRuins, std::vector<int32_t>{0});
    // 999 is the mark left once the destruction has been shown; it keeps the second update from
    // repeating it.
    EXPECT_EQ(tower->mDestructionShown, 999u);
    EXPECT_TRUE(BlockedCells().empty());
    EXPECT_TRUE(BlockedCells(true).empty());
    EXPECT_EQ(mMode.mDroppedBuildings.size(), 1u);
}

TEST_F(BattleBuildingsTest, CreateBuildingAIsRepairsDamageAndTalliesGoNegative)
{
    // Records as the building information leaves them.
    auto add = [&](int32_t army, uint32_t type, uint32_t id, uint32_t hp, uint32_t damage) {
        auto record = std::make_unique<BUILDING>();
        record->TYPE = type;
        record->UID = id;
        record->HITPOINTS = hp;
        record->DAMAGE = damage;
        record->POSX = 5 + id;
        record->POSY = 5;
        BUILDING* raw = record.get();
        mWorld->GetArmyBuildingList(army)->push_back(std::move(record));
        return raw;
    };
    BUILDING* tower = add(0, kArcherTowerType, 1, 100, 250);
    BUILDING* hall = add(0, kLowHallType, 2, 100, 0);
    add(1, kLowHallType, 3, 100, 0);
    EXPECT_EQ(mWorld->CreateBuildingAIs(), 2);
    // Damage of 250 on 100 hit points is cut to 99, one short of destruction, so the tower still
    // stands.
    EXPECT_EQ(tower->DAMAGE, 99u);
    EXPECT_TRUE(tower->IsStanding());
    EXPECT_NE(tower->buildingAI, nullptr);
    // Tower 3 plus low hall 2. Tallies are measured against this start, so an untouched army has
    // 0.
    EXPECT_EQ(mWorld->GetStartBuildingPoints(0), 5);
    EXPECT_EQ(mWorld->GetArmyTally(0), 0);

    hall->DAMAGE = hall->HITPOINTS;
    mWorld->RefreshBuildingTallies();
    // Only the tower's 3 points are left: 3 - 5 = -2.
    EXPECT_EQ(mWorld->GetArmyTally(0), -2);
    // A captured building counts for its holder; a negative holder counts nowhere.
    tower->possessedBy = 1;
    mWorld->RefreshBuildingTallies();
    // Army 0 holds nothing now, 0 - 5 = -5. Army 1 has its own hall and the tower, 2 + 3, less its
    // start of 2, which makes 3.
    EXPECT_EQ(mWorld->GetArmyTally(0), -5);
    EXPECT_EQ(mWorld->GetArmyTally(1), 3);
    tower->possessedBy = -4;
    mWorld->RefreshBuildingTallies();
    // The tower no longer counts for army 1, which is back at its starting 2 points.
    EXPECT_EQ(mWorld->GetArmyTally(1), 0);
}

TEST_F(BattleBuildingsTest, GatehouseToggledTwiceRestoresItsGateCell)
{
    BUILDING* gate = mWorld->SpawnBuilding(kHutType, 10, 10, 0, 7, 0, 0);
    // Taken before the first toggle and checked at the end: the gate cell is free after spawning,
    // and it becomes blocked only when the gate is closed again.
    const bool before = Blocked(11, 9);
    // The result is 0 when the gate opens and 1 when it closes; bit 0 of mGate is set while it is
    // open.
    EXPECT_EQ(mWorld->SetGatehouseState(0, 7), 0);
    EXPECT_EQ(gate->mGate & 1, 1u);
    EXPECT_FALSE(Blocked(11, 9));
    EXPECT_EQ(mWorld->SetGatehouseState(0, 7), 1);
    EXPECT_EQ(gate->mGate & 1, 0u);
    EXPECT_TRUE(Blocked(11, 9));
    EXPECT_FALSE(before);
    // Each pair holds the army and the state that was returned.
    EXPECT_EQ(mDisplay.mGateAnimations, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, 1}}));
    // An unknown army's gate still toggles, without an animation; an unknown id does nothing.
    EXPECT_EQ(mWorld->SetGatehouseState(40, 7), 0);
    EXPECT_EQ(mDisplay.mGateAnimations.size(), 2u);
    EXPECT_EQ(mWorld->SetGatehouseState(0, 999), 0);
}

TEST_F(BattleBuildingsTest, CapturableNeedsFullHitPointsAndBuildingPoints)
{
    BUILDING* hall = mWorld->SpawnBuilding(kLowHallType, 10, 10, 0, 1, 0, 0);
    BUILDING* hut = mWorld->SpawnBuilding(kHutType, 20, 20, 0, 2, 0, 0);
    EXPECT_TRUE(IsCapturable(*hall));
    // The hut has full hit points but no building points, so it fails on the second condition
    // alone.
    EXPECT_FALSE(IsCapturable(*hut));
    // Lowers the hit points themselves, not the damage; 99 is already too few.
    hall->HITPOINTS = 99;
    EXPECT_FALSE(IsCapturable(*hall));
}
} // namespace
