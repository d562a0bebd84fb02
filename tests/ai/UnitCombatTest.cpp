// A unit's attack steps, spell-effect records, rout test and spell targets.
#include "source/ai/BattleBuilding.h"
#include "source/ai/CUnitAI.h"
#include "source/ai/FormationTable.h"
#include "source/ai/SpellModifiers.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/CardDef.h"
#include "tests/ai/BattleWorldFixture.h"
#include "tests/kit/TestFiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Drives fielded units of a battle world step by step and checks their attacks, spell records,
// routing, specials, teleports and what the display is told. Spell tests fill a card with
// MakeSpell, open a record with Cast and move it on by ticks, mostly of zero length: state 1 to 3,
// 3 to 2, then the application, which leaves a lasting spell at 5. Attack tests either call a
// single step directly or, in the later fixture, run whole ticks of 1/60 second on several units
// in turn. Results are read from the unit's action stack, its troops' target lists and the
// recording display, whose entries pile up during a test.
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
    // Opens a new record and sets it to state 1, so that the next tick starts it. It is for a
    // first cast only: while a record of the same spell still awaits its application,
    // AddSpellEffect stacks on it and returns null. The record keeps a pointer to `spell`, so the
    // card has to stay alive and in place for as long as the unit ticks.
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

// Each filter is tried on three cards that differ in one trait. 0x800 takes the flyer alone and
// 0x8000 takes all but the flyer; 0x2000 and 0x4000 split the archer from the others in the same
// way. 0x400 leaves only the walker, and the last two filters refuse all three.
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
    // Filter 0 accepted this same walker in the first row, so the refusal here comes from the
    // reserve alone.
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
    // The cards live in an array declared outside the loops because the records point at them; a
    // card local to one pass would be gone while its record still ticks.
    std::array<CARDDEF, 3> spells{};
    for (size_t i = 0; i < spells.size(); ++i)
        MakeSpell(spells[i], cases[i].type);
    for (size_t i = 0; i < spells.size(); ++i)
    {
        Cast(*unit, spells[i]);
        // A tick of zero length moves the new record from 1 to 3 and sets its delay without using
        // any of it up, so the full 2 or 1.25 seconds can be compared. Records of earlier passes
        // tick along, but only record i is read.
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
    // The first cast opens the record; the second, made before any tick, gives back null and only
    // raises extraStacks to 1.
    Cast(*unit, spell);
    EXPECT_EQ(unit->AddSpellEffect(spell), nullptr);
    EXPECT_EQ(unit->GetSpellEffects().size(), 1u);
    EXPECT_EQ(unit->GetSpellEffects()[0].extraStacks, 1);
    // Starting from 0 makes the result readable as the spell's own share: a morale change of 1,
    // applied for the cast and its one extra stack, gives 0 + 1 × (1 + 1) = 2. The application
    // then uses the stack up, so extraStacks is 0 again.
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
    // The record comes back blank, with state 0 and rank -1, so whoever casts must fill in state,
    // spell and period again, as Cast does.
    EXPECT_EQ(again->state, 0);
    EXPECT_EQ(again->rank, -1);
}

TEST_F(UnitCombatTest, LockFromASpellAndItsRules)
{
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 10000.0f, 10000.0f);
    CARDDEF spell{};
    MakeSpell(spell, 40, 0, 3);
    Cast(*unit, spell).power = 1;
    // The lock is already set by the first tick, the one that takes the record out of state 1, and
    // not only by the later application.
    unit->TickSpellEffects(0.0f);
    EXPECT_FLOAT_EQ(unit->GetLockTimer(), 3.0f);
    unit->SetLock(1.0f);
    EXPECT_FLOAT_EQ(unit->GetLockTimer(), 3.0f) << "a shorter lock does not cut a longer one";
    // Zero is the exception to the rule that the longer lock wins: it releases the unit at once.
    unit->SetLock(0.0f);
    EXPECT_FLOAT_EQ(unit->GetLockTimer(), 0.0f);
}

