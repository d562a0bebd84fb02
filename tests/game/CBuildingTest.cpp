/*
 * Checks how CBuilding turns a record into a displayed model and keeps what hangs on that model in
 * step with it. The record goes in through SetInfo, CreateGameObject asks the display for a model,
 * and later calls turn it, move it or attach a flag and a troop marker. The fixture's mDisplay
 * records what it was asked for, so results are read there as well as from the building. Releasing
 * must hand back the model and its attachments, which shows as empty display tables. Two tests
 * stand apart and check plain position arithmetic.
 */
#include "source/game/CBuilding.h"

#include "source/game/CGameSettings.h"
#include "source/game/WorldPositions.h"
#include "tests/game/NationFixture.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"

#include "corvalib/Utils/WMatrixMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using namespace NationTypes;

namespace
{
using CBuildingTest = NationFixture;

TEST(CBuildingVariantTest, ConstructionStagesFollowTheTable)
{
    // The mapping is not a plain minus one. Types 20 to 26 drop by three, 27 shares 23 with 26, 35
    // and 37 share 24, and 36 and 38 share 25. Types 0, 1, 28 and 31 give 33.
    const std::vector<std::pair<int32_t, int32_t>> cases = {
        {2, 1},   {3, 2},   {20, 17}, {21, 18}, {22, 19}, {23, 20}, {24, 21}, {25, 22}, {26, 23}, {27, 23},
        {29, 28}, {30, 29}, {35, 24}, {37, 24}, {36, 25}, {38, 25}, {0, 33},  {1, 33},  {28, 33}, {31, 33},
    };
    for (const auto& [type, shown] : cases)
        EXPECT_EQ(CBuilding::GetVariantType(type), shown) << type;
}

TEST_F(CBuildingTest, ModelsShowTheConstructionStageBelowFullHitPoints)
{
    CBuilding building;
    BuildingInfo info = Building(2, 4, 5, 1);
    // Below full hit points the model shown is the construction stage, here 1 for type 2. The
    // footprint type passed along stays 2, so a stage does not change which footprint is asked
    // for.
    info.hitPoints = 0.4f * kFullHitPoints;
    building.SetInfo(info);
    ASSERT_TRUE(building.CreateGameObject(1, true, true));
    EXPECT_EQ(mDisplay.mCreated.back().type, 1);
    EXPECT_EQ(mDisplay.mCreated.back().footprintType, 2);
    ASSERT_TRUE(building.CreateGameObject(1, false, true)); // construction not allowed
    EXPECT_EQ(mDisplay.mCreated.back().type, 2);
    EXPECT_EQ(mDisplay.mEntries.size(), 1u); // the old model went back first

    // A record without a building leaves the model in place.
    WGameObject* model = building.GetGameObject();
    info.type = kNoBuilding;
    building.SetInfo(info);
    // The refusal must come before the current model is given up, so the building still owns it
    // and has to release it afterwards.
    EXPECT_FALSE(building.CreateGameObject(1, true, true));
    EXPECT_EQ(building.GetGameObject(), model);
    building.ReleaseGameObject();
    EXPECT_TRUE(mDisplay.mEntries.empty());
}

TEST_F(CBuildingTest, RotationsWrapAtFiveForBuildingsAndFourForDoodadsElsewhere)
{
    // The results fit subtracting the step: 4 - (-1) = 5 and 3 - (-2) = 5 stand as they are. Past
    // 5 the value drops by four, so 5 - (-1) = 6 becomes 2, and at 0 it gains four, so 1 - 1 = 0
    // becomes 4.
    const struct
    {
        int mFrom;
        int mStep;
        int mTo;
    } cases[] = {{4, -1, 5}, {5, -1, 2}, {1, 1, 4}, {2, 1, 1}, {3, -2, 5}, {1, -1, 2}};
    CBuilding building;
    building.SetInfo(Building(kFarm, 1, 1, 1));
    ASSERT_TRUE(building.CreateGameObject(1, true, true));
    for (const auto& c : cases)
    {
        building.SetRotation(c.mFrom);
        building.Rotate(c.mStep);
        EXPECT_EQ(building.GetInfo().Rotation(), c.mTo) << c.mFrom << " step " << c.mStep;
    }
    // SetCell moves the existing model too. A cell is 1000 units wide, so cell (7, 9) lands at
    // (7000, 9000).
    building.SetCell(7, 9);
    const float* position = building.GetGameObject()->GetPosition();
    EXPECT_FLOAT_EQ(position[0], 7000.0f);
    EXPECT_FLOAT_EQ(position[1], 9000.0f);
    building.ReleaseGameObject();

    // The mark is taken just before the call, so an earlier log line cannot satisfy the search.
    const size_t mark = LogMark();
    building.Rotate(1); // no model: logged, the bits still turn
    EXPECT_NE(LogSince(mark).find("mGameObject != NULL"), std::string::npos);
}

TEST_F(CBuildingTest, AMovedFromBuildingHoldsNothing)
{
    CBuilding building;
    building.SetInfo(Building(kFarm, 1, 1, 5));
    ASSERT_TRUE(building.CreateGameObject(1, true, true));
    building.SetParticleHandle(77);
    // The move hands over the model, the particle handle and the record. The source has to end up
    // with no model, or two buildings would claim the same one.
    CBuilding moved(std::move(building));
    EXPECT_EQ(building.GetGameObject(), nullptr);
    EXPECT_EQ(building.GetParticleHandle(), CBuilding::kNoParticles);
    EXPECT_EQ(moved.GetParticleHandle(), 77);
    EXPECT_EQ(moved.GetInfo().id, 5);
    // Releasing the model also resets the particle handle, so a handle does not outlive the model
    // it was set for.
    moved.ReleaseGameObject();
    EXPECT_EQ(moved.GetParticleHandle(), CBuilding::kNoParticles);
    EXPECT_TRUE(mDisplay.mEntries.empty());
}

TEST_F(CBuildingTest, WithoutADisplayNoModelIsMade)
{
    gBuildingDisplayLink = nullptr;
    CBuilding building;
    building.SetInfo(Building(kFarm, 1, 1, 5));
    const size_t mark = LogMark();
    EXPECT_FALSE(building.CreateGameObject(1, true, true));
    EXPECT_FALSE(building.CreateGameObject(1, true, true));
    // Two failed calls may log the message once at most. Zero is accepted as well, so the test
    // does not depend on whether the message was logged before the mark.
    EXPECT_LE(CountOf(LogSince(mark), "not built yet"), 1u);
}

TEST_F(CBuildingTest, BuildingPositionsSettleOnASlope)
{
    // Cells rise by one height step per cell along x.
    for (int x = 0; x < 41; ++x)
        for (int y = 0; y < 41; ++y)
        {
            // The terrain and the map cell each hold a height, so both get the same slope. A cell
            // step is 75 units high, and x stays at or below 40, which fits the signed byte of the
            // cell.
            mTerrain->SetHeight(x, y, static_cast<uint8_t>(kTerrainZeroHeight + x));
            mMap->GetCell(x, y)->mHeight = static_cast<int8_t>(x);
        }
    float point[3];
    GetBuildingWorldPosition(10, 10, 1, point);
    EXPECT_FLOAT_EQ(point[0], 10000.0f);
    EXPECT_FLOAT_EQ(point[1], 10000.0f);
    // z 750; the two corners at x 9500 lie at 712.5: (750 + 712.5) / 2, then halfway again.
    const float once = (750.0f + 712.5f) / 2.0f;
    EXPECT_FLOAT_EQ(point[2], (once + 712.5f) / 2.0f);

    // Each size above 1 shifts the centre half a cell towards larger x and smaller y: size 2 gives
    // 10000 + 500 and 10000 - 500, size 3 gives 11000 and 9000.
    GetBuildingWorldPosition(10, 10, 2, point);
    EXPECT_FLOAT_EQ(point[0], 10500.0f);
    EXPECT_FLOAT_EQ(point[1], 9500.0f);

    // Only the height needs the map. The x and y come from the cell and the size alone, so they
    // stay right while z becomes 0.
    gMap = nullptr; // without a map: the anchor cell's height is unknown
    GetBuildingWorldPosition(10, 10, 3, point);
    EXPECT_FLOAT_EQ(point[0], 11000.0f);
    EXPECT_FLOAT_EQ(point[1], 9000.0f);
    EXPECT_FLOAT_EQ(point[2], 0.0f);
}
} // namespace

