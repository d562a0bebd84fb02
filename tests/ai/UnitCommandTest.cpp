// Unit commands through the battle world, special area effects and summons.
#include "source/ai/BattleBuilding.h"
#include "source/ai/CBattleArmy.h"
#include "source/ai/CUnitAI.h"
#include "source/sharedNetwork/CardDef.h"
#include "tests/ai/BattleWorldFixture.h"

#include <string>

namespace
{
// Sends commands and specials to mWorld, then checks the units, the armies and the texts that the
// display recorded. The tests do not clear those texts, so a count covers everything shown since
// the test began.
class UnitCommandTest : public BattleWorldFixture
{
protected:
    // Compares the whole key. A count that stays at 1 after the same command was sent twice shows
    // that the second one added no text.
    int TextsWith(const std::string& key) const
    {
        int count = 0;
        for (const auto& text : mDisplay.mFloatingTexts)
            count += text.mText == key ? 1 : 0;
        return count;
    }
    // Gives the unit one path point 3000 to the right of where it stands at the time of the call.
    // What p1 and p2 mean depends on the code: a formation in p1 for 22, an army and a unit index
    // for 17.
    void Command(CUnitAI* unit, int32_t code, bool charge = false, int32_t p1 = 0, int32_t p2 = 0)
    {
        const float path[2] = {unit->GetPosition()[0] + 3000.0f, unit->GetPosition()[1]};
        mWorld->DoUnitCommand(unit, code, charge, path, 1, false, p1, p2);
    }
};

TEST_F(UnitCommandTest, FormationCommandWithTheCurrentFormationChangesNothing)
{
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 10000.0f, 10000.0f);
    // Read from the unit rather than written as a number, so the first command really asks for no
    // change. The next command asks for 3, which has to differ from this value for its text to
    // appear.
    const int current = unit->GetFormation();
    Command(unit, 22, false, current);
    EXPECT_TRUE(mDisplay.mFloatingTexts.empty());
    Command(unit, 22, false, 3);
    EXPECT_EQ(unit->GetFormation(), 3);
    EXPECT_EQ(TextsWith("$Gui.Battle.Formations.Aggressive"), 1);
    // Another army's unit changes without a text.
    CUnitAI* other = AddFieldedUnit(1, kMeleeCard, 20000.0f, 10000.0f);
    Command(other, 22, false, 1);
    EXPECT_EQ(other->GetFormation(), 1);
    EXPECT_EQ(mDisplay.mFloatingTexts.size(), 1u);
}

TEST_F(UnitCommandTest, RetreatRefundsCommandPointsOnce)
{
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 10000.0f, 10000.0f);
    CBattleArmy* army = mArmies[0];
    // Read after the unit was fielded, so the unit's own share is part of the total.
    const int used = army->GetUsedCP();
    Command(unit, 23);
    Command(unit, 23);
    // Two retreats give back one share. A second refund would leave the total lower by twice the
    // unit's cost.
    EXPECT_EQ(army->GetUsedCP(), used - unit->GetCpUsage());
    EXPECT_TRUE(unit->IsOutOfAction());
    EXPECT_TRUE(unit->IsLeaving());
    EXPECT_FALSE(unit->IsGone()) << "a gone unit would stop instead of leaving";
    EXPECT_EQ(TextsWith("$Gui.Battle.Retreat!"), 1);

    CUnitAI* free = AddFieldedUnit(0, kMeleeCard, 20000.0f, 10000.0f);
    free->SetNoCpAccounting(true);
    // Taken with the unit already fielded and marked, so only the retreat could still move the
    // total.
    const int before = army->GetUsedCP();
    Command(free, 23);
    EXPECT_EQ(army->GetUsedCP(), before);
    EXPECT_TRUE(free->IsOutOfAction());
}

TEST_F(UnitCommandTest, ChargeTextOnlyWhenTheUnitWasNotChargingYet)
{
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 10000.0f, 10000.0f);
    Command(unit, 6, true);
    // Checked before any update, so the text comes from the command itself and not from the charge
    // getting under way.
    EXPECT_EQ(TextsWith("$Gui.Battle.Charge!"), 1);
    // The charge may need an update to begin, so up to three frames are allowed. The assert after
    // the loop matters: a unit that is not charging yet would get the text again, and the last
    // count would fail for the wrong reason.
    for (int i = 0; i < 3 && !unit->IsCharging(); ++i)
        mWorld->Update(1.0f / 30.0f);
    ASSERT_TRUE(unit->IsCharging());
    Command(unit, 6, true);
    EXPECT_EQ(TextsWith("$Gui.Battle.Charge!"), 1);
}

