/*
 * Checks how an army creates, counts, places and retires its units. Most tests take an army from
 * MakeArmy and fill it through AddUnit; the last one builds it from a record instead. Units are
 * then looked up both in the army's own list and in mAllUnits, the list shared by the armies,
 * whose entries must agree. A test that needs walls calls UseMap before it makes the army.
 * Refusals show as a null unit or a false result, and some of them also as a log line.
 */
#include "source/ai/CBattleArmy.h"

#include "source/ai/CUnitAI.h"
#include "tests/ai/UnitFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{
class CBattleArmyTest : public UnitFixture
{
protected:
    // Makes a unit of five troops through CreateUnit, in the reserve unless told otherwise. Tests
    // that need a unit standing on the map pass 0 for `reserve`. The result is null once the army
    // is full.
    CUnitAI* AddUnit(CBattleArmy& army, const std::string& name = "", int32_t card = kFootCard, float x = 5000,
                     float y = 5000, uint8_t reserve = 1)
    {
        const float at[2] = {x, y};
        return army.CreateUnit(name, 0, card, 5, at, 0, army.GetPlayerIndex(), reserve, 0);
    }
};

TEST_F(CBattleArmyTest, GetUnitRefusesIndexesOutsideTheList)
{
    auto army = MakeArmy(0);
    CUnitAI* unit = AddUnit(*army);
    EXPECT_EQ(army->GetUnit(0), unit);
    // The list holds one unit, so -1 and 1 are the nearest wrong indexes on either side. Both give
    // null and a log line with the index and the list size.
    EXPECT_EQ(army->GetUnit(-1), nullptr);
    EXPECT_TRUE(Logged("GetUnit Error: Index out of bounds - index=-1, mUnits size=1"));
    EXPECT_EQ(army->GetUnit(1), nullptr);
    EXPECT_TRUE(Logged("GetUnit Error: Index out of bounds - index=1, mUnits size=1"));
}

TEST_F(CBattleArmyTest, CreatedUnitsAreRegisteredAndCountedInTheReserveUnlessSummonedOrSpells)
{
    auto army = MakeArmy(0);
    CUnitAI* first = AddUnit(*army, "Guards");
    CUnitAI* wolves = AddUnit(*army, "Wolves (Summoned)");
    AddUnit(*army, "", kSpellUnitCard);
    // Only "Guards" counts. At creation the "(Summoned)" in the name keeps the wolves out, and the
    // spell card keeps out the third unit, though all three are registered.
    EXPECT_EQ(army->GetReserveUnits(), 1);
    EXPECT_EQ(mAllUnits.size(), 3u);
    EXPECT_EQ(mAllUnits[0], first);
    EXPECT_EQ(first->GetUnitIndex(), 0);
    EXPECT_EQ(army->GetUnit(2)->GetUnitIndex(), 2);
    EXPECT_EQ(first->GetServerPos()[0], 5000.0f);

    army->RecountUnits(); // a recount goes by the summoned flag, not the name
    EXPECT_EQ(army->GetReserveUnits(), 2);
    wolves->SetSummoned(true);
    army->RecountUnits();
    EXPECT_EQ(army->GetReserveUnits(), 1);
    EXPECT_EQ(army->GetFieldedUnits(), 0);
    // The fielded count goes from 0 to 1 after the reserve flag is cleared and the units are
    // recounted. The living count is wider: it takes in the wolves and the spell unit as well,
    // hence 3 and then 2 after the kill.
    army->PlaceUnit(*first, std::vector<float>{7000, 7000}.data());
    first->SetInReserve(false);
    army->RecountUnits();
    EXPECT_EQ(army->GetFieldedUnits(), 1);
    EXPECT_EQ(army->CountLivingUnits(), 3);
    first->KillUnit();
    EXPECT_EQ(army->CountLivingUnits(), 2);
}

TEST_F(CBattleArmyTest, AnArmyHoldsAtMostAHundredUnits)
{
    auto army = MakeArmy(0);
    for (int i = 0; i < CBattleArmy::kMaxUnits; ++i)
        ASSERT_NE(AddUnit(*army), nullptr);
    // Each of the three ways to create a unit must respect the limit, and a refused one must leave
    // the count as it was.
    EXPECT_EQ(AddUnit(*army), nullptr);
    EXPECT_EQ(army->CreateUnitFromCard('orc1', kFootCard, 5, std::vector<float>{1, 1}.data(), 1, false), nullptr);
    EXPECT_EQ(army->CreateUnitFromCardWithScripts(kFootCard, 5, std::vector<float>{1, 1}.data(), 1, 0, false), nullptr);
    EXPECT_EQ(army->GetUnitCount(), CBattleArmy::kMaxUnits);
}

