// The editor driven by the mouse and keys as its window hands them over: a camera over the map,
// presses and moves at the screen points where objects stand, so picking, lifting, dropping,
// turning and deleting go through the real mouse ray and ground point.
#include "source/editor/CEditorHud.h"
#include "source/graphics/CTerrainDisplay.h"
#include "source/sharedNetwork/CMap.h"
#include "tests/editor/EditorFixture.h"
#include "tests/kit/ScreenHarness.h"
#include "tests/kit/TestFiles.h"

#include "corvalib/Events/WCommander.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Structure/WGameObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

using namespace EditorTypes;

namespace
{
constexpr int kKeyDelete = 127;
constexpr int kKeyF1 = 129;
constexpr int kKeyF2 = 130;
constexpr int kKeyF5 = 133;
constexpr int kKeyF11 = 139;
constexpr int kLeft = 0;
constexpr int kRight = 2;

std::array<int, 4> Corners(const MapArea& region)
{
    return {region.mX1, region.mY1, region.mX2, region.mY2};
}

struct ScreenPoint
{
    int mX = 0;
    int mY = 0;
};

// A 640 × 480 window whose camera looks down at a slant on the middle of the 100 × 100 map.
class CVeskEditorMouseTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        if (!mHarness.IsReady())
            GTEST_SKIP() << "no display";
        EditorFixture::SetUp();
        LookAt(50000.0f, 25000.0f, 40000.0f, 50000.0f, 52000.0f);
    }

    void TearDown() override
    {
        if (!mHarness.IsReady())
            return;
        EditorFixture::TearDown();
    }

    // The camera at the eye, looking at the ground point.
    static void LookAt(float eyeX, float eyeY, float eyeZ, float x, float y)
    {
        gRenderState->ResetFrame();
        gRenderState->SetPerspective(45.0f, 640.0f / 480.0f, 100.0f, 400000.0f);
        gRenderState->LookAt(eyeX, eyeY, eyeZ, x, y, 0.0f, 0.0f, 0.0f, 1.0f);
    }
    // Where a world point shows in the window.
    static ScreenPoint PointOf(const float* world)
    {
        float x = -1.0f;
        float y = -1.0f;
        EXPECT_EQ(gRenderState->Project(world[0], world[1], world[2], &x, &y), 1) << "the point is in view";
        return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
    }
    // The centre of a cell on the ground.
    static ScreenPoint CellPoint(int x, int y)
    {
        float world[3] = {x * 1000.0f, y * 1000.0f, 0.0f};
        world[2] = gMap->GetHeightAt(world);
        return PointOf(world);
    }
    static ScreenPoint ObjectPoint(const WGameObject* object)
    {
        EXPECT_NE(object, nullptr);
        return object ? PointOf(object->GetPosition()) : ScreenPoint{};
    }

    int Send(int type, int code, int position)
    {
        WInputEventData data;
        data.mCode = code;
        data.mPosition = position;
        return mEditor->HandleInputEvent(type, data);
    }
    int Key(int key) { return Send(kInputKeyDown, key, 0); }
    void Move(ScreenPoint p) { Send(kInputMouseMove, p.mX << 16, p.mY); }
    void Press(int button, ScreenPoint p) { Send(kInputMouseDown, button | p.mX << 16, p.mY); }
    void Release(int button, ScreenPoint p) { Send(kInputMouseUp, button | p.mX << 16, p.mY); }
    // A whole click: the pointer there, a frame, the press and the release.
    void Click(int button, ScreenPoint p)
    {
        Move(p);
        mEditor->CycleUpdate();
        Press(button, p);
        Release(button, p);
    }

    static bool Blocked(int x, int y) { return (gMap->GetCell(x, y)->mFlags & kMapBlockedGround) != 0; }

    ScreenHarness mHarness{640, 480};
};
} // namespace

