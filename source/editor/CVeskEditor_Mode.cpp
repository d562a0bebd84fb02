// The editor mode's frame step, keys, mouse, mode switches, cursors and picking.

#include "source/editor/CEditorHud.h"
#include "source/editor/CEditorQuestHook.h"
#include "source/editor/CVeskEditor.h"
#include "source/graphics/CMiniMap.h"
#include "source/sharedNetwork/ScenarioData.h"
#include "source/frontend/CMsgDialog.h"
#include "source/game/CDoodadManager.h"
#include "source/game/WorldPositions.h"
#include "source/graphics/CForestGenerator.h"
#include "source/graphics/CTerrainDisplay.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CMap.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WIntersect.h"
#include "corvalib/Utils/WStringUtils.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Engine key codes the editor handles.
constexpr int kKeyTab = 9;
constexpr int kKeyEscape = 27;
constexpr int kKeyLeft = 28;
constexpr int kKeyRight = 29;
constexpr int kKeySpace = 32;
constexpr int kKeyC = 99;
constexpr int kKeyL = 108;
constexpr int kKeyN = 110;
constexpr int kKeyS = 115;
constexpr int kKeyDelete = 127;
constexpr int kKeyF1 = 129;
constexpr int kKeyF2 = 130;
constexpr int kKeyF5 = 133;
constexpr int kKeyF6 = 134;
constexpr int kKeyF11 = 139;
constexpr int kKeyShift = 178;

// Used twice by the Escape key: as the result paired with NO in the exit dialog, and as the
// command sent when the user does leave.
constexpr int kCmdLeaveMode = 901;
constexpr int kCmdYes = 910;
// Seconds that must pass between two terrain rebuilds while a brush keeps changing the ground.
constexpr float kRebuildInterval = 0.1f;
constexpr float kBlockingInterval = 0.5f;
constexpr float kCellUnits = 1000.0f;

// The structure codes Tab steps through; 'None' names no type.
constexpr uint32_t kStructureCodes[12] = {'None', 'Sthd', 'Keep', 'Tmpl', 'Pign', 'WStr',
                                          'WDig', 'WCnr', 'GHs1', 'GdMn', 'LMil', 'SQry'};

// The high bit of a key's state byte is set while the key is down. An empty list counts as not
// held.
bool IsHeld(std::initializer_list<int> virtualKeys)
{
    for (const int key : virtualKeys)
    {
        if (gKeyboardState[key] & 0x80)
            return true;
    }
    return false;
}

// Either Control or either Shift key, from the system key state.
bool IsControlHeld()
{
    return IsHeld({0x11, 0xA2, 0xA3});
}

// Reads the key state table, whereas mShiftHeld follows the key events that reach
// HandleInputEvent.
bool IsShiftKeyHeld()
{
    return IsHeld({0x10, 0xA0, 0xA1});
}

// The mouse ray through a screen point, from the camera the frame was drawn with; none without
// the program's window.
bool MouseRay(int x, int y, float* outNear, float* outFar)
{
    // When the window or render state is absent, Unproject is not called and both points stay
    // unset, so callers must test the result before using them.
    return GetMainWindow() && gRenderState &&
           gRenderState->Unproject(static_cast<float>(x), static_cast<float>(y), outNear, outFar, 0.2f, 0.999f);
}
} // namespace

// The picks are dropped first because creating a cursor picks it again. mMode is stored before the
// switch, since a cursor that cannot be created sets it back to kEditNone and that must be the
// last word.
void CVeskEditor::SetMode(EditorMode mode)
{
    ForgetPicked();
    mMode = mode;
    if (mHud)
    {
        mHud->ShowNameField(mode == kEditRegions);
        // Card mode fills the same HUD with the card list further down, so the building list is
        // left alone for it.
        if (mode != kEditCardEffect)
            mHud->FillBuildingList();
    }
    switch (mode)
    {
    case kEditPlaceBuilding:
    case kEditMoveBuilding:
        CreateBuildingCursor(nullptr);
        break;
    case kEditPlaceDoodad:
    case kEditMoveDoodad:
        CreateDoodadCursor(nullptr);
        break;
    case kEditCardEffect:
        DestroyBuildingCursor();
        DestroyDoodadCursor();
        if (mHud)
            mHud->FillCardList();
        ShowCardName();
        break;
    default:
        // In region mode the field holds the code for the next region drawn and starts as NULL;
        // the other modes handled here start with it empty.
        if (mHud)
            mHud->SetNameText(mode == kEditRegions ? "NULL" : "");
        DestroyBuildingCursor();
        DestroyDoodadCursor();
        break;
    }
}

