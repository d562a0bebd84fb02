// A unit's attack steps, spell-effect records, rout test and spell targets.
#include "source/ai/CUnitAI.h"
#include "source/ai/SpellModifiers.h"
#include "source/sharedNetwork/CardDef.h"
#include "tests/ai/BattleWorldFixture.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{
class UnitCombatTest : public BattleWorldFixture
{
protected:
    // A spell of `type` with a duration, morale change 1 and `lockTime` seconds of lock.
    static void MakeSpell(CARDDEF& spell, int32_t type, int32_t duration = 5, int32_t lockTime = 0)
    {
        spell.Type = type;
        spell.flagsTroops = CARDFLG_SPELL;
        spell.Duration = duration;
        spell.reserved176[5] = 1;
        spell.reserved176[11] = lockTime;
    }
    static SpellEffect& Cast(CUnitAI& unit, const CARDDEF& spell)
    {
        SpellEffect* effect = unit.AddSpellEffect(spell);
        EXPECT_NE(effect, nullptr);
        effect->state = 1;
        effect->spell = &spell;
        effect->period = static_cast<float>(spell.Duration);
        return *effect;
    }
};

TEST_F(UnitCombatTest, SpellFiltersRefuseWhatTheCardLacks)
{
    CUnitAI* walker = AddFieldedUnit(0, kMeleeCard, 10000.0f, 10000.0f);
    CUnitAI* flyer = AddFieldedUnit(0, kFlyerCard, 12000.0f, 10000.0f);
    CUnitAI* archer = AddFieldedUnit(0, kRangedCard, 14000.0f, 10000.0f);
    struct Case
    {
        uint32_t filter;
        bool walker;
        bool flyer;
        bool archer;
    } cases[] = {
        {0, true, true, true},          {0x800, false, true, false},   {0x8000, true, false, true},
        {0x400, true, false, false},    {0x2000, false, false, true},  {0x4000, true, true, false},
        {0x1000, false, false, false},  {0x20000, false, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(walker->AcceptsSpellTarget(c.filter), c.walker) << std::hex << c.filter;
        EXPECT_EQ(flyer->AcceptsSpellTarget(c.filter), c.flyer) << std::hex << c.filter;
        EXPECT_EQ(archer->AcceptsSpellTarget(c.filter), c.archer) << std::hex << c.filter;
    }
    walker->SetInReserve(true);
    EXPECT_FALSE(walker->AcceptsSpellTarget(0));
}

TEST_F(UnitCombatTest, FireballAndZeppelinWaitBeforeTheirFirstApplication)
{
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 10000.0f, 10000.0f);
    struct Case
    {
        int32_t type;
        float delay;
    } cases[] = {{162, 2.0f}, {59, 1.25f}, {40, 0.0f}};
    std::array<CARDDEF, 3> spells{};
    for (size_t i = 0; i < spells.size(); ++i)
        MakeSpell(spells[i], cases[i].type);
    for (size_t i = 0; i < spells.size(); ++i)
    {
        Cast(*unit, spells[i]);
        unit->TickSpellEffects(0.0f);
        EXPECT_FLOAT_EQ(unit->GetSpellEffects()[i].delay, cases[i].delay) << cases[i].type;
        EXPECT_EQ(unit->GetSpellEffects()[i].state, 3);
    }
}

TEST_F(UnitCombatTest, ASecondCastStacksAndTheApplicationCountsIt)
{
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 10000.0f, 10000.0f);
    CARDDEF spell{};
    MakeSpell(spell, 40);
    Cast(*unit, spell);
    EXPECT_EQ(unit->AddSpellEffect(spell), nullptr);
    EXPECT_EQ(unit->GetSpellEffects().size(), 1u);
    EXPECT_EQ(unit->GetSpellEffects()[0].extraStacks, 1);
    unit->SetMorale(0.0f);
    unit->TickSpellEffects(0.0f);   // 1 -> 3
    unit->TickSpellEffects(0.0f);   // 3 -> 2
    unit->TickSpellEffects(0.0f);   // apply
    EXPECT_FLOAT_EQ(unit->GetMorale(), 2.0f);
    EXPECT_EQ(unit->GetSpellEffects()[0].extraStacks, 0);
    EXPECT_EQ(unit->GetSpellEffects()[0].state, 5);
    // Waiting between applications, a new cast replaces the record.
    SpellEffect* again = unit->AddSpellEffect(spell);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->state, 0);
    EXPECT_EQ(again->rank, -1);
}