// The mouse cell follows the ground point under the pointer, so a press lands where it is aimed
// (a region starts at the pressed cell).
TEST_F(CVeskEditorMouseTest, ThePointerAimsAtTheCellUnderIt)
{
    mEditor->SetMode(kEditRegions);
    for (const auto& [x, y] : {std::pair{50, 50}, {44, 58}, {57, 47}, {38, 64}})
    {
        const ScreenPoint p = CellPoint(x, y);
        Move(p);
        mEditor->CycleUpdate();
        Press(kLeft, p);
        Release(kLeft, p);
        ASSERT_FALSE(mEditor->GetRegions().empty());
        const MapArea& region = mEditor->GetRegions().back();
        EXPECT_EQ(Corners(region), (std::array<int, 4>{x, y, x, y}));
    }
}

// A press picks the building standing at the pointer before a doodad at the same spot, and a nudge
// within its cell while held leaves it standing; a press on bare ground picks nothing, and Delete
// then removes nothing.
TEST_F(CVeskEditorMouseTest, APressPicksTheBuildingBeforeTheDoodadUnderIt)
{
    CBuilding* plain = mEditor->PlaceBuilding(BuildingAt(kPlain, 50, 50, 1));
    CDoodad* tree = mEditor->PlaceDoodad(DoodadAt(kTree, 100, 100, 1));
    CDoodad* other = mEditor->PlaceDoodad(DoodadAt(kTree, 110, 96, 1));
    ASSERT_TRUE(plain && tree && other);
    mEditor->SetMode(kEditNone);

    // Held and nudged within its cell, the picked building stays where it is.
    const ScreenPoint onPlain = ObjectPoint(plain->GetGameObject());
    Move(onPlain);
    mEditor->CycleUpdate();
    Press(kLeft, onPlain);
    EXPECT_EQ(mEditor->GetPickedBuilding(), plain);
    EXPECT_EQ(mEditor->GetPickedDoodad(), nullptr);
    Move({onPlain.mX + 2, onPlain.mY + 1});
    mEditor->CycleUpdate();
    Release(kLeft, onPlain);
    EXPECT_EQ(mEditor->GetMode(), kEditNone);
    EXPECT_EQ(mEditor->GetPickedBuilding(), plain);
    ASSERT_EQ(mEditor->GetBuildings().size(), 1u);

    Click(kLeft, ObjectPoint(other->GetGameObject()));
    EXPECT_EQ(mEditor->GetPickedBuilding(), nullptr);
    EXPECT_EQ(mEditor->GetPickedDoodad(), other);

    Click(kLeft, CellPoint(42, 60));
    EXPECT_EQ(mEditor->GetPickedBuilding(), nullptr);
    EXPECT_EQ(mEditor->GetPickedDoodad(), nullptr);
    Key(kKeyDelete);
    EXPECT_EQ(mEditor->GetBuildings().size(), 1u);
    EXPECT_EQ(mEditor->GetDoodads().size(), 2u);
}

// Picked and deleted: a building leaves the nation and both cell grids, a doodad the editor's
// list, the map's list and the occupancy; the others stay.
TEST_F(CVeskEditorMouseTest, DeleteRemovesThePickedObjectAndNothingElse)
{
    ASSERT_NE(mEditor->PlaceBuilding(BuildingAt(kKeep, 48, 50, 2)), nullptr);
    ASSERT_NE(mEditor->PlaceBuilding(BuildingAt(kPlain, 53, 50, 1)), nullptr);
    ASSERT_NE(mEditor->PlaceDoodad(DoodadAt(kRock, 100, 110, 1)), nullptr);
    ASSERT_NE(mEditor->PlaceDoodad(DoodadAt(kTree, 96, 90, 1)), nullptr);
    mEditor->SetMode(kEditNone);

    Click(kLeft, ObjectPoint(mEditor->GetBuildings().front().GetGameObject()));
    ASSERT_NE(mEditor->GetPickedBuilding(), nullptr);
    ASSERT_EQ(mEditor->GetPickedBuilding()->GetInfo().type, kKeep);
    EXPECT_EQ(Key(kKeyDelete), 1);
    ASSERT_EQ(mEditor->GetBuildings().size(), 1u);
    EXPECT_EQ(mEditor->GetBuildings().front().GetInfo().type, kPlain);
    EXPECT_EQ(mEditor->GetPickedBuilding(), nullptr);
    EXPECT_EQ(gMap->GetCellAt(48, 50)->mBuilding, kMapNoBuilding);
    EXPECT_EQ(gMap->GetCell(48, 50)->mBuilding, kMapNoBuilding);
    EXPECT_FALSE(Blocked(48, 50));
    EXPECT_FALSE(Blocked(49, 49));
    EXPECT_TRUE(Blocked(53, 50));

    Click(kLeft, ObjectPoint(mEditor->GetDoodads().front()->GetGameObject()));
    ASSERT_NE(mEditor->GetPickedDoodad(), nullptr);
    ASSERT_EQ(mEditor->GetPickedDoodad()->GetInfo().mType, kRock);
    Key(kKeyDelete);
    ASSERT_EQ(mEditor->GetDoodads().size(), 1u);
    EXPECT_EQ(mEditor->GetDoodads().front()->GetInfo().mType, kTree);
    ASSERT_EQ(gMap->GetDoodads().size(), 1u);
    EXPECT_EQ(gMap->GetDoodads()[0].mType, kTree);
    EXPECT_EQ(mEditor->GetOccupancy(101, 111), 0);
    EXPECT_NE(mEditor->GetOccupancy(96, 90), 0);
    EXPECT_FALSE(Blocked(50, 55));
    EXPECT_EQ(mEditor->GetBuildings().size(), 1u);
}

