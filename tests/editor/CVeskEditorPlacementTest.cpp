/*
 * Drives the editor's placement rules directly, without windows: which cells accept a building or
 * doodad, how a placed one turns, and what its removal leaves behind. The tests place through the
 * editor and then read the result back from the editor's own lists and occupancy and from the
 * map's cells. The map is read through both GetCell and GetCellAt, since the two grids are changed
 * together but can disagree. Buildings are positioned in whole cells and doodads in half cells, so
 * doodad position 80 lies in cell 40.
 */
#include "source/sharedNetwork/CMap.h"
#include "tests/editor/EditorFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace EditorTypes;

namespace
{
using CVeskEditorPlacementTest = EditorFixture;

// Turns the same building repeatedly and records its rotation after each turn, so a test can
// compare the whole cycle at once. The starting rotation is not in the result.
std::vector<int> Turns(CVeskEditor& editor, CBuilding& building, int count)
{
    std::vector<int> seen;
    for (int i = 0; i < count; ++i)
    {
        editor.TurnBuilding(building);
        seen.push_back(building.GetInfo().Rotation());
    }
    return seen;
}
} // namespace

TEST_F(CVeskEditorPlacementTest, BuildingFitTestAndTheSameSpotRefusal)
{
    struct Case
    {
        const char* mLabel;
        int mType;
        int mX;
        int mY;
        bool mFits;
    };
    // A footprint of 2 grows right and toward row 0 from its anchor. The keep at (99, 1) therefore
    // covers columns 99 to 100 and rows 1 to 0, while at (50, 0) it would need row -1.
    const Case cases[] = {
        {"inside", kPlain, 50, 50, true},
        {"two cells at the top edge", kKeep, 99, 1, true},
        {"two cells past row 0", kKeep, 50, 0, false},
        {"past the extents", kPlain, 101, 50, false},
        {"negative", kPlain, -1, 50, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        EXPECT_EQ(mEditor->BuildingFits(c.mType, c.mX, c.mY), c.mFits);
    }

    CBuilding* first = mEditor->PlaceBuilding(BuildingAt(kKeep, 60, 60, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetInfo().Rotation(), 4); // rotation 0 becomes 4
    // BuildingAt leaves the hit points at zero, so the 100 is filled in during placement, from the
    // type's full hit points.
    EXPECT_EQ(first->GetInfo().hitPoints, 100.0f);
    EXPECT_FALSE(mEditor->BuildingFits(kPlain, 61, 59)); // on its footprint
    EXPECT_EQ(mEditor->PlaceBuilding(BuildingAt(kPlain, 61, 59, 1)), nullptr);
    // With the blocking cleared (as a map rebuild does first) the spot itself still refuses.
    gMap->ClearCells();
    // With the cell flags gone, this refusal must come from the buildings already placed. The
    // rotation differs from the first keep's 4, so a match on the position is enough to refuse.
    EXPECT_EQ(mEditor->PlaceBuilding(BuildingAt(kKeep, 60, 60, 1)), nullptr);
    EXPECT_EQ(mEditor->GetBuildings().size(), 1u);
    // Type 0 keeps rotation 0.
    CBuilding* marker = mEditor->PlaceBuilding(BuildingAt(0, 40, 40, 0));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetInfo().Rotation(), 0);
}

TEST_F(CVeskEditorPlacementTest, ABuildingWithAnAnchorAbove127DoesNotFit)
{
    // A 128-cell-wide map (a 68 × 68 interior).
    ASSERT_TRUE(gMap->Reset(68, 68, 30));
    // The sides are 68 + 2 · 30 = 128, so the cells run 0 .. 127 and 127 is the last anchor
    // accepted on either axis.
    EXPECT_TRUE(mEditor->BuildingFits(kPlain, 127, 127));
    EXPECT_FALSE(mEditor->BuildingFits(kPlain, 128, 60));
    EXPECT_FALSE(mEditor->BuildingFits(kPlain, 60, 128));
}

TEST_F(CVeskEditorPlacementTest, TurningRunsThroughFiveAndTheCellsFollow)
{
    CBuilding* building = mEditor->PlaceBuilding(BuildingAt(kPlain, 50, 50, 1));
    ASSERT_NE(building, nullptr);
    // Rotation 1 is a starting value that the cycle does not return to: after 5 comes 2. Five
    // turns are the fewest that show the wrap.
    EXPECT_EQ(Turns(*mEditor, *building, 5), (std::vector<int>{2, 3, 4, 5, 2}));
    // The low three bits of a cell's flags carry the building's rotation, and the blocked flag is
    // kept beside them. A turn has to replace those bits and leave the blocking alone, in both
    // grids.
    EXPECT_EQ(gMap->GetCell(50, 50)->mFlags & 7, 2);
    EXPECT_NE(gMap->GetCell(50, 50)->mFlags & kMapBlockedGround, 0);
    EXPECT_EQ(gMap->GetCellAt(50, 50)->mFlags & 7, 2);

    CDoodad* doodad = mEditor->PlaceDoodad(DoodadAt(kTree, 80, 80, 4));
    ASSERT_NE(doodad, nullptr);
    // Doodads wrap differently from buildings: 4 goes back to 1.
    mEditor->TurnDoodad(*doodad);
    EXPECT_EQ(doodad->GetInfo().mRotation, 1);
    ASSERT_EQ(gMap->GetDoodads().size(), 1u);
    EXPECT_EQ(gMap->GetDoodads()[0].mRotation, 1); // the map's copy turns too
    mEditor->RemoveDoodad(*doodad);
    EXPECT_TRUE(gMap->GetDoodads().empty());
}

TEST_F(CVeskEditorPlacementTest, DoodadsTakeTheirSquareAndLargeOnesSnapToWholeCells)
{
    struct Case
    {
        int mType;
        int mX;
        int mY;
        int mSnappedX;
        int mSnappedY;
    };
    // Snapping rounds down to an even half cell, also below zero: -1 becomes -2, where a division
    // that truncates would give 0. The tree keeps its odd position because it takes a single half
    // cell.
    const Case cases[] = {{kTree, 81, 83, 81, 83}, {kRock, 81, 83, 80, 82}, {kRock, 80, 82, 80, 82}, {kRock, -1, 3, -2, 2}};
    for (const Case& c : cases)
    {
        int x = c.mX;
        int y = c.mY;
        CVeskEditor::SnapDoodadCell(c.mType, &x, &y);
        EXPECT_EQ(x, c.mSnappedX);
        EXPECT_EQ(y, c.mSnappedY);
    }

    CDoodad* rock = mEditor->PlaceDoodad(DoodadAt(kRock, 80, 82, 1));
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->GetInfo().mExtra[0], mEditor->GetFaction());
    // The rock covers half cells 80 .. 81 by 82 .. 83, so its two opposite corners are taken and
    // column 82 is free.
    for (const auto& [x, y] : {std::pair{80, 82}, {81, 83}})
        EXPECT_NE(mEditor->GetOccupancy(x, y), 0);
    EXPECT_EQ(mEditor->GetOccupancy(82, 82), 0);
    // Half cell (80, 82) halves to whole cell (40, 41), which is where a large doodad blocks the
    // ground.
    EXPECT_NE(gMap->GetCell(40, 41)->mFlags & kMapBlockedGround, 0);
    EXPECT_FALSE(mEditor->DoodadFits(kTree, 81, 82)); // the same spot
    EXPECT_EQ(mEditor->PlaceDoodad(DoodadAt(kTree, 81, 82, 1)), nullptr);
    EXPECT_TRUE(mEditor->DoodadFits(kTree, 82, 82));

    mEditor->RemoveDoodad(*rock);
    EXPECT_EQ(mEditor->GetOccupancy(81, 83), 0);
    EXPECT_EQ(gMap->GetCell(40, 41)->mFlags & kMapBlockedGround, 0);
    EXPECT_TRUE(mEditor->GetDoodads().empty());
}