void CVeskEditor::SelectPaletteEntry(int typeIndex)
{
    mSelectedType = static_cast<uint8_t>(typeIndex);
    // Both cursors go first, because the create calls without a source keep an existing cursor
    // even when its type differs from mSelectedType.
    DestroyBuildingCursor();
    DestroyDoodadCursor();
    if (mDoodadPalette)
    {
        if (mMode != kEditPlaceDoodad)
            SetMode(kEditPlaceDoodad);
        // If the mode was already kEditPlaceDoodad, SetMode was skipped and this call makes the
        // new cursor; otherwise it finds the one SetMode just made and only picks it.
        CreateDoodadCursor(nullptr);
    }
    else
    {
        SetMode(kEditPlaceBuilding);
        CreateBuildingCursor(nullptr);
    }
}

// Runs every frame on the HUD's text. Only the low byte of the number counts and 0 becomes 1, so
// an empty field gives 1, "12" gives 12, "256" gives 1 and "300" gives 44.
void CVeskEditor::SetBrushFromText(const char* text)
{
    const int value = text ? std::atoi(text) & 0xFF : 0;
    SetBrushSize(value == 0 ? 1 : value);
}

// The picks are plain pointers to objects owned elsewhere, so clearing them destroys nothing.
void CVeskEditor::ForgetPicked()
{
    mPickedBuilding = nullptr;
    mPickedDoodad = nullptr;
}

// Picking a building also switches the editor to that building's faction, which later cursors are
// then created with. A null building clears the pick and leaves the faction alone.
void CVeskEditor::PickBuilding(CBuilding* building)
{
    mPickedBuilding = building;
    if (!building)
        return;
    mFaction = static_cast<uint8_t>(building->GetInfo().FactionIndex());
    const std::string name = BuildingTypeName(building->GetInfo().type);
    LogMessage("%s - size=%d\n", name.c_str(), GetBuildingFootprint(building->GetInfo().type));
    if (mHud)
        mHud->SetNameText(name.c_str());
}

void CVeskEditor::PickDoodad(CDoodad* doodad)
{
    mPickedDoodad = doodad;
}

// With a source the cursor copies its whole record. Without one it takes mSelectedType, where
// kNoBuilding stands in as type 0, and the current faction. The new cursor becomes the picked
// building, so code that works on a pick must compare it with mBuildingCursor.
void CVeskEditor::CreateBuildingCursor(const CBuilding* source)
{
    const int wanted = source ? source->GetInfo().type : (mSelectedType == kNoBuilding ? 0 : mSelectedType);
    // Without a source any existing cursor is kept, whatever its type. A caller that wants a new
    // type must destroy the old cursor first, as StepStructure does.
    if (mBuildingCursor && (!source || mBuildingCursor->GetInfo().type == wanted))
    {
        mPickedBuilding = mBuildingCursor.get();
        return;
    }
    DestroyBuildingCursor();
    BuildingInfo info{};
    if (source)
        info = source->GetInfo();
    else
    {
        info.type = static_cast<uint8_t>(wanted);
        info.flags = static_cast<uint8_t>(mFaction * 8);
        info.hitPoints = 100.0f;
    }
    auto cursor = std::make_unique<CBuilding>();
    cursor->SetInfo(info);
    // SetMode may already have stored a place mode when it called here, so a failure puts mMode
    // back to kEditNone instead of leaving a place mode with no cursor.
    if (!cursor->CreateGameObject(1u << mFaction, false, false))
    {
        mMode = kEditNone;
        return;
    }
    if (WGameObject* model = cursor->GetGameObject())
        model->SetFrozen(true);
    mBuildingCursor = std::move(cursor);
    // The local pointer is empty after the move, so the pick has to come from the member.
    PickBuilding(mBuildingCursor.get());
    LogMessage("%s cursor created.\n", BuildingTypeName(wanted).c_str());
}

// Works like CreateBuildingCursor, except that a cursor made without a source gets a random
// rotation, and picking it leaves the faction and the HUD's name text unchanged.
void CVeskEditor::CreateDoodadCursor(const CDoodad* source)
{
    if (mDoodadCursor && (!source || mDoodadCursor->GetInfo().mType == source->GetInfo().mType))
    {
        mPickedDoodad = mDoodadCursor.get();
        return;
    }
    DestroyDoodadCursor();
    MapDoodad record{};
    if (source)
        record = source->GetInfo();
    else
    {
        record.mType = mSelectedType;
        record.mRotation = static_cast<uint8_t>(RandomInt() % 4);
    }
    auto cursor = std::make_unique<CDoodad>();
    cursor->SetInfo(record);
    if (!cursor->CreateGameObject(1u << mFaction))
    {
        mMode = kEditNone;
        return;
    }
    if (WGameObject* object = cursor->GetGameObject())
        object->SetFrozen(true);
    mDoodadCursor = std::move(cursor);
    mPickedDoodad = mDoodadCursor.get();
}