// Dragging a picked building lifts it into the move cursor with its type and turn; the next press
// drops it at the pointer and picking resumes. Saved and loaded, it stands where it was dropped.
TEST_F(CVeskEditorMouseTest, ADraggedBuildingIsDroppedWhereThePointerIsAndSavedThere)
{
    ASSERT_NE(mEditor->PlaceBuilding(BuildingAt(kKeep, 50, 50, 3)), nullptr);
    ASSERT_NE(mEditor->PlaceBuilding(BuildingAt(kPlain, 44, 56, 1)), nullptr);
    mEditor->SetMode(kEditNone);
    const ScreenPoint keep = ObjectPoint(mEditor->GetBuildings().front().GetGameObject());
    Move(keep);
    mEditor->CycleUpdate();
    Press(kLeft, keep);
    ASSERT_NE(mEditor->GetPickedBuilding(), nullptr);

    // Held and moved to another cell: lifted.
    const ScreenPoint target = CellPoint(55, 53);
    Move(target);
    EXPECT_EQ(mEditor->GetMode(), kEditMoveBuilding);
    ASSERT_NE(mEditor->GetBuildingCursor(), nullptr);
    EXPECT_EQ(mEditor->GetBuildingCursor()->GetInfo().type, kKeep);
    EXPECT_EQ(mEditor->GetBuildingCursor()->GetInfo().Rotation(), 3);
    EXPECT_FALSE(mEditor->IsLeftButtonHeld());
    ASSERT_EQ(mEditor->GetBuildings().size(), 1u) << "the lifted building left the nation";
    EXPECT_EQ(gMap->GetCellAt(50, 50)->mBuilding, kMapNoBuilding);
    EXPECT_FALSE(Blocked(51, 49));

    // The button let go and frames run: the cursor follows, nothing is dropped yet.
    Release(kLeft, target);
    mEditor->CycleUpdate();
    mEditor->CycleUpdate();
    EXPECT_EQ(mEditor->GetBuildings().size(), 1u);
    EXPECT_EQ(mEditor->GetBuildingCursor()->GetInfo().cellX, 55);
    EXPECT_EQ(mEditor->GetBuildingCursor()->GetInfo().cellY, 53);

    // The next press drops it and picking resumes.
    Press(kLeft, target);
    mEditor->CycleUpdate();
    Release(kLeft, target);
    mEditor->CycleUpdate();
    EXPECT_EQ(mEditor->GetMode(), kEditNone);
    EXPECT_EQ(mEditor->GetBuildingCursor(), nullptr);
    ASSERT_EQ(mEditor->GetBuildings().size(), 2u);
    const BuildingInfo& dropped = mEditor->GetBuildings().back().GetInfo();
    EXPECT_EQ(dropped.type, kKeep);
    EXPECT_EQ(dropped.cellX, 55);
    EXPECT_EQ(dropped.cellY, 53);
    EXPECT_EQ(dropped.Rotation(), 3);
    EXPECT_EQ(gMap->GetCellAt(55, 53)->mBuilding, kKeep);
    EXPECT_TRUE(Blocked(56, 52));

    mEditor->SetMapName("dragged");
    ASSERT_TRUE(mEditor->WriteMapFiles());
    ASSERT_TRUE(mEditor->LoadMapFile("dragged"));
    ASSERT_EQ(mEditor->GetBuildings().size(), 2u);
    bool found = false;
    for (const CBuilding& building : mEditor->GetBuildings())
    {
        const BuildingInfo& info = building.GetInfo();
        if (info.type != kKeep)
            continue;
        found = true;
        EXPECT_EQ(info.cellX, 55);
        EXPECT_EQ(info.cellY, 53);
        EXPECT_EQ(info.Rotation(), 3);
    }
    EXPECT_TRUE(found) << "the dropped building was saved";
}

