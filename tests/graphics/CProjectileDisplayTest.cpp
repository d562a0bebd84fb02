// The projectile display without models or a map: pools, a delayed launch, flight along the
// arc and landing. Steps run by a test clock through gFrameDeltaSeconds.

#include "source/graphics/CProjectileDisplay.h"

#include "corvalib/Io/WFile.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/ai/BattleBuilding.h"
#include "source/ai/BattleLinks.h"
#include "source/game/CVeskGame.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CMap.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/WorldEffectRecorder.h"
#include "tools/writers/BuildingListWriter.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr int32_t kArrow = 3052;

class CProjectileDisplayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SearchWorkingFolderOnly();
        gWorld = new WGameObjectGroup;
        gMap = nullptr;
        gBuildingManager = nullptr;
        gFrameDeltaSeconds = 0.05f;
        mDisplay = std::make_unique<CProjectileDisplay>();
    }
    void TearDown() override
    {
        mDisplay.reset();
        delete gWorld;
        WFile::ClearSearchDirs();
    }
    void Step(int frames) const
    {
        for (int i = 0; i < frames; ++i)
            mDisplay->Update();
    }

    ScopedGlobal<WGameObjectGroup*> mWorld{gWorld};
    ScopedGlobal<CMap*> mMap{gMap};
    ScopedGlobal<CBuildingManager*> mBuildings{gBuildingManager};
    ScopedGlobal<float> mDelta{gFrameDeltaSeconds};
    std::unique_ptr<CProjectileDisplay> mDisplay;
};
} // namespace

TEST_F(CProjectileDisplayTest, PoolsAreFixedAndTheLastTwoTypesShareOne)
{
    const float from[3] = {0.0f, 0.0f, 0.0f};
    const float to[3] = {5000.0f, 0.0f, 0.0f};
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(mDisplay->LaunchProjectile(from, to, kArrow, 1.0f, 0.0f, 0.0f, nullptr, -1)) << i;
    EXPECT_FALSE(mDisplay->LaunchProjectile(from, to, kArrow, 1.0f, 0.0f, 0.0f, nullptr, -1));
    EXPECT_EQ(mDisplay->GetActiveCount(CProjectileDisplay::FindPool(kArrow)), 256);

    EXPECT_EQ(CProjectileDisplay::FindPool(3062), CProjectileDisplay::FindPool(3063));
    for (int i = 0; i < 128; ++i)
    {
        ASSERT_TRUE(mDisplay->LaunchProjectile(from, to, 3062, 1.0f, 0.0f, 0.0f, nullptr, -1));
        ASSERT_TRUE(mDisplay->LaunchProjectile(from, to, 3063, 1.0f, 0.0f, 0.0f, nullptr, -1));
    }
    EXPECT_FALSE(mDisplay->LaunchProjectile(from, to, 3063, 1.0f, 0.0f, 0.0f, nullptr, -1));

    EXPECT_FALSE(mDisplay->LaunchProjectile(from, to, 3064, 1.0f, 0.0f, 0.0f, nullptr, -1));
    EXPECT_NE(ReadLog().find("Unknown Projectile Type\n"), std::string::npos);
}

TEST_F(CProjectileDisplayTest, ADelayedLaunchWaitsHiddenThenFliesItsArcAndLands)
{
    const float from[3] = {100.0f, 0.0f, 0.0f};
    const float to[3] = {1100.0f, 0.0f, 100.0f};
    // Speed 1 is 100 world units a second.
    ASSERT_TRUE(mDisplay->LaunchProjectile(from, to, kArrow, 1.0f, 0.5f, 0.001f, nullptr, -1));
    const ProjectileSlot* slot = mDisplay->GetSlot(0, 0);
    ASSERT_NE(slot, nullptr);
    Step(9);
    EXPECT_FALSE(slot->mObject->IsVisible());
    EXPECT_FLOAT_EQ(slot->mObject->GetPosition()[0], 100.0f);
    Step(1);
    EXPECT_TRUE(slot->mObject->IsVisible());
    // It starts from the beginning of its arc on the frame the delay ran out.
    EXPECT_NEAR(slot->mObject->GetPosition()[0], 100.0f + 0.05f * slot->mArc.mHorizontalSpeed, 1e-2f);

    const int flightFrames = static_cast<int>(slot->mArc.mFlightTime / gFrameDeltaSeconds);
    Step(flightFrames - 2);
    ASSERT_TRUE(slot->mActive);
    EXPECT_NEAR(slot->mObject->GetPosition()[0], 1100.0f, 0.15f * slot->mArc.mHorizontalSpeed);
    Step(4);
    EXPECT_FALSE(slot->mActive);
    EXPECT_FLOAT_EQ(slot->mObject->GetPosition()[2], kProjectileParkedHeight);
    // The slot is free again.
    EXPECT_TRUE(mDisplay->LaunchProjectile(from, to, kArrow, 1.0f, 0.0f, 0.0f, nullptr, -1));
    EXPECT_EQ(mDisplay->GetSlot(0, 0)->mActive, 1);
}

TEST_F(CProjectileDisplayTest, ArcsWithoutDistanceOrSpeedLandOnTheFirstFrame)
{
    const float from[3] = {100.0f, 100.0f, 0.0f};
    const float above[3] = {100.0f, 100.0f, 400.0f};
    const float away[3] = {900.0f, 100.0f, 0.0f};
    ASSERT_TRUE(mDisplay->LaunchProjectile(from, above, kArrow, 1.0f, 0.0f, 0.001f, nullptr, -1));
    ASSERT_TRUE(mDisplay->LaunchProjectile(from, away, kArrow, 0.0f, 0.0f, 0.001f, nullptr, -1));
    Step(1);
    EXPECT_EQ(mDisplay->GetActiveCount(0), 0);
}