TEST_F(UnitCombatTest, LockFromASpellAndItsRules)
{
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 10000.0f, 10000.0f);
    CARDDEF spell{};
    MakeSpell(spell, 40, 0, 3);
    Cast(*unit, spell).power = 1;
    unit->TickSpellEffects(0.0f);
    EXPECT_FLOAT_EQ(unit->GetLockTimer(), 3.0f);
    unit->SetLock(1.0f);
    EXPECT_FLOAT_EQ(unit->GetLockTimer(), 3.0f) << "a shorter lock does not cut a longer one";
    unit->SetLock(0.0f);
    EXPECT_FLOAT_EQ(unit->GetLockTimer(), 0.0f);
}

TEST_F(UnitCombatTest, RoutsAtHalfAPointOfMoraleAndRecoversAtHalfItsMaximum)
{
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 10000.0f, 10000.0f);
    ASSERT_GT(unit->GetStartHitPoints(), 0);
    unit->SetMorale(0.5f);
    ASSERT_FLOAT_EQ(unit->GetEffectiveMorale(), 0.5f);
    unit->RoutCheck();
    EXPECT_TRUE(unit->IsRouting());
    unit->SetMorale(unit->GetMaxMorale() * 0.5f - 1.0f);
    unit->RoutCheck();
    EXPECT_TRUE(unit->IsRouting());
    unit->SetMorale(unit->GetMaxMorale() * 0.5f);
    unit->RoutCheck();
    EXPECT_FALSE(unit->IsRouting());
    unit->SetMorale(0.51f);
    unit->RoutCheck();
    EXPECT_FALSE(unit->IsRouting());
}

TEST_F(UnitCombatTest, MeleeEngagesAtExactlyTwiceItsRangePlusFive)
{
    // Range 5: 15 hundreds, 1,500 world units.
    for (const float gap : {1500.0f, 1510.0f})
    {
        CUnitAI* attacker = AddFieldedUnit(0, kMeleeCard, 10000.0f, 10000.0f);
        CUnitAI* target = AddFieldedUnit(1, kMeleeCard, 10000.0f + gap, 10000.0f);
        attacker->OrderAttackUnit(target, false, nullptr, 0, false);
        ASSERT_EQ(attacker->GetCurrentActionCode(), UAI_FACEDIRECTION);
        attacker->PopAction();
        ASSERT_EQ(attacker->GetCurrentActionCode(), UAI_ATTACK_MELEE);
        for (int i = 0; i < 3; ++i)
            attacker->MeleeStep(0.0f);
        EXPECT_EQ(attacker->GetTroop(0)->HasNoTargets(), gap > 1500.0f) << gap;
    }
}

TEST_F(UnitCombatTest, TargetListsPutTheNearestFirstAndTheDeadLast)
{
    CUnitAI* attacker = AddFieldedUnit(0, kMeleeCard, 10000.0f, 10000.0f, 1);
    CUnitAI* target = AddFieldedUnit(1, kMeleeCard, 11000.0f, 10000.0f, 4);
    target->KillTroop(0);
    const std::vector<CTroop*> sorted = CUnitAI::SortedTargetTroops(*attacker->GetTroop(0), *target);
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted.back(), target->GetTroop(0));
    const float* from = attacker->GetTroop(0)->GetPosition();
    auto distance = [from](const CTroop* troop) {
        return std::hypot(troop->GetPosition()[0] - from[0], troop->GetPosition()[1] - from[1]);
    };
    EXPECT_LE(distance(sorted[0]), distance(sorted[1]));
    EXPECT_LE(distance(sorted[1]), distance(sorted[2]));
}