// A dragged doodad is lifted into the doodad move cursor and dropped on the next press; the map's
// doodad list and the occupancy hold it at its new place only.
TEST_F(CVeskEditorMouseTest, ADraggedDoodadMovesInTheMapsListAndOccupancy)
{
    CDoodad* rock = mEditor->PlaceDoodad(DoodadAt(kRock, 100, 100, 1));
    ASSERT_NE(rock, nullptr);
    mEditor->SetMode(kEditNone);
    const ScreenPoint from = ObjectPoint(rock->GetGameObject());
    Move(from);
    mEditor->CycleUpdate();
    Press(kLeft, from);
    ASSERT_EQ(mEditor->GetPickedDoodad(), rock);

    const ScreenPoint target = CellPoint(56, 54);
    Move(target);
    EXPECT_EQ(mEditor->GetMode(), kEditMoveDoodad);
    ASSERT_NE(mEditor->GetDoodadCursor(), nullptr);
    EXPECT_EQ(mEditor->GetDoodadCursor()->GetInfo().mType, kRock);
    EXPECT_TRUE(mEditor->GetDoodads().empty());
    EXPECT_TRUE(gMap->GetDoodads().empty());
    EXPECT_EQ(mEditor->GetOccupancy(101, 101), 0);
    EXPECT_FALSE(Blocked(50, 50));

    Release(kLeft, target);
    mEditor->CycleUpdate();
    Press(kLeft, target);
    mEditor->CycleUpdate();
    Release(kLeft, target);
    EXPECT_EQ(mEditor->GetMode(), kEditNone);
    EXPECT_EQ(mEditor->GetDoodadCursor(), nullptr);
    ASSERT_EQ(mEditor->GetDoodads().size(), 1u);
    const MapDoodad placed = mEditor->GetDoodads().front()->GetInfo();
    EXPECT_EQ(placed.mType, kRock);
    EXPECT_EQ(placed.mX / 2, 56);
    EXPECT_EQ(placed.mY / 2, 54);
    EXPECT_EQ(placed.mX % 2, 0) << "a large doodad stands on whole cells";
    ASSERT_EQ(gMap->GetDoodads().size(), 1u);
    EXPECT_EQ(gMap->GetDoodads()[0].mX, placed.mX);
    EXPECT_EQ(gMap->GetDoodads()[0].mY, placed.mY);
    EXPECT_NE(mEditor->GetOccupancy(placed.mX + 1, placed.mY + 1), 0);
    EXPECT_TRUE(Blocked(56, 54));
}

// Delete while a lifted object follows the pointer ends the move: picking again, no cursor, and
// nothing of the object left in the cells.
TEST_F(CVeskEditorMouseTest, DeleteDuringAMoveDropsTheLiftedObject)
{
    ASSERT_NE(mEditor->PlaceBuilding(BuildingAt(kKeep, 50, 50, 2)), nullptr);
    mEditor->SetMode(kEditNone);
    const ScreenPoint keep = ObjectPoint(mEditor->GetBuildings().front().GetGameObject());
    Move(keep);
    mEditor->CycleUpdate();
    Press(kLeft, keep);
    Move(CellPoint(56, 53));
    ASSERT_EQ(mEditor->GetMode(), kEditMoveBuilding);
    Key(kKeyDelete);
    EXPECT_EQ(mEditor->GetMode(), kEditNone);
    EXPECT_EQ(mEditor->GetBuildingCursor(), nullptr);
    EXPECT_TRUE(mEditor->GetBuildings().empty());
    Release(kLeft, CellPoint(56, 53));
    mEditor->CycleUpdate();
    EXPECT_TRUE(mEditor->GetBuildings().empty());
    EXPECT_FALSE(Blocked(50, 50));
    EXPECT_FALSE(Blocked(51, 49));
}