TEST_F(CBattleArmyTest, ASummonTakesAnExistingSlotAndRetiresTheUnitItReplaces)
{
    auto army = MakeArmy(0);
    CUnitAI* old = AddUnit(*army, "Old");
    AddUnit(*army, "Other");
    const float at[2] = {9000, 9000};
    // The army has two units, so slot 2 is the first one past the end. A summon never extends the
    // list; it needs a slot that already holds a unit.
    for (int slot : {-1, 2, 100})
        EXPECT_EQ(army->CreateSummon("Wolves (Summoned)", -1, kFootCard, 3, at, 0, 0, 0, slot), nullptr) << slot;
    EXPECT_TRUE(Logged("has no unit slot 2"));

    // Both units were created in the reserve, so this is 2, and it must still be 2 after one of
    // them has been replaced.
    const int reserve = army->GetReserveUnits();
    CUnitAI* summon = army->CreateSummon("Wolves", -1, kFootCard, 3, at, 0, 0, 0, 0);
    ASSERT_NE(summon, nullptr);
    EXPECT_EQ(army->GetUnit(0), summon);
    EXPECT_EQ(summon->GetUnitIndex(), 0);
    EXPECT_EQ(summon->GetPosition()[0], 9000.0f);
    EXPECT_EQ(mAllUnits[0], summon);   // takes the old unit's entry
    EXPECT_EQ(mAllUnits.size(), 2u);
    EXPECT_EQ(army->GetReserveUnits(), reserve);
    // The replaced unit is still there for whoever points at it.
    ASSERT_EQ(army->GetRetiredUnits().size(), 1u);
    EXPECT_EQ(army->GetRetiredUnits()[0], old);
    // The retired unit keeps its index, so for now two units carry index 0. Looking up slot 0
    // gives the summon; the old unit is reached only through the retired list or a pointer held
    // from before.
    EXPECT_EQ(old->GetUnitIndex(), 0);
    EXPECT_TRUE(old->IsGone());
    EXPECT_TRUE(old->IsOutOfAction());
}

TEST_F(CBattleArmyTest, ServerSpawnsAreComputerUnitsOnAFreeSpot)
{
    auto army = MakeArmy(0);
    AddUnit(*army, "", kFootCard, 5000, 5000, 0);
    // The requested point is occupied by the unit above, so the spawn has to end up more than 800
    // away. The four characters in single quotes are one integer that carries the script name,
    // which comes back as the text "orc1".
    CUnitAI* spawned = army->CreateUnitFromCard('orc1', kFootCard, 5, std::vector<float>{5000, 5000}.data(), 2, false);
    ASSERT_NE(spawned, nullptr);
    EXPECT_STREQ(spawned->GetScriptName(), "orc1");
    EXPECT_TRUE(spawned->IsAiControlled());
    EXPECT_TRUE(spawned->IsCommandable());
    EXPECT_FALSE(spawned->IsInReserve());
    EXPECT_EQ(spawned->GetCreationValue(), -1);
    EXPECT_GT(std::hypot(spawned->GetPosition()[0] - 5000.0f, spawned->GetPosition()[1] - 5000.0f), 800.0f);

    CUnitAI* friendly = army->CreateUnitFromCardWithScripts(kFootCard, 5, std::vector<float>{5000, 5000}.data(), 1, 0, false);
    ASSERT_NE(friendly, nullptr);
    EXPECT_EQ(friendly->GetPosition()[0], 5000.0f); // placed without a search
    EXPECT_TRUE(friendly->HasNoCpAccounting());
    EXPECT_TRUE(friendly->IsOrderable());
}

