// Fitting, placing, removing and turning buildings and doodads.

#include "source/editor/CVeskEditor.h"
#include "source/game/CDoodadManager.h"
#include "source/game/WorldPositions.h"
#include "source/graphics/CMiniMap.h"
#include "source/sharedNetwork/CMap.h"

#include "corvalib/Structure/WGameObject.h"

#include <algorithm>

namespace
{
// Gives null when there is no doodad manager, so a caller must test the result or, like
// PlaceDoodad, hand it on to code that takes null.
const DoodadType* DoodadTypeOf(int type)
{
    return gDoodadManager ? gDoodadManager->GetType(type) : nullptr;
}

// The side of a doodad type's square in half cells; unknown types take one.
int DoodadSide(int type)
{
    const DoodadType* info = DoodadTypeOf(type);
    // The lower bound of 1 makes the square loops in DoodadFits and MarkOccupancy visit at least
    // the anchor, even for a type whose footprint is 0.
    return info ? std::max<int>(1, info->footprint) : 1;
}

// A type without information counts as small, so it is neither snapped to even half cells nor does
// it block ground.
bool IsLargeDoodad(int type)
{
    const DoodadType* info = DoodadTypeOf(type);
    return info && info->IsWholeCell();
}

// Large doodads block their cell square for ground units.
void BlockDoodadCells(const MapDoodad& record, int value)
{
    // Halving turns the half-cell anchor into a cell: (6, 8) becomes cell (3, 4). An anchor that
    // SnapDoodadCell has made even loses nothing in the division.
    if (gMap && IsLargeDoodad(record.mType))
        gMap->FillSquare(record.mX / 2, record.mY / 2, DoodadSide(record.mType), false, value);
}

// Buildings in light green, blinking blue once placed; doodads in a dark half-seen green.
constexpr uint32_t kBuildingIconColour = 0x80ff80ff;
// The low byte of these colour words is the opacity, so 0x80 gives half and 0xff full.
constexpr uint32_t kDoodadIconColour = 0x25433b80;
constexpr uint32_t kPlacedBlinkColour = 0x0000ffff;
constexpr float kPlacedBlinkSeconds = 6.0f;
constexpr float kPlacedBlinkDelay = 0.25f;
// Passed to AddIcon where a building passes its footprint, so doodads of each size share this one
// value.
constexpr int32_t kDoodadIconLayer = 1;

// Tells whether two records describe the same placed doodad. The rotation takes part, so a map
// record must be turned together with its doodad or the two no longer match; mExtra[1] is left
// out.
bool SameDoodad(const MapDoodad& a, const MapDoodad& b)
{
    return a.mX == b.mX && a.mY == b.mY && a.mType == b.mType && a.mRotation == b.mRotation &&
           a.mExtra[0] == b.mExtra[0];
}
} // namespace

bool CVeskEditor::BuildingFits(int type, int x, int y) const
{
    if (!gMap || x < 0 || y < 0 || x > gMap->GetSizeX() || y > gMap->GetSizeY())
        return false;
    // The cell coordinates of a building record are signed bytes.
    if (x > 127 || y > 127)
        return false;
    // The footprint, not the type, decides how much ground is tested around the anchor.
    return !gMap->IsAreaBlocked(GetBuildingFootprint(type), x, y);
}

bool CVeskEditor::DoodadFits(int type, int x, int y) const
{
    // Doodad coordinates count half cells, so the limits are twice the map's extents: a map 100
    // cells wide takes x from 0 to 199. Only the anchor is held against these limits; the rest of
    // the square is judged by GetOccupancy alone.
    if (!gMap || x < 0 || y < 0 || x >= 2 * gMap->GetSizeX() || y >= 2 * gMap->GetSizeY())
        return false;
    const int side = DoodadSide(type);
    for (int i = 0; i < side; ++i)
    {
        for (int j = 0; j < side; ++j)
        {
            if (GetOccupancy(x + i, y + j) != 0)
                return false;
        }
    }
    return true;
}

// Writes `value` over the doodad's whole square: 1 when it is placed, 0 when it is removed. A type
// of side 2 at (5, 7) covers (5, 7), (5, 8), (6, 7) and (6, 8). Removal must use the same type and
// anchor as placing, or marks stay behind.
void CVeskEditor::MarkOccupancy(const MapDoodad& record, uint8_t value)
{
    const int side = DoodadSide(record.mType);
    for (int i = 0; i < side; ++i)
    {
        for (int j = 0; j < side; ++j)
        {
            const int x = record.mX + i;
            const int y = record.mY + j;
            // Clips each half cell by itself, so a square that crosses the grid's edge still marks
            // the part inside. The grid is indexed with x as the outer coordinate.
            if (x >= 0 && y >= 0 && x < kOccupancySide && y < kOccupancySide)
                mDoodadOccupancy[static_cast<size_t>(x) * kOccupancySide + y] = value;
        }
    }
}