// The right button turns the picked building (its cell records follow) or the picked doodad (the
// map's copy follows); outside picking it turns the cursor, and copies are placed turned.
TEST_F(CVeskEditorMouseTest, TheRightButtonTurnsThePickedObjectOrTheCursor)
{
    CBuilding* plain = mEditor->PlaceBuilding(BuildingAt(kPlain, 50, 50, 1));
    CDoodad* tree = mEditor->PlaceDoodad(DoodadAt(kTree, 110, 96, 4));
    ASSERT_TRUE(plain && tree);
    mEditor->SetMode(kEditNone);

    const ScreenPoint onPlain = ObjectPoint(plain->GetGameObject());
    Click(kLeft, onPlain);
    ASSERT_EQ(mEditor->GetPickedBuilding(), plain);
    Click(kRight, onPlain);
    Click(kRight, onPlain);
    EXPECT_EQ(plain->GetInfo().Rotation(), 3);
    EXPECT_EQ(gMap->GetCell(50, 50)->mFlags & 7, 3);
    EXPECT_EQ(gMap->GetCellAt(50, 50)->mFlags & 7, 3);
    EXPECT_EQ(mEditor->GetPickedBuilding(), plain) << "turning keeps the pick";

    const ScreenPoint onTree = ObjectPoint(tree->GetGameObject());
    Click(kLeft, onTree);
    ASSERT_EQ(mEditor->GetPickedDoodad(), tree);
    Click(kRight, onTree);
    EXPECT_EQ(tree->GetInfo().mRotation, 1);
    ASSERT_EQ(gMap->GetDoodads().size(), 1u);
    EXPECT_EQ(gMap->GetDoodads()[0].mRotation, 1);
    EXPECT_EQ(plain->GetInfo().Rotation(), 3) << "only the picked object turns";

    // Mode 1: the cursor turns and places turned copies.
    mEditor->SetDoodadPalette(false);
    mEditor->SelectPaletteEntry(kPlain);
    ASSERT_NE(mEditor->GetBuildingCursor(), nullptr);
    const int before = mEditor->GetBuildingCursor()->GetInfo().Rotation();
    const ScreenPoint spot = CellPoint(46, 55);
    Click(kRight, spot);
    const int turned = mEditor->GetBuildingCursor()->GetInfo().Rotation();
    EXPECT_NE(turned, before);
    Move(spot);
    mEditor->CycleUpdate();
    Press(kLeft, spot);
    mEditor->CycleUpdate();
    Release(kLeft, spot);
    ASSERT_EQ(mEditor->GetBuildings().size(), 2u);
    EXPECT_EQ(mEditor->GetBuildings().back().GetInfo().Rotation(), turned);
    EXPECT_EQ(gMap->GetCellAt(46, 55)->mFlags & 7, turned);
}

