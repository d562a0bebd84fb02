// Spells the server accepted, as the battle world carries them out on the client: the records the
// cast leaves on its targets, what they change while they last and what they give back, the
// draws they take from the shared generator, and revival.
#include "source/ai/CUnitAI.h"
#include "source/ai/SpellModifiers.h"
#include "source/sharedNetwork/CardDef.h"
#include "tests/ai/BattleWorldFixture.h"

#include "corvalib/Crypto/WRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace
{
class SpellCastTest : public BattleWorldFixture
{
protected:
    // The fixture's spell card, made an area spell on the caster's own team (the card list is
    // loaded afresh for every test).
    CARDDEF& AreaSpellOf(CUnitAI& spellUnit)
    {
        CARDDEF& card = const_cast<CARDDEF&>(spellUnit.GetCard());
        std::memset(card.reserved176, 0, sizeof(card.reserved176));
        card.AreaEffect = 5;
        card.Duration = 2;
        card.targetFlags = 0x1;
        return card;
    }
    // Ticks the unit's spell records until none is left running, at most `limit` ticks.
    static void TickUntilDone(CUnitAI& unit, int limit = 200)
    {
        for (int i = 0; i < limit; ++i)
        {
            const auto& effects = unit.GetSpellEffects();
            if (std::all_of(effects.begin(), effects.end(), [](const SpellEffect& e) { return e.state == 0; }))
                return;
            unit.TickSpellEffects(0.1f);
        }
        ADD_FAILURE() << "the spell records never ended";
    }
};

TEST_F(SpellCastTest, ABuffFromASpellLiftsItsStatWhileItLastsAndGivesAllOfItBack)
{
    struct Case
    {
        const char* mName;
        int mWord;               // the modifier word the spell sets to 50 %
        float UnitStats::*mStat;
        float mBase;             // the target card's value the percentage is of
    };
    // The target is the fixture's armed card: rating 40, range 30, defence 20, speed 10, damage 4.
    const Case cases[] = {
        {"attack rating", 0, &UnitStats::attackRating, 40.0f},
        {"attack range", 1, &UnitStats::attackRange, 30.0f},
        {"defence rating", 2, &UnitStats::defenseRating, 20.0f},
        {"movement speed", 3, &UnitStats::movementSpeed, 10.0f},
        {"bonus damage", 4, &UnitStats::bonusDamageMin, 4.0f},
    };
    CUnitAI* spell = AddFieldedUnit(0, kSpellCard, 10000.0f, 10000.0f, 1);
    CARDDEF& card = AreaSpellOf(*spell);
    float x = 10000.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        x += 5000.0f;
        CUnitAI* target = AddFieldedUnit(0, kArmedCard, x, 10000.0f);
        spell->SetPosition(x, 10000.0f);
        std::memset(card.reserved176, 0, sizeof(card.reserved176));
        card.reserved176[c.mWord] = 50;
        const float before = target->GetStats().*c.mStat;

        mWorld->CastSpellEffect(*spell, 0);
        ASSERT_EQ(target->GetSpellEffects().size(), 1u);
        for (int i = 0; i < 5; ++i)
            target->TickSpellEffects(0.1f);
        ASSERT_EQ(target->GetSpellEffects()[0].state, 5);
        EXPECT_FLOAT_EQ(target->GetStats().*c.mStat, before + 0.5f * c.mBase) << "while the spell lasts";

        TickUntilDone(*target);
        EXPECT_FLOAT_EQ(target->GetStats().*c.mStat, before) << "after the spell";
    }
}

TEST_F(SpellCastTest, ABuffCastAgainAfterItEndedReusesTheRecordAndStillGivesEverythingBack)
{
    CUnitAI* spell = AddFieldedUnit(0, kSpellCard, 10000.0f, 10000.0f, 1);
    CARDDEF& card = AreaSpellOf(*spell);
    card.reserved176[0] = 25;
    CUnitAI* target = AddFieldedUnit(0, kArmedCard, 10200.0f, 10000.0f);
    const float before = target->GetStats().attackRating;
    for (int cast = 0; cast < 3; ++cast)
    {
        SCOPED_TRACE(cast);
        mWorld->CastSpellEffect(*spell, 0);
        EXPECT_EQ(target->GetSpellEffects().size(), 1u) << "an ended record is taken again";
        TickUntilDone(*target);
        EXPECT_FLOAT_EQ(target->GetStats().attackRating, before);
    }
}