TEST_F(UnitCombatTest, AttackOnAMissingUnitHaltsAndGroundAttackAimsOnce)
{
    CUnitAI* attacker = AddFieldedUnit(0, kRangedCard, 10000.0f, 10000.0f);
    CUnitAI* target = AddFieldedUnit(1, kMeleeCard, 11000.0f, 10000.0f);
    attacker->OrderAttackUnit(target, false, nullptr, 0, false);
    attacker->PopAction();
    target->SetOutOfAction(true);
    attacker->RangedStep(0.0f);
    EXPECT_EQ(attacker->GetCurrentActionCode(), UAI_IDLE);

    const float point[2] = {15000.0f, 10000.0f};
    attacker->AttackGroundStep(point);
    EXPECT_FLOAT_EQ(attacker->GetTroop(0)->GetAttackPoint()[0], 15000.0f);
    const float other[2] = {1.0f, 1.0f};
    attacker->AttackGroundStep(other);
    EXPECT_FLOAT_EQ(attacker->GetTroop(0)->GetAttackPoint()[0], 15000.0f);
}

TEST_F(UnitCombatTest, RankedEffectsLeaveHitPointsAlone)
{
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 10000.0f, 10000.0f);
    CARDDEF spell{};
    MakeSpell(spell, 40);
    spell.reserved176[6] = 4;
    const int hp = unit->GetStats().maxHitPoints;
    SpellEffect& effect = Cast(*unit, spell);
    effect.rank = 0;          // no rank entries: the card's values, as a ranked record
    unit->TickSpellEffects(0.0f);
    unit->TickSpellEffects(0.0f);
    unit->TickSpellEffects(0.0f);
    EXPECT_EQ(unit->GetStats().maxHitPoints, hp);
    unit->RemoveSpellEffect(0);
    EXPECT_EQ(unit->GetStats().maxHitPoints, hp);
}
} // namespace

namespace
{
using UnitDisplayTest = UnitCombatTest;

TEST_F(UnitDisplayTest, InvisibleOwnUnitsStayTranslucentAndEnemiesHideAndAreLetGo)
{
    CUnitAI* own = AddFieldedUnit(0, kMeleeCard, 10000.0f, 10000.0f, 3);
    CUnitAI* enemy = AddFieldedUnit(1, kMeleeCard, 12000.0f, 10000.0f, 3);
    own->OrderAttackUnit(enemy, false, nullptr, 0, false);
    ASSERT_EQ(own->GetTarget(), enemy);

    own->SetInvisible(true);
    EXPECT_FALSE(own->IsHiddenFromClient());
    EXPECT_EQ(mDisplay.mTroopsTranslucent, 3);
    EXPECT_EQ(mDisplay.mTroopsHidden, 0);
    EXPECT_EQ(mDisplay.mIconsRemoved, 0);

    enemy->SetInvisible(true);
    EXPECT_TRUE(enemy->IsHiddenFromClient());
    EXPECT_EQ(mDisplay.mTroopsHidden, 3);
    EXPECT_EQ(mDisplay.mIconsRemoved, 3);
    EXPECT_EQ(own->GetCurrentActionCode(), UAI_IDLE) << "the attacker lets go";

    const size_t icons = mDisplay.mIcons.size();
    enemy->SetInvisible(false);
    EXPECT_FALSE(enemy->IsHiddenFromClient());
    ASSERT_EQ(mDisplay.mIcons.size(), icons + 3);
    EXPECT_EQ(mDisplay.mIcons.back().mColour, kArmyIconColours[1]);
}

TEST_F(UnitDisplayTest, HoverTextListsRunningSpellsOnly)
{
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 10000.0f, 10000.0f);
    std::u16string text;
    unit->GetHoverText(text);
    unit->GetEffectText(text);
    EXPECT_TRUE(text.empty());
    CUnitAI* healer = AddFieldedUnit(0, kHealerCard, 10200.0f, 10000.0f);
    const float point[2] = {10000.0f, 10000.0f};
    mWorld->ApplySpecialAbility(*healer, point);
    unit->GetHoverText(text);
    EXPECT_EQ(text, u"Spells.Heal\n");
}
} // namespace
