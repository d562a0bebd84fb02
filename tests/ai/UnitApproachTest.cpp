// How a walking unit ends its walk: in reach of the unit, building or point it walks to, within
// its special range, or at once when its target is lost on the way.
#include "source/ai/BattleBuilding.h"
#include "source/ai/CUnitAI.h"
#include "tests/ai/BattleWorldFixture.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
UnitAction Record(int code, float x, float y)
{
    UnitAction record;
    record.code = code;
    record.x = x;
    record.y = y;
    return record;
}

class UnitApproachTest : public BattleWorldFixture
{
protected:
    void SetUp() override
    {
        BattleWorldFixture::SetUp();
        // No fresh server positions: nothing pulls the walkers back to where they started.
        mClient.mPositionsAge = 10.0f;
    }
    // Ticks the unit until its top record is no longer `code` (at most `limit` ticks); the ticks run.
    static int TickWhile(CUnitAI& unit, int code, int limit = 60 * 60)
    {
        int ticks = 0;
        while (ticks < limit && unit.GetCurrentActionCode() == code)
        {
            unit.Tick(kDt);
            ++ticks;
        }
        return ticks;
    }
    static void Run(CUnitAI& unit, int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            unit.Tick(kDt);
    }
    static float DistanceTo(const CUnitAI& unit, float x, float y)
    {
        return std::hypot(unit.GetPosition()[0] - x, unit.GetPosition()[1] - y);
    }
    int EventCount(int16_t id) const
    {
        int count = 0;
        for (int16_t event : mDisplay.EventIds())
            count += event == id ? 1 : 0;
        return count;
    }

    static constexpr float kDt = 1.0f / 60.0f;
    // One tick's walk of a speed-10 unit: 609.6 / 60 world units.
    static constexpr float kStep = 10.0f * CUnitAI::kSpeedScale / 60.0f;
};

TEST_F(UnitApproachTest, AnAttackWalkEndsAsSoonAsTheTargetIsInReach)
{
    struct Case
    {
        const char* mName;
        int32_t mCard;
        int mAttackCode;
        float mReach;   // the unit's attack range in world units
    };
    const Case cases[] = {
        {"ranged", kRangedCard, UAI_ATTACK_RANGED, 2000.0f},
        {"melee", kMeleeCard, UAI_ATTACK_MELEE, 500.0f},
    };
    float y = 5000.0f;
    for (const Case& c : cases)
    {
        CUnitAI* attacker = AddFieldedUnit(0, c.mCard, 5000.0f, y);
        CUnitAI* target = AddFieldedUnit(1, kMeleeCard, 15000.0f, y);
        const float path[2] = {15000.0f, y};
        attacker->OrderAttackUnit(target, false, path, 1, false);
        TickWhile(*attacker, UAI_FACEDIRECTION, 2);
        ASSERT_EQ(attacker->GetCurrentActionCode(), UAI_MOVEWITHINATKDIST) << c.mName;
        TickWhile(*attacker, UAI_MOVEWITHINATKDIST);
        EXPECT_EQ(attacker->GetCurrentActionCode(), c.mAttackCode) << c.mName;
        const float gap = DistanceTo(*attacker, 15000.0f, y);
        EXPECT_LT(gap, c.mReach) << c.mName;
        EXPECT_GT(gap, c.mReach - kStep - 0.5f) << c.mName << ": it stops on the first step in reach";
        y += 5000.0f;
    }
}

TEST_F(UnitApproachTest, ATargetLostOnTheWayStopsTheWalkAtOnce)
{
    struct Case
    {
        const char* mName;
        std::function<void(CUnitAI&)> mLose;
    };
    const Case cases[] = {
        {"all troops dead", [](CUnitAI& target) { target.KillUnit(); }},
        {"gone", [](CUnitAI& target) { target.SetGone(true); }},
        {"routed", [](CUnitAI& target) { target.OrderRout(nullptr, 0); }},
    };
    float y = 5000.0f;
    for (const Case& c : cases)
    {
        CUnitAI* attacker = AddFieldedUnit(0, kMeleeCard, 5000.0f, y);
        CUnitAI* target = AddFieldedUnit(1, kMeleeCard, 25000.0f, y);
        const float path[2] = {25000.0f, y};
        attacker->OrderAttackUnit(target, false, path, 1, false);
        Run(*attacker, 30);
        ASSERT_EQ(attacker->GetCurrentActionCode(), UAI_MOVEWITHINATKDIST) << c.mName;
        c.mLose(*target);
        attacker->Tick(kDt);
        EXPECT_EQ(attacker->GetCurrentActionCode(), UAI_IDLE) << c.mName;
        const float stoppedAt = attacker->GetPosition()[0];
        Run(*attacker, 30);
        EXPECT_EQ(attacker->GetPosition()[0], stoppedAt) << c.mName;
        y += 4000.0f;
    }
}

