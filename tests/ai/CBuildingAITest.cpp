// The building AI's dice, damage and phase machine, with chosen draws.
#include "source/ai/CBuildingAI.h"
#include "source/ai/CUnitAI.h"
#include "tests/ai/BattleWorldFixture.h"
#include "tests/kit/InjectedDraws.h"

#include <bit>
#include <cmath>

namespace
{
// u = fraction of 2^32, as a draw.
uint32_t Fraction(double u)
{
    // u must lie below 1: at 1.0 the product is 2^32, which no longer fits the 32-bit result. 0.5
    // gives 2147483648.
    return static_cast<uint32_t>(u * 4294967296.0);
}

class BuildingAITest : public BattleWorldFixture
{
protected:
    // An attacking tower of army 1 at cell (10, 10) whose attack timer starts at `timer`, aiming
    // at a fielded melee unit of army 0.
    void MakeTower(uint32_t timer = 0)
    {
        // The draw must be in place before the spawn, since the new AI takes its starting timer
        // from it.
        InjectDraws({timer});
        mTower = mWorld->SpawnBuilding(kArcherTowerType, 10, 10, 1, 77, 0, 0);
        // A fatal check in a helper returns from MakeTower only; the calling test runs on.
        ASSERT_NE(mTower, nullptr);
        mAi = mTower->buildingAI;
        ASSERT_NE(mAi, nullptr);
        mTarget = AddFieldedUnit(0, kMeleeCard, 10500.0f, 4500.0f);
        mAi->SetTarget(mTarget, 77);
    }
    // The damage the attack handed to a troop of the target, or 0 when none was hit.
    int32_t DamageHanded() const
    {
        for (int i = 0; i < mTarget->GetTroopCount(); ++i)
            if (mTarget->GetTroop(i)->GetLastDamage() != 0)
                return mTarget->GetTroop(i)->GetLastDamage();
        return 0;
    }
    float Defence() const
    {
        return mTarget->GetStats().defenseRating + mTarget->GetStats().rangedDefenseBonus;
    }