// Both sides of a battle draw from the shared generator in the same order: a damage spell takes
// one draw per troop and stack, whatever the client makes of the damage.
TEST_F(SpellCastTest, ADamageSpellDrawsOncePerTroopAndStackAndLeavesTheTroopsWhole)
{
    CUnitAI* spell = AddFieldedUnit(0, kSpellCard, 10000.0f, 10000.0f, 1);
    CARDDEF& card = AreaSpellOf(*spell);
    card.reserved176[7] = 3; // damage from 3
    card.reserved176[8] = 7; // to 7
    const struct
    {
        int mCasts;
        int mDraws; // per troop
    } cases[] = {{1, 1}, {2, 2}};
    float x = 10000.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCasts);
        x += 5000.0f;
        CUnitAI* target = AddFieldedUnit(0, kMeleeCard, x, 10000.0f, 5);
        spell->SetPosition(x, 10000.0f);
        for (int i = 0; i < c.mCasts; ++i)
            mWorld->CastSpellEffect(*spell, 0);
        ASSERT_EQ(target->GetSpellEffects().size(), 1u);
        EXPECT_EQ(target->GetSpellEffects()[0].extraStacks, c.mCasts - 1);
        target->TickSpellEffects(0.0f); // 1 -> 3
        target->TickSpellEffects(0.0f); // 3 -> 2

        std::array<uint32_t, kRandomStateWords> state;
        std::copy(gRandomState, gRandomState + kRandomStateWords, state.begin());
        const int index = gRandomIndex;
        target->TickSpellEffects(0.0f); // the application
        const uint32_t next = RandomInt();
        std::copy(state.begin(), state.end(), gRandomState);
        gRandomIndex = index;
        for (int i = 0; i < 5 * c.mDraws; ++i)
            RandomInt();
        EXPECT_EQ(RandomInt(), next) << "draws taken: the generator is not where the server's is";
        for (int t = 0; t < target->GetTroopCount(); ++t)
            EXPECT_EQ(target->GetTroop(t)->GetHitPoints(), 10) << "troop " << t;
    }
}

// A spell that breaks morale routs the units it leaves without any only when it asks for the
// morale check; without it they hold until something else tests their morale.
TEST_F(SpellCastTest, AFearSpellRoutsTheUnitsItBreaksOnlyWithTheMoraleCheck)
{
    CUnitAI* spell = AddFieldedUnit(0, kSpellCard, 10000.0f, 10000.0f, 1);
    CARDDEF& card = AreaSpellOf(*spell);
    card.reserved176[5] = -1000; // morale change
    const struct
    {
        uint32_t mFlags;
        bool mRouts;
    } cases[] = {{kSpellMoraleCheckFlag, true}, {0, false}};
    float x = 10000.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mFlags);
        x += 5000.0f;
        CUnitAI* target = AddFieldedUnit(0, kMeleeCard, x, 10000.0f);
        spell->SetPosition(x, 10000.0f);
        card.effectFlags2 = c.mFlags;
        mWorld->CastSpellEffect(*spell, 0);
        for (int i = 0; i < 3; ++i)
            target->TickSpellEffects(0.0f);
        ASSERT_EQ(target->GetSpellEffects()[0].state, 5);
        EXPECT_FLOAT_EQ(target->GetMorale(), 0.0f) << "morale stops at 0";
        EXPECT_EQ(target->IsRouting(), c.mRouts);
    }
}

TEST_F(SpellCastTest, ARevivingSpecialBringsAFallenUnitBackWithEveryTroop)
{
    CUnitAI* caster = AddFieldedUnit(0, kHealerCard, 10000.0f, 10000.0f);
    const_cast<CARDDEF&>(caster->GetCard()).effectFlags2 = 0x10;
    CUnitAI* fallen = AddFieldedUnit(0, kMeleeCard, 10300.0f, 10000.0f, 4);
    for (int t = 0; t < fallen->GetTroopCount(); ++t)
        fallen->GetTroop(t)->Die(nullptr);
    fallen->SetOutOfAction(true);
    const float point[2] = {10000.0f, 10000.0f};
    mWorld->ApplySpecialAbility(*caster, point);
    ASSERT_EQ(fallen->GetSpellEffects().size(), 1u);
    EXPECT_EQ(fallen->GetSpellEffects()[0].state, 7);

    fallen->TickSpellEffects(0.1f);
    EXPECT_EQ(fallen->GetSpellEffects()[0].state, 0);
    EXPECT_FALSE(fallen->IsOutOfAction());
    EXPECT_FALSE(fallen->IsGone());
    EXPECT_EQ(fallen->GetTroopsAlive(), 4);
    for (int t = 0; t < fallen->GetTroopCount(); ++t)
        EXPECT_TRUE(fallen->GetTroop(t)->IsAlive()) << "troop " << t;
}
} // namespace