// The two thresholds differ, so between them the answer depends on what the unit is already doing:
// a routing unit keeps running until it reaches half its maximum, while a steady one holds down to
// just above 0.5.
TEST_F(UnitCombatTest, RoutsAtHalfAPointOfMoraleAndRecoversAtHalfItsMaximum)
{
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 10000.0f, 10000.0f);
    ASSERT_GT(unit->GetStartHitPoints(), 0);
    unit->SetMorale(0.5f);
    // The limits below are given as plain morale, so the test stops here if anything makes the
    // effective value differ from the one set.
    ASSERT_FLOAT_EQ(unit->GetEffectiveMorale(), 0.5f);
    unit->RoutCheck();
    EXPECT_TRUE(unit->IsRouting());
    // One point under half the maximum is far above the 0.5 that started the rout, yet the unit
    // goes on routing.
    unit->SetMorale(unit->GetMaxMorale() * 0.5f - 1.0f);
    unit->RoutCheck();
    EXPECT_TRUE(unit->IsRouting());
    unit->SetMorale(unit->GetMaxMorale() * 0.5f);
    unit->RoutCheck();
    EXPECT_FALSE(unit->IsRouting());
    // Just above the limit: a unit that has recovered does not rout again at 0.51, though 0.5
    // would rout it.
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
        // The order puts a turn towards the target on top of the attack. Popping it makes the
        // attack current without a tick, so neither unit has moved and the gap is still exact.
        attacker->PopAction();
        ASSERT_EQ(attacker->GetCurrentActionCode(), UAI_ATTACK_MELEE);
        for (int i = 0; i < 3; ++i)
            attacker->MeleeStep(0.0f);
        // The limit itself counts as in reach: at 1,500 the troop gets targets, at 1,510 it has
        // none.
        EXPECT_EQ(attacker->GetTroop(0)->HasNoTargets(), gap > 1500.0f) << gap;
    }
}

TEST_F(UnitCombatTest, TargetListsPutTheNearestFirstAndTheDeadLast)
{
    CUnitAI* attacker = AddFieldedUnit(0, kMeleeCard, 10000.0f, 10000.0f, 1);
    CUnitAI* target = AddFieldedUnit(1, kMeleeCard, 11000.0f, 10000.0f, 4);
    // The dead troop stays in the list, so the size is still 4, but it goes to the back whatever
    // its distance.
    target->KillTroop(0);
    const std::vector<CTroop*> sorted = CUnitAI::SortedTargetTroops(*attacker->GetTroop(0), *target);
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted.back(), target->GetTroop(0));
    const float* from = attacker->GetTroop(0)->GetPosition();
    auto distance = [from](const CTroop* troop) {
        return std::hypot(troop->GetPosition()[0] - from[0], troop->GetPosition()[1] - from[1]);
    };
    // Only the three living troops are compared; the dead one at the back may well be nearer than
    // they are.
    EXPECT_LE(distance(sorted[0]), distance(sorted[1]));
    EXPECT_LE(distance(sorted[1]), distance(sorted[2]));
}

TEST_F(UnitCombatTest, AttackOnAMissingUnitHaltsAndGroundAttackAimsOnce)
{
    CUnitAI* attacker = AddFieldedUnit(0, kRangedCard, 10000.0f, 10000.0f);
    CUnitAI* target = AddFieldedUnit(1, kMeleeCard, 11000.0f, 10000.0f);
    attacker->OrderAttackUnit(target, false, nullptr, 0, false);
    attacker->PopAction();
    // The target is taken out of action after the order was accepted, so it is the attack step
    // itself that has to notice and halt.
    target->SetOutOfAction(true);
    attacker->RangedStep(0.0f);
    EXPECT_EQ(attacker->GetCurrentActionCode(), UAI_IDLE);

    const float point[2] = {15000.0f, 10000.0f};
    attacker->AttackGroundStep(point);
    EXPECT_FLOAT_EQ(attacker->GetTroop(0)->GetAttackPoint()[0], 15000.0f);
    // The first call has already given the troop its aim, so a second call with another point
    // leaves it at x 15000.
    const float other[2] = {1.0f, 1.0f};
    attacker->AttackGroundStep(other);
    EXPECT_FLOAT_EQ(attacker->GetTroop(0)->GetAttackPoint()[0], 15000.0f);
}