// The pick is cleared before the cursor is freed, or it would point at a destroyed object. A pick
// on a placed building is kept.
void CVeskEditor::DestroyBuildingCursor()
{
    if (mPickedBuilding == mBuildingCursor.get())
        mPickedBuilding = nullptr;
    if (mBuildingCursor)
        mBuildingCursor->ReleaseGameObject();
    mBuildingCursor.reset();
}

void CVeskEditor::DestroyDoodadCursor()
{
    if (mPickedDoodad == mDoodadCursor.get())
        mPickedDoodad = nullptr;
    if (mDoodadCursor)
        mDoodadCursor->ReleaseGameObject();
    mDoodadCursor.reset();
}

// Moves the active cursor to the mouse. ApplyPlaceTool places whatever cell the cursor's record
// holds, so this has to run before it in a frame.
void CVeskEditor::UpdateCursor()
{
    if ((mMode == kEditPlaceBuilding || mMode == kEditMoveBuilding) && mBuildingCursor)
    {
        BuildingInfo& info = mBuildingCursor->GetInfo();
        info.cellX = static_cast<uint8_t>(mMouseCell[0]);
        info.cellY = static_cast<uint8_t>(mMouseCell[1]);
        if (WGameObject* model = mBuildingCursor->GetGameObject())
        {
            float position[3];
            // The model is placed from the full mouse cell rather than from the byte copies in the
            // record.
            GetBuildingWorldPosition(mMouseCell[0], mMouseCell[1], GetBuildingFootprint(info.type), position);
            model->SetPosition(position);
        }
    }
    else if ((mMode == kEditPlaceDoodad || mMode == kEditMoveDoodad) && mDoodadCursor && gMap)
    {
        MapDoodad record = mDoodadCursor->GetInfo();
        // Doodads use a grid of 500 units, twice as fine as the cells. Without a mouse ray the
        // position falls back to the cell itself, so cell 7 becomes 14.
        int x = mMouseCell[0] * 2;
        int y = mMouseCell[1] * 2;
        float nearPoint[3];
        float farPoint[3];
        if (MouseRay(mMousePoint[0], mMousePoint[1], nearPoint, farPoint))
        {
            float point[3];
            gMap->GetGroundPointOnRay(nearPoint, farPoint, point);
            // Rounds to the nearest multiple of 500, with a tie going down: 1300 gives ceil(2.1) =
            // 3, while 1250 gives ceil(2.0) = 2.
            x = static_cast<int>(std::ceil((point[0] - 250.0f) / 500.0f));
            y = static_cast<int>(std::ceil((point[1] - 250.0f) / 500.0f));
        }
        // Snapping comes before the record is stored, so the record and the model use the same
        // final cell.
        SnapDoodadCell(record.mType, &x, &y);
        record.mX = static_cast<int16_t>(x);
        record.mY = static_cast<int16_t>(y);
        mDoodadCursor->SetInfo(record);
        if (WGameObject* object = mDoodadCursor->GetGameObject())
        {
            float position[3];
            GetDoodadWorldPosition(x, y, gDoodadManager ? gDoodadManager->GetType(record.mType) : nullptr, position);
            object->SetPosition(position);
        }
    }
}

