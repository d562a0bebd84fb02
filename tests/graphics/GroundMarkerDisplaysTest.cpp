// The battle's ground markers that live as terrain display decal sets: the direction markers and
// the spell circle, and the order flags with their decals.

#include "source/graphics/CBlockingDisplay.h"
#include "source/graphics/CDirectionMarkers.h"
#include "source/graphics/CSpellCircleDisplay.h"

#include "corvalib/Structure/WGameObjectGroup.h"
#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Terrain/WTerrainDisplay.h"
#include "source/game/CVeskGame.h"
#include "source/graphics/CTerrainDisplay.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

class GroundMarkerTest : public testing::Test
{
protected:
    ScopedGlobal<WTerrain*> mTerrain{gTerrain};
    ScopedGlobal<WTerrainDisplay*> mTerrainDisp{gTerrainDisp};
    ScopedGlobal<CTerrainDisplay*> mTerrainDisplay{gTerrainDisplay};
    // Declared after the scoped globals and so destroyed before them, while gTerrainDisplay still
    // points at it.
    std::unique_ptr<CTerrainDisplay> mDisplay;

    void SetUp() override
    {
        mDisplay = std::make_unique<CTerrainDisplay>();
        gTerrainDisplay = mDisplay.get();
    }
};

TEST_F(GroundMarkerTest, DirectionMarkersAre250HiddenDecalsOfOneSet)
{
    // Held by pointer so that the test can destroy the markers while the terrain display lives on.
    auto markers = std::make_unique<CDirectionMarkers>();
    ASSERT_EQ(mDisplay->GetOverlayLists().size(), 1u);
    const OverlayList& set = mDisplay->GetOverlayLists().front();
    EXPECT_FLOAT_EQ(set.mLift, 4.0f);
    ASSERT_EQ(set.mEntries.size(), 250u);
    for (const OverlayEntry& e : set.mEntries)
        EXPECT_EQ(e.mHidden, 1);

    // 249 is the last valid index, so this also checks the upper bound from the inside.
    markers->ShowMarker(249, true);
    EXPECT_EQ(set.mEntries.back().mHidden, 0);
    EXPECT_EQ(markers->GetMarker(249), &set.mEntries.back());
    markers->ShowMarker(249, false);
    EXPECT_EQ(set.mEntries.back().mHidden, 1);
    // Indexes outside are refused, with a line each.
    for (int n : {-1, 250, 100000})
    {
        markers->ShowMarker(n, true);
        EXPECT_EQ(markers->GetMarker(n), nullptr);
    }
    // Three bad indexes, each passed to ShowMarker and GetMarker, make six lines.
    EXPECT_EQ(CountOf(ReadLog(), "Direction marker"), 6u);

    // Gone, the markers leave an empty set behind for the terrain display to keep.
    markers.reset();
    EXPECT_TRUE(mDisplay->GetOverlayLists().front().mEntries.empty());
}

TEST_F(GroundMarkerTest, SpellCircleIsOneDecalTheBattleMovesSizesColoursAndShows)
{
    CSpellCircleDisplay circle;
    ASSERT_EQ(mDisplay->GetOverlayLists().size(), 1u);
    EXPECT_FLOAT_EQ(mDisplay->GetOverlayLists().front().mLift, 10.0f);
    const OverlayEntry* decal = circle.GetDecal();
    ASSERT_NE(decal, nullptr);
    EXPECT_FALSE(circle.IsVisible());
    EXPECT_EQ(decal->mHidden, 1);
    EXPECT_FLOAT_EQ(circle.GetHeight(), 0.0f);

    const float point[3] = {4500.0f, 7250.0f, 380.0f};
    circle.SetPosition(point);
    // The radius is scaled by 1000 on its way to the decal: 2.5 becomes a size of 2500.
    circle.SetRadius(2.5f);
    const uint8_t colour[4] = {200, 10, 20, 30};
    circle.SetColor(colour);
    circle.SetVisible(true);
    EXPECT_FLOAT_EQ(decal->mX, 4500.0f);
    EXPECT_FLOAT_EQ(decal->mY, 7250.0f);
    // The decal is checked for x and y only; the third coordinate is read back from the circle
    // itself.
    EXPECT_FLOAT_EQ(circle.GetHeight(), 380.0f);
    EXPECT_FLOAT_EQ(decal->mSize, 2500.0f);
    // Widened to int so that a failure prints numbers rather than characters.
    EXPECT_EQ((std::array<int, 4>{decal->mColour[0], decal->mColour[1], decal->mColour[2], decal->mColour[3]}),
              (std::array<int, 4>{200, 10, 20, 30}));
    EXPECT_EQ(decal->mHidden, 0);
    const WQuat orientation = circle.GetOrientation();
    EXPECT_EQ((std::array<float, 4>{orientation.w, orientation.x, orientation.y, orientation.z}),
              (std::array<float, 4>{1.0f, 0.0f, 0.0f, 0.0f}));
    circle.SetVisible(false);
    EXPECT_EQ(decal->mHidden, 1);
}