TEST_F(UnitCombatTest, RankedEffectsLeaveHitPointsAlone)
{
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 10000.0f, 10000.0f);
    CARDDEF spell{};
    MakeSpell(spell, 40);
    // Word 6 is the one under test: with rank 0, where a fresh record has -1, its value of 4 must
    // not reach the maximum hit points.
    spell.reserved176[6] = 4;
    const int hp = unit->GetStats().maxHitPoints;
    SpellEffect& effect = Cast(*unit, spell);
    effect.rank = 0;          // no rank entries: the card's values, as a ranked record
    unit->TickSpellEffects(0.0f);
    unit->TickSpellEffects(0.0f);
    unit->TickSpellEffects(0.0f);
    EXPECT_EQ(unit->GetStats().maxHitPoints, hp);
    // Removal has to match the application: as nothing was added to the hit points, taking
    // something back would leave the unit below where it started.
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

    // Army 0 is the client's own side here: its three troops are drawn translucent, none is hidden
    // and the icons stay.
    own->SetInvisible(true);
    EXPECT_FALSE(own->IsHiddenFromClient());
    EXPECT_EQ(mDisplay.mTroopsTranslucent, 3);
    EXPECT_EQ(mDisplay.mTroopsHidden, 0);
    EXPECT_EQ(mDisplay.mIconsRemoved, 0);

    // The same call on army 1 hides all three troops, removes their three icons and ends the
    // attack that was aimed at them.
    enemy->SetInvisible(true);
    EXPECT_TRUE(enemy->IsHiddenFromClient());
    EXPECT_EQ(mDisplay.mTroopsHidden, 3);
    EXPECT_EQ(mDisplay.mIconsRemoved, 3);
    EXPECT_EQ(own->GetCurrentActionCode(), UAI_IDLE) << "the attacker lets go";

    // Counted while the enemy is hidden, so that its return shows as exactly three new icons, one
    // per troop, the last in army 1's colour.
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
    // The special leaves a heal record on the unit, and no tick follows, so it is still running
    // when the text is asked for. `text` is still empty at this point, so nothing older can mix
    // into the exact comparison.
    mWorld->ApplySpecialAbility(*healer, point);
    unit->GetHoverText(text);
    EXPECT_EQ(text, u"Spells.Heal\n");
}
} // namespace

namespace
{
// Fixture for fights that run through whole ticks, where the position of each troop matters and
// not only that of its unit.
class UnitFightTest : public UnitCombatTest
{
protected:
    // A battle builds the formation tables when it loads: troops stand on their own slots. The
    // tables are program-wide and are left as they were found.
    void SetUp() override
    {
        UnitCombatTest::SetUp();
        // Has to be read before the tables are built. Afterwards the row count would not be 0 in
        // either case, and TearDown would never free what this test made.
        mTablesWereBuilt = GetFormationTable(FormationTableId::kSingle).GetRows() != 0;
        InitFormationTables();
    }
    void TearDown() override
    {
        // Tables that were there before belong to someone else in the program and stay; only those
        // built by SetUp are freed.
        if (!mTablesWereBuilt)
            FreeFormationTables();
        UnitCombatTest::TearDown();
    }
    static constexpr float kDt = 1.0f / 60.0f;

    // Ticks every unit given, in order, `ticks` times.
    static void Run(const std::vector<CUnitAI*>& units, int ticks)
    {
        // The ticks are the outer loop, so the units advance together: all take tick 1, then all
        // take tick 2. A unit later in the list already sees what the earlier ones did in the same
        // tick.
        for (int i = 0; i < ticks; ++i)
            for (CUnitAI* unit : units)
                unit->Tick(kDt);
    }
    int EventCount(int16_t id) const
    {
        const std::vector<int16_t> ids = mDisplay.EventIds();
        return static_cast<int>(std::count(ids.begin(), ids.end(), id));
    }
    bool mTablesWereBuilt = false;

