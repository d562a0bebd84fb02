/*
 * Drives single troops through walking, dying, reviving, attacking, posing and resizing, and
 * checks the state and log lines each step leaves behind. The troops are reached through units
 * that the fixture or a test builds, since a troop gets its card and its companions from its unit.
 * Most tests place the troop at a known point, give it a slot or a target, then tick the troop
 * itself and not its unit, so the values set by hand stay in force. The last test needs no unit:
 * it checks the random offsets and puts the shared generator state back when it is done.
 */
#include "source/ai/CTroop.h"

#include "corvalib/Crypto/WRandom.h"
#include "source/ai/CUnitAI.h"
#include "source/sharedNetwork/CardDef.h"
#include "tests/ai/UnitFixture.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class CTroopTest : public UnitFixture
{
protected:
    // The unit's first troop standing at (5000, 5000).
    CTroop& FirstTroop(CUnitAI& unit)
    {
        CTroop& troop = *unit.GetTroop(0);
        // The expected distances are counted from 5000, so the troop is put there explicitly
        // instead of relying on the place its unit's formation gave it.
        troop.SetPosition(5000, 5000, 0);
        return troop;
    }
};

TEST_F(CTroopTest, TroopsWalkFasterWhenFarFromTheirSlot)
{
    struct Case
    {
        float mDistance;
        float mSpeed;
        float mDt;
        float mMoved;
    };
    // In the third case a full step would be 1.4 × 1000 × 0.1 = 140, far past a slot 10 away, so
    // the expected move is the 10 that remain.
    const Case cases[] = {
        {300.0f, 1000.0f, 0.01f, 14.0f},  // below 304.8: 1.4 × speed
        {400.0f, 1000.0f, 0.01f, 20.0f},  // beyond: 2 × speed
        {10.0f, 1000.0f, 0.1f, 10.0f},    // a step past the slot stands on it
        {400.0f, 0.0f, 0.1f, 0.0f},       // no speed: no walk
    };
    for (const Case& c : cases)
    {
        auto unit = MakeUnit(kFootCard, 1, 5000, 5000);
        CTroop& troop = FirstTroop(*unit);
        const float slot[2] = {5000 + c.mDistance, 5000};
        troop.SetSlotTarget(slot, 0, 0, c.mSpeed);
        troop.Tick(c.mDt);
        EXPECT_NEAR(troop.GetPosition()[0] - 5000.0f, c.mMoved, 0.001f) << c.mDistance;
        EXPECT_NEAR(troop.GetPosition()[1], 5000.0f, 0.001f);
    }
}

TEST_F(CTroopTest, DeathFadesOutOnceAndReviveBringsTheTroopBackOnItsSlot)
{
    auto unit = MakeUnit(kFootCard, 2, 5000, 5000);
    CTroop& victim = FirstTroop(*unit);
    CTroop& killer = *unit->GetTroop(1);
    victim.Die(&killer);
    EXPECT_FALSE(victim.IsAlive());
    EXPECT_EQ(victim.GetKiller(), &killer);
    EXPECT_EQ(killer.GetKillCount(), 1);
    EXPECT_FLOAT_EQ(victim.GetDeathTimer(), 3.0f);
    EXPECT_EQ(CountOf(ReadLog(), "Troop[0] die!"), 1u);
    EXPECT_TRUE(Logged("Troop[0] death animation ANIM_DEATH\n"));

    victim.Die(&killer); // already dead: nothing changes, nothing is logged
    EXPECT_EQ(CountOf(ReadLog(), "Troop[0] die!"), 1u);
    EXPECT_EQ(killer.GetKillCount(), 1);

    // The fade starts at 3.0 seconds: 2.9 leave 0.1 on the timer, and the next 0.2 take it past
    // zero.
    victim.Tick(2.9f);
    EXPECT_FALSE(victim.IsFinished());
    victim.Tick(0.2f);
    EXPECT_TRUE(victim.IsFinished());
    EXPECT_EQ(victim.GetPosition()[0], CTroop::kRemovedPosition);
    victim.StopAttacking(true); // a dead troop is left alone
    EXPECT_EQ(victim.GetAttackMode(), kTroopAttackNone);

    const float slot[2] = {6000, 6000};
    // The slot is set while the troop is still dead, because Revive puts the troop on the slot it
    // holds at that moment and not back where it fell.
    victim.SetSlotTarget(slot, 0, 0, 100.0f);
    victim.Revive();
    EXPECT_TRUE(victim.IsAlive());
    EXPECT_FALSE(victim.IsFinished());
    EXPECT_EQ(victim.GetHitPoints(), 10);
    EXPECT_EQ(victim.GetPosition()[0], 6000.0f);

    auto flyer = MakeUnit(kFlyerCard, 1, 5000, 5000);
    // A death without a killer is allowed: there is then no kill to count. The flyer also fades
    // faster, 0.75 seconds against the footman's 3.
    flyer->GetTroop(0)->Die(nullptr);
    EXPECT_FLOAT_EQ(flyer->GetTroop(0)->GetDeathTimer(), 0.75f);
}