    BUILDING* mTower = nullptr;
    CBuildingAI* mAi = nullptr;
    CUnitAI* mTarget = nullptr;
};

TEST_F(BuildingAITest, TakesItsValuesFromTheTypeAndStartsIdle)
{
    MakeTower(13);
    EXPECT_EQ(mAi->GetStats().AttackRating, 30);
    EXPECT_EQ(mAi->GetStats().DefenseRating, 4);
    EXPECT_EQ(mAi->GetStats().MinDamage, 5);
    EXPECT_EQ(mAi->GetStats().MaxDamage, 9);
    EXPECT_EQ(mAi->GetStats().AttackRange, 20u);
    EXPECT_EQ(mTower->mAttackRange, 20);
    EXPECT_EQ(mAi->GetArmy(), 1);
    EXPECT_FLOAT_EQ(mAi->GetAttackTimer(), 13.0f);
    EXPECT_FLOAT_EQ(mAi->GetTargetWord(), 77.0f);
    EXPECT_EQ(mAi->GetPhase(), 0);
    EXPECT_FALSE(mAi->HasFired());
}

TEST_F(BuildingAITest, DiceDecideTheHit)
{
    MakeTower();
    // With a defence below 20, r1 0 and r2 0 would pass the comparison (d < 30), so a miss in that
    // case shows that a low r1 decides by itself.
    ASSERT_LT(Defence(), 20.0f);
    const int32_t r2Hit = 0;                              // 0 + d < 30 + r1 for every r1 >= 10
    const int32_t r2Miss = 49;
    struct Case
    {
        const char* name;
        uint32_t r1;
        uint32_t r2;
        bool hit;
    } cases[] = {
        {"r1 0 misses whatever the ratings", 0, static_cast<uint32_t>(r2Hit), false},
        {"r1 4 misses", 4, static_cast<uint32_t>(r2Hit), false},
        {"r1 45 hits whatever the ratings", 45, static_cast<uint32_t>(r2Miss), true},
        {"r1 49 hits", 49, static_cast<uint32_t>(r2Miss), true},
        {"middle r1 with a low r2 hits", 25, static_cast<uint32_t>(r2Hit), true},
        {"middle r1 with a high r2 misses", 5, static_cast<uint32_t>(r2Miss), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Damage of an earlier case stays readable as the last damage, so it is overwritten with 0
        // before the next attack.
        for (int i = 0; i < mTarget->GetTroopCount(); ++i)
            mTarget->GetTroop(i)->TakeDamage(0);
        const size_t launches = mDisplay.mLaunches.size();
        // An attack draws in this order: the troop, r1, r2, the damage fraction, then two more.
        InjectDraws({0, c.r1, c.r2, Fraction(0.5), 0, 0});
        mAi->Attack(mWorld.get());
        EXPECT_EQ(mDisplay.mLaunches.size() - launches, c.hit ? 1u : 0u);
        // Bounds 5 and 9 with the fraction 0.5 give 5 + 0.5 x 4 = 7, handed over as a negative
        // number.
        EXPECT_EQ(DamageHanded(), c.hit ? -7 : 0);
    }
}

TEST_F(BuildingAITest, DamageIsTruncatedTowardZeroAndEqualBoundsGiveTheirValue)
{
    MakeTower();
    struct Case
    {
        int32_t min;
        int32_t max;
        double u;
        // 7 + 0.9 x 1 = 7.9 is cut to 7, where rounding would give 8. Bounds in reverse work by
        // the same formula: 9 + 0.5 x (5 - 9) = 7.
        int32_t handed;
    } cases[] = {{7, 8, 0.9, -7}, {6, 6, 0.99, -6}, {9, 5, 0.5, -7}};
    for (const Case& c : cases)
    {
        mAi->GetStats().MinDamage = c.min;
        mAi->GetStats().MaxDamage = c.max;
        InjectDraws({0, 49, 0, Fraction(c.u), 0, 0});
        mAi->Attack(mWorld.get());
        EXPECT_EQ(mTarget->GetTroop(0)->GetLastDamage(), c.handed) << c.min << ".." << c.max;
    }
}

TEST_F(BuildingAITest, VictimIsTheFirstLivingTroopFromTheDrawnOneOnward)
{
    MakeTower();
    const int count = mTarget->GetTroopCount();
    mTarget->KillTroop(count - 1);
    mTarget->KillTroop(0);
    // The draw picks the last troop, which is dead; the search wraps to troop 0, dead as well, and
    // settles on troop 1. The damage fraction 0 gives the lower bound 5.
    InjectDraws({static_cast<uint32_t>(count - 1), 49, 0, 0, 0, 0});
    mAi->Attack(mWorld.get());
    EXPECT_EQ(mTarget->GetTroop(count - 1)->GetLastDamage(), 0);
    EXPECT_EQ(mTarget->GetTroop(0)->GetLastDamage(), 0);
    EXPECT_EQ(mTarget->GetTroop(1)->GetLastDamage(), -5);
}

TEST_F(BuildingAITest, LaunchGoesFromAboveTheTowerToTheTarget)
{
    MakeTower();
    InjectDraws({0, 49, 0, 0, 0, 0});
    mAi->Attack(mWorld.get());
    ASSERT_EQ(mDisplay.mLaunches.size(), 1u);
    const auto& launch = mDisplay.mLaunches[0];
    EXPECT_EQ(launch.mKind, CBuildingAI::kProjectileKind);
    EXPECT_FLOAT_EQ(launch.mSpeed, 45.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(launch.mArc), 0xB8C68C04u);
    // Cell (10, 10) gives 10 x 1000 + 500 in x, but 10 x 1000 - 500 in y.
    EXPECT_FLOAT_EQ(launch.mFrom[0], 10500.0f);
    EXPECT_FLOAT_EQ(launch.mFrom[1], 9500.0f);
    EXPECT_NEAR(launch.mFrom[2], 21.0f * 66.6f, 0.01f);
    EXPECT_FLOAT_EQ(launch.mTo[0], 10500.0f);
    EXPECT_FLOAT_EQ(launch.mTo[1], 4500.0f);
}

TEST_F(BuildingAITest, DeadTargetsStayAndRetreatedTargetsAreDropped)
{
    MakeTower();
    // Without a living troop the attack launches nothing but keeps its target; the target is let
    // go once the unit is out of action.
    for (int i = 0; i < mTarget->GetTroopCount(); ++i)
        mTarget->KillTroop(i);
    mAi->Attack(mWorld.get());
    EXPECT_EQ(mAi->GetTarget(), mTarget);
    EXPECT_TRUE(mDisplay.mLaunches.empty());

    mTarget->SetOutOfAction(true);
    mAi->Attack(mWorld.get());
    EXPECT_EQ(mAi->GetTarget(), nullptr);
}

TEST_F(BuildingAITest, PhasesFireOnceAndSkipAnAttackTimeOfZeroAfterAWrap)
{
    // Attack times 10, 0, 30, 0. The first phase starts 15 in, past its attack time.
    MakeTower(15);
    // Six draws serve the attack and the seventh is the start of the next phase's timer. r1 is 0,
    // so the shot misses and still counts as fired.
    InjectDraws({0, 0, 0, 0, 0, 0, /*wrap*/ 0});
    mAi->Tick(0.0f, mWorld.get());
    EXPECT_TRUE(mAi->HasFired());
    // 0.85 s: the timer passes 100 and phase 1 (no attack) starts at 0, already fired.
    mAi->Tick(0.85f, mWorld.get());
    EXPECT_EQ(mAi->GetPhase(), 1);
    EXPECT_FLOAT_EQ(mAi->GetAttackTimer(), 0.0f);
    EXPECT_TRUE(mAi->HasFired());
    InjectDraws({0});
    mAi->Tick(1.0f, mWorld.get());
    EXPECT_EQ(mAi->GetPhase(), 2);
    EXPECT_FALSE(mAi->HasFired());
    // At 100 units a second, 0.31 s brings the timer to 31, past this phase's attack time of 30.
    InjectDraws({0, 0, 0, 0, 0, 0});
    mAi->Tick(0.31f, mWorld.get());
    EXPECT_TRUE(mAi->HasFired());
}

TEST_F(BuildingAITest, ABlockedLineLowersTheThresholdByAQuarterOfTheRating)
{
    MakeTower();
    // r1 10: a clear line hits when r2 + d < 40, a blocked one when r2 + d < 32.5.
    const float r2Value = std::ceil(33.0f - Defence());
    // Rounding 33 - d up puts r2 + d from 33 to just under 34: below 40 but not below 32.5. The
    // roll itself must stay from 0 to 49 for the draw to mean it.
    ASSERT_TRUE(r2Value >= 0.0f && r2Value < 50.0f);
    const uint32_t r2 = static_cast<uint32_t>(r2Value);
    InjectDraws({0, 10, r2, 0, 0, 0});
    mAi->Attack(mWorld.get());
    EXPECT_EQ(mDisplay.mLaunches.size(), 1u) << "clear line";

    // A tall building between the unit and the tower blocks the straight line.
    ASSERT_NE(mWorld->SpawnBuilding(kTowerType, 10, 7, 1, 78, 0, 0), nullptr);
    // A tick of zero seconds works out the blocked line anew. The timer stays at 0, before the
    // first attack time of 10, so this tick fires nothing.
    mAi->Tick(0.0f, mWorld.get());
    ASSERT_TRUE(mAi->IsBlocked());
    InjectDraws({0, 10, r2, 0, 0, 0});
    mAi->Attack(mWorld.get());
    EXPECT_EQ(mDisplay.mLaunches.size(), 1u) << "blocked line";
}

TEST_F(BuildingAITest, DestroyedBuildingNeitherTicksNorAttacks)
{
    MakeTower(19);
    // Damage equal to the hit points is enough to count as destroyed. At 19 the timer is past the
    // attack time of 10, so a standing tower would fire here.
    mTower->DAMAGE = mTower->HITPOINTS;
    mAi->Tick(1.0f, mWorld.get());
    EXPECT_FLOAT_EQ(mAi->GetAttackTimer(), 19.0f);
    EXPECT_FALSE(mAi->HasFired());
}

TEST_F(BuildingAITest, WorldUpdateTicksTheAIsAndTheServerCommandSetsTheTarget)
{
    MakeTower(19);
    mAi->ClearTarget(0);
    mWorld->SetBuildingTarget(77, mTarget);
    EXPECT_EQ(mAi->GetTarget(), mTarget);
    InjectDraws({0, 49, 0, 0, 0, 0});
    // The timer starts at 19, past the first attack time of 10, so even an update of zero seconds
    // fires.
    mWorld->Update(0.0f);
    EXPECT_EQ(mDisplay.mLaunches.size(), 1u);
    mWorld->SetBuildingTarget(77, nullptr);
    EXPECT_EQ(mAi->GetTarget(), nullptr);
}
} // namespace