    // Both halves count: a troop with no attack mode but with targets left over is not idle, nor
    // is one with an empty list that still has a mode.
    static bool AllTroopsIdle(const CUnitAI& unit)
    {
        for (int i = 0; i < unit.GetTroopCount(); ++i)
            if (unit.GetTroop(i)->GetAttackMode() != kTroopAttackNone || !unit.GetTroop(i)->HasNoTargets())
                return false;
        return true;
    }
};

// Event 3071 marks each use of a special (the world carries it out).
TEST_F(UnitFightTest, EachSpecialRecordUsesTheSpecialAtMostOnce)
{
    // Each row gives the distance to the record's point and the uses expected. A card without a
    // range uses its special from 3,000 away on a location or a building, but not on a wall.
    struct Case
    {
        const char* mName;
        int mCode;
        int32_t mCard;
        float mGap;        // from the unit to the record's point
        float mCooldown;   // special cooldown still running
        int mUses;
    };
    // kSpecialRangeCard reaches 1,000; kSpecialCard has no range.
    const Case cases[] = {
        {"location in range", UAI_SPECIAL_VS_LOCATION, kSpecialRangeCard, 500.0f, 0.0f, 1},
        {"location out of range", UAI_SPECIAL_VS_LOCATION, kSpecialRangeCard, 3000.0f, 0.0f, 0},
        {"location without a range", UAI_SPECIAL_VS_LOCATION, kSpecialCard, 3000.0f, 0.0f, 1},
        {"location while cooling", UAI_SPECIAL_VS_LOCATION, kSpecialRangeCard, 500.0f, 5.0f, 0},
        {"unit in range", UAI_SPECIAL_VS_UNIT, kSpecialRangeCard, 500.0f, 0.0f, 1},
        {"unit out of range", UAI_SPECIAL_VS_UNIT, kSpecialRangeCard, 3000.0f, 0.0f, 0},
        {"building in range", UAI_SPECIAL_VS_BUILDING, kSpecialRangeCard, 500.0f, 0.0f, 1},
        {"building out of range", UAI_SPECIAL_VS_BUILDING, kSpecialRangeCard, 3000.0f, 0.0f, 0},
        {"building without a range", UAI_SPECIAL_VS_BUILDING, kSpecialCard, 3000.0f, 0.0f, 1},
        {"building while cooling", UAI_SPECIAL_VS_BUILDING, kSpecialRangeCard, 500.0f, 5.0f, 0},
        {"wall in range", UAI_SPECIAL_VS_WALL, kSpecialRangeCard, 500.0f, 0.0f, 1},
        {"wall without a range", UAI_SPECIAL_VS_WALL, kSpecialCard, 3000.0f, 0.0f, 0},
    };
    // Each case gets its own row, 1,500 further on, so the twelve units stand from y 3000 to y
    // 19500 and do not crowd each other.
    float y = 3000.0f;
    for (const Case& c : cases)
    {
        CUnitAI* unit = AddFieldedUnit(0, c.mCard, 5000.0f, y);
        const float point[2] = {5000.0f + c.mGap, y};
        switch (c.mCode)
        {
        case UAI_SPECIAL_VS_LOCATION:
            unit->OrderSpecialAtLocation(point, 1);
            break;
        case UAI_SPECIAL_VS_UNIT:
            unit->OrderSpecialAtUnit(1, 0, point, nullptr, 0);
            break;
        case UAI_SPECIAL_VS_BUILDING:
            unit->OrderSpecialAtBuilding(1, 5, point, nullptr, 0);
            break;
        default:
            unit->OrderSpecialAtWall(1, 5, point, nullptr, 0);
            break;
        }
        // Without a path to walk, the special record itself is on top straight away, even when its
        // point is out of range.
        ASSERT_EQ(unit->GetCurrentActionCode(), c.mCode) << c.mName;
        // Set after the order, so the record is already on the stack when it meets the cooldown.
        // The 20 ticks below last a third of a second, so 5 seconds cannot run out in the
        // meantime.
        unit->SetSpecialCooldown(c.mCooldown);
        // Events of the earlier cases are still in the display's list, so only the difference
        // belongs to this unit.
        const int before = EventCount(3071);
        Run({unit}, 20);
        EXPECT_EQ(EventCount(3071) - before, c.mUses) << c.mName;
        // A refused special is dropped just like a used one; the unit does not wait for the range
        // or the cooldown to come right.
        EXPECT_EQ(unit->GetCurrentActionCode(), UAI_IDLE) << c.mName;
        y += 1500.0f;
    }
}

TEST_F(UnitFightTest, TeleportingKindsJumpToTheSpecialsPoint)
{
    struct Case
    {
        int32_t mType;
        float mSeconds;   // -1: no teleport
    };
    const Case cases[] = {{56, 3.5f}, {83, 0.0f}, {178, 0.0f}, {195, 0.0f}, {57, -1.0f}};
    for (const Case& c : cases)
    {
        // The unit is made by hand so that it can have a card of the type under test. The card is
        // declared before the unit, and so is destroyed after it, which keeps the pointer handed
        // to the unit valid.
        CARDDEF card{};
        card.Type = c.mType;
        card.CPCost = 1;
        card.HitPoints = 10;
        card.MovementSpeed = 10;
        card.flagsTroops = CARDFLG_INFANTRY;
        CUnitAI::CreateParams params;
        params.cardId = kSpecialCard;
        params.troopCount = 3;
        auto unit = std::make_unique<CUnitAI>(params, &card, mWorld.get());
        unit->SetMap(mMap.get());
        unit->SetPosition(5000.0f, 5000.0f);
        const float point[2] = {15000.0f, 8000.0f};
        unit->UseSpecialAtLocation(point);
        EXPECT_EQ(unit->IsTeleporting(), c.mSeconds >= 0.0f) << c.mType;
        // The troops stop attacking with every type in the table, including 57, which does not
        // teleport.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(unit->GetTroop(i)->GetAttackMode(), kTroopAttackStopped) << c.mType;
        // Ticks that surely cover the jump: 3.5 seconds give 210 + 2 = 212, an instant teleport 2,
        // and the type that stays put gets 10 in which it must not move.
        const int ticks = c.mSeconds < 0.0f ? 10 : static_cast<int>(c.mSeconds * 60.0f) + 2;
        if (c.mSeconds > 0.0f)
        {
            // After 106 of the 212 ticks the unit is about half-way through its 3.5 seconds and
            // must be well off the ground. The full count then runs on top of this half, so the
            // jump is over in any case.
            Run({unit.get()}, ticks / 2);
            EXPECT_TRUE(unit->IsTeleporting()) << c.mType;
            EXPECT_GT(unit->GetHopHeight(), 20.0f) << c.mType;
        }
        Run({unit.get()}, ticks);
        EXPECT_FALSE(unit->IsTeleporting()) << c.mType;
        const float landed = std::hypot(unit->GetPosition()[0] - point[0], unit->GetPosition()[1] - point[1]);
        // The landing is checked to within one cell, 1,000 units, and not to the exact point.
        if (c.mSeconds >= 0.0f)
            EXPECT_LT(landed, 1000.0f) << c.mType;
        else
            EXPECT_EQ(unit->GetPosition()[0], 5000.0f) << c.mType;
    }
}

TEST_F(UnitFightTest, ARecordNamingAnotherUnitThanItHoldsIsLoggedAndFollowsTheName)
{
    CUnitAI* attacker = AddFieldedUnit(0, kMeleeCard, 10000.0f, 10000.0f);
    CUnitAI* held = AddFieldedUnit(1, kMeleeCard, 10800.0f, 10000.0f);
    CUnitAI* named = AddFieldedUnit(1, kMeleeCard, 11000.0f, 10000.0f, 3);
    attacker->SetTarget(held);
    UnitAction record;
    record.code = UAI_ATTACK_MELEE;
    record.p1 = 1;
    // p1 and p2 name one unit while the pointer pushed with the record holds another. The step has
    // to trust the name, log the mismatch and put the right pointer into the record.
    record.p2 = named->GetUnitIndex();
    UnitActionTarget target;
    target.unit = held;
    attacker->PushAction(record, target);
    for (int i = 0; i < 3; ++i)
        attacker->MeleeStep(kDt);
    EXPECT_NE(ReadLog().find("Invalid action stack ptr for attack target\nTarget unit idx: " +
                             std::to_string(named->GetUnitIndex()) + " , army idx: 1 ,"),
              std::string::npos);
    EXPECT_EQ(attacker->GetActionTargetAt(attacker->GetCurActionIdx()).unit, named);
    const std::vector<CTroop*>& list = attacker->GetTroop(0)->GetTargetTroops();
    // `named` was fielded with 3 troops, so the list's length already shows whose troops the
    // attacker took.
    ASSERT_EQ(list.size(), 3u);
    for (CTroop* troop : list)
        EXPECT_EQ(troop->GetUnit(), named);
}

TEST_F(UnitFightTest, AMeleeTargetDyingMidFightHaltsTheAttackerAndClearsItsTroops)
{
    CUnitAI* attacker = AddFieldedUnit(0, kMeleeCard, 10000.0f, 10000.0f);
    CUnitAI* target = AddFieldedUnit(1, kMeleeCard, 11000.0f, 10000.0f);
    attacker->OrderAttackUnit(target, false, nullptr, 0, false);
    Run({attacker, target}, 10);
    ASSERT_EQ(attacker->GetCurrentActionCode(), UAI_ATTACK_MELEE);
    for (int i = 0; i < attacker->GetTroopCount(); ++i)
        ASSERT_EQ(attacker->GetTroop(i)->GetAttackMode(), kTroopAttackMeleeTroops) << i;

    // Only troops left without targets get a new list when the step comes round again.
    attacker->GetTroop(0)->StopAttacking(false);
    // Troop 1 still has its list, and its length must be the same after the step comes round: a
    // refill that added to existing lists would show up here.
    const size_t kept = attacker->GetTroop(1)->GetTargetTroops().size();
    // 70 ticks are a little over a second, enough for the melee step to come round again and
    // refill troop 0 with the target's five troops.
    Run({attacker, target}, 70);
    EXPECT_EQ(attacker->GetTroop(0)->GetTargetTroops().size(), 5u);
    EXPECT_EQ(attacker->GetTroop(1)->GetTargetTroops().size(), kept);

    for (int i = 0; i < target->GetTroopCount() - 1; ++i)
        target->KillTroop(i);
    Run({attacker, target}, 70);
    EXPECT_EQ(attacker->GetCurrentActionCode(), UAI_ATTACK_MELEE) << "one troop still stands";
    target->KillTroop(target->GetTroopCount() - 1);
    // The halt does not wait for the next round of the step: two ticks after the last troop falls
    // the attacker is idle.
    Run({attacker, target}, 2);
    EXPECT_EQ(attacker->GetCurrentActionCode(), UAI_IDLE);
    EXPECT_TRUE(AllTroopsIdle(*attacker));
}

TEST_F(UnitFightTest, RangedUnitsShootOnlyInReachAndOverWhatTheirArcClears)
{
    struct Case
    {
        const char* mName;
        float mGap;
        int8_t mHill;     // height steps of the cell between the two
        bool mShoots;
        bool mLobbing;
    };
    // The archer reaches 2,000, so both hill cases stand exactly at the limit and still count as
    // in reach. Behind the high hill the unit does switch to lobbing, but even that arc does not
    // clear it, so it gets no targets.
    const Case cases[] = {
        {"in reach on flat ground", 1500.0f, 0, true, false},
        {"out of reach", 2500.0f, 0, false, false},
        {"over a low hill", 2000.0f, 2, true, true},
        {"behind a high hill", 2000.0f, 60, false, true},
    };
    for (const Case& c : cases)
    {
        mMap->GetCell(11, 10)->mHeight = c.mHill;
        CUnitAI* archer = AddFieldedUnit(0, kRangedCard, 10000.0f, 10000.0f);
        CUnitAI* target = AddFieldedUnit(1, kMeleeCard, 10000.0f + c.mGap, 10000.0f);
        archer->OrderAttackUnit(target, false, nullptr, 0, false);
        Run({archer, target}, 3);
        EXPECT_EQ(archer->GetCurrentActionCode(), UAI_ATTACK_RANGED) << c.mName;
        EXPECT_EQ(!archer->GetTroop(0)->HasNoTargets(), c.mShoots) << c.mName;
        EXPECT_EQ(archer->IsLobbing(), c.mLobbing) << c.mName;
        archer->Halt(false);
        // Moves the used target out of the next case's way. `&c - cases` is the row's index, so
        // the four targets end up at y 1000, 2000, 3000 and 4000.
        target->SetPosition(1000.0f, 1000.0f + 1000.0f * static_cast<float>(&c - cases));
    }
    mMap->GetCell(11, 10)->mHeight = 0;

    // Out of reach the test repeats every tick: a target stepping into reach is shot at once.
    CUnitAI* archer = AddFieldedUnit(0, kRangedCard, 10000.0f, 20000.0f);
    CUnitAI* target = AddFieldedUnit(1, kMeleeCard, 12500.0f, 20000.0f);
    archer->OrderAttackUnit(target, false, nullptr, 0, false);
    Run({archer, target}, 20);
    ASSERT_TRUE(archer->GetTroop(0)->HasNoTargets());
    // The gap shrinks from 2,500 to 1,500, and a single tick must be enough for the troop to get
    // its targets.
    target->SetPosition(11500.0f, 20000.0f);
    Run({archer, target}, 1);
    EXPECT_FALSE(archer->GetTroop(0)->HasNoTargets());
}

TEST_F(UnitFightTest, RangedTroopsLaunchTheirShotsAtTheTargetTroops)
{
    CUnitAI* archer = AddFieldedUnit(0, kRangedCard, 10000.0f, 10000.0f, 2);
    CUnitAI* target = AddFieldedUnit(1, kMeleeCard, 11500.0f, 10000.0f, 3);
    archer->GetCardInfo()->NumAttacks = 2;   // the fixture's card makes none
    archer->OrderAttackUnit(target, false, nullptr, 0, false);
    Run({archer, target}, 60);
    ASSERT_FALSE(mDisplay.mLaunches.empty());
    for (const RecordingDisplayLink::Launch& launch : mDisplay.mLaunches)
    {
        bool atATroop = false;
        for (int i = 0; i < target->GetTroopCount(); ++i)
        {
            const float* at = target->GetTroop(i)->GetPosition();
            // Exact equality is meant: a shot is aimed at a troop's own position, and the target
            // is not ticked into walking anywhere, so the coordinates still match afterwards.
            atATroop = atATroop || (launch.mTo[0] == at[0] && launch.mTo[1] == at[1]);
        }
        EXPECT_TRUE(atATroop) << launch.mTo[0] << ", " << launch.mTo[1];
        EXPECT_LT(std::hypot(launch.mFrom[0] - 10000.0f, launch.mFrom[1] - 10000.0f), 1000.0f);
    }
}

// Every second the ranged step hands each troop the target's living troops, newly shuffled; a troop
// whose first target fell shoots at the ones still standing.
TEST_F(UnitFightTest, ArchersWhoseFirstTargetFellShootAtTheTroopsStillStanding)
{
    CUnitAI* archer = AddFieldedUnit(0, kRangedCard, 10000.0f, 10000.0f, 1);
    CUnitAI* target = AddFieldedUnit(1, kMeleeCard, 11500.0f, 10000.0f, 5);
    archer->GetCardInfo()->NumAttacks = 1;   // the fixture's card makes none
    archer->OrderAttackUnit(target, false, nullptr, 0, false);
    Run({archer, target}, 90);
    ASSERT_FALSE(mDisplay.mLaunches.empty());
    // Read right after the run, with no tick in between, because the next shuffle may put another
    // troop in front.
    const CTroop* first = archer->GetTroop(0)->GetTargetTroops().front();
    for (int i = 0; i < target->GetTroopCount(); ++i)
        if (target->GetTroop(i) == first)
            target->KillTroop(i);
    ASSERT_FALSE(first->IsAlive());
    const float fell[2] = {first->GetPosition()[0], first->GetPosition()[1]};

    // Shots launched before the troop fell were rightly aimed at it, so they must not be counted
    // below.
    mDisplay.mLaunches.clear();
    Run({archer, target}, 600);
    EXPECT_GE(mDisplay.mLaunches.size(), 5u) << "shots go on at the four troops still standing";
    for (const RecordingDisplayLink::Launch& launch : mDisplay.mLaunches)
        EXPECT_FALSE(launch.mTo[0] == fell[0] && launch.mTo[1] == fell[1]) << "a shot at the fallen troop";
    // Ten seconds of fighting leave one list of the target's troops, not ten.
    EXPECT_LE(archer->GetTroop(0)->GetTargetTroops().size(), 5u);
}

TEST_F(UnitFightTest, ABuildingOfAnUnknownTypeHaltsARangedAttackWithoutAShot)
{
    auto building = std::make_unique<BUILDING>();
    building->UID = 88;
    building->TYPE = 200;
    building->POSX = 12;
    building->POSY = 10;
    building->HITPOINTS = 10;
    building->possessedBy = 1;
    // The world takes over the building on the next line and `building` is then empty, so the
    // order needs this plain pointer.
    BUILDING* odd = building.get();
    mWorld->GetArmyBuildingList(1)->push_back(std::move(building));
    const float cell[2] = {12.0f, 10.0f};

    CUnitAI* archer = AddFieldedUnit(0, kRangedCard, 10000.0f, 10000.0f);
    archer->OrderAttackBuilding(nullptr, 0, odd, cell, 1, 88, false, UAI_ATTACKBUILDING);
    // At first the attack looks normal, with the troops in building mode. The halt comes only
    // later, within the 90 ticks that follow, and no shot may be launched before it.
    Run({archer}, 3);
    ASSERT_EQ(archer->GetCurrentActionCode(), UAI_ATTACKBUILDING);
    EXPECT_EQ(archer->GetTroop(0)->GetAttackMode(), kTroopAttackRangedBuilding);
    Run({archer}, 90);
    EXPECT_EQ(archer->GetCurrentActionCode(), UAI_IDLE);
    EXPECT_TRUE(AllTroopsIdle(*archer));
    EXPECT_TRUE(mDisplay.mLaunches.empty());

    // A known tower is shot at: every shot falls on its cell.
    BUILDING* tower = mWorld->SpawnBuilding(kTowerType, 12, 14, 1, 89, 0, 0);
    const float towerCell[2] = {12.0f, 14.0f};
    // Puts the archer in the tower's row, 2,000 west of its cell point, which is within its range.
    archer->SetPosition(10000.0f, 14000.0f);
    archer->OrderAttackBuilding(nullptr, 0, tower, towerCell, 1, 89, false, UAI_ATTACKBUILDING);
    Run({archer}, 90);
    EXPECT_EQ(archer->GetCurrentActionCode(), UAI_ATTACKBUILDING);
    ASSERT_FALSE(mDisplay.mLaunches.empty());
    // Cell (12, 14) stands for the point (12000, 14000). Shots may scatter around it, but by no
    // more than the square root of 1,000, about 31.6 units; the 0.01 allows for rounding.
    for (const RecordingDisplayLink::Launch& launch : mDisplay.mLaunches)
        EXPECT_LE(std::hypot(launch.mTo[0] - 12000.0f, launch.mTo[1] - 14000.0f), std::sqrt(1000.0f) + 0.01f);
}
} // namespace
