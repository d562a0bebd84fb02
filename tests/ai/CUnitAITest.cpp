/*
 * Checks a unit as a whole: its stack of action records, the orders and server messages that
 * rewrite that stack, and the walking, formation, separation, teleport and shot rules that act on
 * it. The top record is what the unit does now, so stacks are listed bottom first and a path is
 * pushed last point first. Most tests build units through the fixture, give an order, then either
 * call one step such as MoveStep directly or run whole ticks, and compare the stack, the position
 * or the log. Where formation effects matter, one tick comes first, because it lays the formation
 * out.
 */
#include "source/ai/CUnitAI.h"

#include "tests/ai/UnitFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
using CodeList = std::vector<int>;

// The fields not passed here, such as charge and timer, keep the defaults of UnitAction, so tests
// that need them set them on the returned record before pushing it.
UnitAction Record(int code, float x = 0.0f, float y = 0.0f, int p1 = 0, int p2 = 0)
{
    UnitAction a;
    a.code = code;
    a.x = x;
    a.y = y;
    a.p1 = p1;
    a.p2 = p2;
    return a;
}

class CUnitAITest : public UnitFixture
{
};

// ---------------------------------------------------------------------------------------------
// Data model and action stack

TEST_F(CUnitAITest, AFreshUnitStandsOnOneIdleRecordAndAnEmptyStackStillReadsIdle)
{
    auto unit = MakeUnit(kFootCard, 5, 5000, 5000);
    EXPECT_EQ(Codes(*unit), (CodeList{UAI_IDLE}));
    EXPECT_EQ(unit->GetCurActionIdx(), 0);

    // This pop removes the idle record itself and leaves index -1. The broken condition is logged
    // and does not stop the program, and the readers below answer idle without looking into the
    // empty stack.
    unit->PopAction();
    EXPECT_TRUE(Logged("mCurActionIdx >= 0"));
    EXPECT_EQ(unit->GetCurActionIdx(), -1);
    EXPECT_EQ(unit->GetCurrentActionCode(), UAI_IDLE);
    EXPECT_EQ(unit->GetCurrentAction().code, UAI_IDLE);
    EXPECT_EQ(unit->GetActionAt(0), nullptr);
    EXPECT_FALSE(unit->IsMoving());
    unit->PopAction(); // a second pop of nothing stays harmless
    EXPECT_EQ(unit->GetCurActionIdx(), -1);

    // On the emptied stack the new record becomes the bottom one, so the returned index is 0 and
    // nothing lies at index 1.
    EXPECT_EQ(unit->PushAction(Record(UAI_MOVETODEST, 1, 2)), 0);
    EXPECT_EQ(unit->GetCurrentActionCode(), UAI_MOVETODEST);
    EXPECT_EQ(unit->GetActionAt(1), nullptr);
    EXPECT_EQ(unit->GetActionAt(-1), nullptr);
}

TEST_F(CUnitAITest, PopActionsUntilStopsAtTheCodeOrAtTheIdleRecord)
{
    auto unit = MakeUnit(kFootCard, 5, 5000, 5000);
    unit->PushAction(Record(UAI_GUARD));
    unit->PushAction(Record(UAI_MOVETODEST));
    unit->PushAction(Record(UAI_FACEDIRECTION));
    // The two records above the guard are popped and the guard record itself stays as the current
    // action.
    unit->PopActionsUntil(UAI_GUARD);
    EXPECT_EQ(Codes(*unit), (CodeList{UAI_IDLE, UAI_GUARD}));

    unit->ClearActions(true);
    unit->PushAction(Record(UAI_MOVETODEST));
    // No guard record is on the stack, so popping goes on down to the idle record and ends there.
    // The missing log line proves that the idle record was not popped as well, since that would
    // have left the stack empty.
    unit->PopActionsUntil(UAI_GUARD);
    EXPECT_EQ(Codes(*unit), (CodeList{UAI_IDLE}));
    EXPECT_FALSE(Logged("mCurActionIdx >= 0"));
}