// Ground far beyond the map's edge is no place for a building, even where its cell number, cut to
// a byte, would name a cell of the map: holding the button there places nothing.
TEST_F(CVeskEditorMouseTest, NoBuildingIsPlacedFromGroundFarBeyondTheMap)
{
    // Low over the map, looking out past its far edge.
    LookAt(50000.0f, 60000.0f, 20000.0f, 50000.0f, 300000.0f);
    const ScreenPoint far = CellPoint(50, 305);

    mEditor->SetMode(kEditRegions);
    Move(far);
    mEditor->CycleUpdate();
    Press(kLeft, far);
    Release(kLeft, far);
    ASSERT_EQ(mEditor->GetRegions().size(), 1u);
    // Cut to a byte, the row under the pointer is a row of the map's interior.
    const int row = mEditor->GetRegions()[0].mY1;
    ASSERT_GT(row, 256 + 30);
    ASSERT_LT(row, 256 + 70);

    for (const int type : {kPlain, kKeep})
    {
        SCOPED_TRACE(type);
        mEditor->SetDoodadPalette(false);
        mEditor->SelectPaletteEntry(type);
        Move(far);
        mEditor->CycleUpdate();
        Press(kLeft, far);
        mEditor->CycleUpdate();
        mEditor->CycleUpdate();
        Release(kLeft, far);
        EXPECT_TRUE(mEditor->GetBuildings().empty());
        EXPECT_EQ(gMap->GetCellAt(50, row - 256)->mBuilding, kMapNoBuilding);
    }
    // The same press over the map places.
    LookAt(50000.0f, 25000.0f, 40000.0f, 50000.0f, 52000.0f);
    const ScreenPoint near = CellPoint(50, 70);
    Move(near);
    mEditor->CycleUpdate();
    Press(kLeft, near);
    mEditor->CycleUpdate();
    Release(kLeft, near);
    ASSERT_EQ(mEditor->GetBuildings().size(), 1u);
    EXPECT_EQ(mEditor->GetBuildings().front().GetInfo().cellY, 70);
}

// A palette entry whose object cannot be made for the faction leaves no cursor behind: the mode
// goes back to picking.
TEST_F(CVeskEditorMouseTest, AnEntryWithoutAnObjectForTheFactionGoesBackToPicking)
{
    constexpr int kBanner = 2; // only in the second faction's set
    mEditor->SetDoodadPalette(true);
    mEditor->SelectPaletteEntry(kBanner);
    EXPECT_EQ(mEditor->GetMode(), kEditNone);
    EXPECT_EQ(mEditor->GetDoodadCursor(), nullptr);
    const ScreenPoint spot = CellPoint(50, 50);
    Click(kLeft, spot);
    mEditor->CycleUpdate();
    EXPECT_TRUE(mEditor->GetDoodads().empty());

    mDisplay.mRefuse = true;
    mEditor->SetDoodadPalette(false);
    mEditor->SelectPaletteEntry(kPlain);
    mDisplay.mRefuse = false;
    EXPECT_EQ(mEditor->GetMode(), kEditNone);
    EXPECT_EQ(mEditor->GetBuildingCursor(), nullptr);
    Click(kLeft, spot);
    mEditor->CycleUpdate();
    EXPECT_TRUE(mEditor->GetBuildings().empty());
}

namespace
{
// The program's terrain display for one test. Its end deletes the ground and the ground's display,
// which belong to the fixture: they are kept out of its reach then.
class ScopedTerrainDisplay
{
public:
    ScopedTerrainDisplay() : mDisplay(std::make_unique<CTerrainDisplay>()), mSaved(gTerrainDisplay)
    {
        gTerrainDisplay = mDisplay.get();
    }
    ~ScopedTerrainDisplay()
    {
        gTerrainDisplay = mSaved;
        WTerrain* terrain = gTerrain;
        WTerrainDisplay* display = gTerrainDisp;
        gTerrain = nullptr;
        gTerrainDisp = nullptr;
        mDisplay.reset();
        gTerrain = terrain;
        gTerrainDisp = display;
    }
    ScopedTerrainDisplay(const ScopedTerrainDisplay&) = delete;
    ScopedTerrainDisplay& operator=(const ScopedTerrainDisplay&) = delete;
    CTerrainDisplay& Get() { return *mDisplay; }

private:
    std::unique_ptr<CTerrainDisplay> mDisplay;
    CTerrainDisplay* mSaved;
};
using CVeskEditorKeysTest = CVeskEditorMouseTest;
} // namespace