// The old pick is dropped even when nothing is hit. Buildings are tested before doodads and the
// first hit in list order wins, not the one nearest the camera.
bool CVeskEditor::PickAt(int x, int y)
{
    ForgetPicked();
    float nearPoint[3];
    float farPoint[3];
    if (!MouseRay(x, y, nearPoint, farPoint))
        return false;
    // Stretches the ray to 1000.2 times its length so that it passes through the scene: from 0 to
    // 10 on one axis it then ends at 10002.
    for (int i = 0; i < 3; ++i)
        farPoint[i] = nearPoint[i] + (farPoint[i] - nearPoint[i]) * 1000.2f;
    int count = 0;
    for (CBuilding& building : GetBuildings())
    {
        const WGameObject* model = building.GetGameObject();
        // Half the width of the footprint at 1000 units a cell: a footprint of 2 gives a radius of
        // 1000.
        const float radius = static_cast<float>(GetBuildingFootprint(building.GetInfo().type)) * 500.0f;
        if (model && SegmentSphereIntersect(model->GetPosition(), radius, nearPoint, farPoint, count, nullptr))
        {
            PickBuilding(&building);
            return true;
        }
    }
    for (const std::unique_ptr<CDoodad>& doodad : mDoodadList)
    {
        const WGameObject* object = doodad->GetGameObject();
        const DoodadType* type = gDoodadManager ? gDoodadManager->GetType(doodad->GetInfo().mType) : nullptr;
        // Half the width again, here at 500 units a doodad cell. A doodad of unknown type is
        // treated as one cell wide.
        const float radius = static_cast<float>(type ? type->footprint : 1) * 250.0f;
        if (object && SegmentSphereIntersect(object->GetPosition(), radius, nearPoint, farPoint, count, nullptr))
        {
            PickDoodad(doodad.get());
            return true;
        }
    }
    return false;
}

bool CVeskEditor::IsOverMapView(int x, int y) const
{
    if (GetMainWindow() && gRenderState)
    {
        const int* view = gRenderState->GetViewport();
        // The viewport is left, top, width and height, with the far edges outside: with left 0 and
        // width 800, x 799 is inside and 800 is not. A width of 0 skips the test.
        if (view[2] > 0 && (x < view[0] || y < view[1] || x >= view[0] + view[2] || y >= view[1] + view[3]))
            return false;
    }
    // A press on the mini-map moves the camera; it does not edit the ground behind it.
    const float point[2] = {static_cast<float>(x), static_cast<float>(y)};
    if (gMiniMap && gMiniMap->ScreenToMap(point, nullptr))
        return false;
    return !(mHud && mHud->IsOverPanels(x, y));
}

// Without a map or a mouse ray the last cell and height stay in force, so tools keep working on
// the previous position.
void CVeskEditor::UpdateMouseCell()
{
    float nearPoint[3];
    float farPoint[3];
    if (!gMap || !MouseRay(mMousePoint[0], mMousePoint[1], nearPoint, farPoint))
        return;
    float point[3];
    gMap->GetGroundPointOnRay(nearPoint, farPoint, point);
    // Cells are centred on multiples of 1000 units, and a tie goes to the lower cell: 2400 gives
    // ceil(1.9) = 2, 2500 gives 2 and 2501 gives 3.
    SetMouseCell(static_cast<int>(std::ceil((point[0] - 500.0f) / 1000.0f)),
                 static_cast<int>(std::ceil((point[1] - 500.0f) / 1000.0f)));
    // Converts world units to height steps of 75: ground at 150 gives 2.
    mCurrentHeight = gMap->GetHeightAt(point) * (1.0f / 75.0f);
    if (mHud)
    {
        char status[160];
        std::snprintf(status, sizeof(status), "%d, %d, (%.2f,%.2f,%.2f) - %d", mMouseCell[0], mMouseCell[1], point[0],
                      point[1], point[2], static_cast<int>(mMode));
        mHud->SetStatusText(status);
    }
}

// Called on each frame in which the left button is held over the map view, so brushes act
// continuously and the place modes go on placing as the mouse moves. The move modes return to
// kEditNone after one successful placement.
void CVeskEditor::ApplyPlaceTool()
{
    switch (mMode)
    {
    case kEditPlaceBuilding:
    case kEditMoveBuilding:
        // The fit is tested at the mouse cell itself: the cursor keeps its cell in bytes, into which
        // a cell far off the map would wrap.
        if (mBuildingCursor && BuildingFits(mBuildingCursor->GetInfo().type, mMouseCell[0], mMouseCell[1]) &&
            PlaceBuilding(mBuildingCursor->GetInfo()) && mMode == kEditMoveBuilding)
            SetMode(kEditNone);
        break;
    case kEditPlaceDoodad:
    case kEditMoveDoodad:
        if (mDoodadCursor && PlaceDoodad(mDoodadCursor->GetInfo()))
        {
            if (mMode == kEditMoveDoodad)
                SetMode(kEditNone);
            else
            {
                // A fresh cursor of the same type, with a new random turn.
                DestroyDoodadCursor();
                CreateDoodadCursor(nullptr);
            }
        }
        break;
    case kEditRegions:
        // Only the second corner follows the mouse, so it can lie left of or below the first;
        // OnMouseDown sorts the corners before testing a region.
        if (mDraggedRegion >= 0 && mDraggedRegion < static_cast<int>(mRegions.size()))
        {
            mRegions[mDraggedRegion].mX2 = mMouseCell[0];
            mRegions[mDraggedRegion].mY2 = mMouseCell[1];
        }
        break;
    case kEditHeightBrush:
    case kEditTextureBrush:
        // The frame time is passed on so the brush can work by time held rather than by number of
        // frames.
        ApplyBrush(gFrameDeltaSeconds);
        break;
    default:
        break;
    }
}