TEST_F(CUnitAITest, ActionNamesAndCodeGroups)
{
    struct Case
    {
        int mCode;
        const char* mName;
        bool mMoving;
        bool mAttacking;
    };
    // The groups do not depend on the names: 4 and 7 have no name and still count as moving. Codes
    // next to a group, such as 28 below 29, and codes outside the table, such as 50 and -1, belong
    // to neither group.
    const Case cases[] = {
        {0, "UAI_INIT", false, false},
        {1, "UAI_IDLE", false, false},
        {4, "Unknown Action 4", true, false},
        {7, "Unknown Action 7", true, false},
        {10, "UAI_MOVEWITHINATKDIST", true, false},
        {17, "UAI_ATTACK", false, true},
        {29, "UAI_ATTACKBUILDING", false, true},
        {28, "Unknown Action 28", false, false},
        {38, "Unknown Action 38", false, false},
        {46, "UAI_DUMB_MOVETO_POS", true, false},
        {49, "UAI_STACKOVERFLOW", false, false},
        {50, "Unknown Action 50", false, false},
        {-1, "Unknown Action -1", false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(CUnitAI::GetActionName(c.mCode), c.mName) << c.mCode;
        EXPECT_EQ(CUnitAI::IsMovingCode(c.mCode), c.mMoving) << c.mCode;
        EXPECT_EQ(CUnitAI::IsAttackingCode(c.mCode), c.mAttacking) << c.mCode;
    }
    // Code 7 moves but a stop leaves the path-walk group; 5 and 8 move without being walked through.
    EXPECT_FALSE(CUnitAI::IsPathWalkCode(7));
    EXPECT_TRUE(CUnitAI::IsStopRemovedCode(7));
    EXPECT_FALSE(CUnitAI::IsPathWalkCode(5));
    EXPECT_FALSE(CUnitAI::IsStopRemovedCode(8));
}

TEST_F(CUnitAITest, DumpActionsLogsEveryRecordBottomFirst)
{
    auto unit = MakeUnit(kFootCard, 5, 5000, 5000);
    // The last number in a dumped line is the charge flag, so this record is charged to make its
    // line end in 1 while the idle line ends in 0.
    UnitAction charged = Record(UAI_MOVETODEST, 1500, 2500);
    charged.charge = 1;
    unit->PushAction(charged);
    unit->DumpActions();
    EXPECT_TRUE(Logged("Action[0]: UAI_IDLE 0.000000:0.000000 0\n"));
    EXPECT_TRUE(Logged("Action[1]: UAI_MOVETODEST 1500.000000:2500.000000 1\n"));
}

TEST_F(CUnitAITest, ConstructionFillsStatisticsAndCapsTheTroopCount)
{
    // One troop more than the limit of 25 is asked for. The broken condition is logged and the
    // unit is still built, with 25 troops.
    auto big = MakeUnit(kFootCard, 26, 5000, 5000);
    EXPECT_TRUE(Logged("count < 26"));
    EXPECT_EQ(big->GetTroopCount(), 25);
    EXPECT_EQ(big->GetTroopsAlive(), 25);
    EXPECT_EQ(big->GetCpUsage(), 1 * 25 + 5);

    CUnitAI::CreateParams params;
    params.cardId = kFootCard;
    params.troopCount = 4;
    // The factor applies to the card's values: 10 hit points become 11, so four troops start with
    // 4 × 11 = 44, and the morale base becomes 55, to which the four troops add 4 for 59.
    params.level = 2; // k = 1.1
    CUnitAI levelled(params, CUnitAI::FindCard(kFootCard, false), nullptr);
    EXPECT_EQ(levelled.GetStats().maxHitPoints, 11);
    EXPECT_EQ(levelled.GetStats().moraleBase, 55);
    EXPECT_FLOAT_EQ(levelled.GetStats().attackRating, 8.8f);
    EXPECT_EQ(levelled.GetStartHitPoints(), 44);
    EXPECT_EQ(levelled.GetHitPoints(), 44);
    EXPECT_FLOAT_EQ(levelled.GetMorale(), 1 * 4 + 55);
    EXPECT_STREQ(levelled.GetScriptName(), "plyr");
    EXPECT_FLOAT_EQ(levelled.GetSpawnGuard(), 2.0f);

    // A spell unit has a single troop whatever count is asked for, here 3.
    auto spell = MakeUnit(kSpellUnitCard, 3, 5000, 5000);
    EXPECT_EQ(spell->GetTroopCount(), 1);
    EXPECT_EQ(spell->GetCpUsage(), 3 + 0 + 5);
    EXPECT_EQ(spell->GetDisplayHandle(), -1);

    // A missing card is no reason to fail: the unit exists with zero troops and the log says why,
    // so later code has to cope with a unit that has no troops.
    CUnitAI missing(params, nullptr, nullptr);
    EXPECT_EQ(missing.GetTroopCount(), 0);
    EXPECT_TRUE(Logged("has no card"));
}

TEST_F(CUnitAITest, TheRankIsTheLastOneTheLevelReached)
{
    struct Case
    {
        int mLevel;
        int mRank;
        float mCooldown;  // taken from the rank at creation
        float mCoolUp;    // when the battle starts
    };
    // Rank thresholds (rank − 1): 0, 2, 4.
    const Case cases[] = {{0, -1, 9, 7}, {1, 0, 11, 1}, {2, 1, 33, 3}, {3, 1, 33, 3}, {4, 2, 55, 5}, {9, 2, 55, 5}};
    // Level 3 reaches the thresholds 0 and 2 but not 4, which gives index 1, and level 9 stays at
    // the last index, 2. Level 0 gets -1 although the first threshold is 0, so a level of zero is
    // no rank at all and its values 9 and 7 come from none of the ranks.
    for (const Case& c : cases)
    {
        CUnitAI::CreateParams params;
        params.cardId = kRankedSpellCard;
        params.troopCount = 1;
        params.level = c.mLevel;
        CUnitAI spell(params, CUnitAI::FindCard(kRankedSpellCard, false), nullptr);
        EXPECT_EQ(spell.GetEffectiveRank(), c.mRank) << c.mLevel;
        EXPECT_FLOAT_EQ(spell.GetStats().cooldown, c.mCooldown) << c.mLevel;
        // The same field is read before and after this call: it holds the creation value first and
        // the battle start value afterwards, 33 and then 3 at level 2.
        spell.ApplyRankStats();
        EXPECT_FLOAT_EQ(spell.GetStats().cooldown, c.mCoolUp) << c.mLevel;
    }
}

TEST_F(CUnitAITest, UnitsFarOffTheMapTickWithoutTouchingIt)
{
    // Parked, gone, and positions no map holds (a server message can carry any float): every
    // cell computed from them is refused.
    const float places[][2] = {{CUnitAI::kParkedPosition, CUnitAI::kParkedPosition},
                               {CUnitAI::kGoneX, CUnitAI::kGoneY},
                               {1.0e12f, -1.0e12f},
                               {-0.4f, 40499.0f},
                               {2000.0f, NAN},
                               {INFINITY, 2000.0f}};
    // With cells of 1000 and halves rounded up, -0.4 falls in cell 0 and 40499 in cell 40, so
    // these two test the edges, while the infinite and not-a-number places test the conversion to
    // a cell.
    for (const auto& at : places)
    {
        auto unit = MakeUnit(kFootCard, 9, at[0], at[1]);
        const float dest[2] = {5000, 5000};
        // Walking, the formation change, the turn and the shot check each work out cells from the
        // unit's position, so every one of them runs for every place.
        unit->OrderMove(dest, false, dest, 1);
        Run(*unit, 5);
        unit->SetFormation(kFormationAggressive);
        unit->SetFacing(45.0f, true);
        Run(*unit, 2);
        const float target[3] = {5000, 5000, 0};
        EXPECT_GE(unit->ShotCheckTo(target), 0);
        float aim[2];
        unit->GetRetreatAim(aim);
        EXPECT_TRUE(aim[0] != 0.0f || aim[1] != 0.0f);
    }
}

TEST(PackTileCoordsTest, PacksWholeCellsWithHalvesRoundedUp)
{
    struct Case
    {
        float mX, mY;
        uint32_t mPacked;
    };
    // The row goes into the upper 16 bits and the column into the lower: 1499 rounds to column 1
    // and 2500 to row 3. The last case needs its limits applied before the conversion, because
    // turning a float that is out of range or not a number into an integer is undefined in C++.
    const Case cases[] = {
        {1499.0f, 2500.0f, (3u << 16) | 1u},
        {0.0f, 0.0f, 0u},
        {499.9f, 500.0f, (1u << 16) | 0u},
        {-2000.0f, 1000.0f, (1u << 16) | 0u},            // below the grid: cell 0
        {1.0e12f, std::nanf(""), 0xFFFFu},                 // cut before any cast
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackTileCoords(c.mX, c.mY), c.mPacked) << c.mX << ", " << c.mY;
}

// ---------------------------------------------------------------------------------------------
// Troops of a unit

TEST_F(CUnitAITest, SetTroopCountRevivesThatShareOfTheDeadInTroopOrder)
{
    struct Case
    {
        float mPercent;
        int mRevived;
    };
    // The share is taken of the five dead and halves are rounded up: 50 percent is 2.5 and revives
    // 3, 10 percent is 0.5 and revives 1, 9 percent is 0.45 and revives none. Values outside 0 to
    // 100 are held to none or all of the dead.
    const Case cases[] = {{50.0f, 3}, {100.0f, 5}, {0.0f, 0}, {10.0f, 1}, {9.0f, 0}, {250.0f, 5}, {-50.0f, 0}};
    for (const Case& c : cases)
    {
        auto unit = MakeUnit(kFootCard, 10, 5000, 5000);
        for (int i : {1, 3, 4, 7, 9})
            unit->KillTroop(i);
        unit->RecountTroops();
        // Every expected number rests on exactly five dead troops, so the test ends here if the
        // kills did not give that.
        ASSERT_EQ(unit->GetTroopsAlive(), 5);
        unit->SetTroopCount(c.mPercent);
        EXPECT_EQ(unit->GetTroopsAlive(), 5 + c.mRevived) << c.mPercent;
        // The first dead troops come back first.
        const int deadOrder[] = {1, 3, 4, 7, 9};
        // The troops with k below the revived count must live: for 50 percent these are 1, 3 and
        // 4, while 7 and 9 stay dead.
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(unit->GetTroop(deadOrder[k])->IsAlive(), k < c.mRevived) << c.mPercent << " troop " << deadOrder[k];
    }
}

TEST_F(CUnitAITest, TroopIndexesOutsideTheTroopsAreRefused)
{
    auto unit = MakeUnit(kFootCard, 5, 5000, 5000);
    EXPECT_EQ(unit->GetTroop(-1), nullptr);
    EXPECT_EQ(unit->GetTroop(5), nullptr);
    EXPECT_TRUE(Logged("GetTroop: index 5 outside the 5 troops"));
    EXPECT_NE(unit->GetTroop(4), nullptr);

    // Indexes outside 0 to 4 are refused here as they are in GetTroop, so these two calls kill
    // nobody, and the third one is the valid kill.
    unit->KillTroop(-1);
    unit->KillTroop(5);
    unit->KillTroop(2);
    EXPECT_TRUE(Logged("Killing Troop[2]...\n"));
    EXPECT_TRUE(Logged("Troop[2] killed.\n"));
    unit->KillUnit();
    EXPECT_EQ(unit->GetTroopsAlive(), 0);
    EXPECT_TRUE(Logged("Unit[0] killed.\n"));
}

TEST_F(CUnitAITest, HealthFractionsOfReserveAndFieldedUnits)
{
    auto unit = MakeUnit(kFootCard, 4, 5000, 5000);
    unit->KillTroop(0);
    unit->RecountTroops();
    // The hit points are set apart from the living troops so that the two fractions differ: 25 of
    // 40 points, against three living troops worth 30 of 40.
    unit->SetHitPoints(25);
    float hp = 0.0f;
    float troops = 0.0f;
    unit->GetHealthFractions(hp, troops);
    EXPECT_FLOAT_EQ(hp, 25.0f / 40.0f);
    EXPECT_FLOAT_EQ(troops, 30.0f / 40.0f);
    // In reserve both fractions read full, although the unit still has a dead troop and lost hit
    // points.
    unit->SetInReserve(true);
    unit->GetHealthFractions(hp, troops);
    EXPECT_FLOAT_EQ(hp, 1.0f);
    EXPECT_FLOAT_EQ(troops, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Orders

TEST_F(CUnitAITest, MoveOrdersSkipTheFirstWaypointOnlyWhenTheSecondIsInPlainSight)
{
    UseMap({
        "..........",
        "..........",
        "..........",
        "....#.....",
        "....#.....",
        "....#.....",
        "..........",
    });
    struct Case
    {
        const char* mName;
        float mStart[2];
        float mPath[6];
        CodeList mCodes;
    };
    // The codes are 1 idle, 2 face a direction and 3 move to a point. In the second case the
    // straight line from (2000, 4000) to (6000, 6000) crosses (4000, 5000), a wall cell, so all
    // three points have to stay.
    const Case cases[] = {
        // The second point is in plain sight: the first waypoint is dropped.
        {"open", {1000, 1000}, {2000, 1000, 3000, 1000, 6000, 1000}, {1, 3, 3, 2}},
        // The wall stands between the unit and the second point.
        {"behind wall", {2000, 4000}, {3000, 6000, 6000, 6000, 6000, 4000}, {1, 3, 3, 3, 2}},
        // The unit stands exactly on the first point: nothing is tested.
        {"on first point", {2000, 1000}, {2000, 1000, 3000, 1000, 6000, 1000}, {1, 3, 3, 3, 2}},
    };
    for (const Case& c : cases)
    {
        auto unit = MakeUnit(kFootCard, 5, c.mStart[0], c.mStart[1]);
        const float dest[2] = {c.mPath[4], c.mPath[5]};
        unit->OrderMove(dest, false, c.mPath, 3);
        // The facing record lies on top, so the unit turns first. Below it the nearest waypoint
        // comes before the farther ones.
        EXPECT_EQ(Codes(*unit), c.mCodes) << c.mName;
        EXPECT_EQ(unit->GetActionAt(1)->x, c.mPath[4]) << c.mName; // last point at the bottom
    }
}

TEST_F(CUnitAITest, AttackOrdersKeepAGuardRecordAndPushTheAttackOfTheUnitsKind)
{
    auto target = MakeUnit(kFootCard, 5, 9000, 5000, 0);
    const float path[4] = {6000, 5000, 8000, 5000};

    auto melee = MakeUnit(kFootCard, 5, 5000, 5000);
    // Of these two records the guard must survive the attack order and the move must go, so that
    // the unit can return to guarding once the attack is popped.
    melee->PushAction(Record(UAI_GUARD));
    melee->PushAction(Record(UAI_MOVETODEST, 7000, 7000));
    melee->OrderAttackUnit(target.get(), true, path, 2, false);
    EXPECT_EQ(Codes(*melee), (CodeList{1, UAI_GUARD, UAI_ATTACK_MELEE, 10, 2}));
    EXPECT_EQ(melee->GetTarget(), target.get());
    EXPECT_EQ(melee->GetActionTargetAt(2).unit, target.get());
    EXPECT_EQ(melee->GetActionAt(2)->p3, 0u); // the wire slot never holds a pointer
    // The facing record on top points at the target itself, which stands at 9000, and not at the
    // last path point at 8000.
    EXPECT_EQ(melee->GetCurrentAction().x, 9000);
    // The second argument of the order asked for a charge, and the flag ends up on the move
    // record.
    EXPECT_EQ(melee->GetActionAt(3)->charge, 1);

    auto archer = MakeUnit(kArcherCard, 5, 5000, 7000);
    archer->OrderAttackUnit(target.get(), false, path, 1, false);
    EXPECT_EQ(Codes(*archer), (CodeList{1, UAI_ATTACK_RANGED, 10, 2}));
}

TEST_F(CUnitAITest, OtherOrdersBuildTheirStacks)
{
    const float path[4] = {6000, 5000, 8000, 5000};
    const float dest[2] = {8000, 5000};

    auto ground = MakeUnit(kArcherCard, 5, 5000, 5000);
    ground->OrderAttackGround(dest, path, 0); // no path: the destination is the ground attacked
    EXPECT_EQ(Codes(*ground), (CodeList{1, UAI_ATTACKGROUND, 2}));
    EXPECT_EQ(ground->GetActionAt(1)->x, 8000);

    auto special = MakeUnit(kFootCard, 5, 5000, 5000);
    special->OrderSpecialAtUnit(0, 3, dest, path, 2);
    // A second special order while the first is still on the stack changes nothing: one special
    // record remains and its p2 is still the 3 of the first order.
    special->OrderSpecialAtUnit(0, 4, dest, path, 2);
    EXPECT_EQ(Codes(*special), (CodeList{1, UAI_SPECIAL_VS_UNIT, 11}));
    EXPECT_EQ(special->GetActionAt(1)->p2, 3);

    auto location = MakeUnit(kFootCard, 5, 5000, 5000);
    location->OrderSpecialAtLocation(path, 1);
    EXPECT_EQ(Codes(*location), (CodeList{1, UAI_SPECIAL_VS_LOCATION}));
    EXPECT_EQ(location->GetActionAt(1)->p1, 6000);
    // Without a path point there is no location to aim at, so the order leaves the stack with its
    // two records.
    location->OrderSpecialAtLocation(path, 0);
    EXPECT_EQ(location->GetActionCount(), 2);
    const float wild[2] = {3.0e10f, std::nanf("")}; // server values no integer holds
    location->OrderSpecialAtLocation(wild, 1);
    // The coordinates are stored as integers: 3.0e10 is above what 32 bits hold and is cut to the
    // largest value, and a value that is not a number becomes 0.
    EXPECT_EQ(location->GetCurrentAction().p1, INT32_MAX);
    EXPECT_EQ(location->GetCurrentAction().p2, 0);

    auto flock = MakeUnit(kFootCard, 5, 5000, 5000);
    UnitAction charged = Record(UAI_MOVETODEST, 1, 1);
    charged.charge = 1;
    flock->PushAction(charged);
    // The flock record takes over the charge flag of the move record below it, so a charging unit
    // keeps charging while it flocks.
    flock->OrderFlock(4000, 4000);
    EXPECT_EQ(Codes(*flock), (CodeList{1, 3, UAI_FLOCK}));
    EXPECT_EQ(flock->GetCurrentAction().charge, 1);

    flock->StartCharge(false);
    EXPECT_EQ(flock->GetActionAt(1)->charge, 0);
    flock->StartCharge(true);
    EXPECT_EQ(flock->GetActionAt(0)->charge, 0); // the bottom record is left alone
    EXPECT_EQ(flock->GetActionAt(2)->charge, 1);
    flock->ClearChargeFlags();
    EXPECT_EQ(flock->GetActionAt(2)->charge, 0);

    flock->PushPathBlocked(nullptr);
    flock->PushAction(Record(UAI_BUILD_PATH_AROUNDBLOCKER));
    // The server's path replaces the blocked record and the request for a path, leaving one record
    // with code 35 for each of the two points, while the flock and move records below stay.
    flock->PushServerPath(UAI_PATH_AROUNDBLOCKER, path, 2, false);
    EXPECT_EQ(Codes(*flock), (CodeList{1, 3, UAI_FLOCK, 35, 35}));
}

TEST_F(CUnitAITest, RetreatRoutAndLeavingTheField)
{
    const float path[2] = {20000, 5000};
    const float dest[2] = {20000, 5000};

    auto fallen = MakeUnit(kFootCard, 5, 5000, 5000);
    // A unit out of action ignores the retreat: its stack stays idle and it does not start to
    // leave.
    fallen->SetOutOfAction(true);
    fallen->OrderRetreat(dest, path, 1);
    EXPECT_EQ(Codes(*fallen), (CodeList{1}));
    EXPECT_FALSE(fallen->IsLeaving());

    auto runner = MakeUnit(kFootCard, 5, 5000, 5000);
    // The unit is made commandable first, so that the check below shows the rout taking command
    // away.
    runner->SetCommandable(true);
    runner->OrderRout(path, 1);
    EXPECT_EQ(Codes(*runner), (CodeList{1, 3, 2}));
    EXPECT_TRUE(runner->IsLeaving());
    EXPECT_TRUE(runner->IsRouted());
    EXPECT_FALSE(runner->IsCommandable());
    EXPECT_FLOAT_EQ(runner->GetLeaveTimer(), 3.0f);

    // A casting lock holds both the action step and the leave countdown.
    runner->SetLockTimer(1.0f);
    Run(*runner, 30);
    EXPECT_FLOAT_EQ(runner->GetLeaveTimer(), 3.0f);
    EXPECT_EQ(runner->GetPosition()[0], 5000.0f);
    // At 60 ticks a second the first 30 use up the rest of the one-second lock, and the next 190
    // last 3.17 seconds, enough for the leave timer of 3 to run out.
    Run(*runner, 30 + 190);
    EXPECT_TRUE(runner->IsGone());
    EXPECT_FALSE(runner->IsLeaving());
    EXPECT_EQ(runner->GetPosition()[0], CUnitAI::kGoneX);
    EXPECT_EQ(runner->GetPosition()[1], CUnitAI::kGoneY);

    auto spell = MakeUnit(kSpellUnitCard, 1, 5000, 5000);
    // A spell unit has no countdown to wait for: its leave timer starts at zero and the first tick
    // removes it.
    spell->OrderLeaveField();
    EXPECT_FLOAT_EQ(spell->GetLeaveTimer(), 0.0f);
    spell->Tick(0.01f);
    EXPECT_TRUE(spell->IsGone());
}

TEST_F(CUnitAITest, ProcessingWaitsUnknownCodesAndTheStackOverflowRecord)
{
    auto unit = MakeUnit(kFootCard, 5, 5000, 5000);
    UnitAction wait = Record(kUaiWait);
    // The first step of 0.03 leaves 0.02 on the timer, so the record stays. The second step passes
    // zero and pops it.
    wait.timer = 0.05f;
    unit->PushAction(wait);
    unit->ProcessAction(0.03f);
    EXPECT_EQ(unit->GetCurrentActionCode(), kUaiWait);
    unit->ProcessAction(0.03f);
    EXPECT_EQ(unit->GetCurrentActionCode(), UAI_IDLE);

    unit->PushAction(Record(38));
    unit->ProcessAction(0.1f);
    EXPECT_TRUE(Logged("Processing unknown Action 38\n"));
    EXPECT_EQ(unit->GetCurrentActionCode(), 38); // kept until an order or stack replaces it
    EXPECT_TRUE(unit->GetTroop(0)->IsHeld());

    // The record with code 38 is still at index 1, so the overflow record lands at index 2.
    // Processing it dumps the stack to the log and keeps the record.
    unit->PushAction(Record(UAI_STACKOVERFLOW));
    unit->ProcessAction(0.1f);
    EXPECT_TRUE(Logged("Action[2]: UAI_STACKOVERFLOW"));

    // This record is done after one step and is popped, which makes the overflow record below it
    // the current action again.
    unit->PushAction(Record(kUaiReachPoint));
    unit->ProcessAction(0.1f);
    EXPECT_EQ(unit->GetCurrentActionCode(), UAI_STACKOVERFLOW);
}

// ---------------------------------------------------------------------------------------------
// The server's stacks

TEST_F(CUnitAITest, ServerStacksAreComparedOnlyWhereBothStacksHoldRecords)
{
    struct Case
    {
        const char* mName;
        std::vector<UnitAction> mServer;
        CodeList mAfter;
        bool mReplaced;
    };
    // The bottom record is idle, as on a real unit, and the walk goes to 7000 before 8000 because
    // the later record is carried out first.
    const std::vector<UnitAction> local = {Record(1), Record(3, 8000, 5000), Record(3, 7000, 5000), Record(2, 8000, 5000)};
    const Case cases[] = {
        {"equal within 1", {Record(1), Record(3, 8000.5f, 5000), Record(3, 7000, 5000.4f), Record(2, 8000, 5000)},
         {1, 3, 3, 2}, false},
        {"other code", {Record(1), Record(4, 8000, 5000), Record(3, 7000, 5000), Record(2, 8000, 5000)},
         {1, 4, 3, 2}, true},
        {"moved 2", {Record(1), Record(3, 8000, 5002), Record(3, 7000, 5000), Record(2, 8000, 5000)},
         {1, 3, 3, 2}, true},
        {"shorter", {Record(1), Record(3, 8000, 5000)}, {1, 3}, false},
        {"longer", {Record(1), Record(3, 8000, 5000), Record(3, 7000, 5000), Record(2, 8000, 5000), Record(48)},
         {1, 3, 3, 2, 48}, true},
        {"empty", {}, {}, true},
    };
    for (const Case& c : cases)
    {
        auto unit = MakeUnit(kFootCard, 5, 5000, 5000);
        unit->ClearActions(true);
        // ClearActions keeps the idle record, so it is popped separately. Otherwise the local
        // list, which brings its own idle record, would stand one index too high for the
        // comparison.
        unit->PopAction();
        for (const UnitAction& a : local)
            unit->PushAction(a);
        unit->SetServerPos(6000, 5000);
        // Differences of 0.5 and 0.4 count as equal, a difference of 2 does not. A shorter server
        // stack that agrees as far as it goes cuts the local one to its length, here two records,
        // and the records that remain are the local ones.
        unit->ApplyUnitStack(c.mServer.data(), static_cast<int>(c.mServer.size()));
        EXPECT_EQ(Codes(*unit), c.mAfter) << c.mName;
        // The server's position is taken over in every case, also when the stacks agree or the
        // server's stack is empty.
        EXPECT_EQ(unit->GetPosition()[0], 6000.0f) << c.mName;
        if (c.mReplaced && c.mServer.size() > 1)
        {
            EXPECT_EQ(unit->GetActionAt(1)->y, c.mServer[1].y) << c.mName;
        }
        else if (!c.mReplaced)
        {
            EXPECT_EQ(unit->GetActionAt(1)->y, 5000.0f) << c.mName; // the local records stay
        }
    }
}

TEST_F(CUnitAITest, ServerStacksAreRefusedWhileLeavingOrWithABadCount)
{
    auto unit = MakeUnit(kFootCard, 5, 5000, 5000);
    const UnitAction server[2] = {Record(1), Record(3, 1, 1)};
    // A negative count is refused before any record is read, so the local stack stays as it was.
    unit->ApplyUnitStack(server, -1);
    EXPECT_TRUE(Logged("refuses a stack of -1 records"));
    EXPECT_EQ(Codes(*unit), (CodeList{1}));
    // From here on the unit is leaving, and even a valid stack must not give it new actions.
    unit->OrderLeaveField();
    unit->ApplyUnitStack(server, 2);
    EXPECT_EQ(Codes(*unit), (CodeList{1}));
}

// ---------------------------------------------------------------------------------------------
// Walking

TEST_F(CUnitAITest, AWalkEndsOnTheDestinationAndTheUnitGoesIdle)
{
    auto unit = MakeUnit(kFootCard, 9, 5000, 5000);
    const float path[4] = {9000, 5000, 9000, 9000};
    const float dest[2] = {9000, 9000};
    unit->OrderMove(dest, false, path, 2);
    const float speed = 10 * CUnitAI::kSpeedScale; // 609.6 world units a second
    Run(*unit, 60);
    // The far corner is in plain sight: the unit walks the diagonal straight away.
    EXPECT_NEAR(std::hypot(unit->GetPosition()[0] - 5000.0f, unit->GetPosition()[1] - 5000.0f), speed, 1.0f);
    // Facing 90 looks along +x and 180 along +y, so the diagonal between them is 135. The
    // tolerance leaves room for the position being off the exact diagonal.
    EXPECT_NEAR(unit->GetFacing(), 135.0f, 5.0f);
    // The whole diagonal is about 5657 long and takes 9.3 seconds at 609.6 a second, so 15 more
    // seconds are ample for the unit to arrive and its troops to gather.
    Run(*unit, 60 * 15);
    EXPECT_EQ(unit->GetPosition()[0], 9000.0f);
    EXPECT_EQ(unit->GetPosition()[1], 9000.0f);
    EXPECT_EQ(Codes(*unit), (CodeList{1}));
    for (int i = 0; i < unit->GetTroopCount(); ++i)
    {
        const float* at = unit->GetTroop(i)->GetPosition();
        EXPECT_LT(std::hypot(at[0] - 9000.0f, at[1] - 9000.0f), 1000.0f) << i;
    }
}

TEST_F(CUnitAITest, AWaypointOnTheUnitIsPoppedWithoutMoving)
{
    auto unit = MakeUnit(kFootCard, 5, 5000, 5000);
    // The distance to this waypoint is zero, which gives no direction to walk in, so the step has
    // to pop it before it works out a heading.
    unit->PushAction(Record(UAI_MOVETODEST, 5000, 5000));
    unit->MoveStep(0.1f);
    EXPECT_EQ(Codes(*unit), (CodeList{1}));
    EXPECT_EQ(unit->GetPosition()[0], 5000.0f);
}

TEST_F(CUnitAITest, FatigueSlowsTheWalk)
{
    struct Case
    {
        float mFatigue;
        float mFactor;
    };
    // A limit belongs to the slower side: 0.51 of the maximum still walks at full speed, while
    // exactly 0.5 already walks at 0.95, which is 579.1 instead of 609.6 in one second.
    const Case cases[] = {{0.51f, 1.0f}, {0.5f, 0.95f}, {0.41f, 0.95f}, {0.4f, 0.9f}, {0.3f, 0.85f},
                          {0.2f, 0.8f}, {0.1f, 0.7f}, {0.0f, 0.7f}};
    for (const Case& c : cases)
    {
        auto unit = MakeUnit(kFootCard, 1, 5000, 5000);
        unit->GetStats().fatigue = unit->GetStats().fatigueMax * c.mFatigue;
        unit->PushAction(Record(UAI_MOVETODEST, 20000, 5000));
        unit->MoveStep(1.0f);
        EXPECT_NEAR(unit->GetPosition()[0] - 5000.0f, 10 * CUnitAI::kSpeedScale * c.mFactor, 0.01f) << c.mFatigue;
    }
}

TEST_F(CUnitAITest, ChargeAndWalkThroughSeveralWaypointsInOneStep)
{
    auto unit = MakeUnit(kFootCard, 1, 5000, 5000);
    // The facing record ends the walk: what is left of the step after the second waypoint is not
    // spent, and the unit stays exactly on that waypoint.
    unit->PushAction(Record(UAI_FACEDIRECTION, 9000, 9000));
    unit->PushAction(Record(UAI_MOVETODEST, 5300, 5400));
    UnitAction first = Record(UAI_MOVETODEST, 5300, 5000);
    first.charge = 1;
    unit->PushAction(first);
    // 609.6 × 1.6 = 975.4 a second: both waypoints (300 + 400) are passed in one second.
    unit->MoveStep(1.0f);
    EXPECT_EQ(Codes(*unit), (CodeList{1, 2}));
    EXPECT_EQ(unit->GetPosition()[0], 5300.0f);
    EXPECT_EQ(unit->GetPosition()[1], 5400.0f);
    EXPECT_FLOAT_EQ(unit->GetHeading()[1], 1.0f);
    // Both values follow the second leg, which runs along +y: the rear point lies 800 behind the
    // unit on that line, at 4600.
    EXPECT_FLOAT_EQ(unit->GetRearPoint()[1], 5400.0f - 800.0f);
}

TEST_F(CUnitAITest, AFlockStepMovesTheUnitButKeepsItsFacing)
{
    auto unit = MakeUnit(kFootCard, 5, 5000, 5000);
    unit->SetFacing(180.0f, false);
    unit->OrderFlock(5000, 6000);
    unit->MoveStep(0.5f);
    EXPECT_NEAR(unit->GetPosition()[1], 5000.0f + 0.5f * 10 * CUnitAI::kSpeedScale, 0.01f);
    EXPECT_EQ(unit->GetFacing(), 180.0f);
    // The first half second covered 304.8 of the 1000, so the remaining 695.2 take about 1.14
    // seconds and two seconds are enough.
    Run(*unit, 120);
    EXPECT_EQ(unit->GetPosition()[1], 6000.0f);
    EXPECT_EQ(unit->GetCurrentActionCode(), UAI_IDLE);
    EXPECT_EQ(unit->GetFacing(), 180.0f);
}

TEST_F(CUnitAITest, TurnsOfMoreThanThirtyDegreesReLayTheTroops)
{
    struct Case
    {
        float mFrom, mTo;
        bool mRelayout;
    };
    // The angle is measured the short way across 0: from 350 to 20 is 30 degrees, which is still
    // allowed, and from 350 to 21 is 31.
    const Case cases[] = {{0, 30, false}, {0, 31, true}, {350, 20, false}, {350, 21, true}, {90, 90, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CUnitAI::NeedsRelayout(c.mFrom, c.mTo), c.mRelayout) << c.mFrom << " -> " << c.mTo;
}

TEST_F(CUnitAITest, GuardFollowsItsUnitAndStopsNearIt)
{
    auto guarded = MakeUnit(kFootCard, 5, 10000, 5000, 1);
    auto guard = MakeUnit(kFootCard, 5, 5000, 5000, 1);
    // The unit to follow is handed over beside the record and not inside it, because the record's
    // own fields are the ones that travel in server stacks.
    UnitActionTarget target;
    target.unit = guarded.get();
    guard->PushAction(Record(UAI_GUARD), target);
    Run(*guard, 3); // steps 0 -> 1 -> 2
    const float before = guard->GetPosition()[0];
    Run(*guard, 60);
    EXPECT_GT(guard->GetPosition()[0], before);
    // Twenty seconds are more than the 5000 between the units need. The guard must then stand
    // between 400 and 1000 short of its unit and keep its guard record, ready to follow again.
    Run(*guard, 60 * 20);
    const float gap = guarded->GetPosition()[0] - guard->GetPosition()[0];
    EXPECT_LT(gap, 1000.0f);
    EXPECT_GT(gap, 400.0f);
    EXPECT_EQ(guard->GetCurrentActionCode(), UAI_GUARD);

    // Once the guarded unit is out of action there is nobody left to follow, and one tick drops
    // the guard record.
    guarded->SetOutOfAction(true);
    guard->Tick(0.1f);
    EXPECT_EQ(guard->GetCurrentActionCode(), UAI_IDLE);
}

TEST_F(CUnitAITest, APathBlockerIsWaitedOutUntilItMovesAway)
{
    auto blocker = MakeUnit(kFootCard, 5, 5500, 5000, 0);
    auto unit = MakeUnit(kFootCard, 5, 5000, 5000);
    unit->PushPathBlocked(blocker.get());
    // The blocker stands 500 away, so the record stays and the unit goes on waiting. A blocked
    // record without a blocker, as at the end of the test, is popped by its first step.
    unit->PathBlockedStep();
    EXPECT_EQ(unit->GetCurrentActionCode(), UAI_PATHBLOCKED);
    blocker->SetPosition(9000, 9000);
    unit->PathBlockedStep();
    EXPECT_EQ(unit->GetCurrentActionCode(), UAI_IDLE);
    unit->PushPathBlocked(nullptr);
    unit->PathBlockedStep();
    EXPECT_EQ(unit->GetCurrentActionCode(), UAI_IDLE);
}

// ---------------------------------------------------------------------------------------------
// Formation

TEST_F(CUnitAITest, FormationEffectsComeAndGoWithTheFormation)
{
    auto unit = MakeUnit(kFootCard, 5, 5000, 5000);
    unit->Tick(0.01f); // the first tick lays the formation out with formation 0
    // This has to be a copy: the stats are changed in place by each formation, and a reference
    // would always show a difference of zero.
    const UnitStats base = unit->GetStats();
    struct Case
    {
        int mFormation;
        float mMorale, mSpeed, mMelee, mRanged, mAttack;
    };
    const Case cases[] = {
        {1, 25.0f, 0.65f, 1.0f, -1.0f, 0.0f},
        {2, -15.0f, 1.15f, -1.0f, 1.0f, 0.0f},
        {3, 0.0f, 1.0f, -1.0f, -1.0f, 4.0f},
        {0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        // Each switch first takes back what the last formation gave. Formation 2 must therefore
        // show -15 morale against the base and not 25 - 15 = 10, and the return to formation 0
        // must leave no trace.
        unit->SetFormation(c.mFormation);
        const UnitStats& now = unit->GetStats();
        EXPECT_EQ(unit->GetFormation(), c.mFormation);
        EXPECT_FLOAT_EQ(now.morale - base.morale, c.mMorale) << c.mFormation;
        EXPECT_FLOAT_EQ(now.speedFactor, c.mSpeed) << c.mFormation;
        EXPECT_FLOAT_EQ(now.meleeDefenseBonus, c.mMelee) << c.mFormation; // 0.25 × defence 4
        EXPECT_FLOAT_EQ(now.rangedDefenseBonus, c.mRanged) << c.mFormation;
        EXPECT_FLOAT_EQ(now.attackRating - base.attackRating, c.mAttack) << c.mFormation;
    }
    unit->SetFormation(7);
    EXPECT_TRUE(Logged("refuses formation 7"));
    EXPECT_EQ(unit->GetFormation(), 0);
}

TEST_F(CUnitAITest, TheTroopsPossibleChooseTheTable)
{
    struct Case
    {
        int32_t mCard;
        int mTroops;
        int mFormation;
        FormationTableId mTable;
    };
    // Two cards with the same five troops get different tables, so it is the number the card
    // allows that decides between large and small, not the number in the field. A unit of one
    // troop takes the single table even in formation 2.
    const Case cases[] = {
        {kFootCard, 5, 0, FormationTableId::kNormalLarge},
        {kPairCard, 5, 0, FormationTableId::kNormalSmall},
        {kFootCard, 5, 2, FormationTableId::kRangedDefenseLarge},
        {kPairCard, 5, 2, FormationTableId::kRangedDefenseSmall},
        {kFootCard, 1, 2, FormationTableId::kSingle},
        {kPairCard, 7, 3, FormationTableId::kAggressive},
    };
    for (const Case& c : cases)
    {
        auto unit = MakeUnit(c.mCard, c.mTroops, 5000, 5000);
        unit->Tick(0.01f);
        unit->SetFormation(c.mFormation);
        // The addresses are compared, not the contents: the unit must point at the shared table
        // itself.
        EXPECT_EQ(unit->GetCurrentFormationTable(), &GetFormationTable(c.mTable)) << c.mCard << " " << c.mFormation;
    }
}

TEST_F(CUnitAITest, AWedgeOfSevenOrSixTroopsCentresOnColumnOne)
{
    for (int troops : {7, 6})
    {
        auto unit = MakeUnit(kFootCard, troops, 5000, 5000);
        unit->Tick(0.01f);
        unit->SetFormation(kFormationAggressive);
        unit->Tick(0.01f); // troops the turn left on closed wedge cells find open ones
        EXPECT_FLOAT_EQ(unit->GetFormationCentreRow(), 0.0f) << troops;
        EXPECT_FLOAT_EQ(unit->GetFormationCentreColumn(), 1.0f) << troops;
        // On the open cells of the wedge the first index is at most the second, so this shows that
        // no troop was left on a closed cell.
        for (int t = 0; t < troops; ++t)
            EXPECT_LE(unit->GetTroopCells()[t].first, unit->GetTroopCells()[t].second) << troops << " troop " << t;
    }
}

TEST_F(CUnitAITest, LosingTroopsReCentresTheFormation)
{
    auto unit = MakeUnit(kFootCard, 20, 5000, 5000);
    unit->Tick(0.01f);
    EXPECT_FLOAT_EQ(unit->GetFormationCentreColumn(), 0.5f); // (20 / 8 − 1) / 2
    for (int i = 0; i < 12; ++i)
        unit->KillTroop(i);
    // The kills alone do not move the centre, the next tick does. Eight troops are left and fill
    // one column: (8 / 8 - 1) / 2 = 0, with the row centre at (8 - 1) / 2 = 3.5.
    unit->Tick(0.01f);
    EXPECT_FLOAT_EQ(unit->GetFormationCentreColumn(), 0.0f);
    EXPECT_FLOAT_EQ(unit->GetFormationCentreRow(), 3.5f);
}

TEST_F(CUnitAITest, NoTroopSlotStaysOnABlockedCell)
{
    UseMap({
        "..........",
        "..........",
        "..........",
        "...###....",
        "..........",
        "..........",
        "..........",
    });
    // Slot columns 2 and 3 of the 8 × 4 grid fall on the blocked row.
    auto unit = MakeUnit(kFootCard, 20, 4000, 2300);
    Run(*unit, 3);
    int open = 0;
    for (int t = 0; t < unit->GetTroopCount(); ++t)
    {
        // Slot targets are offsets from the unit, so its position is added before the map is asked
        // about the cell.
        const auto& offset = unit->GetSlotTargets()[t];
        const float x = unit->GetPosition()[0] + offset.first;
        const float y = unit->GetPosition()[1] + offset.second;
        EXPECT_TRUE(IsCellOpen(*mMap, x, y, false)) << "troop " << t << " at " << x << ", " << y;
        const auto cell = unit->GetTroopCells()[t];
        EXPECT_TRUE(unit->IsSlotCellOpen(cell.first, cell.second)) << "troop " << t;
        open += unit->IsSlotCellOpen(cell.first, cell.second) ? 1 : 0;
    }
    EXPECT_EQ(open, 20);
    // The grid counts every living troop once.
    int counted = 0;
    // The sum catches a troop that moved to another cell without being taken out of its old one,
    // or that was dropped on the way.
    for (const auto& row : unit->GetSlotGrid())
        for (int n : row)
            counted += n;
    EXPECT_EQ(counted, 20);
}

TEST_F(CUnitAITest, TroopsSharingASlotAreNotSpreadIntoABlockedCell)
{
    UseMap({
        "..........",
        "..........",
        "..........",
        "##########",
        "..........",
        "..........",
    });
    // 25 troops in 16 open slots share cells; along the wall some spreads would cross it.
    int checked = 0;
    // The unit moves towards the wall, whose cells begin at 2500, in steps of 10. Multiples of 10
    // of this size are exact in a float, so 2400 is included and there are 41 positions.
    for (float y = 2000.0f; y <= 2400.0f; y += 10.0f)
    {
        auto unit = MakeUnit(kFootCard, 25, 5000, y);
        unit->Tick(0.01f);
        for (int t = 0; t < unit->GetTroopCount(); ++t)
        {
            const auto& offset = unit->GetSlotTargets()[t];
            EXPECT_TRUE(IsCellOpen(*mMap, 5000.0f + offset.first, y + offset.second, false))
                << "unit at y " << y << ", troop " << t;
            ++checked;
        }
    }
    // The total proves that every position and every troop was looked at, as an empty loop would
    // pass without checking anything.
    EXPECT_EQ(checked, 41 * 25);
}

// ---------------------------------------------------------------------------------------------
// Separation, teleport, retreat aim

TEST_F(CUnitAITest, UnitsOnOnePointArePushedApartByFiveHundredInTotal)
{
    auto a = MakeUnit(kFootCard, 5, 5000, 5000);
    auto b = MakeUnit(kFootCard, 5, 5000, 5000);
    // Two units on the same point have no direction between them, so one has to be chosen. The
    // test checks the length and that the pushes are opposite, and leaves the direction open.
    a->SeparateFrom(*b);
    const float* pa = a->GetSeparation();
    const float* pb = b->GetSeparation();
    EXPECT_NEAR(std::hypot(pa[0] - pb[0], pa[1] - pb[1]), 1000.0f, 0.01f);
    EXPECT_NEAR(pa[0], -pb[0], 0.001f);

    struct Case
    {
        float mGap;
        float mPush;
    };
    // Each unit is pushed by the full 500 minus the gap: 200 each at a gap of 300, and 500 each on
    // the same point, which is the 1000 between them checked above. From 500 on there is no push.
    const Case cases[] = {{300.0f, 200.0f}, {500.0f, 0.0f}, {600.0f, 0.0f}};
    for (const Case& c : cases)
    {
        auto left = MakeUnit(kFootCard, 5, 5000, 5000);
        auto right = MakeUnit(kFootCard, 5, 5000 + c.mGap, 5000);
        left->SeparateFrom(*right);
        EXPECT_FLOAT_EQ(left->GetSeparation()[0], -c.mPush) << c.mGap;
        EXPECT_FLOAT_EQ(right->GetSeparation()[0], c.mPush) << c.mGap;
    }
    auto flyer = MakeUnit(kFlyerCard, 5, 5000, 5000);
    auto walker = MakeUnit(kFootCard, 5, 5000, 5000);
    // A flyer and a walker may share a place, so no push arises although both stand on one point.
    flyer->SeparateFrom(*walker);
    EXPECT_EQ(flyer->GetSeparation()[0], 0.0f);
}

TEST_F(CUnitAITest, SeparationMovesOntoOpenCellsOnly)
{
    UseMap({
        ".....",
        "..#..",
        ".....",
    });
    auto a = MakeUnit(kFootCard, 5, 1400, 1000);
    auto b = MakeUnit(kFootCard, 5, 1200, 1000);
    a->SeparateFrom(*b);
    // One call moves a unit by 100 here: b goes from 1200 to 1100 although its gap of 200 stores a
    // push of 300. The same 100 would take a to 1500, which rounds to the blocked column 2, so it
    // stays where it is.
    a->ApplySeparation(false); // pushed towards +x, into the blocked cell (2, 2)
    EXPECT_EQ(a->GetResolvedPos()[0], 1400.0f);
    b->ApplySeparation(false);
    EXPECT_EQ(b->GetResolvedPos()[0], 1100.0f);
}

TEST_F(CUnitAITest, TeleportsHopAndLandWithASpawnGuard)
{
    auto unit = MakeUnit(kFootCard, 5, 5000, 5000);
    const float dest[2] = {9000, 5000};
    // A duration of zero must not be divided by. The teleport is completed in the next tick, which
    // also sets the spawn guard.
    unit->StartTeleport(dest, 0.0f);
    unit->Tick(1.0f / 60.0f);
    EXPECT_FALSE(unit->IsTeleporting());
    EXPECT_EQ(unit->GetPosition()[0], 9000.0f);
    EXPECT_FLOAT_EQ(unit->GetSpawnGuard(), 1.25f);

    // The array is gone at the end of this statement while the hop lasts two more seconds, so
    // StartTeleport has to copy the destination and must not keep the pointer.
    unit->StartTeleport(std::array<float, 2>{5000, 5000}.data(), 2.0f);
    unit->Tick(1.0f);
    // Half of the time is over, so the unit is halfway between 9000 and 5000 and 25 up. On landing
    // the height must be back at exactly zero.
    EXPECT_NEAR(unit->GetPosition()[0], 7000.0f, 0.01f);
    EXPECT_NEAR(unit->GetHopHeight(), 25.0f, 0.001f);
    unit->Tick(1.0f);
    EXPECT_EQ(unit->GetPosition()[0], 5000.0f);
    EXPECT_EQ(unit->GetHopHeight(), 0.0f);
}

TEST_F(CUnitAITest, ScriptTeleportsGoToAPointOrANamedMapObject)
{
    // The area spans the cells 10 to 14 and 20 to 23. Its centre is (12, 21.5), which is the point
    // (12000, 21500) at 1000 units a cell.
    MapArea area{};
    area.mX1 = 10;
    area.mY1 = 20;
    area.mX2 = 14;
    area.mY2 = 23;
    // The id packs four characters into one integer, which is why a longer name such as gatehouse
    // finds the same object by its first four.
    area.mId = 'gate';
    mMap->GetAreas().push_back(area);
    struct Case
    {
        const char* mName;
        const char* mObject;   // null: to the point (12000, 6000)
        float mSeconds;
        bool mLands;
        float mX, mY;
    };
    const Case cases[] = {
        {"named object", "gate", 0.0f, true, 12000.0f, 21500.0f},
        {"name longer than four", "gatehouse", 0.0f, true, 12000.0f, 21500.0f},
        {"unknown object", "moat", 0.0f, false, 5000.0f, 5000.0f},
        {"point at once", nullptr, 0.0f, true, 12000.0f, 6000.0f},
        {"point over a second", nullptr, 1.0f, true, 12000.0f, 6000.0f},
    };
    for (const Case& c : cases)
    {
        auto unit = MakeUnit(kFootCard, 5, 5000, 5000);
        const float path[2] = {9000, 9000};
        // The unit is given a walk first, so that the idle check below shows that a teleport by
        // name halts it. This holds for the unknown name too, where the unit then stays at 5000.
        unit->OrderMove(path, false, path, 1);
        if (c.mObject != nullptr)
            unit->ScriptTeleport(c.mObject);
        else if (c.mSeconds > 0.0f)
            unit->ScriptTeleport(12000.0f, 6000.0f, c.mSeconds);
        else
            unit->ScriptTeleport(12000.0f, 6000.0f);
        if (c.mObject != nullptr)
        {
            EXPECT_EQ(unit->GetCurrentActionCode(), UAI_IDLE) << c.mName << ": the unit halts first";
        }
        EXPECT_EQ(unit->IsTeleporting(), c.mLands) << c.mName;
        // The two extra ticks complete the teleports without a duration and make up for rounding
        // in the one that lasts a second.
        Run(*unit, static_cast<int>(c.mSeconds * 60.0f) + 2);
        EXPECT_FALSE(unit->IsTeleporting()) << c.mName;
        EXPECT_NEAR(unit->GetPosition()[0], c.mX, 0.01f) << c.mName;
        EXPECT_NEAR(unit->GetPosition()[1], c.mY, 0.01f) << c.mName;
    }
    EXPECT_TRUE(Logged("ScriptTeleport: no map object named moat"));
}

TEST_F(CUnitAITest, AnAttackingUnitPushedApartTurnsAboutItsTargetInsteadOfLeavingItsReach)
{
    struct Case
    {
        const char* mName;
        float mFrom;          // distance of the unit from its target (along +x)
        bool mBuilding;       // a building attack: the record's point is the target
        float mAfter;         // distance from the target afterwards
        bool mSideways;       // moved off the line to the target (turned)
    };
    // The archer's reach is 2,000; the push is 100 long.
    const Case cases[] = {
        {"pushed out of reach", 1950.0f, false, 1950.0f, true},
        {"staying in reach", 1000.0f, false, 1095.0f, false},
        {"building pushed out of reach", 1950.0f, true, 1950.0f, true},
    };
    for (const Case& c : cases)
    {
        auto target = MakeUnit(kFootCard, 5, 10000, 10000, 2);
        auto archer = MakeUnit(kArcherCard, 5, 10000 + c.mFrom, 10000);
        // The pusher stands 150 nearer to the target and 50 to the side, so the push goes mostly
        // away from the target and slightly towards +y.
        auto pusher = MakeUnit(kArcherCard, 5, 10000 + c.mFrom - 150.0f, 9950);
        if (c.mBuilding)
        {
            UnitAction record = Record(UAI_ATTACKBUILDING, 10000, 10000);
            archer->PushAction(record);
        }
        else
        {
            archer->OrderAttackUnit(target.get(), false, nullptr, 0, false);
            // The order leaves a facing record on top. It is popped so that the attack is the
            // current action, which the reach rule asks for.
            archer->PopAction();
        }
        ASSERT_TRUE(archer->IsAttacking()) << c.mName;
        pusher->SeparateFrom(*archer);
        // From 1000 the push ends at about (1095, 32), still in reach, and is applied as it is.
        // From 1950 it would end near 2045, beyond 2000, so the unit moves the same 100 along the
        // circle about its target and keeps its distance.
        archer->ApplySeparation(false);
        const float* at = archer->GetResolvedPos();
        EXPECT_NEAR(std::hypot(at[0] - 10000.0f, at[1] - 10000.0f), c.mAfter, 1.0f) << c.mName;
        EXPECT_GT(at[1], 10000.0f) << c.mName << ": towards the side the push came from";
        if (c.mSideways)
        {
            // An arc of 100 on a circle of radius 1950 is an angle of 100 / 1950, whose sine times
            // the radius gives a sideways move of about 99.96.
            EXPECT_NEAR(at[1] - 10000.0f, c.mFrom * std::sin(100.0f / c.mFrom), 0.5f) << c.mName;
        }
    }
}

TEST_F(CUnitAITest, TheRetreatAimIsNeverAZeroVector)
{
    struct Case
    {
        float mFacing;
        float mAim[2];
    };
    // A unit that has not walked yet has no rear point to use, so the aim is the unit vector
    // opposite to its facing: facing 90 looks along +x and gives (-1, 0).
    const Case cases[] = {{0.0f, {0.0f, 1.0f}}, {90.0f, {-1.0f, 0.0f}}, {180.0f, {0.0f, -1.0f}}};
    for (const Case& c : cases)
    {
        auto unit = MakeUnit(kFootCard, 5, 5000, 5000);
        unit->SetFacing(c.mFacing, false);
        float aim[2];
        unit->GetRetreatAim(aim);
        EXPECT_NEAR(aim[0], c.mAim[0], 1e-5f) << c.mFacing;
        EXPECT_NEAR(aim[1], c.mAim[1], 1e-5f) << c.mFacing;
    }
    auto walker = MakeUnit(kFootCard, 5, 5000, 5000);
    walker->PushAction(Record(UAI_MOVETODEST, 9000, 5000));
    walker->MoveStep(0.5f);
    float aim[2];
    walker->GetRetreatAim(aim);
    EXPECT_FLOAT_EQ(aim[0], -800.0f); // the rear point, behind the last step
    EXPECT_FLOAT_EQ(aim[1], 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Shots and specials

TEST_F(CUnitAITest, ShotChecksTellLineArcAndBlocked)
{
    struct Case
    {
        const char* mName;
        int8_t mHill;     // height steps of the cell between the two
        int mResult;
    };
    // Archer (range 20, shot height 2 → starts 100 up) at cell 2, target at cell 4; the hill at
    // cell 3: the line there is at 50, the arc 350 higher at most.
    const Case cases[] = {{"flat", 0, 2}, {"over the line, under the arc", 2, 1},
                          {"over the arc", 6, 0}};
    for (const Case& c : cases)
    {
        // The hill is written into the fixture's map and replaced by each case, so the height of 6
        // from the last case is still there for the checks after the loop.
        mMap->GetCell(3, 2)->mHeight = c.mHill;
        auto archer = MakeUnit(kArcherCard, 5, 2000, 2000);
        const float target[3] = {4000, 2000, 0};
        EXPECT_EQ(archer->ShotCheckTo(target), c.mResult) << c.mName;
    }
    auto archer = MakeUnit(kArcherCard, 5, 2000, 2000);
    const float same[3] = {2300, 1800, 0};
    // Shooter and target both round to cell (2, 2), so no cell lies between them and the hill left
    // on cell 3 does not matter.
    EXPECT_EQ(archer->ShotCheckTo(same), 2);
    // A parabola that starts and ends at the same height, d apart, and rises by h in the middle
    // has the factor -4h / d² on its square term. The archer rises 300 over its reach of 2000, the
    // footman 75 over 500.
    EXPECT_FLOAT_EQ(archer->GetArcCurvature(), -4.0f * 300.0f / (2000.0f * 2000.0f));
    auto foot = MakeUnit(kFootCard, 5, 2000, 2000);
    EXPECT_FLOAT_EQ(foot->GetArcCurvature(), -4.0f * 75.0f / (500.0f * 500.0f));
}

TEST_F(CUnitAITest, ASpecialIsReadyWhenItsCooldownRanOutAndTheUnitStays)
{
    auto unit = MakeUnit(kFootCard, 5, 5000, 5000);
    EXPECT_TRUE(unit->IsSpecialReady());
    unit->SetSpecialCooldown(0.5f);
    EXPECT_FALSE(unit->IsSpecialReady());
    // Half a second is 30 ticks. One more makes sure that rounding in the summed steps does not
    // leave a trace of the cooldown.
    Run(*unit, 31);
    EXPECT_TRUE(unit->IsSpecialReady());
    unit->OrderLeaveField();
    EXPECT_FALSE(unit->IsSpecialReady());
    auto spell = MakeUnit(kSpellUnitCard, 1, 5000, 5000);
    // For a spell unit the cooldown in its stats counts as well, so it is not ready although no
    // special has been used.
    spell->GetStats().cooldown = 1.0f;
    EXPECT_FALSE(spell->IsSpecialReady());
}

TEST_F(CUnitAITest, ASpecialsCooldownIsTheRanksOnceTheLevelReachesOne)
{
    struct Case
    {
        int mLevel;
        float mCooldown;
    };
    // Ranks 1, 3 and 5 with cooldowns 11, 33 and 55; level 0 has no rank and takes the card's 0.
    const Case cases[] = {{0, 0.0f}, {1, 11.0f}, {2, 33.0f}, {4, 55.0f}};
    for (const Case& c : cases)
    {
        auto unit = MakeUnit(kRankedSpellCard, 1, 5000, 5000);
        // The level is changed after the unit was built, so the rank has to be looked up when the
        // special is used and not once at creation. Level 2 already reaches rank 3 and its 33
        // seconds.
        unit->SetLevel(c.mLevel);
        const float point[2] = {6000, 5000};
        unit->UseSpecialAtLocation(point);
        EXPECT_FLOAT_EQ(unit->GetSpecialCooldown(), c.mCooldown) << c.mLevel;
        // Still cooling: a second use changes nothing.
        unit->UseSpecialAtLocation(point);
        EXPECT_FLOAT_EQ(unit->GetSpecialCooldown(), c.mCooldown) << c.mLevel;
    }
}
} // namespace
