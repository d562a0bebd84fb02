// Ranged shots over the ground: the lob a ranged unit falls back on, and the attack-line overlay
// units and buildings draw while the line-of-sight setting is on.
#include "source/ai/BattleBuilding.h"
#include "source/ai/CBuildingAI.h"
#include "source/ai/CUnitAI.h"
#include "source/game/CGameSettings.h"
#include "source/graphics/CTerrainDisplay.h"
#include "source/sharedNetwork/CMap.h"
#include "tests/ai/BattleWorldFixture.h"

#include <array>
#include <cmath>

namespace
{
using Rgb = std::array<uint8_t, 3>;
// The three leading bytes of the value beside each colour; the last byte is left out. Blocked
// means neither path is free, the second that only the arc is, the third that the straight line
// is.
constexpr Rgb kBlocked = {0, 0, 255};    // 0x0000FFFF
constexpr Rgb kArcClear = {0, 255, 255}; // 0x00FFFFFF
constexpr Rgb kLineClear = {0, 255, 0};  // 0x00FF00FF

// The fixture points the global settings at its own object with the overlay switched on, so a test
// can change the setting without touching anything outside.
class LineOfSightTest : public BattleWorldFixture
{
protected:
    void SetUp() override
    {
        BattleWorldFixture::SetUp();
        // Saved after the base SetUp and put back before the base TearDown, so the base fixture
        // finds the pointer as it left it.
        mSavedSettings = gGameSettings;
        mSettings.mShowLineOfSight = true;
        gGameSettings = &mSettings;
    }
    void TearDown() override
    {
        gGameSettings = mSavedSettings;
        BattleWorldFixture::TearDown();
    }
    // Height steps (75 world units each) of one cell.
    void SetHill(int x, int y, int8_t steps) { mMap->GetCell(x, y)->mHeight = steps; }
    // A strip that shows whether a plot touched it.
    static DebugLineStrip Untouched()
    {
        // A real plot sets the drawn mark to 0 and replaces the points, so these values survive
        // only if nothing was plotted.
        DebugLineStrip strip;
        strip.mDrawn = 1;
        strip.mPoints = {1.0f, 2.0f, 3.0f};
        return strip;
    }
    static bool IsUntouched(const DebugLineStrip& strip)
    {
        return strip.mDrawn == 1 && strip.mPoints == std::vector<float>{1.0f, 2.0f, 3.0f};
    }
    static Rgb Colour(const DebugLineStrip& strip) { return {strip.mColour[0], strip.mColour[1], strip.mColour[2]}; }