// The order carries data forward: the mouse cell feeds the cursor, the brush size comes from the
// HUD, and only then is the tool applied with both. Terrain and blocking are refreshed afterwards,
// so they include this frame's edits.
void CVeskEditor::CycleUpdate()
{
    CVeskGame::CycleUpdate();
    UpdateMouseCell();
    if (mHud)
        SetBrushFromText(mHud->GetBrushText().c_str());
    UpdateCursor();
    if (mLeftHeld && IsOverMapView(mMousePoint[0], mMousePoint[1]))
        ApplyPlaceTool();
    // The field renames the picked region only in mode 0, where the pick shows its code; in region
    // mode it holds the code of the next region drawn.
    if (mHud && mMode == kEditNone && mSelectedRegion >= 0 && mSelectedRegion < static_cast<int>(mRegions.size()) &&
        mHud->NameFieldHasFocus())
        mRegions[mSelectedRegion].mId = FourCCFromText(mHud->GetNameText().c_str());

    // The countdown runs even while nothing changes, so the first edit after a pause is shown at
    // once. During a long stroke with frames of 0.03 seconds it goes 0.07, 0.04, 0.01, -0.02 and
    // rebuilds on the fourth.
    mRebuildCountdown -= gFrameDeltaSeconds;
    if (mTerrainTools.IsDirty() && mRebuildCountdown < 0.0f)
    {
        if (gTerrain)
        {
            gTerrain->ComputeNormals();
            gTerrain->BuildVertices();
        }
        RefreshMiniMap();
        mRebuildCountdown = kRebuildInterval;
        mTerrainTools.ClearDirty();
    }
    mBlockingTimer += gFrameDeltaSeconds;
    // Unlike the terrain rebuild this does not wait for a change; it runs every half second.
    if (mBlockingTimer >= kBlockingInterval)
    {
        mBlockingTimer = 0.0f;
        if (gTerrain)
            gTerrain->ComputeNormals();
        RebuildBlocking();
    }
}

void CVeskEditor::StepStructure(bool backwards)
{
    // Adding 11 modulo 12 steps back by one without going negative: 0 becomes 11, and 5 becomes 4.
    mStructureIndex = (mStructureIndex + (backwards ? 11 : 1)) % 12;
    const int type = gBuildingManager ? gBuildingManager->FindTypeIndex(kStructureCodes[mStructureIndex]) : -1;
    // A code that names no type selects kNoBuilding, for which CreateBuildingCursor shows type 0.
    mSelectedType = static_cast<uint8_t>(type < 0 ? kNoBuilding : type);
    DestroyBuildingCursor();
    CreateBuildingCursor(nullptr);
}

void CVeskEditor::StepCard(bool backwards)
{
    if (backwards)
    {
        if (--mCardIndex < 0)
            mCardIndex = mCardCount - 1;
    }
    else if (++mCardIndex > mCardCount)
    {
        mCardIndex = 0;
    }
    ShowCardName();
}

// Null without a card list or when the card type is outside the loaded range. ShowCardName then
// shows an empty name and PlayCardEffect does nothing.
const CARDDEF* CVeskEditor::SelectedCard() const
{
    // Card type 264 (index 154) has no record.
    const int32_t type = mCardIndex + kFirstCardType;
    const bool known = gCardList && type >= 0 && type < gCardList->GetNumCardsLoaded();
    return known ? gCardList->GetCard(type) : nullptr;
}

void CVeskEditor::ShowCardName()
{
    const CARDDEF* card = SelectedCard();
    const char* name = card && card->name ? card->name.Get() : "";
    if (mHud)
        mHud->SetNameText(name);
}

void CVeskEditor::PlayCardEffect()
{
    // A card without a record has no effect to play.
    if (!SelectedCard())
        return;
    // The effect is placed at the centre of the mouse cell, so cell (3, 4) gives (3000, 4000), on
    // the ground if there is a map and at height 0 otherwise.
    float point[3] = {mMouseCell[0] * kCellUnits, mMouseCell[1] * kCellUnits, 0.0f};
    if (gMap)
        point[2] = gMap->GetHeightAt(point);
    WEventMap::TriggerEvent(kCardEffectEvent, point, nullptr, mCardIndex + kFirstCardType, -1);
}