namespace
{
TEST(TriggerEventEffectAtTest, ThePointIsTheTurnedOffsetPlusThePosition)
{
    float quarterTurn[16];
    MatrixFromEuler(quarterTurn, 1.5707964f, 0.0f, 0.0f);
    const float offset[3] = {100.0f, 0.0f, 40.0f};
    const float position[3] = {1000.0f, 2000.0f, 30.0f};
    float point[3] = {};
    TriggerEventEffectAt(3010, 2, offset, quarterTurn, position, point);
    EXPECT_NEAR(point[0], 1000.0f, 0.01f);
    // A quarter turn carries the 100 along x over to y. The absolute value leaves open which way
    // the turn goes. The z part is untouched by the turn: 40 + 30 = 70.
    EXPECT_NEAR(std::fabs(point[1] - 2000.0f), 100.0f, 0.01f);
    EXPECT_NEAR(point[2], 70.0f, 0.01f);
}
} // namespace

namespace
{
using CBuildingFlagTest = NationFixture;

TEST_F(CBuildingFlagTest, TheOwnersFlagIsMadeOncePerArmyAndHidden)
{
    CBuilding building;
    building.SetInfo(Building(kFarm, 3, 4, 1));
    ASSERT_TRUE(building.CreateGameObject(1, true, true));
    building.SetCell(3, 4);
    building.UpdateUnitModel(2, true, 8);
    WGameObject* flag = building.GetFlag();
    ASSERT_NE(flag, nullptr);
    EXPECT_TRUE(mDisplay.IsInWorld(flag));
    EXPECT_EQ(mDisplay.mEntries.at(building.GetGameObject()).mFlag, flag);
    EXPECT_FLOAT_EQ(flag->GetPosition()[0], 3000.0f);
    EXPECT_FLOAT_EQ(flag->GetPosition()[1], 4000.0f);

    // Hiding takes the flag out of the world but keeps the object, which is why showing the same
    // army again can return the same pointer.
    building.UpdateUnitModel(2, false, 8);
    EXPECT_FALSE(mDisplay.IsInWorld(flag));
    building.UpdateUnitModel(2, true, 8); // the same army: the same flag, back in the world
    EXPECT_EQ(building.GetFlag(), flag);
    EXPECT_TRUE(mDisplay.IsInWorld(flag));
    building.UpdateUnitModel(5, true, 8);
    // Compared with null and not with the old pointer, because a new flag may be allocated at the
    // address of the deleted one.
    EXPECT_NE(building.GetFlag(), nullptr);
    EXPECT_EQ(mDisplay.mFlags.size(), 1u); // the old flag was deleted
    EXPECT_EQ(mDisplay.mFlags.begin()->second.mArmy, 5);

    building.ReleaseGameObject();
    EXPECT_TRUE(mDisplay.mFlags.empty());
}

TEST_F(CBuildingFlagTest, TheTroopMarkerShowsOtherArmiesCounts)
{
    CBuilding building;
    building.SetInfo(Building(kFarm, 3, 4, 1));
    ASSERT_TRUE(building.CreateGameObject(1, true, true));
    // Flies the flag of army 1, which decides below whether a troop count gets a marker.
    building.UpdateUnitModel(1, true, 8);
    building.UpdateTroopDisplay(0, 3, 8); // nothing shown, nothing to show
    EXPECT_EQ(building.GetTroopMarker(), nullptr);

    building.UpdateTroopDisplay(6, 3, 8);
    WGameObject* marker = building.GetTroopMarker();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(mDisplay.mFlags.at(marker).mMarkerCount, 6);
    EXPECT_EQ(mDisplay.mEntries.at(building.GetGameObject()).mCount, 6);
    // A changed count updates the marker in place: 6 becomes 4 on the same object.
    building.UpdateTroopDisplay(4, 3, 8);
    EXPECT_EQ(building.GetTroopMarker(), marker);
    EXPECT_EQ(mDisplay.mFlags.at(marker).mMarkerCount, 4);

    // The army whose flag flies needs no marker.
    building.UpdateTroopDisplay(4, 1, 8);
    EXPECT_EQ(building.GetTroopMarker(), nullptr);
    EXPECT_EQ(mDisplay.mEntries.at(building.GetGameObject()).mMarker, nullptr);
    // mFlags holds flags and markers alike, so the one entry left is the flag of army 1 and the
    // marker is gone.
    EXPECT_EQ(mDisplay.mFlags.size(), 1u);
    building.ReleaseGameObject();
}

TEST_F(CBuildingFlagTest, HiddenFlagsMakeNoFlagOrMarker)
{
    CGameSettings settings;
    settings.mHideFlags = true;
    // Declared after settings and therefore destroyed before it, so the saved pointer is dealt
    // with while settings still exists.
    const ScopedGlobal<CGameSettings*> savedSettings(gGameSettings);
    gGameSettings = &settings;
    CBuilding building;
    building.SetInfo(Building(kFarm, 3, 4, 1));
    ASSERT_TRUE(building.CreateGameObject(1, true, true));
    // Both calls would make an object if flags were shown: army 1 gets a flag, and five troops of
    // army 2 a marker.
    building.UpdateUnitModel(1, true, 8);
    building.UpdateTroopDisplay(5, 2, 8);
    EXPECT_EQ(building.GetFlag(), nullptr);
    EXPECT_EQ(building.GetTroopMarker(), nullptr);
    EXPECT_TRUE(mDisplay.mFlags.empty());
    building.ReleaseGameObject();
}
} // namespace