TEST_F(CVeskEditorPlacementTest, OccupancyNeverLeavesItsGrid)
{
    // The largest map: half cells reach 2 · 128 − 1 = 255; a rock there covers 255 .. 256.
    ASSERT_TRUE(gMap->Reset(68, 68, 30));
    EXPECT_TRUE(mEditor->DoodadFits(kRock, 255, 255));
    EXPECT_FALSE(mEditor->DoodadFits(kRock, 256, 10));
    // Covers 254 .. 255 on both axes, the last half cells of the grid.
    CDoodad* corner = mEditor->PlaceDoodad(DoodadAt(kRock, 254, 254, 1));
    ASSERT_NE(corner, nullptr);
    EXPECT_NE(mEditor->GetOccupancy(255, 255), 0);
    mEditor->RemoveDoodad(*corner);
    EXPECT_EQ(mEditor->GetOccupancy(255, 255), 0);
}

TEST_F(CVeskEditorPlacementTest, RemovingABuildingClearsItsCellsInBothGrids)
{
    CBuilding* keep = mEditor->PlaceBuilding(BuildingAt(kKeep, 60, 60, 2));
    ASSERT_NE(keep, nullptr);
    EXPECT_EQ(gMap->GetCellAt(60, 60)->mBuilding, kKeep);
    mEditor->RemoveBuilding(*keep);
    EXPECT_TRUE(mEditor->GetBuildings().empty());
    // The anchor and the diagonally opposite cell of the keep's 2 × 2 footprint; clearing the
    // anchor alone would fail on the second.
    for (const auto& [x, y] : {std::pair{60, 60}, {61, 59}})
    {
        EXPECT_EQ(gMap->GetCell(x, y)->mFlags & kMapBlockedGround, 0);
    }
    EXPECT_EQ(gMap->GetCell(60, 60)->mBuilding, kMapNoBuilding);
    EXPECT_EQ(gMap->GetCellAt(60, 60)->mBuilding, kMapNoBuilding);
    // A faction change does not bring it back.
    mEditor->SetFaction(2);
    EXPECT_TRUE(mEditor->GetBuildings().empty());
}

TEST_F(CVeskEditorPlacementTest, BlockingIsRebuiltFromBuildingsAndLargeDoodads)
{
    ASSERT_NE(mEditor->PlaceBuilding(BuildingAt(kKeep, 60, 60, 2)), nullptr);
    ASSERT_NE(mEditor->PlaceDoodad(DoodadAt(kRock, 100, 100, 1)), nullptr);
    // Half cell 120 is cell 60, the keep's anchor: a building there does not stop a tree from
    // being placed.
    ASSERT_NE(mEditor->PlaceDoodad(DoodadAt(kTree, 120, 120, 1)), nullptr);
    gMap->ClearCells();
    mEditor->RebuildBlocking();
    struct Case
    {
        int mX;
        int mY;
        bool mBlocked;
    };
    // The first four cells probe the keep at (60, 60), the last four the rock, whose half cell 100
    // is cell 50. Both block two columns rightward and two rows toward row 0, so the cells one
    // past that, such as (62, 60) and (51, 51), stay open.
    const Case cases[] = {{60, 60, true}, {61, 59, true}, {62, 60, false}, {60, 61, false},
                          {50, 50, true}, {51, 49, true}, {51, 51, false}, {52, 50, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mX << ", " << c.mY);
        EXPECT_EQ((gMap->GetCell(c.mX, c.mY)->mFlags & kMapBlockedGround) != 0, c.mBlocked);
    }
}