// Small doodads keep the half cell they are given. For large ones clearing the lowest bit rounds
// downwards: 7 becomes 6 and -3 becomes -4, where dividing by two and doubling would give -2.
void CVeskEditor::SnapDoodadCell(int type, int* ioX, int* ioY)
{
    if (!IsLargeDoodad(type))
        return;
    // Down to the even half cell, also below zero.
    *ioX &= ~1;
    *ioY &= ~1;
}

// Records the building, or its absence, in the cell that GetCellAt returns for the anchor.
// Placing, turning and removing each call it beside their own change through SetCellValue or
// ClearCell, so both must be kept in step.
void CVeskEditor::StoreAnchor(const BuildingInfo& info, bool present)
{
    MapCell* stored = gMap ? gMap->GetCellAt(info.cellX, info.cellY) : nullptr;
    if (!stored)
        return;
    stored->mBuilding = present ? info.type : kMapNoBuilding;
    // The faction sits above the three low bits, which take the rotation: faction 2 with rotation
    // 4 gives 2 * 8 + 4 = 20.
    stored->mFlags = present ? static_cast<uint8_t>(mFaction << 3 | info.Rotation()) : 0;
}

// Works on its own copy of the record and fills in id, hit points and territory there, so a caller
// that needs the final record must read it from the returned building. The id counter moves on
// even when the nation returns null.
CBuilding* CVeskEditor::AddToNation(BuildingInfo info)
{
    info.id = mNextBuildingId++;
    info.hitPoints = GetBuildingFullHitPoints(info.type);
    info.territoryIdx = 0;
    CBuilding* building = mNation.AddBuilding(info, true);
    const WGameObject* model = building ? building->GetGameObject() : nullptr;
    if (gMiniMap && model)
        gMiniMap->AddIcon(GetBuildingFootprint(info.type), model->GetPosition(),
                          MiniMapColour::FromRgbaWord(kBuildingIconColour));
    return building;
}

// The icon is tied to the model's position at the time of the call, so the model has to be
// positioned first.
void CVeskEditor::AddDoodadIcon(const CDoodad& doodad)
{
    if (const WGameObject* model = doodad.GetGameObject(); gMiniMap && model)
        gMiniMap->AddIcon(kDoodadIconLayer, model->GetPosition(), MiniMapColour::FromRgbaWord(kDoodadIconColour));
}

// Icons are found by position, not by owner. Call this while the model still exists and stands
// where its icon was added.
void CVeskEditor::RemoveIconOf(const WGameObject* object)
{
    if (gMiniMap && object)
        gMiniMap->RemoveIcon(object->GetPosition());
}

CBuilding* CVeskEditor::PlaceBuilding(const BuildingInfo& cursor)
{
    if (!gMap || !BuildingFits(cursor.type, cursor.cellX, cursor.cellY))
        return nullptr;
    BuildingInfo info = cursor;
    // Done before the record is used, so the map cell and the nation's building both get the
    // changed flags. Type 0 keeps a rotation of 0.
    if (info.type != 0 && info.Rotation() == 0)
        info.flags = static_cast<uint8_t>(info.flags | 4);
    // Refuses a second building with the same anchor and footprint, even if its type differs.
    for (const CBuilding& other : GetBuildings())
    {
        const BuildingInfo& at = other.GetInfo();
        const bool sameSpot = at.cellX == info.cellX && at.cellY == info.cellY &&
                              GetBuildingFootprint(at.type) == GetBuildingFootprint(info.type);
        if (sameSpot)
            return nullptr;
    }
    // Writes the anchor cell with a ground value of 0, so it has to run before FillSquare blocks
    // the footprint; the other way round it would open the anchor again.
    gMap->SetCellValue(info.cellX, info.cellY, info.type, mFaction, info.Rotation(), 0);
    CBuilding* building = AddToNation(info);
    if (!building)
        return nullptr;
    gMap->FillSquare(info.cellX, info.cellY, GetBuildingFootprint(info.type), false, 1);
    StoreAnchor(building->GetInfo(), true);
    float position[3];
    GetBuildingWorldPosition(info.cellX, info.cellY, GetBuildingFootprint(info.type), position);
    if (WGameObject* model = building->GetGameObject())
    {
        model->SetPosition(position);
        if (gMiniMap)
            gMiniMap->BlinkIcon(model->GetPosition(), MiniMapColour::FromRgbaWord(kPlacedBlinkColour),
                                kPlacedBlinkSeconds, kPlacedBlinkDelay);
    }
    return building;
}

