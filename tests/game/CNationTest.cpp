/*
 * Checks how CNation keeps the buildings, units, cards, gifts and upgrade multipliers of a nation.
 * A CNation made in a test works on the shared record mNation, so tests prepare that record
 * directly and look there for the results. Side effects are caught by the fixture: mDisplay
 * records the models asked for, mHost the events, damage reports and progress, and mMap the
 * blocked cells. Out-of-range input is refused, and the log then has to hold the matching
 * assertion text. Destroying a CNation empties the record's lists.
 */
#include "source/game/CNation.h"

#include "source/game/CBuilding.h"
#include "tests/game/NationFixture.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/UpgradeListWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace NationTypes;

namespace
{
class CNationTest : public NationFixture
{
protected:
    // Buildings made without a territory argument land in territory 0. Appending to a deque leaves
    // references to its elements valid, so pointers from AddBuilding can still be compared after
    // another add.
    std::deque<CBuilding>& Home() { return mNation->mTerritories[0].buildings; }
    uint8_t Cell(int x, int y) const { return mMap->GetCell(x, y)->mFlags; }
    // Tests one flag, because the same byte also holds the rotation of a wall piece in its low
    // three bits.
    bool Blocked(int x, int y) const { return (Cell(x, y) & kMapBlockedGround) != 0; }
};

// Two records mean the same building when type and cell agree and the ids are equal or one of them
// is 0. Flags take no part in the match.
TEST_F(CNationTest, AddBuildingUpdatesTheSameBuildingAndAppendsOthers)
{
    struct Case
    {
        const char* mName;
        BuildingInfo mFirst;
        BuildingInfo mSecond;
        size_t mCount; // buildings afterwards
    };
    BuildingInfo flagged = Building(kFarm, 5, 5, 12);
    // Differs from the first record in its flags, which must not make it a second building.
    flagged.flags = 0xC3;
    const std::vector<Case> cases = {
        {"new id 0", Building(kFarm, 5, 5, 12), Building(kFarm, 5, 5, 0), 1},
        {"stored id 0", Building(kFarm, 5, 5, 0), Building(kFarm, 5, 5, 12), 1},
        {"same id", Building(kFarm, 5, 5, 12), Building(kFarm, 5, 5, 12), 1},
        {"flags ignored", Building(kFarm, 5, 5, 12), flagged, 1},
        {"other id", Building(kFarm, 5, 5, 12), Building(kFarm, 5, 5, 13), 2},
        {"other type", Building(kFarm, 5, 5, 0), Building(kMill, 5, 5, 0), 2},
        {"other cell", Building(kFarm, 5, 5, 0), Building(kFarm, 6, 5, 0), 2},
    };
    for (const Case& c : cases)
    {
        // The previous CNation emptied the lists when it was destroyed, so each case starts
        // without buildings.
        CNation nation;
        CBuilding* first = nation.AddBuilding(c.mFirst, false);
        CBuilding* second = nation.AddBuilding(c.mSecond, false);
        ASSERT_NE(first, nullptr) << c.mName;
        EXPECT_EQ(Home().size(), c.mCount) << c.mName;
        // An update returns the stored building itself, so both pointers agree exactly when one
        // building is left.
        EXPECT_EQ(first == second, c.mCount == 1) << c.mName;
        EXPECT_EQ(second->GetInfo().id, c.mSecond.id) << c.mName; // the new record is copied in
        EXPECT_TRUE(mDisplay.mCreated.empty()) << c.mName; // not forced, nothing changed
    }
}

TEST_F(CNationTest, ForcedBuildingsGetAModelAndTheirFootprint)
{
    CNation nation;
    nation.SetHost(&mHost);
    // The low three bits of flags are the rotation and the faction index lies above them: 2 << 3 |
    // 1 is 17. The display gets the index as a mask with one bit set, 1 << 2 = 4.
    BuildingInfo mine = Building(kMine, 10, 10, 4);
    mine.flags = 2 << 3 | 1; // faction index 2, rotation 1
    CBuilding* building = nation.AddBuilding(mine, true);
    ASSERT_NE(building, nullptr);
    ASSERT_EQ(mDisplay.mCreated.size(), 1u);
    EXPECT_EQ(mDisplay.mCreated[0].variantMask, 1u << 2);
    EXPECT_EQ(mDisplay.mCreated[0].rotation, 1);
    EXPECT_NE(building->GetGameObject(), nullptr);
    // The mine covers two by two cells, going up in x and down in y from its anchor: (10, 10) to
    // (11, 9). The next cell in x stays free.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{10, 10}, {11, 10}, {10, 9}, {11, 9}})
        EXPECT_TRUE(Blocked(x, y)) << x << "," << y;
    EXPECT_FALSE(Blocked(12, 10));
    EXPECT_EQ(mMap->GetCell(11, 9)->mBuilding, kMine);

    // Type 0 always shows the variant of faction bit 1.
    nation.AddBuilding(Building(0, 20, 20, 5), true);
    EXPECT_EQ(mDisplay.mCreated.back().variantMask, 1u << 1);

    // A model the display refuses leaves no building behind.
    mDisplay.mRefuse = true;
    // The refused building is not kept in the list: the count stays at two, the mine and the type
    // 0 building.
    EXPECT_EQ(nation.AddBuilding(Building(kFarm, 30, 30, 6), true), nullptr);
    EXPECT_EQ(Home().size(), 2u);
}

TEST_F(CNationTest, FinishingABuildingTriggersItsEventOnce)
{
    CNation nation;
    nation.SetHost(&mHost);
    BuildingInfo farm = Building(kFarm, 5, 5, 9);
    // Less than kFullHitPoints marks a building as under construction.
    farm.hitPoints = 40.0f;
    nation.AddBuilding(farm, true);
    EXPECT_EQ(mDisplay.mCreated.back().type, 33); // under construction: the generic stage
    EXPECT_TRUE(mHost.mEvents.empty());

    farm.hitPoints = kFullHitPoints;
    // Not forced, but going from unfinished to finished is enough to replace the model and trigger
    // the event.
    nation.AddBuilding(farm, false);
    EXPECT_EQ(mHost.mEvents, std::vector<int16_t>{7001});
    EXPECT_EQ(mDisplay.mCreated.back().type, kFarm);

    farm.damage = 30.5f; // changed, but already finished
    nation.AddBuilding(farm, false);
    EXPECT_EQ(mHost.mEvents.size(), 1u);
    // The damage is still reported to the host by building id, although no second event follows.
    EXPECT_EQ(mHost.mDamaged, std::vector<int32_t>{9});

    // Another territory than the current one is only recorded.
    nation.SetCurrentTerritory(2);
    farm.hitPoints = 50.0f;
    // Goes back to unfinished and then to finished again, a change that triggered the event while
    // territory 0 was current.
    nation.AddBuilding(farm, false);
    farm.hitPoints = kFullHitPoints;
    nation.AddBuilding(farm, false);
    EXPECT_EQ(mHost.mEvents.size(), 1u);
}

// The middle cell is (11, 9) in both directions. Even rotations stamp a column through it, x = 11
// with y from 10 to 8; odd rotations stamp a row, y = 9 with x from 10 to 12.
TEST_F(CNationTest, WallPiecesStampThreeCellsByRotation)
{
    struct Case
    {
        int mType;
        int mRotation;
        std::vector<std::pair<int, int>> mCells;
    };
    const std::vector<Case> cases = {
        {28, 0, {{11, 10}, {11, 9}, {11, 8}}}, {28, 1, {{10, 9}, {11, 9}, {12, 9}}},
        {29, 2, {{11, 10}, {11, 9}, {11, 8}}}, {30, 3, {{10, 9}, {11, 9}, {12, 9}}},
        {31, 0, {{11, 10}, {11, 9}, {11, 8}}}, {31, 5, {{10, 9}, {11, 9}, {12, 9}}},
    };
    for (const Case& c : cases)
    {
        // The map is shared by the cases, so cells blocked by the piece before would add to the
        // count.
        mMap->ClearCells();
        CNation nation;
        BuildingInfo wall = Building(c.mType, 10, 10, 1);
        wall.flags = static_cast<uint8_t>(c.mRotation);
        ASSERT_NE(nation.AddBuilding(wall, true), nullptr);
        // Counts a window with a margin around the three cells, so a stamp that blocks too much
        // fails as well as one that blocks too little.
        int blocked = 0;
        for (int x = 8; x <= 13; ++x)
            for (int y = 7; y <= 11; ++y)
                blocked += Blocked(x, y);
        EXPECT_EQ(blocked, 3) << c.mType << " rotation " << c.mRotation;
        for (const auto& [x, y] : c.mCells)
        {
            EXPECT_TRUE(Blocked(x, y)) << c.mType << " rotation " << c.mRotation << " at " << x << "," << y;
            // The rotation is stored in the low three bits of the cell, so 5 comes back as 5 and
            // not as a plain odd or even mark.
            EXPECT_EQ(Cell(x, y) & 7, c.mRotation & 7);
        }
    }
}

TEST_F(CNationTest, FinishedWallPiecesPlayTheirBuiltAnimation)
{
    // A bit mask: 8 has bit 3 set, which gives the index 3 expected at the end.
    mNation->mValue16 = 8; // faction index 3
    CNation nation;
    nation.SetHost(&mHost);
    for (const int type : {28, 30})
    {
        // The type also serves as id and as offset in y, which keeps the two pieces on cells of
        // their own.
        BuildingInfo wall = Building(type, 10, 10 + type, type);
        wall.hitPoints = 10.0f;
        nation.AddBuilding(wall, true);
        wall.hitPoints = kFullHitPoints;
        // The animation belongs to the step from unfinished to finished, so the piece is first
        // added with 10 hit points and then updated.
        nation.AddBuilding(wall, false);
    }
    EXPECT_EQ(mHost.mAnimations, (std::vector<int32_t>{28, 3}));
}

TEST_F(CNationTest, RemovingMovesTheLastBuildingIntoThePlace)
{
    CNation nation;
    nation.AddBuilding(Building(kFarm, 5, 5, 1), true);
    nation.AddBuilding(Building(kMill, 7, 5, 2), true);
    nation.AddBuilding(Building(kMine, 9, 5, 3), true);
    // Kept to show that the moved building takes its model along instead of getting a new one.
    WGameObject* lastModel = Home()[2].GetGameObject();
    // Marks the building about to be removed, so a handle left behind in its slot would show.
    Home()[0].SetParticleHandle(4242);

    // The last element fills the gap, so ids 1, 2, 3 become 3, 2. The order changes, and an index
    // or reference taken before a removal may name another building afterwards.
    nation.RemoveBuilding(0, Home()[0]);
    ASSERT_EQ(Home().size(), 2u);
    EXPECT_EQ(Home()[0].GetInfo().id, 3);
    EXPECT_EQ(Home()[0].GetGameObject(), lastModel);
    EXPECT_EQ(Home()[0].GetParticleHandle(), CBuilding::kNoParticles);
    EXPECT_EQ(Home()[1].GetInfo().id, 2);
    EXPECT_EQ(mDisplay.mEntries.size(), 2u);
    EXPECT_FALSE(Blocked(5, 5));
    EXPECT_EQ(mMap->GetCell(5, 5)->mBuilding, kMapNoBuilding);

    // The moved building's entry is still found by its model.
    nation.RemoveBuilding(0, Home()[0]);
    nation.RemoveBuilding(0, Home()[0]);
    EXPECT_TRUE(Home().empty());
    EXPECT_TRUE(mDisplay.mEntries.empty());
    EXPECT_FALSE(Blocked(9, 5));

    const size_t mark = LogMark();
    BuildingInfo absent = Building(kFarm, 1, 1, 77);
    CBuilding stranger;
    // Matches no stored building: removing it from territory 0 must do no harm, and territory 9 is
    // out of range and logged.
    stranger.SetInfo(absent);
    nation.RemoveBuilding(0, stranger);
    nation.RemoveBuilding(9, stranger);
    EXPECT_NE(LogSince(mark).find("terrNum >= 0 && terrNum < kMaxTerritories"), std::string::npos);
}

TEST_F(CNationTest, CountsTakeCompletedUndamagedAndClassesApart)
{
    CNation nation;
    int32_t id = 0;
    // The running id is also the x position, so no two buildings share a cell and AddBuilding
    // cannot merge them.
    const auto add = [&](int type, int territory, float hitPoints, float damage) {
        ++id;
        BuildingInfo info = Building(type, id, 3, id, territory);
        info.hitPoints = hitPoints;
        info.damage = damage;
        nation.AddBuilding(info, false);
    };
    add(kFarm, 0, kFullHitPoints, 0.0f);
    add(kFarm, 0, kFullHitPoints, 5.0f);
    add(kFarm, 0, 20.0f, 0.0f);
    add(kFarm, 3, kFullHitPoints, 0.0f);
    add(17, 1, 10.0f, 0.0f);
    add(20, 1, kFullHitPoints, 0.0f);
    add(26, 1, kFullHitPoints, 0.0f);
    add(37, 1, kFullHitPoints, 0.0f);
    add(29, 1, 10.0f, 0.0f);
    add(31, 1, kFullHitPoints, 0.0f);

    // Two of the three farms here are complete. The one with 5 damage counts; the one with 20 hit
    // points does not.
    EXPECT_EQ(nation.CountTerritoryBuildings(0, kFarm), 2);
    // Damage rules out one more farm, leaving one.
    EXPECT_EQ(nation.CountUndamagedBuildings(0, kFarm), 1);
    EXPECT_EQ(nation.CountBuildings(kFarm), 3);
    // Class counts include unfinished buildings: type 17 with 10 hit points is among the four
    // grouped ones, and wall piece 29 is among the two wall pieces. Asking for 36 or 26 gives the
    // same group ends.
    const std::vector<std::pair<int, int>> classes = {
        {17, 4},   // grouped: 17, 20, 26, 37
        {26, 2},   // group ends: 26, 37
        {36, 2},
        {28, 2},   // wall pieces: 29, 31
        {kFarm, 0},
    };
    for (const auto& [type, count] : classes)
        EXPECT_EQ(nation.CountBuildingsOfClass(1, type), count) << type;
    // Three farms in territory 0 and one in territory 3, the unfinished one included;
    // CountBuildings gave 3 for the same farms.
    EXPECT_EQ(nation.CountAllBuildingsOfClass(kFarm), 4);
}

TEST_F(CNationTest, BuildingLimitsFollowTheTerritoryKind)
{
    // The kind is read from mapId, a four-character code. Territory 0 keeps what the fixture gave
    // it.
    mNation->mTerritories[1].mapId = 'Wild';
    mNation->mTerritories[2].mapId = 'Town';
    CNation nation;
    // The same type has another limit in each kind: kTower gets 5 in territory 0, 4 in 'Wild' and
    // 3 in 'Town'. For kType32 'Town' has a limit of its own. An index outside the nine
    // territories gives 0, so nothing may be built there.
    const struct
    {
        int mTerritory;
        int mType;
        int32_t mLimit;
    } cases[] = {
        {0, kTower, 5}, {1, kTower, 4}, {2, kTower, 3}, {1, 8, 4},    {1, 10, 4},  {1, 11, 3},
        {2, kType32, kType32Limit},     {1, kType32, 3}, {0, kType32, 2}, {9, kTower, 0}, {-1, kTower, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nation.GetBuildingLimit(c.mTerritory, c.mType), c.mLimit) << c.mTerritory << "/" << c.mType;
}

TEST_F(CNationTest, ResourceBuildingsAreCountedByTheirCode)
{
    CNation nation;
    int32_t id = 0;
    for (const int type : {kFarm, kFarm, kMine, kQuarry, kMill, kShrine, kType16, kWell, kType15, kTower})
    {
        ++id;
        // The buildings are spread over territories 0 to 2 by id % 3, so the right totals need a
        // count over the whole nation.
        nation.AddBuilding(Building(type, 2 + id, 2, id, id % 3), false);
    }
    BuildingInfo unfinished = Building(kFarm, 30, 30, 99, 4);
    unfinished.hitPoints = 1.0f;
    nation.AddBuilding(unfinished, false);
    // A wrong old count: the result must start from zero, not add to the 50.
    mNation->mResourceBuildings[0] = 50;
    nation.CountResourceBuildings();
    // Nine of the ten complete buildings count, the two farms sharing the first entry. The tower
    // is no resource building, and the unfinished farm in territory 4 is left out.
    const uint16_t expected[8] = {2, 1, 1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(mNation->mResourceBuildings[i], expected[i]) << i;
}

TEST_F(CNationTest, UnitsCarryTheirTroopsAndMoveBetweenTerritories)
{
    GiveCards(kPikeCard, 10);
    CNation nation;
    // Four of the ten unassigned cards become assigned, leaving 6. Without a name the unit gets
    // the default one.
    UnitInfo* unit = nation.AddUnit(7, kPikeCard, 4, 2, nullptr);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(std::u16string(unit->name), u"default name");
    EXPECT_EQ(unit->troopCount, 4);
    // -1 marks an empty equipment slot; a new unit starts with none filled.
    EXPECT_EQ(unit->weapon[0], -1);
    EXPECT_EQ(unit->armour[3], -1);
    EXPECT_EQ(mNation->mCards.GetUnassigned(kPikeCard), 6);
    EXPECT_EQ(mNation->mCards.GetAssigned(kPikeCard), 4);

    // More troops than unassigned cards change nothing.
    nation.AddTroops(*unit, 7);
    EXPECT_EQ(unit->troopCount, 4);
    EXPECT_EQ(mNation->mCards.GetUnassigned(kPikeCard), 6);
    // A negative amount gives cards back: 4 - 3 = 1 troop, 6 + 3 = 9 unassigned.
    nation.AddTroops(*unit, -3);
    EXPECT_EQ(unit->troopCount, 1);
    EXPECT_EQ(mNation->mCards.GetUnassigned(kPikeCard), 9);

    nation.AddUnit(8, kPikeCard, 0, 2, u"Second");
    nation.AddUnit(9, kPikeCard, 2, 2, u"Third");
    // Unit 9, the last in territory 2, fills the place of unit 7, and unit 8 keeps index 1. The
    // pointer from the first AddUnit is not used after this, since its slot now belongs to another
    // unit.
    nation.MoveUnit(7, 5);
    ASSERT_EQ(mNation->mTerritories[2].units.size(), 2u);
    EXPECT_EQ(mNation->mTerritories[2].units[0].unitId, 9);
    ASSERT_EQ(mNation->mTerritories[5].units.size(), 1u);
    // The unit's own territory index has to follow the list it is in.
    EXPECT_EQ(mNation->mTerritories[5].units[0].territoryIdx, 5);
    EXPECT_EQ(nation.FindUnitIndex(*nation.FindUnit(8)), 1);

    nation.RemoveUnit(*nation.FindUnit(9));
    EXPECT_EQ(mNation->mTerritories[2].units.size(), 1u);
    // Unit 7 has one troop and unit 9 had two, so the removal takes the assigned cards from 3 to
    // 1.
    EXPECT_EQ(mNation->mCards.GetAssigned(kPikeCard), 1);
    EXPECT_EQ(nation.FindUnit(9), nullptr);

    const size_t mark = LogMark();
    UnitInfo stray;
    stray.unitId = 1234;
    EXPECT_EQ(nation.FindUnitIndex(stray), -1);
    EXPECT_NE(LogSince(mark).find("ERROR: unit not found in unit list"), std::string::npos);
}

TEST_F(CNationTest, TheFortyFirstUnitIsAddedAndReported)
{
    CNation nation;
    for (int32_t i = 0; i < kMaxUnits; ++i)
        nation.AddUnit(i + 1, kPikeCard, 0, 0, nullptr);
    size_t mark = LogMark();
    EXPECT_EQ(LogSince(mark).find("kMaxUnits"), std::string::npos);
    nation.AddUnit(99, kPikeCard, 0, 0, nullptr);
    // The limit is reported, not enforced: the size is checked after adding, so the extra unit
    // stays and the log gets the failed condition.
    EXPECT_EQ(mNation->mTerritories[0].units.size(), 41u);
    EXPECT_NE(LogSince(mark).find("tInfo.units.size() <= kMaxUnits"), std::string::npos);
}

TEST_F(CNationTest, UnitSummaryCountsFlatUpkeepCardsApart)
{
    GiveCards(kPikeCard, 20);
    GiveCards(kFlatCard, 20);
    mNation->mLevel = 3;
    CNation nation;
    // A unit costs 5 plus its troops' upkeep in the summary. For pike cards that is 2 a troop, 5 +
    // 4 × 2 = 13. The flat card follows the second formula, 5 + 6 + 3 − 1 = 13, with the 3 coming
    // from mLevel.
    nation.AddUnit(1, kPikeCard, 4, 1, nullptr); // 5 + 4 × 2
    nation.AddUnit(2, kFlatCard, 6, 1, nullptr); // 5 + 6 + 3 − 1
    nation.AddUnit(3, kPikeCard, 1, 4, nullptr); // another territory: 2 in the total only
    const TerritoryUnitSummary summary = nation.GetTerritoryUnitSummary(1);
    EXPECT_EQ(summary.capacity, 20 + 2 * 4);
    EXPECT_EQ(summary.commandPoints, 10 + 2 * 5);
    EXPECT_EQ(summary.upkeep, 13 + 13);
    EXPECT_EQ(summary.free, 28 - 26);
    // The nation-wide total leaves out the 5 per unit and the flat card: 4 × 2 in territory 1 and
    // 1 × 2 in territory 4.
    EXPECT_EQ(nation.GetTotalTroopUpkeep(), 8 + 2);

    // A unit of a card the table lacks is skipped, with the assertion logged.
    mNation->mTerritories[1].units.push_back(UnitInfo{});
    mNation->mTerritories[1].units.back().cardType = kMissingCard;
    mNation->mTerritories[1].units.back().troopCount = 3;
    const size_t mark = LogMark();
    // Neither its three troops nor the 5 for the unit is added, so the upkeep stays at 26.
    EXPECT_EQ(nation.GetTerritoryUnitSummary(1).upkeep, 26);
    EXPECT_NE(LogSince(mark).find("card != NULL"), std::string::npos);
}

TEST_F(CNationTest, ResurrectionPaysOnlyForACardThatComesBack)
{
    mNation->mResources[kResGold] = 100.0f;
    // One dead card, enough for the first call and not for the second.
    mNation->mCards.SetCount(CardArmy::kDead, kPikeCard, 1);
    CNation nation;
    nation.ResurrectTroop(kPikeCard);
    // The price is 40 gold, 100 - 40 = 60, and the card returns as unassigned. The second call
    // finds no dead card and must not take another 40.
    EXPECT_FLOAT_EQ(mNation->mResources[kResGold], 60.0f);
    EXPECT_EQ(mNation->mCards.GetUnassigned(kPikeCard), 1);
    nation.ResurrectTroop(kPikeCard); // none dead any more
    EXPECT_FLOAT_EQ(mNation->mResources[kResGold], 60.0f);
}

TEST_F(CNationTest, UpgradesAddToTheirMultipliers)
{
    UpgradeListWriter writer;
    // Pairs of multiplier index and percentage. Two entries share index 3, while 0 and 12 lie
    // outside the range 1 to 11 that upgrades may change.
    const std::vector<std::pair<uint8_t, uint8_t>> upgrades = {{3, 10}, {0, 50}, {3, 5}, {12, 70}, {11, 25}};
    for (const auto& [index, amount] : upgrades)
    {
        UpgradeWriterEntry entry;
        entry.mModifierIndex = index;
        entry.mModifierAmount = amount;
        writer.AddUpgrade(entry);
    }
    // ApplyUpgrades reads this file, so it has to be saved before the first call.
    ASSERT_TRUE(writer.Save("general/upgrades.slb"));
    // Entry 0 must keep its 7, as no upgrade may touch it. The 9 in entry 3 must go, because the
    // multipliers are reset before anything is added.
    mNation->mBonus[0] = 7.0f;
    mNation->mBonus[3] = 9.0f;
    CNation nation;
    nation.ApplyUpgrades();
    EXPECT_FLOAT_EQ(mNation->mBonus[0], 7.0f);
    for (int i = 1; i <= 11; ++i)
        EXPECT_EQ(mNation->mBonus[i], 1.0f) << i; // exactly 1.0 without flags

    // Upgrade n is owned through flag byte n − 1; index 12 does not exist.
    for (const int owned : {0, 1, 2, 3, 4})
        mNation->mUpgradeFlags[owned] = 1;
    nation.ApplyUpgrades();
    // Percentages are added, not multiplied: 1 + 0.10 + 0.05 = 1.15, where multiplying would give
    // 1.155. The earlier call leaves nothing behind, as each one starts from 1.0.
    EXPECT_FLOAT_EQ(mNation->mBonus[3], 1.15f);
    EXPECT_FLOAT_EQ(mNation->mBonus[11], 1.25f);
    EXPECT_FLOAT_EQ(mNation->mBonus[0], 7.0f);
}

TEST_F(CNationTest, PlacingBuildingsShowsProgressAndStampsTheMap)
{
    mNation->mValue16 = 4;
    CNation nation;
    nation.SetHost(&mHost);
    for (int32_t i = 0; i < 5; ++i)
    {
        BuildingInfo info = Building(kFarm, 3 + 2 * i, 4, i + 1);
        info.damage = static_cast<float>(i);
        // Not forced, so no models exist until PlaceBuildings creates them.
        nation.AddBuilding(info, false);
    }
    nation.AddBuilding(Building(kFarm, 200, 4, 6), false); // anchor off the map: skipped
    mHost.mProgress = 10.0f;
    const size_t mark = LogMark();
    nation.PlaceBuildings();
    EXPECT_EQ(mDisplay.mCreated.size(), 5u);
    // The damage is passed on for all five, the first one with damage 0 included.
    EXPECT_EQ(mHost.mDamaged.size(), 5u);
    EXPECT_EQ(mMap->GetCell(5, 4)->mBuilding, kFarm);
    EXPECT_TRUE(Blocked(11, 4));
    // One call moves the bar by 30, from 10 to 40, however many buildings there are; the empty
    // territory below adds the same 30.
    EXPECT_FLOAT_EQ(mHost.mProgress, 40.0f);
    EXPECT_EQ(mHost.mFrames, 2); // after buildings 0 and 4
    // The text is set at the start and cleared at the end, so it does not stay on screen.
    EXPECT_EQ(mHost.mInfoTexts, (std::vector<std::string>{"$Gui.Loading.Placing Buildings", ""}));
    EXPECT_NE(LogSince(mark).find("Placing buildings"), std::string::npos);
    EXPECT_NE(LogSince(mark).find("success!"), std::string::npos);

    // An empty territory still moves the bar and runs a frame.
    nation.SetCurrentTerritory(3);
    nation.PlaceBuildings();
    EXPECT_FLOAT_EQ(mHost.mProgress, 70.0f);
    EXPECT_EQ(mHost.mFrames, 3);
}

TEST_F(CNationTest, ReleasingKeepsOrEmptiesTheLists)
{
    {
        // The inner scope ends the CNation's life, so the destructor's work can be checked after
        // it.
        CNation nation;
        nation.AddBuilding(Building(kFarm, 5, 5, 1), true);
        nation.AddBuilding(Building(kMill, 6, 5, 2, 4), true);
        mNation->mWeapons.resize(2);
        mNation->mArmour.resize(1);
        // With false the models are released but the records stay, so the building is still listed
        // without a game object.
        nation.ReleaseAll(false);
        EXPECT_TRUE(mDisplay.mEntries.empty());
        EXPECT_EQ(Home().size(), 1u);
        EXPECT_EQ(Home()[0].GetGameObject(), nullptr);
        EXPECT_EQ(mNation->mWeapons.size(), 2u);
    }
    // The destructor erases.
    EXPECT_TRUE(Home().empty());
    // Erasing covers the other territories too, not just the current one.
    EXPECT_TRUE(mNation->mTerritories[4].buildings.empty());
    EXPECT_TRUE(mNation->mWeapons.empty());
    EXPECT_TRUE(mNation->mArmour.empty());
}

TEST_F(CNationTest, GiftsAreReplacedWhole)
{
    CNation nation;
    // The size of one stored record in bytes.
    EXPECT_EQ(nation.GetGifts().GetItemSize(), 40);
    const GiftRecord first[] = {{1, kFarm, {}, 0.5f}, {2, kMill, {}, 1.5f}};
    nation.SetGifts(first);
    const GiftRecord second[] = {{3, kMine, {}, 2.5f}};
    // Replaces the table instead of adding to it: gifts 1 and 2 are gone, and the count is 1, not
    // 3.
    nation.SetGifts(second);
    EXPECT_EQ(nation.GetGifts().GetCount(), 1);
    EXPECT_EQ(nation.FindGift(1), nullptr);
    ASSERT_NE(nation.FindGift(3), nullptr);
    EXPECT_FLOAT_EQ(nation.FindGift(3)->placementValue, 2.5f);
}

TEST_F(CNationTest, TerritoryIndexesOutsideTheNineAreRefused)
{
    CNation nation;
    const size_t mark = LogMark();
    EXPECT_EQ(nation.GetTerritoryBuildings(false, 9), nullptr);
    EXPECT_EQ(nation.GetTerritoryBuildings(false, -1), nullptr);
    // An index that is too high is brought down to the last territory, 8, rather than ignored, as
    // the next check shows.
    nation.SetCurrentTerritory(40);
    // With true the current territory is used and the index is not looked at, so -1 is no error
    // here.
    EXPECT_EQ(nation.GetTerritoryBuildings(true, -1), &mNation->mTerritories[8].buildings);
    EXPECT_EQ(nation.AddBuilding(Building(kFarm, 1, 1, 1, 9), true), nullptr);
    EXPECT_EQ(nation.AddUnit(1, kPikeCard, 0, -2, nullptr), nullptr);
    nation.MoveUnit(1, 12);
    EXPECT_EQ(nation.CountTerritoryBuildings(11, kFarm), 0);
    EXPECT_NE(LogSince(mark).find("buildingInfo->territoryIdx >= 0"), std::string::npos);
    // AddBuilding logs a condition of its own. The shared one has to appear exactly five times
    // over these calls, so a check that falls silent or logs twice is noticed.
    EXPECT_EQ(CountOf(LogSince(mark), "terrNum >= 0 && terrNum < kMaxTerritories"), 5u);
}
} // namespace