TEST_F(CTroopTest, AttackPhasesStrikeAtTheirThresholdAndAZeroThresholdNever)
{
    auto unit = MakeUnit(kFootCard, 1, 5000, 5000);
    CTroop& troop = FirstTroop(*unit);
    const float point[2] = {7000, 5000};
    troop.AttackPoint(point);
    troop.SetHold(false);
    EXPECT_EQ(troop.GetAttackMode(), kTroopAttackGround);
    const float start = troop.GetAttackTimer();
    EXPECT_LT(start, 20.0f);

    // Phase 0 (threshold 50) strikes once the timer reaches 50: a shot at the point is prepared.
    troop.Tick((50.0f - start) / 100.0f + 0.001f);
    // The tick above is sized for a timer that gains 100 a second: from a start of 10 it lasts
    // 0.401 seconds and ends at 50.1, just over the threshold.
    EXPECT_TRUE(troop.IsShotPending());
    // The shot may scatter about the point. The allowed radius is the square root of the spread,
    // about 31.6 for 1000, the same rule by which RandomOffset turns 400 into a radius of 20.
    EXPECT_NEAR(std::hypot(troop.GetShotTarget()[0] - 7000.0f, troop.GetShotTarget()[1] - 5000.0f), 0.0f,
                std::sqrt(1000.0f) + 0.01f);
    // Into phase 1: its threshold is 0, so it makes no strike.
    troop.Tick(0.55f);
    EXPECT_EQ(troop.GetAttackPhase(), 1);
    // The pending shot was let go (the unit is not attacking: no projectile), and none follows.
    for (int i = 0; i < 20 && troop.GetAttackPhase() == 1; ++i)
    {
        // The loop is limited to 20 ticks, two seconds, so a phase that never ends fails the check
        // below instead of hanging the test.
        EXPECT_FALSE(troop.IsShotPending());
        troop.Tick(0.1f);
    }
    EXPECT_EQ(troop.GetAttackPhase(), 2);
}

TEST_F(CTroopTest, TargetListsAndStops)
{
    auto archers = MakeUnit(kArcherCard, 1, 5000, 5000);
    auto foes = MakeUnit(kFootCard, 3, 6000, 5000, 0);
    CTroop& archer = FirstTroop(*archers);
    // Skipping just the null entry would leave three targets. The expected two mean that the list
    // is read up to its first null.
    archer.AttackTroops({foes->GetTroop(0), foes->GetTroop(1), nullptr, foes->GetTroop(2)});
    EXPECT_EQ(archer.GetTargetTroops().size(), 2u);
    EXPECT_EQ(archer.GetAttackMode(), kTroopAttackRangedTroops);

    auto footmen = MakeUnit(kFootCard, 1, 5000, 5000);
    CTroop& foot = FirstTroop(*footmen);
    foot.AttackTroops({foes->GetTroop(0)});
    EXPECT_EQ(foot.GetAttackMode(), kTroopAttackMeleeTroops);
    foot.Stop();
    EXPECT_EQ(foot.GetAttackMode(), kTroopAttackStopped);
    EXPECT_TRUE(foot.HasNoTargets());
    EXPECT_EQ(foot.GetAttackPoint()[0], 0.0f);

    // Targets that are gone leave the troop with nothing to aim at: it stops attacking.
    foot.AttackTroops({});
    foot.SetHold(false);
    foot.Tick(0.1f);
    EXPECT_EQ(foot.GetAttackMode(), kTroopAttackNone);
}

TEST_F(CTroopTest, AnIdlePoseHoldsAHeldTroopInPlace)
{
    auto unit = MakeUnit(kFootCard, 1, 5000, 5000);
    CTroop& troop = FirstTroop(*unit);
    const float slot[2] = {6000, 5000};
    troop.SetSlotTarget(slot, 0, 0, 1000.0f);
    // Without the pose a tick would carry the troop 2 × 1000 × 0.1 = 200 towards its slot, so an
    // unchanged position shows that the pose holds it.
    troop.SetIdlePose(1);
    troop.Tick(0.1f);
    EXPECT_EQ(troop.GetPosition()[0], 5000.0f);
    troop.SetIdlePose(0);
    troop.Tick(0.1f);
    EXPECT_GT(troop.GetPosition()[0], 5000.0f);
}