TEST_F(UnitApproachTest, ABuildingAttackWalkEndsInReachOfTheNearestCorner)
{
    // A two-cell tower at cell (20, 20) covers x 20000 to 21000 and y 19000 to 20000 by its corners.
    BUILDING* tower = mWorld->SpawnBuilding(kTowerType, 20, 20, 1, 77, 0, 0);
    ASSERT_NE(tower, nullptr);
    const float cell[2] = {20.0f, 20.0f};
    struct Case
    {
        const char* mName;
        int32_t mCard;
        float mStartX;
        float mStopX;   // where the first step in reach ends
    };
    // Walking along y = 19500 towards the corner x 20000 (west) or x 21000 (east): a melee unit is
    // in reach within (5 + 6) × 100 on both axes, a ranged one within its range of 2,000.
    const Case cases[] = {
        {"melee from the west", kMeleeCard, 10000.0f, 20000.0f - 1100.0f},
        {"ranged from the west", kRangedCard, 10000.0f, 20000.0f - std::sqrt(2000.0f * 2000.0f - 500.0f * 500.0f)},
        {"melee from the east", kMeleeCard, 31000.0f, 21000.0f + 1100.0f},
    };
    for (const Case& c : cases)
    {
        CUnitAI* unit = AddFieldedUnit(0, c.mCard, c.mStartX, 19500.0f);
        const float path[2] = {c.mStartX < 20000.0f ? 19900.0f : 21100.0f, 19500.0f};
        unit->OrderAttackBuilding(path, 1, tower, cell, 1, 77, false, UAI_ATTACKBUILDING);
        ASSERT_EQ(unit->GetCurrentActionCode(), UAI_MOVEWITHINATKDIST) << c.mName;
        TickWhile(*unit, UAI_MOVEWITHINATKDIST);
        const float x = unit->GetPosition()[0];
        EXPECT_LE(std::fabs(x - c.mStopX), kStep + 0.5f) << c.mName << " stopped at " << x;
        TickWhile(*unit, UAI_FACEDIRECTION, 2);
        EXPECT_EQ(unit->GetCurrentActionCode(), UAI_ATTACKBUILDING) << c.mName;
        unit->Halt(false);
    }
}

TEST_F(UnitApproachTest, AWalkTowardsAReachPointEndsWithinOneCellOfIt)
{
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 5000.0f, 5000.0f);
    unit->PushAction(Record(kUaiReachPoint, 15000.0f, 5000.0f));
    unit->PushAction(Record(UAI_MOVEWITHINATKDIST, 25000.0f, 5000.0f));
    TickWhile(*unit, UAI_MOVEWITHINATKDIST);
    EXPECT_EQ(unit->GetCurrentActionCode(), kUaiReachPoint);
    EXPECT_LE(DistanceTo(*unit, 15000.0f, 5000.0f), 1000.0f);
    EXPECT_GT(DistanceTo(*unit, 15000.0f, 5000.0f), 1000.0f - kStep - 0.5f);
    unit->Tick(kDt);
    EXPECT_EQ(unit->GetCurrentActionCode(), UAI_IDLE);
}

TEST_F(UnitApproachTest, ASpecialWalkEndsInSpecialRangeAndTheSpecialIsUsedOnce)
{
    struct Case
    {
        const char* mName;
        int32_t mCard;
        float mStopGap;   // distance to the point where the walk ends
    };
    // kSpecialRangeCard reaches 1,000; kSpecialCard has no range and uses its special from afar.
    const Case cases[] = {
        {"special range 10", kSpecialRangeCard, 1000.0f},
        {"no special range", kSpecialCard, 8000.0f},
    };
    float y = 5000.0f;
    for (const Case& c : cases)
    {
        CUnitAI* unit = AddFieldedUnit(0, c.mCard, 5000.0f, y);
        const float points[4] = {9000.0f, y, 13000.0f, y};
        unit->OrderSpecialAtLocation(points, 2);
        const int before = EventCount(3071);
        TickWhile(*unit, UAI_MOVEWITHINSPECIALDIST);
        EXPECT_EQ(unit->GetCurrentActionCode(), UAI_SPECIAL_VS_LOCATION) << c.mName;
        EXPECT_LE(DistanceTo(*unit, 13000.0f, y), c.mStopGap) << c.mName;
        EXPECT_GT(DistanceTo(*unit, 13000.0f, y), c.mStopGap - kStep - 0.5f) << c.mName;
        Run(*unit, 5);
        EXPECT_EQ(unit->GetCurrentActionCode(), UAI_IDLE) << c.mName;
        EXPECT_EQ(EventCount(3071), before + 1) << c.mName;
        y += 5000.0f;
    }
}
} // namespace