void CVeskEditor::RemoveBuilding(const CBuilding& building)
{
    // A copy, because the reference passed in may lie in the nation's own storage, which the last
    // step rearranges.
    const BuildingInfo info = building.GetInfo();
    // The nation moves its last building into the removed one's place.
    if (mPickedBuilding != mBuildingCursor.get())
        mPickedBuilding = nullptr;
    StoreAnchor(info, false);
    if (gMap)
        gMap->ClearCell(info.cellX, info.cellY, true);
    // The model's position is needed here, so the nation's removal comes last.
    RemoveIconOf(building.GetGameObject());
    mNation.RemoveBuilding(0, building);
}

void CVeskEditor::TurnBuilding(CBuilding& building)
{
    building.Rotate(-1);
    // Read after Rotate, so the cell and the stored anchor both receive the new rotation.
    const BuildingInfo& info = building.GetInfo();
    if (MapCell* cell = gMap ? gMap->GetCell(info.cellX, info.cellY) : nullptr)
    {
        // SetCellValue takes the ground state as an argument, so the present one is read first and
        // passed back; otherwise turning a building could unblock its cell.
        const int ground = (cell->mFlags & kMapBlockedGround) ? 1 : 0;
        gMap->SetCellValue(info.cellX, info.cellY, info.type, mFaction, info.Rotation(), ground);
    }
    StoreAnchor(info, true);
}

CDoodad* CVeskEditor::PlaceDoodad(const MapDoodad& cursor)
{
    if (!gMap || !DoodadFits(cursor.mType, cursor.mX, cursor.mY))
        return nullptr;
    MapDoodad record = cursor;
    // The faction goes into the record before it is copied to the doodad and to the map, so
    // SameDoodad can match the two later.
    record.mExtra[0] = mFaction;
    record.mExtra[1] = 0;
    auto doodad = std::make_unique<CDoodad>();
    doodad->SetInfo(record);
    if (!doodad->CreateGameObject(1u << mFaction))
    {
        // Nothing has been entered in the map, the occupancy grid or the list yet, so leaving here
        // needs no undoing.
        mMode = kEditNone;
        return nullptr;
    }
    if (WGameObject* object = doodad->GetGameObject())
    {
        float position[3];
        GetDoodadWorldPosition(record.mX, record.mY, DoodadTypeOf(record.mType), position);
        object->SetPosition(position);
    }
    gMap->GetDoodads().push_back(record);
    MarkOccupancy(record, 1);
    BlockDoodadCells(record, 1);
    AddDoodadIcon(*doodad);
    mDoodadList.push_back(std::move(doodad));
    // The list holds pointers to the doodads, so the returned address stays good when the list
    // grows and until RemoveDoodad erases the entry.
    return mDoodadList.back().get();
}

void CVeskEditor::RemoveDoodad(const CDoodad& doodad)
{
    // Searches by address, so a doodad outside the list, such as an equal copy, is ignored.
    const auto found = std::find_if(mDoodadList.begin(), mDoodadList.end(),
                                    [&](const std::unique_ptr<CDoodad>& entry) { return entry.get() == &doodad; });
    if (found == mDoodadList.end())
        return;
    // The copy outlives the doodad's clean-up, and the map, occupancy and ground steps all work
    // from it.
    const MapDoodad record = doodad.GetInfo();
    if (mPickedDoodad == &doodad)
        mPickedDoodad = nullptr;
    // Must come before ReleaseGameObject, since the icon is found through the model's position.
    RemoveIconOf(doodad.GetGameObject());
    (*found)->ReleaseGameObject();
    if (gMap)
        gMap->RemoveDoodad(record);
    MarkOccupancy(record, 0);
    BlockDoodadCells(record, 0);
    // Destroys the object `doodad` refers to, so it has to stay the last step.
    mDoodadList.erase(found);
}

void CVeskEditor::TurnDoodad(CDoodad& doodad)
{
    // The state before the turn is the key for finding the map's record, which still has the old
    // rotation.
    const MapDoodad before = doodad.GetInfo();
    doodad.Rotate(-1);
    // gMap keeps its own copy, which saving after a rebuild and removal look up.
    if (gMap)
    {
        for (MapDoodad& record : gMap->GetDoodads())
        {
            if (SameDoodad(record, before))
            {
                record.mRotation = doodad.GetInfo().mRotation;
                break;
            }
        }
    }
}