// A projectile's trail effect: the launch's effect value once it shows, none for -1, and the
// burning rock's own trail from its launch.
TEST_F(CProjectileDisplayTest, TheTrailEffectCarriesTheEffectValueOnceTheProjectileShows)
{
    WorldEffectRecorder events({kProjectileTrailEvent});
    const float from[3] = {0.0f, 0.0f, 0.0f};
    const float to[3] = {5000.0f, 0.0f, 0.0f};
    ASSERT_TRUE(mDisplay->LaunchProjectile(from, to, kArrow, 1.0f, 0.5f, 0.0f, nullptr, 12));
    ASSERT_TRUE(mDisplay->LaunchProjectile(from, to, kArrow, 1.0f, 0.0f, 0.0f, nullptr, kNoProjectileEffect));
    Step(9);
    EXPECT_TRUE(events.GetFirings().empty()) << "still waiting";
    Step(1);
    ASSERT_EQ(events.GetFirings().size(), 1u);
    EXPECT_EQ(events.GetFirings()[0].mFirst, 12);
    Step(5);
    EXPECT_EQ(events.GetFirings().size(), 1u) << "attached once";

    events.Clear();
    ASSERT_TRUE(mDisplay->LaunchProjectile(from, to, kBurningRockType, 1.0f, 0.0f, 0.0f, nullptr, kNoProjectileEffect));
    ASSERT_EQ(events.GetFirings().size(), 1u);
    EXPECT_EQ(events.GetFirings()[0].mFirst, kBurningTrailValue);
}

// A projectile at a building lands once it is within half the building's footprint (whole
// cells) of the building's cell, before the end of its arc; without the building's stats it
// flies the whole arc. It lands with the building impact either way.
TEST_F(CProjectileDisplayTest, AProjectileAtABuildingLandsAtItsFootprint)
{
    BuildingListWriter writer;
    BuildingWriterType type;
    type.Values().typeId = 'Tw01';
    writer.AddType(type);
    BuildingStats stats{};
    stats.id = 'Tw01';
    stats.footprint = 4;
    writer.AddStats(stats);
    ASSERT_TRUE(writer.Save("buildings/building_list.slb"));
    CBuildingManager buildings;
    buildings.Load();
    BUILDING tower;
    tower.TYPE = 0;
    tower.POSX = 5;
    tower.POSY = 0;
    const float from[3] = {0.0f, 0.0f, 0.0f};
    const float to[3] = {9000.0f, 0.0f, 0.0f};

    const struct
    {
        const char* mName;
        CBuildingManager* mBuildings;
        float mLandsBefore; // x
        float mLandsAfter;
    } cases[] = {
        {"two cells short of the tower's cell", &buildings, 3050.0f, 2950.0f},
        {"no stats: the whole arc", nullptr, 9100.0f, 8950.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        gBuildingManager = c.mBuildings;
        WorldEffectRecorder events({kProjectileBuildingImpactEvent, kProjectileGroundImpactEvent});
        ASSERT_TRUE(mDisplay->LaunchProjectile(from, to, kArrow, 10.0f, 0.0f, 0.0f, &tower, -1));
        for (int frame = 0; frame < 400 && mDisplay->GetActiveCount(0) > 0; ++frame)
            Step(1);
        EXPECT_EQ(mDisplay->GetActiveCount(0), 0);
        ASSERT_EQ(events.GetFirings().size(), 1u);
        EXPECT_EQ(events.GetFirings()[0].mEvent, kProjectileBuildingImpactEvent);
        const float landed = events.GetFirings()[0].mPosition[0];
        EXPECT_LE(landed, c.mLandsBefore);
        EXPECT_GE(landed, c.mLandsAfter);
    }
    gBuildingManager = nullptr;
}

// A projectile whose arc runs under the ground lands where it goes more than 100 under the map,
// not at the end of its arc out of sight.
TEST_F(CProjectileDisplayTest, AProjectileLandsWhereItGoesUnderTheGround)
{
    CMap map;
    map.Reset(8, 8, 0);
    gMap = &map;
    float probe[3] = {1000.0f, 0.0f, 0.0f};
    const float ground = map.GetHeightAt(probe);
    WorldEffectRecorder events({kProjectileBuildingImpactEvent, kProjectileGroundImpactEvent});
    const float from[3] = {0.0f, 0.0f, ground + 500.0f};
    const float to[3] = {7000.0f, 0.0f, ground - 3000.0f};
    ASSERT_TRUE(mDisplay->LaunchProjectile(from, to, kArrow, 10.0f, 0.0f, 0.0f, nullptr, -1));
    for (int frame = 0; frame < 400 && mDisplay->GetActiveCount(0) > 0; ++frame)
        Step(1);
    ASSERT_EQ(events.GetFirings().size(), 1u);
    const WorldEffectRecorder::Firing& impact = events.GetFirings()[0];
    EXPECT_EQ(impact.mEvent, kProjectileGroundImpactEvent);
    // The straight line from 500 above to 3000 below crosses 100 below at 600 / 3500 of the way.
    EXPECT_NEAR(impact.mPosition[0], 7000.0f * 600.0f / 3500.0f, 80.0f);
    EXPECT_LT(impact.mPosition[2], ground - 100.0f);
    gMap = nullptr;
}