TEST_F(CBattleArmyTest, FreeSpotsAreSearchedOnASpiral)
{
    UseMap({
        "..........",
        "..........",
        "...###....",
        "...###~...",
        "...###....",
        "..........",
    });
    auto army = MakeArmy(0);
    struct Case
    {
        const char* mName;
        float mStart[2];
        bool mFlying;
        bool mFound;
        float mMinMove;
    };
    // One picture cell is 1000 units wide. (4000, 3000) is thus column 4 of row 3, the middle of
    // the walled block, and (6000, 3000) is the cell beside it that stops walkers but not flyers.
    const Case cases[] = {
        {"open start stays", {1000, 1000}, false, true, 0.0f},
        {"walled in moves out", {4000, 3000}, false, true, 1000.0f},
        {"flyer on a ground-blocked cell", {6000, 3000}, true, true, 0.0f},
        {"walker off a ground-blocked cell", {6000, 3000}, false, true, 1000.0f},
    };
    for (const Case& c : cases)
    {
        // The search overwrites the point it is given, so it works on a copy and the start remains
        // for measuring the move.
        float point[2] = {c.mStart[0], c.mStart[1]};
        EXPECT_EQ(army->FindFreePlacement(point, c.mFlying, nullptr, 0, true, nullptr), c.mFound) << c.mName;
        const float moved = std::hypot(point[0] - c.mStart[0], point[1] - c.mStart[1]);
        if (c.mMinMove == 0.0f)
            EXPECT_EQ(moved, 0.0f) << c.mName;
        else
            EXPECT_GE(moved, c.mMinMove) << c.mName;
    }

    // A unit nearer than 800 and a taken cell push the spot away.
    CUnitAI* standing = AddUnit(*army, "", kFootCard, 1000, 1000, 0);
    ASSERT_NE(standing, nullptr);
    // This point is 500 from the standing unit, inside the 800 that must stay free.
    float near[2] = {1500, 1000};
    EXPECT_TRUE(army->FindFreePlacement(near, false, nullptr, 0, true, nullptr));
    EXPECT_GT(std::hypot(near[0] - 1000.0f, near[1] - 1000.0f), 800.0f);
    // Taken points are passed as x, y pairs with their number, here one pair. The search starts
    // exactly on it and must leave it. A point 400 off on both axes, as in the last check, still
    // counts as taken.
    const float taken[2] = {8000, 1000};
    float spot[2] = {8000, 1000};
    EXPECT_TRUE(army->FindFreePlacement(spot, false, taken, 1, false, nullptr));
    EXPECT_FALSE(CBattleArmy::IsPointTaken(spot[0], spot[1], taken, 1));
    EXPECT_TRUE(CBattleArmy::IsPointTaken(8400, 600, taken, 1));
}

TEST_F(CBattleArmyTest, AFullyBlockedMapGivesNoSpotAndKeepsThePoint)
{
    // The rows handed to UseMap are views into this one string; being static, it outlives them
    // all.
    static const std::string row(12, '#');
    UseMap(std::vector<std::string_view>(12, row));
    auto army = MakeArmy(0);
    float point[2] = {5000, 5000};
    // On failure the point is left as it was, so a caller must go by the result: the coordinates
    // alone do not tell a refused spot from a good one.
    EXPECT_FALSE(army->FindFreePlacement(point, false, nullptr, 0, false, nullptr));
    EXPECT_EQ(point[0], 5000.0f);
    EXPECT_EQ(point[1], 5000.0f);
}

TEST_F(CBattleArmyTest, GroupDestinationsKeepTheUnitsApart)
{
    float out[6] = {-1, -1, -1, -1, -1, -1};
    const float none[2] = {0, 0};
    // With no units nothing is written, so the -1 stays.
    LayOutGroupDestinations(none, out, 0, 5000, 5000, 0, 0, 1000, 200);
    EXPECT_EQ(out[0], -1.0f);

    const float one[2] = {3000, 3000};
    // A single unit goes exactly to the target when the last argument is 0. With 200, each axis
    // gets an extra of 0 up to but not including 200.
    LayOutGroupDestinations(one, out, 1, 5000, 6000, 3000, 3000, 1000, 0);
    EXPECT_EQ(out[0], 5000.0f);
    EXPECT_EQ(out[1], 6000.0f);
    LayOutGroupDestinations(one, out, 1, 5000, 6000, 3000, 3000, 1000, 200);
    EXPECT_GE(out[0], 5000.0f);
    EXPECT_LT(out[0], 5200.0f);
    EXPECT_GE(out[1], 6000.0f);
    EXPECT_LT(out[1], 6200.0f);

    // Two units on one point: the second takes another cell of the 2 × 2 grid.
    const float pair[4] = {3000, 3000, 3000, 3000};
    // With a spacing of 1000 the grid's cells lie at 5000 - 500 and 5000 + 500 on each axis. The
    // first unit is pinned to (5500, 5500); the second may take any other cell, so the layout is
    // repeated and only the difference is checked.
    for (int round = 0; round < 8; ++round)
    {
        LayOutGroupDestinations(pair, out, 2, 5000, 5000, 3000, 3000, 1000, 0);
        std::set<std::pair<float, float>> spots = {{out[0], out[1]}, {out[2], out[3]}};
        EXPECT_EQ(spots.size(), 2u);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(out[i] == 4500.0f || out[i] == 5500.0f) << out[i];
        EXPECT_EQ(out[0], 5500.0f); // its own cell: the middle of the spread
        EXPECT_EQ(out[1], 5500.0f);
    }
}