// Generation is given the map's name, so an unnamed map gets no forest. Releasing needs no name.
void CVeskEditor::SwitchForest(bool release)
{
    if (!gTerrainDisplay)
        return;
    if (release)
        gTerrainDisplay->ReleaseGraphics();
    else if (mMapName[0] != '\0')
        gTerrainDisplay->GenerateForest(mMapName, gMap, ForestGenerationInput::kWholeMap, mFaction, true);
}

// Handles one target per call, in a fixed order: an object being moved, then a picked building, a
// picked doodad, and last the selected region.
void CVeskEditor::DeletePicked()
{
    if (mMode == kEditMoveBuilding || mMode == kEditMoveDoodad)
    {
        // Leaving the mode destroys the cursor. A dragged object was taken off the map when it was
        // lifted, so this deletes it for good.
        SetMode(kEditNone);
        return;
    }
    if (mPickedBuilding)
    {
        CBuilding* building = mPickedBuilding;
        // The pick is cleared before the removal, so it cannot outlast the building; the local
        // pointer carries it until then.
        mPickedBuilding = nullptr;
        if (building == mBuildingCursor.get())
        {
            // The cursor stays; only the cells under it are cleared.
            const BuildingInfo& info = building->GetInfo();
            if (gMap)
                gMap->ClearCell(info.cellX, info.cellY, true);
        }
        else
        {
            RemoveBuilding(*building);
        }
        return;
    }
    if (mPickedDoodad)
    {
        CDoodad* doodad = mPickedDoodad;
        mPickedDoodad = nullptr;
        if (doodad != mDoodadCursor.get())
            RemoveDoodad(*doodad);
        return;
    }
    if (mMode == kEditNone && mSelectedRegion >= 0 && mSelectedRegion < static_cast<int>(mRegions.size()))
    {
        const MapArea& region = mRegions[mSelectedRegion];
        // The cells are reset before DeleteRegion, because region is a reference into the list
        // that call changes.
        if (mHud && mHud->IsRegionCheckOn() && gMap)
            gMap->FillRect(region.mX1, region.mY1, region.mX2, region.mY2, false, 0);
        DeleteRegion(mSelectedRegion);
    }
}

// Keys are consumed unless outPassOn is set, in which case HandleInputEvent also gives them to
// CVeskGame.
void CVeskEditor::HandleKeyDown(int key, bool* outPassOn)
{
    *outPassOn = false;
    const bool control = IsControlHeld();
    switch (key)
    {
    case kKeyF11: SetMode(kEditCardEffect); break;
    case kKeyF5: RebuildBlocking(); break;
    case kKeyF6: SwitchForest(IsShiftKeyHeld()); break;
    case kKeyF1: ShowDebugMessage("%s", TileInfoText().c_str()); break;
    case kKeyShift: mShiftHeld = true; break;
    case kKeyF2:
        // The blocking overlay: grid, ground blocking, air blocking.
        if (gTerrainDisplay)
        {
            // Steps 0, 1, 2 and back to 0. The overlay is then set to the on or off state it
            // already had, so the key changes what is drawn but not whether it is drawn.
            gTerrainDisplay->SetCellOverlayMode(static_cast<uint8_t>((gTerrainDisplay->GetCellOverlayMode() + 1) % 3));
            gTerrainDisplay->SetCellOverlay(gTerrainDisplay->IsCellOverlayOn());
        }
        *outPassOn = true;
        break;
    case kKeyTab:
        if (mMode == kEditPlaceBuilding)
            StepStructure(mShiftHeld);
        else if (mMode == kEditCardEffect)
            StepCard(IsShiftKeyHeld());
        break;
    case kKeySpace:
        if (mMode != kEditNone)
            SetMode(kEditNone);
        else
            SetMode(mDoodadPalette ? kEditPlaceDoodad : kEditPlaceBuilding);
        break;
    case kKeyDelete: DeletePicked(); break;
    // The arrow keys do nothing here but are still consumed, so CVeskGame does not receive them.
    case kKeyLeft:
    case kKeyRight: break;
    case kKeyEscape:
    {
        CMsgDialog dialog;
        // Any result but the one paired with NO leaves the editor.
        if (dialog.Show("$Common.Exit", "Exit Map Editor?", "NO", kCmdLeaveMode, "YES", kCmdYes) != kCmdLeaveMode)
            HandleCommand(kCmdLeaveMode, nullptr);
        break;
    }
    case kKeyN:
    case kKeyL:
    case kKeyS:
        // Without Control these letters belong to CVeskGame. Control+N is passed on as well, after
        // its dialog.
        if (!control)
            *outPassOn = true;
        else if (key == kKeyS)
            SaveMap();
        else if (key == kKeyL)
            LoadMap(true);
        else
        {
            ShowNewMapDialog();
            *outPassOn = true;
        }
        break;
    case kKeyC:
        ToggleGameCamera();
        break;
    default: *outPassOn = true; break;
    }
}