// F11 gives the card mode with no cursor; F5 makes the blocking again from what is placed; F2
// steps the blocking overlay (grid, ground blocking, air blocking); F1 shows what the cell under the pointer
// holds.
TEST_F(CVeskEditorKeysTest, FunctionKeysSwitchModesRebuildBlockingAndShowTheCell)
{
    ScopedTerrainDisplay terrain;
    CTerrainDisplay& overlay = terrain.Get();
    mEditor->SetDoodadPalette(false);
    mEditor->SelectPaletteEntry(kPlain);
    ASSERT_NE(mEditor->GetBuildingCursor(), nullptr);
    EXPECT_EQ(Key(kKeyF11), 1);
    EXPECT_EQ(mEditor->GetMode(), kEditCardEffect);
    EXPECT_EQ(mEditor->GetBuildingCursor(), nullptr);

    ASSERT_NE(mEditor->PlaceBuilding(BuildingAt(kKeep, 50, 50, 1)), nullptr);
    gMap->ClearCells();
    ASSERT_FALSE(Blocked(51, 49));
    Key(kKeyF5);
    EXPECT_TRUE(Blocked(50, 50));
    EXPECT_TRUE(Blocked(51, 49));

    // The keep's cells block ground units, not flyers.
    overlay.SetCellOverlayMode(0);
    overlay.SetCellOverlay(true);
    const auto colour = [](int x, int y) {
        const uint8_t* rgb = gTerrain->GetVertex(x, y)->mColour;
        return std::array<int, 3>{rgb[0], rgb[1], rgb[2]};
    };
    const std::array<int, 3> red{255, 0, 0};
    const std::array<int, 3> white{255, 255, 255};
    const struct
    {
        uint8_t mMode;
        std::array<int, 3> mKeep;
    } steps[] = {{1, red}, {2, white}, {0, white}, {1, red}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(int(step.mMode));
        Key(kKeyF2);
        EXPECT_EQ(overlay.GetCellOverlayMode(), step.mMode);
        EXPECT_TRUE(overlay.IsCellOverlayOn());
        EXPECT_EQ(colour(51, 49), step.mKeep);
        EXPECT_EQ(colour(45, 45), white);
    }

    Move(CellPoint(51, 49));
    mEditor->CycleUpdate();
    const size_t logged = ReadLog().size();
    Key(kKeyF1);
    const std::string text = mEditor->TileInfoText();
    EXPECT_EQ(text.rfind("Coords:\t\t51, 49\n", 0), 0u) << text;
    EXPECT_NE(ReadLog().find(text, logged), std::string::npos);
}

namespace
{
// The mouse fixture with the editor's HUD loaded from the sample layout.
class CVeskEditorRegionsTest : public CVeskEditorMouseTest
{
protected:
    void SetUp() override
    {
        CVeskEditorMouseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mHud = LoadHud(mOwner);
        ASSERT_NE(mHud, nullptr);
    }
    void TearDown() override
    {
        if (mEditor)
            mEditor->SetEditorHud(nullptr);
        WCommander::SwitchTarget(nullptr);
        mOwner.reset();
        CVeskEditorMouseTest::TearDown();
    }

    WEditText* NameField() const { return dynamic_cast<WEditText*>(mHud->FindChildByID(CEditorHud::kNameField)); }
    void Drag(ScreenPoint from, ScreenPoint to)
    {
        Move(from);
        mEditor->CycleUpdate();
        Press(kLeft, from);
        mEditor->CycleUpdate();
        Move(to);
        mEditor->CycleUpdate();
        Release(kLeft, to);
    }
    static int BlockedIn(int x1, int y1, int x2, int y2)
    {
        int count = 0;
        for (int x = x1; x <= x2; ++x)
            for (int y = y1; y <= y2; ++y)
                count += Blocked(x, y) ? 1 : 0;
        return count;
    }

    CEditorHud* mHud = nullptr;
    std::unique_ptr<WMenuScreen> mOwner;
};
} // namespace