TEST_F(GroundMarkerTest, WithoutATerrainDisplayNothingIsMadeAndCallsDoNothing)
{
    // Cleared before either object is constructed. The fixture's display still exists, which lets
    // the test check that nothing was registered with it.
    gTerrainDisplay = nullptr;
    CDirectionMarkers markers;
    markers.ShowMarker(3, true);
    EXPECT_EQ(markers.GetMarker(3), nullptr);
    CSpellCircleDisplay circle;
    const float point[3] = {1.0f, 2.0f, 3.0f};
    circle.SetPosition(point);
    circle.SetRadius(1.0f);
    circle.SetVisible(true);
    EXPECT_EQ(circle.GetDecal(), nullptr);
    EXPECT_TRUE(mDisplay->GetOverlayLists().empty());
    // One line for each of the two objects, however many calls follow on them.
    EXPECT_EQ(CountOf(ReadLog(), "no terrain display"), 2u);
}

TEST_F(GroundMarkerTest, OrderFlagsMoveAndShowByKindAndHideAsAWhole)
{
    // Order matters among these locals: the flags go first, then the group they stand in, and the
    // saved global last.
    ScopedGlobal<WGameObjectGroup*> savedWorld(gWorld);
    WGameObjectGroup world;
    gWorld = &world;
    auto flags = std::make_unique<CBlockingDisplay>();
    // The group's count includes one even when no flags are in it, as the last count in this test
    // shows, hence the subtraction.
    EXPECT_EQ(world.CountObjects() - 1, 2 * CBlockingDisplay::kFlagCount) << "every flag in the world";
    ASSERT_EQ(mDisplay->GetOverlayLists().size(), 1u);
    const OverlayList& set = mDisplay->GetOverlayLists().front();
    EXPECT_FLOAT_EQ(set.mLift, 3.5f);
    // Two kinds of 128 flags each, with one decal per flag.
    ASSERT_EQ(set.mEntries.size(), 256u);
    for (const OverlayEntry& e : set.mEntries)
    {
        EXPECT_EQ(e.mHidden, 1);
        EXPECT_EQ(e.mOnWater, 1);
        EXPECT_FLOAT_EQ(e.mSize, 200.0f);
        EXPECT_EQ((std::array<int, 4>{e.mColour[0], e.mColour[1], e.mColour[2], e.mColour[3]}),
                  (std::array<int, 4>{128, 196, 196, 196}));
    }

    const float point[3] = {3200.0f, 4100.0f, 50.0f};
    // The last argument picks the kind, true for move and false for fight. Model and decal are
    // placed together, so one coordinate is checked on each.
    flags->PlaceFlag(point, 0.0f, 7, true);
    WGameObject* move = flags->GetFlag(7, true);
    WGameObject* fight = flags->GetFlag(7, false);
    EXPECT_FLOAT_EQ(move->GetPosition()[0], 3200.0f);
    EXPECT_FLOAT_EQ(flags->GetDecal(7, true)->mY, 4100.0f);
    // -10 is the y an unplaced decal still has, which shows that index 7 of the other kind was not
    // touched.
    EXPECT_FLOAT_EQ(flags->GetDecal(7, false)->mY, -10.0f) << "the other kind stays";
    EXPECT_FALSE(move->IsVisible()) << "placing does not show";

    // Here the second argument is the visibility and the third the kind, so this shows the fight
    // flag and leaves the move flag hidden.
    flags->ShowFlag(7, true, false);
    EXPECT_TRUE(fight->IsVisible());
    EXPECT_EQ(flags->GetDecal(7, false)->mHidden, 0);
    EXPECT_FALSE(move->IsVisible());

    // Switches the hidden mark of the whole set and leaves the flags' own marks alone, so showing
    // the set again brings back the same flags.
    flags->SetVisible(true);
    EXPECT_EQ(mDisplay->GetOverlayLists().front().mHidden, 0);
    flags->SetVisible(false);
    EXPECT_EQ(mDisplay->GetOverlayLists().front().mHidden, 1);
    EXPECT_TRUE(fight->IsVisible()) << "each flag keeps its own state";

    // The nearest indexes outside 0 to 127. Two calls for each make the four log lines expected
    // below.
    for (int index : {-1, 128})
    {
        flags->PlaceFlag(point, 0.0f, index, true);
        flags->ShowFlag(index, true, false);
    }
    EXPECT_EQ(CountOf(ReadLog(), "Order marker"), 4u);

    // Destroyed while the world and the display are both alive, so that removal from each can be
    // checked.
    flags.reset();
    EXPECT_EQ(world.CountObjects(), 1) << "the flags leave with their models";
    EXPECT_TRUE(mDisplay->GetOverlayLists().front().mEntries.empty());
}

} // namespace