TEST_F(UnitCommandTest, UnknownCodesAndMissingTargetsGiveNoOrder)
{
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 10000.0f, 10000.0f);
    EXPECT_EQ(mWorld->DoUnitCommand(unit, 99, false, nullptr, 0, false), 0);
    EXPECT_EQ(mWorld->DoUnitCommand(nullptr, 3, false, nullptr, 0, false), 0);
    EXPECT_EQ(mWorld->DoUnitCommand(unit, 3, false, nullptr, 5, false), 0) << "points missing";
    // Army 9 and index 0 lead to no unit, so no target is set. The same code with army 1 and the
    // enemy's own index then sets one, which shows that the pair made the difference.
    Command(unit, 17, false, 9, 0);
    EXPECT_EQ(unit->GetTarget(), nullptr);
    CUnitAI* enemy = AddFieldedUnit(1, kMeleeCard, 14000.0f, 10000.0f);
    Command(unit, 17, false, 1, enemy->GetUnitIndex());
    EXPECT_EQ(unit->GetTarget(), enemy);
    // The same code sent twice gives stance 3 and then 1, so it switches the stance instead of
    // setting a fixed one.
    Command(unit, 50);
    EXPECT_EQ(unit->GetStance(), 3);
    Command(unit, 50);
    EXPECT_EQ(unit->GetStance(), 1);
}

TEST_F(UnitCommandTest, SpecialWithoutRadiusOrRangeGoesOnTheCasterAlone)
{
    CUnitAI* caster = AddFieldedUnit(0, kSpecialCard, 10000.0f, 10000.0f);
    // This friend stands exactly on the target point, so a choice by distance from the point would
    // take it and not the caster.
    AddFieldedUnit(0, kMeleeCard, 10100.0f, 10000.0f);
    const float point[2] = {10100.0f, 10000.0f};
    mWorld->ApplySpecialAbility(*caster, point);
    ASSERT_EQ(caster->GetSpellEffects().size(), 1u);
    const SpellEffect& effect = caster->GetSpellEffects()[0];
    EXPECT_EQ(effect.state, 1);
    EXPECT_EQ(effect.power, 1);
    EXPECT_EQ(effect.rank, caster->GetEffectiveRank());
    EXPECT_EQ(effect.effectId, 0) << "no effect shown on the caster";
}

TEST_F(UnitCommandTest, SpecialRangeWithoutRadiusTakesTheUnitNearestThePoint)
{
    CUnitAI* caster = AddFieldedUnit(0, kSpecialRangeCard, 10000.0f, 10000.0f);
    // The three enemies are 500, 800 and 1500 from the point. Seen from the caster the second one
    // is closer than the first, about 10032 against 10500, so measuring from the caster would give
    // another answer.
    CUnitAI* near = AddFieldedUnit(1, kMeleeCard, 20500.0f, 10000.0f);
    CUnitAI* farther = AddFieldedUnit(1, kMeleeCard, 20000.0f, 10800.0f);
    CUnitAI* beyond = AddFieldedUnit(1, kMeleeCard, 21500.0f, 10000.0f);
    const float point[2] = {20000.0f, 10000.0f};
    // Starts as true, so the check below proves that the call wrote false.
    bool onCaster = true;
    const std::vector<CUnitAI*> taken = mWorld->SelectAreaTargets(*caster, point, true, &onCaster);
    EXPECT_FALSE(onCaster);
    EXPECT_EQ(taken, std::vector<CUnitAI*>{near});
    (void)farther;
    (void)beyond;
}

TEST_F(UnitCommandTest, HealSpecialReachesItsTeamAndShowsTheEffect)
{
    CUnitAI* healer = AddFieldedUnit(0, kHealerCard, 10000.0f, 10000.0f);
    CUnitAI* friendUnit = AddFieldedUnit(0, kMeleeCard, 10800.0f, 10000.0f);
    // At 500 from the point the enemy is closer than the friend at 800, so distance cannot be what
    // keeps it out. The distant unit is on the healer's team but 3000 away.
    CUnitAI* enemy = AddFieldedUnit(1, kMeleeCard, 10500.0f, 10000.0f);
    CUnitAI* distant = AddFieldedUnit(0, kMeleeCard, 13000.0f, 10000.0f);
    const float point[2] = {10000.0f, 10000.0f};
    mWorld->ApplySpecialAbility(*healer, point);
    EXPECT_FLOAT_EQ(healer->GetStats().cooldown, 9.0f);
    ASSERT_EQ(friendUnit->GetSpellEffects().size(), 1u);
    EXPECT_TRUE(enemy->GetSpellEffects().empty());
    EXPECT_TRUE(distant->GetSpellEffects().empty());
    const SpellEffect& effect = friendUnit->GetSpellEffects()[0];
    EXPECT_EQ(effect.caster, healer);
    EXPECT_EQ(effect.rank, -1);
    EXPECT_FLOAT_EQ(effect.period, 4.0f);
    EXPECT_GT(effect.effectId, 0);
    EXPECT_EQ(TextsWith("$Spells.Heal"), 2) << "the healer and its friend";

    // Both are read with the effect attached but not yet ticked, since the bonus arrives with the
    // ticks.
    const int maxHp = friendUnit->GetStats().maxHitPoints;
    const float morale = friendUnit->GetMorale();
    for (int i = 0; i < 3; ++i)
        friendUnit->TickSpellEffects(0.1f);
    EXPECT_EQ(friendUnit->GetStats().maxHitPoints, maxHp + 2);
    EXPECT_FLOAT_EQ(friendUnit->GetMorale(), morale + 3.0f);
    // The period ends the effect and takes the hit points back.
    for (int i = 0; i < 60; ++i)
        friendUnit->TickSpellEffects(0.1f);
    // 3 and 60 ticks of 0.1 make 6.3 seconds, past the period of 4. The ended effect keeps its
    // place in the list with state 0, so entry 0 can still be read.
    EXPECT_EQ(friendUnit->GetSpellEffects()[0].state, 0);
    EXPECT_EQ(friendUnit->GetStats().maxHitPoints, maxHp);
}