TEST_F(CTroopTest, AKillerWhoseCardBlowsBackThrowsItsVictimBack)
{
    CARDDEF card{};
    card.Type = 40;
    card.CPCost = 1;
    card.HitPoints = 10;
    card.flagsTroops = CARDFLG_INFANTRY | 0x80000000u;
    CUnitAI::CreateParams params;
    params.cardId = 40;
    params.troopCount = 1;
    CUnitAI giants(params, &card, nullptr);
    // This unit is built by hand and not through MakeUnit, so the test has to give it the map
    // itself.
    giants.SetMap(mMap.get());
    auto unit = MakeUnit(kFootCard, 2, 5000, 5000);
    CTroop& victim = FirstTroop(*unit);
    victim.Die(giants.GetTroop(0));
    EXPECT_TRUE(Logged("Troop[0] death animation ANIM_DEATH_BLOWBACK\n"));
    // The newline in the search text matters: without it ANIM_DEATH would also be found inside
    // ANIM_DEATH_BLOWBACK.
    EXPECT_FALSE(Logged("Troop[0] death animation ANIM_DEATH\n"));
    EXPECT_EQ(giants.GetTroop(0)->GetKillCount(), 1);
}

TEST_F(CTroopTest, AStoppedWalkEndsTheWalkUnlessTheUnitClosesInOrFights)
{
    struct Case
    {
        const char* mName;
        int mTopCode;
        bool mStillMoving;
    };
    const Case cases[] = {
        {"idle unit", UAI_IDLE, false},
        {"closing in", UAI_MOVEWITHINATKDIST, true},
        {"fighting", UAI_ATTACK_MELEE, true},
    };
    for (const Case& c : cases)
    {
        auto unit = MakeUnit(kFootCard, 1, 5000, 5000);
        if (c.mTopCode != UAI_IDLE)
        {
            UnitAction record;
            record.code = c.mTopCode;
            record.x = 9000;
            unit->PushAction(record);
        }
        CTroop& troop = FirstTroop(*unit);
        const float slot[2] = {6000, 5000};
        troop.SetSlotTarget(slot, 0, 0, 1000.0f);
        troop.Tick(0.1f);
        ASSERT_TRUE(troop.WasMoving()) << c.mName;
        // The same slot with speed 0 is a stopped walk. The first tick moved the troop 2 × 1000 ×
        // 0.1 = 200 to 5200 and the second adds nothing, so the cases differ in the walking state
        // alone.
        troop.SetSlotTarget(slot, 0, 0, 0.0f);
        troop.Tick(0.1f);
        EXPECT_EQ(troop.WasMoving(), c.mStillMoving) << c.mName;
        EXPECT_NEAR(troop.GetPosition()[0], 5200.0f, 0.01f) << c.mName;
    }
}

TEST_F(CTroopTest, AResizeWithoutADisplayEndsAtOnce)
{
    auto unit = MakeUnit(kFootCard, 1, 5000, 5000);
    CTroop& troop = FirstTroop(*unit);
    ASSERT_EQ(troop.GetDisplay(), -1);
    troop.StartResize(2.0f, 1.0f);
    EXPECT_TRUE(troop.IsResizing());
    EXPECT_FLOAT_EQ(troop.GetScale(), 2.0f);
    troop.Tick(0.1f);
    EXPECT_FALSE(troop.IsResizing());
}

TEST(CTroopRandomTest, RandomOffsetsLieInTheirDiscAndRepeatWithTheSeed)
{
    // The generator state is global, so it is saved here and restored at the end to keep this test
    // from changing the numbers that later tests draw. The checks in between do not abort, so a
    // failed one still reaches the restore.
    const std::vector<uint32_t> saved(gRandomState, gRandomState + kRandomStateWords);
    const int savedIndex = gRandomIndex;
    auto draw = [] {
        std::vector<float> out;
        RandomSeed(77);
        for (int i = 0; i < 50; ++i)
        {
            float p[3] = {1000, 2000, 10};
            CTroop::RandomOffset(p, 400.0f, 30.0f);
            EXPECT_LE(std::hypot(p[0] - 1000.0f, p[1] - 2000.0f), 20.0f + 1e-3f);
            EXPECT_GE(p[2], 10.0f);
            EXPECT_LE(p[2], 40.0f);
            out.insert(out.end(), p, p + 3);
        }
        return out;
    };
    EXPECT_EQ(draw(), draw());
    std::copy(saved.begin(), saved.end(), gRandomState);
    gRandomIndex = savedIndex;
}
} // namespace