void CVeskEditor::OnMouseMove(int x, int y)
{
    SetMousePoint(x, y);
    // Once the mouse leaves both the map view and the panels, the release may never arrive here,
    // so the hold ends now. Over a panel the hold is kept, but CycleUpdate applies no tool there.
    if (!IsOverMapView(x, y) && !(mHud && mHud->IsOverPanels(x, y)))
        mLeftHeld = false;
    if (mMode != kEditNone || !mLeftHeld)
        return;
    // The mouse cell otherwise dates from the last frame, and the test for a drag below needs the
    // current one.
    UpdateMouseCell();
    if (mPickedBuilding && mPickedBuilding != mBuildingCursor.get())
    {
        const BuildingInfo info = mPickedBuilding->GetInfo();
        // Within its own cell the press is still a plain click; only reaching another cell lifts
        // the building.
        if (info.cellX == mMouseCell[0] && info.cellY == mMouseCell[1])
            return;
        // RemoveBuilding ends the use of the picked object, so its record is copied first and
        // handed to the cursor through a temporary building.
        CBuilding lifted;
        lifted.SetInfo(info);
        RemoveBuilding(*mPickedBuilding);
        mPickedBuilding = nullptr;
        mSelectedType = info.type;
        DestroyBuildingCursor();
        CreateBuildingCursor(&lifted);
        mMode = kEditMoveBuilding;
        // Ending the hold keeps CycleUpdate from putting the object down on the next frame;
        // placing it takes a new press.
        mLeftHeld = false;
        if (mBuildingCursor && mBuildingCursor->GetGameObject())
            mBuildingCursor->SetRotation(info.Rotation());
    }
    else if (mPickedDoodad && mPickedDoodad != mDoodadCursor.get())
    {
        const MapDoodad record = mPickedDoodad->GetInfo();
        // Doodad positions are in half cells, so 14 and 15 both belong to cell 7.
        if (record.mX / 2 == mMouseCell[0] && record.mY / 2 == mMouseCell[1])
            return;
        RemoveDoodad(*mPickedDoodad);
        mPickedDoodad = nullptr;
        mSelectedType = record.mType;
        DestroyDoodadCursor();
        CreateDoodadCursor(nullptr);
        mMode = kEditMoveDoodad;
        mLeftHeld = false;
    }
    UpdateCursor();
}

bool CVeskEditor::OnMouseDown(int button, int x, int y)
{
    // A press on the HUD's panels (an open quest panel among them) picks nothing behind them.
    if (button != 0 || !IsOverMapView(x, y))
        return true;
    if (mMode == kEditNone)
    {
        if (mHud)
            mHud->ShowNameField(false);
        // Objects take precedence over regions: a hit returns at once and leaves the selected
        // region as it was.
        if (PickAt(x, y))
            return true;
        if (mHud)
            mHud->SetNameText("");
        mSelectedRegion = -1;
        for (size_t i = 0; i < mRegions.size(); ++i)
        {
            MapArea& region = mRegions[i];
            // A region may have been drawn in any direction. Corners such as 9 and 4 are put in
            // order for good, since the test below needs the smaller one first; both edges count
            // as inside.
            if (region.mX1 > region.mX2)
                std::swap(region.mX1, region.mX2);
            if (region.mY1 > region.mY2)
                std::swap(region.mY1, region.mY2);
            if (mMouseCell[0] >= region.mX1 && mMouseCell[0] <= region.mX2 && mMouseCell[1] >= region.mY1 &&
                mMouseCell[1] <= region.mY2)
            {
                mSelectedRegion = static_cast<int32_t>(i);
                if (mHud)
                {
                    mHud->SetNameFromCode(region.mId);
                    mHud->ShowNameField(true);
                }
                // With overlapping regions the earliest in the list is selected.
                break;
            }
        }
    }
    else if (mMode == kEditCardEffect)
    {
        PlayCardEffect();
    }
    return true;
}