TEST_F(CBattleArmyTest, SurrenderMarksTheFieldedUnitsAndCountsDown)
{
    auto army = MakeArmy(0);
    CUnitAI* fielded = AddUnit(*army, "", kFootCard, 5000, 5000, 0);
    CUnitAI* reserve = AddUnit(*army);
    // Only the unit outside the reserve is marked. The countdown starts at 10 and Update takes off
    // the time passed: 10 - 0.5 = 9.5.
    army->SetSurrendering(1);
    EXPECT_EQ(fielded->GetSurrendering(), 1);
    EXPECT_EQ(reserve->GetSurrendering(), 0);
    EXPECT_FLOAT_EQ(army->GetSurrenderCountdown(), 10.0f);
    army->Update(0.5f);
    EXPECT_FLOAT_EQ(army->GetSurrenderCountdown(), 9.5f);
}

TEST_F(CBattleArmyTest, UpdateParksFallenUnitsOnceTheirTroopsAreGone)
{
    auto army = MakeArmy(0);
    CUnitAI* unit = AddUnit(*army, "", kFootCard, 5000, 5000, 0);
    unit->SetInReserve(false);
    unit->KillUnit();
    unit->SetOutOfAction(true);
    // One step of 1.0 is too short for the unit to be parked; after four more, 5.0 in all, both
    // its position and its server position have been moved away.
    army->Update(1.0f);
    EXPECT_EQ(unit->GetPosition()[0], 5000.0f); // the troops still fade out
    for (int i = 0; i < 4; ++i)
        army->Update(1.0f);
    EXPECT_EQ(unit->GetPosition()[0], CUnitAI::kParkedPosition);
    EXPECT_EQ(unit->GetServerPos()[1], CUnitAI::kParkedPosition);

    CUnitAI* blocked = AddUnit(*army, "", kFootCard, 9000, 9000, 0);
    blocked->SetInReserve(false);
    blocked->SetCommandable(true);
    UnitAction around;
    around.code = UAI_BUILD_PATH_AROUNDBLOCKER;
    blocked->PushAction(around);
    army->Update(0.1f);
    EXPECT_TRUE(Logged("Client: UNIT is Path Blocked\n"));
}

TEST_F(CBattleArmyTest, TheRecordMakesOneUnitPerRecordWithTroops)
{
    BattleArmyRecord record;
    record.armyIndex = 1;
    record.team = 1;
    record.spawnPoint[0] = 8000;
    record.spawnPoint[1] = 8000;
    record.allUnits = &mAllUnits;
    BattleUnitRecord unit;
    unit.cardId = kFootCard;
    unit.troopCount = 4;
    unit.name = "Pikes";
    // The copies are taken after the shared fields are set, so each differs from the first only in
    // what is changed next.
    BattleUnitRecord empty = unit;
    empty.troopCount = 0;
    BattleUnitRecord fielded = unit;
    fielded.inReserve = 0;
    fielded.name = "";
    record.units = {unit, empty, fielded};
    CBattleArmy army(record, nullptr);
    // The record without troops makes no unit and leaves no gap: the third record becomes unit 1.
    // The reserve unit is put at the off-field position, the other at the army's spawn point.
    ASSERT_EQ(army.GetUnitCount(), 2);
    EXPECT_EQ(army.GetUnit(0)->GetName(), "Pikes");
    EXPECT_EQ(army.GetUnit(0)->GetPosition()[0], CBattleArmy::kOffFieldPosition);
    EXPECT_EQ(army.GetUnit(1)->GetName(), "Foot"); // the card's name
    EXPECT_EQ(army.GetUnit(1)->GetPosition()[0], 8000.0f);
    EXPECT_EQ(army.GetUnit(1)->GetArmyIndex(), 1);
    EXPECT_EQ(army.GetUnit(1)->GetTeam(), 1);
    // Creation counts both units here, also the one whose record has inReserve 0.
    EXPECT_EQ(army.GetReserveUnits(), 2);
}
} // namespace