// A region drawn with the collision box on takes the name field's code and blocks its cells;
// picked, its code shows and a code typed into the focused field renames it; saved and loaded it
// keeps both corners and the new code; Delete removes it and its blocking.
TEST_F(CVeskEditorRegionsTest, ARegionIsDrawnRenamedSavedAndDeleted)
{
    int32_t check = CEditorHud::kRegionCheck;
    mHud->HandleCommand(CEditorHud::kCmdToggle, &check);
    ASSERT_TRUE(mHud->IsRegionCheckOn());
    int32_t regions = CEditorHud::kRegionButton;
    mHud->HandleCommand(CEditorHud::kCmdToggle, &regions);
    ASSERT_EQ(mEditor->GetMode(), kEditRegions);
    ASSERT_NE(NameField(), nullptr);
    EXPECT_EQ(mHud->GetNameText(), "NULL");
    NameField()->SetTextA("STRT");

    Drag(CellPoint(52, 54), CellPoint(47, 50));
    ASSERT_EQ(mEditor->GetRegions().size(), 1u);
    MapArea region = mEditor->GetRegions()[0];
    EXPECT_EQ(Corners(region), (std::array<int, 4>{47, 50, 52, 54}));
    EXPECT_EQ(region.mId, static_cast<uint32_t>('STRT'));
    EXPECT_EQ(BlockedIn(47, 50, 52, 54), 6 * 5);
    EXPECT_FALSE(Blocked(46, 50));
    EXPECT_FALSE(Blocked(53, 54));

    // Picked in mode 0: the field shows its code; typed into with the focus, it renames it.
    mEditor->SetMode(kEditNone);
    Click(kLeft, CellPoint(49, 52));
    ASSERT_EQ(mEditor->GetSelectedRegion(), 0);
    EXPECT_EQ(mHud->GetNameText(), "STRT");
    EXPECT_TRUE(NameField()->IsVisible());
    WCommander::SwitchTarget(NameField());
    NameField()->SetTextA("RGN0");
    mEditor->CycleUpdate();
    EXPECT_EQ(mEditor->GetRegions()[0].mId, static_cast<uint32_t>('RGN0'));
    WCommander::SwitchTarget(nullptr);

    mEditor->SetMapName("regions");
    ASSERT_TRUE(mEditor->WriteMapFiles());
    ASSERT_TRUE(mEditor->LoadMapFile("regions"));
    ASSERT_EQ(mEditor->GetRegions().size(), 1u);
    region = mEditor->GetRegions()[0];
    EXPECT_EQ(Corners(region), (std::array<int, 4>{47, 50, 52, 54}));
    EXPECT_EQ(region.mId, static_cast<uint32_t>('RGN0'));

    // Delete clears the blocking over the region and no other. (The file keeps no blocking: it is
    // set again here as drawing set it.)
    ASSERT_NE(mEditor->PlaceBuilding(BuildingAt(kPlain, 46, 50, 1)), nullptr);
    gMap->FillRect(47, 50, 52, 54, false, 1);
    mEditor->SetMode(kEditNone);
    Click(kLeft, CellPoint(50, 51));
    ASSERT_EQ(mEditor->GetSelectedRegion(), 0);
    Key(kKeyDelete);
    EXPECT_TRUE(mEditor->GetRegions().empty());
    EXPECT_EQ(mEditor->GetSelectedRegion(), -1);
    EXPECT_EQ(BlockedIn(47, 50, 52, 54), 0);
    EXPECT_TRUE(Blocked(46, 50));
}

// The code typed for the next region in region mode is that region's: a region picked before the
// switch keeps its own.
TEST_F(CVeskEditorRegionsTest, TheNextRegionsCodeLeavesTheRegionPickedBeforeAlone)
{
    int32_t regions = CEditorHud::kRegionButton;
    mHud->HandleCommand(CEditorHud::kCmdToggle, &regions);
    NameField()->SetTextA("STRT");
    Drag(CellPoint(44, 44), CellPoint(48, 48));
    ASSERT_EQ(mEditor->GetRegions().size(), 1u);

    mEditor->SetMode(kEditNone);
    Click(kLeft, CellPoint(46, 46));
    ASSERT_EQ(mEditor->GetSelectedRegion(), 0);

    mHud->HandleCommand(CEditorHud::kCmdToggle, &regions);
    ASSERT_EQ(mEditor->GetMode(), kEditRegions);
    WCommander::SwitchTarget(NameField());
    NameField()->SetTextA("RGN1");
    mEditor->CycleUpdate();
    mEditor->CycleUpdate();
    EXPECT_EQ(mEditor->GetRegions()[0].mId, static_cast<uint32_t>('STRT'));
    WCommander::SwitchTarget(nullptr);

    Drag(CellPoint(52, 52), CellPoint(55, 56));
    ASSERT_EQ(mEditor->GetRegions().size(), 2u);
    EXPECT_EQ(mEditor->GetRegions()[0].mId, static_cast<uint32_t>('STRT'));
    EXPECT_EQ(mEditor->GetRegions()[1].mId, static_cast<uint32_t>('RGN1'));
}