void CVeskEditor::OnButtonRelease(int button)
{
    if (button == 0)
    {
        mLeftHeld = false;
        if (mMode == kEditRegions && mDraggedRegion >= 0 && mDraggedRegion < static_cast<int>(mRegions.size()) &&
            IsOverMapView(mMousePoint[0], mMousePoint[1]))
        {
            if (mSelectedRegion >= 0)
            {
                // Released over a highlighted region: the new one is discarded.
                mRegions.erase(mRegions.begin() + mDraggedRegion);
            }
            else
            {
                // FinishLastRegion works on the last entry, so the dragged region is swapped to
                // the end first.
                std::swap(mRegions[mDraggedRegion], mRegions.back());
                FinishLastRegion(mMouseCell[0], mMouseCell[1], FourCCFromText(mHud ? mHud->GetNameText().c_str() : ""));
                const MapArea& region = mRegions.back();
                // Marks the region's cells with 1 when the HUD check is on; DeletePicked writes 0
                // over the same rectangle.
                if (mHud && mHud->IsRegionCheckOn() && gMap)
                    gMap->FillRect(region.mX1, region.mY1, region.mX2, region.mY2, false, 1);
            }
        }
        mDraggedRegion = -1;
    }
}

// Returning 1 marks an event as handled; whatever breaks out of the switch goes on to CVeskGame.
int CVeskEditor::HandleInputEvent(int type, WInputEventData data)
{
    switch (type)
    {
    case kInputKeyDown:
    {
        bool passOn = false;
        HandleKeyDown(data.mCode, &passOn);
        return passOn ? CVeskGame::HandleInputEvent(type, data) : 1;
    }
    case kInputKeyUp:
        if (data.mCode == kKeyShift)
            mShiftHeld = false;
        break;
    case kInputMouseMove:
        // x is the upper half of mCode and y the lower half of mPosition. The unsigned cast keeps
        // the shift from carrying a sign bit into x.
        OnMouseMove(static_cast<int>(static_cast<uint32_t>(data.mCode) >> 16), data.mPosition & 0xFFFF);
        if (mMode != kEditNone)
            break;
        return 1;
    case kInputMouseDown:
    {
        // The lower half of mCode is the button: 0x01900002 means button 2 at x 400.
        const int button = data.mCode & 0xFFFF;
        const int x = static_cast<int>(static_cast<uint32_t>(data.mCode) >> 16);
        const int y = data.mPosition & 0xFFFF;
        SetMousePoint(x, y);
        if (button == 0)
        {
            mLeftHeld = true;
            // Taken from the last UpdateMouseCell, so it is the ground height under the mouse when
            // the press began.
            mPressHeight = mCurrentHeight;
            if (mMode == kEditRegions && IsOverMapView(x, y))
            {
                mSelectedRegion = -1;
                AddRegionAt(mMouseCell[0], mMouseCell[1]);
                // Remembers the region just added, so that ApplyPlaceTool can stretch it and
                // OnButtonRelease can finish it.
                mDraggedRegion = static_cast<int32_t>(mRegions.size()) - 1;
            }
        }
        else if (button == 2)
        {
            // In a tool mode the button turns the cursor, the building cursor first; in kEditNone
            // it turns the picked object on the map.
            if (mMode != kEditNone)
            {
                if (mBuildingCursor)
                    mBuildingCursor->Rotate(-1);
                else if (mDoodadCursor)
                    mDoodadCursor->Rotate(-1);
            }
            else if (mPickedBuilding)
                TurnBuilding(*mPickedBuilding);
            else if (mPickedDoodad)
                TurnDoodad(*mPickedDoodad);
        }
        if (OnMouseDown(button, x, y))
            return 1;
        break;
    }
    case kInputMouseUp:
        OnButtonRelease(data.mCode & 0xFFFF);
        return 1;
    default:
        break;
    }
    return CVeskGame::HandleInputEvent(type, data);
}

// The quest hook sees each command first, and CVeskGame gets only those it declines.
int CVeskEditor::HandleCommand(int command, void* ioParam)
{
    if (CEditorQuestHook* hook = GetQuestHook(); hook && hook->HandleCommand(*this, command, ioParam))
        return 1;
    return CVeskGame::HandleCommand(command, ioParam);
}

// Follows the same order as HandleCommand: a message the hook takes does not reach CVeskGame.
void CVeskEditor::ListenToMessage(int message, void* ioParam)
{
    if (CEditorQuestHook* hook = GetQuestHook(); hook && hook->ListenToMessage(*this, message, ioParam))
        return;
    CVeskGame::ListenToMessage(message, ioParam);
}