    CGameSettings mSettings;
    CGameSettings* mSavedSettings = nullptr;
};

TEST_F(LineOfSightTest, ARangedUnitLobsOverAHillUnderItsArcAndHoldsFireOverAHigherOne)
{
    struct Case
    {
        const char* mName;
        int8_t mHill;      // steps of the cell between archer and target
        bool mLobbing;
        bool mShoots;
    };
    // Range 20 (2,000 world units), shots from the ground: the arc peaks 300 above the middle
    // cell, the straight line runs along the ground.
    const Case cases[] = {{"flat", 0, false, true}, {"hill under the arc", 2, true, true},
                          {"hill over the arc", 6, true, false}};
    for (const Case& c : cases)
    {
        // At 75 per step, 2 steps are 150: above the straight line on the ground but under the
        // arc's 300. Six steps are 450 and block both.
        SetHill(11, 10, c.mHill);
        CUnitAI* archer = AddFieldedUnit(0, kRangedCard, 10000.0f, 10000.0f, 3);
        CUnitAI* target = AddFieldedUnit(1, kMeleeCard, 12000.0f, 10000.0f, 3);
        archer->OrderAttackUnit(target, false, nullptr, 0, false);
        // Drops the actions queued ahead of the shot, such as turning or walking. The check for
        // idle ends the loop if the order holds no ranged attack.
        while (archer->GetCurrentActionCode() != UAI_ATTACK_RANGED && archer->GetCurrentActionCode() != UAI_IDLE)
            archer->PopAction();
        ASSERT_EQ(archer->GetCurrentActionCode(), UAI_ATTACK_RANGED) << c.mName;
        // A step of zero time makes the unit choose its shot without any time passing.
        archer->RangedStep(0.0f);
        EXPECT_EQ(archer->IsLobbing(), c.mLobbing) << c.mName;
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(archer->GetTroop(t)->HasNoTargets(), !c.mShoots) << c.mName << " troop " << t;
        // The units stay in the world after their case. They are halted and taken out of action
        // because the next pair stands on the same two spots.
        archer->Halt(false);
        target->Halt(false);
        archer->SetOutOfAction(true);
        target->SetOutOfAction(true);
    }
}

TEST_F(LineOfSightTest, AUnitPlotsItsArcToAnEnemyInReachColouredByItsShotCheck)
{
    struct Case
    {
        const char* mName;
        int8_t mHill;
        Rgb mColour;
    };
    const Case cases[] = {{"open ground", 0, kLineClear}, {"hill under the arc", 2, kArcClear},
                          {"hill over the arc", 6, kBlocked}};
    CUnitAI* archer = AddFieldedUnit(0, kRangedCard, 10000.0f, 10000.0f);
    CUnitAI* target = AddFieldedUnit(1, kMeleeCard, 12000.0f, 10000.0f);
    for (const Case& c : cases)
    {
        // Both units stay where they are; only the height of the cell between them changes from
        // case to case.
        SetHill(11, 10, c.mHill);
        DebugLineStrip strip = Untouched();
        archer->PlotAttackTrajectory(target, nullptr, strip);
        EXPECT_EQ(Colour(strip), c.mColour) << c.mName;
        EXPECT_EQ(strip.mDrawn, 0) << c.mName;
        // A point every 100 world units from the archer up to the target, both ends included;
        // the arc rises 300 over the middle and comes down on the target.
        ASSERT_EQ(strip.mPoints.size(), 21u * 3u) << c.mName;
        // Each point is three floats, x, y and height, so point 10 starts at index 30 and its
        // height is at 32.
        EXPECT_FLOAT_EQ(strip.mPoints[0], 10000.0f);
        EXPECT_FLOAT_EQ(strip.mPoints[2], 0.0f);
        EXPECT_FLOAT_EQ(strip.mPoints[10 * 3], 11000.0f);
        EXPECT_NEAR(strip.mPoints[10 * 3 + 2], 300.0f, 0.01f);
        EXPECT_FLOAT_EQ(strip.mPoints[20 * 3], 12000.0f);
        EXPECT_NEAR(strip.mPoints[20 * 3 + 2], 0.0f, 0.01f);
        EXPECT_FLOAT_EQ(strip.mPoints[20 * 3 + 1], 10000.0f);
    }
}

TEST_F(LineOfSightTest, NothingIsPlottedOffTheSettingForMeleeFriendsOrBeyondReach)
{
    CUnitAI* archer = AddFieldedUnit(0, kRangedCard, 10000.0f, 10000.0f);
    CUnitAI* footman = AddFieldedUnit(0, kMeleeCard, 10000.0f, 11000.0f);
    CUnitAI* enemy = AddFieldedUnit(1, kMeleeCard, 12000.0f, 10000.0f);
    CUnitAI* friendUnit = AddFieldedUnit(0, kMeleeCard, 11000.0f, 10000.0f);
    // At 2,100 this unit is just beyond the reach of 2,000; the other enemy stands exactly at
    // 2,000 and can be plotted. The friend is only 1,000 away, so its side alone rules it out.
    CUnitAI* farEnemy = AddFieldedUnit(1, kMeleeCard, 12100.0f, 10000.0f);
    struct Case
    {
        const char* mName;
        CUnitAI* mShooter;
        CUnitAI* mTarget;
        bool mSetting;
    };
    const Case cases[] = {{"setting off", archer, enemy, false},
                          {"melee unit", footman, enemy, true},
                          {"friend", archer, friendUnit, true},
                          {"beyond reach", archer, farEnemy, true},
                          {"no target", archer, nullptr, true}};
    for (const Case& c : cases)
    {
        mSettings.mShowLineOfSight = c.mSetting;
        DebugLineStrip strip = Untouched();
        c.mShooter->PlotAttackTrajectory(c.mTarget, nullptr, strip);
        EXPECT_TRUE(IsUntouched(strip)) << c.mName;
    }
    // The pointer itself may be null, which has to count as the setting being off. TearDown puts
    // the saved pointer back.
    gGameSettings = nullptr;
    DebugLineStrip strip = Untouched();
    archer->PlotAttackTrajectory(enemy, nullptr, strip);
    EXPECT_TRUE(IsUntouched(strip)) << "no settings loaded";
}

TEST_F(LineOfSightTest, ABuildingTargetIsReachedAtItsCentreAndAimedAtItsAnchor)
{
    // A 2-cell tower at cell (11, 10): centre (11500, 9500), anchor (11000, 10000).
    BUILDING* enemyTower = mWorld->SpawnBuilding(kTowerType, 11, 10, 1, 90, 0, 0);
    BUILDING* ownTower = mWorld->SpawnBuilding(kTowerType, 11, 14, 0, 91, 0, 0);
    ASSERT_NE(enemyTower, nullptr);
    ASSERT_NE(ownTower, nullptr);
    CUnitAI* archer = AddFieldedUnit(0, kRangedCard, 10000.0f, 9500.0f);

    DebugLineStrip strip = Untouched();
    archer->PlotAttackTrajectory(nullptr, ownTower, strip);
    EXPECT_TRUE(IsUntouched(strip)) << "own team's building";

    archer->PlotAttackTrajectory(nullptr, enemyTower, strip);
    // 1,500 to the centre: 16 points, heading for the anchor 1,118 away.
    ASSERT_EQ(strip.mPoints.size(), 16u * 3u);
    // One step of 100 along the offset (1000, 500) moves the point by about 89.4 and 44.7. The
    // number of points comes from the centre, so the line runs on past the anchor.
    const float length = std::hypot(1000.0f, 500.0f);
    EXPECT_NEAR(strip.mPoints[3], 10000.0f + 100.0f * 1000.0f / length, 0.01f);
    EXPECT_NEAR(strip.mPoints[4], 9500.0f + 100.0f * 500.0f / length, 0.01f);
    EXPECT_EQ(Colour(strip), kLineClear);

    // The centre is 2,100 away but the anchor only about 1,676, so measuring to the anchor would
    // wrongly plot a line.
    CUnitAI* farArcher = AddFieldedUnit(0, kRangedCard, 9400.0f, 9500.0f);
    DebugLineStrip far = Untouched();
    farArcher->PlotAttackTrajectory(nullptr, enemyTower, far);
    EXPECT_TRUE(IsUntouched(far)) << "2,100 from the centre, though the anchor is in reach";
}

TEST_F(LineOfSightTest, AnAttackingBuildingPlotsItsShotAtEnemiesInRange)
{
    // Tower of army 1 at cell (10, 10): centre (10500, 9500), launch 21 × 66.6 up, range 2,000.
    BUILDING* tower = mWorld->SpawnBuilding(kArcherTowerType, 10, 10, 1, 77, 0, 0);
    ASSERT_NE(tower, nullptr);
    CBuildingAI* ai = tower->buildingAI;
    ASSERT_NE(ai, nullptr);
    CUnitAI* enemy = AddFieldedUnit(0, kMeleeCard, 10500.0f, 8000.0f);
    // The friend shares the enemy's spot, so only its army can keep the line away. The far enemy
    // is 9,500 - 7,400 = 2,100 from the centre, past the range.
    CUnitAI* friendUnit = AddFieldedUnit(1, kMeleeCard, 10500.0f, 8000.0f);
    CUnitAI* farEnemy = AddFieldedUnit(0, kMeleeCard, 10500.0f, 7400.0f);

    DebugLineStrip strip = Untouched();
    ai->PlotTrajectory(*enemy, strip, mWorld.get());
    ASSERT_EQ(strip.mPoints.size(), 16u * 3u);
    EXPECT_FLOAT_EQ(strip.mPoints[0], 10500.0f);
    EXPECT_FLOAT_EQ(strip.mPoints[1], 9500.0f);
    // The line starts at launch height above the centre and ends on the ground at the target, 15
    // steps of 100 further on.
    EXPECT_NEAR(strip.mPoints[2], 21.0f * 66.6f, 0.01f);
    EXPECT_NEAR(strip.mPoints[15 * 3 + 1], 8000.0f, 0.01f);
    EXPECT_NEAR(strip.mPoints[15 * 3 + 2], 0.0f, 0.5f);
    // The check runs from the centre's cell, the tower's north-east one: to the south the
    // tower's own cells stand in the way, to the north nothing does.
    EXPECT_EQ(Colour(strip), kBlocked);
    CUnitAI* northEnemy = AddFieldedUnit(0, kMeleeCard, 10500.0f, 11400.0f);
    // The strip still holds the first plot. The 1,900 to this enemy give 19 steps and 20 points,
    // so the exact count also shows that old points are replaced, not added to.
    ai->PlotTrajectory(*northEnemy, strip, mWorld.get());
    EXPECT_EQ(strip.mPoints.size(), 20u * 3u);
    EXPECT_EQ(Colour(strip), kLineClear);

    // The first entry is the enemy that was plotted above, so the setting is the only thing that
    // can stop it.
    const struct
    {
        const char* mName;
        CUnitAI* mUnit;
        bool mSetting;
    } quiet[] = {{"setting off", enemy, false}, {"friend", friendUnit, true}, {"beyond range", farEnemy, true}};
    for (const auto& c : quiet)
    {
        mSettings.mShowLineOfSight = c.mSetting;
        DebugLineStrip untouched = Untouched();
        ai->PlotTrajectory(*c.mUnit, untouched, mWorld.get());
        EXPECT_TRUE(IsUntouched(untouched)) << c.mName;
    }
}
} // namespace