// The server names the building of an enter or attack command by its id; an id the world does
// not know gives no order and leaves the unit's stack alone.
TEST_F(UnitCommandTest, BuildingCommandsFindTheirBuildingByItsId)
{
    BUILDING* hut = mWorld->SpawnBuilding(kHutType, 14, 10, 1, 31, 0, 0);
    ASSERT_NE(hut, nullptr);
    const struct
    {
        int32_t mCommand;
        int32_t mId;
        bool mOrdered;
    } cases[] = {{28, 31, true}, {29, 31, true}, {30, 31, true}, {28, 99, false}, {29, 99, false}};
    // Raised before use, so the units stand at y 7000, 9000 and on to 15000. Each case has its own
    // unit, so orders from an earlier case cannot be mistaken for new ones.
    float y = 5000.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mCommand << " for building " << c.mId);
        y += 2000.0f;
        CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 5000.0f, y);
        const int before = unit->GetActionCount();
        const float path[2] = {9000.0f, 10000.0f};
        // The answer is 1 for an unknown id too, so it does not tell whether an order was given.
        // The unit's actions do, and they carry the same number as the command.
        EXPECT_EQ(mWorld->DoUnitCommand(unit, c.mCommand, false, path, 1, false, 1, c.mId), 1);
        EXPECT_EQ(unit->HasAction(c.mCommand), c.mOrdered);
        if (!c.mOrdered)
        {
            EXPECT_EQ(unit->GetActionCount(), before);
        }
    }
}

// The count is 25 divided by the cost, rounded down and at least 1: 25 / 2 gives 12, 25 / 13 gives
// 1, and 25 / 30 gives 0, which is raised to 1. A cost of zero or less gives 1 as well.
TEST(SummonTroopCountTest, TroopsFollowTheCommandPointCost)
{
    CARDDEF caster{};
    CARDDEF summoned{};
    struct Case
    {
        int32_t cpCost;
        int32_t troops;
    } cases[] = {{2, 12}, {1, 25}, {30, 1}, {0, 1}, {-3, 1}, {13, 1}, {5, 5}};
    for (const Case& c : cases)
    {
        summoned.CPCost = c.cpCost;
        EXPECT_EQ(SummonTroopCount(caster, summoned), c.troops) << c.cpCost;
    }
    // A caster of this type gets a single troop even at cost 1, which gave 25 in the table above.
    caster.Type = 79;
    summoned.CPCost = 1;
    EXPECT_EQ(SummonTroopCount(caster, summoned), 1);
}

TEST_F(UnitCommandTest, SummonReusesTheSlotOfASummonThatLeftWithTheSameTroops)
{
    CUnitAI* caster = AddFieldedUnit(0, kSpecialCard, 10000.0f, 10000.0f);
    mWorld->SpawnSummonedUnit(*caster, kMeleeCard, nullptr);
    CBattleArmy* army = mArmies[0];
    const int count = army->GetUnitCount();
    // The first summon was added at the end of the army, so it is found in the last slot.
    CUnitAI* first = army->GetUnit(count - 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTroopCount(), 25);
    EXPECT_TRUE(first->IsSummoned());
    EXPECT_FLOAT_EQ(first->GetReviveTimer(), 120.0f);
    EXPECT_EQ(mMode.mActiveUnits.size(), 1u);

    // Marks the first summon as having left. The next call uses the same card and so asks for the
    // same troop count, which lets it take over the slot.
    first->SetOutOfAction(true);
    mWorld->SpawnSummonedUnit(*caster, kMeleeCard, nullptr);
    EXPECT_EQ(army->GetUnitCount(), count);
    // The slot holds a new unit, not the old one brought back. By now first serves as an address
    // to compare and is not read through.
    EXPECT_NE(army->GetUnit(count - 1), first);
    EXPECT_TRUE(army->GetUnit(count - 1)->IsSummoned());
}
} // namespace
