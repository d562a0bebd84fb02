// The domain mode's building placement, selection, commands and input.
#include "source/game/CVeskDomain.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WMatrixMath.h"
#include "corvalib/Utils/WPointList.h"
#include "corvalib/Utils/WQuat.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Particles/WParticleSystem.h"
#include "corvalib/Structure/WGameObject.h"
#include "source/game/CBuilding.h"
#include "source/game/CGameCamera.h"
#include "source/game/CNation.h"
#include "source/game/DomainModeHud.h"
#include "source/game/DomainRules.h"
#include "source/game/WorldPositions.h"
#include "source/graphics/CTerrainDisplay.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/CMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// A negative type means nothing is chosen, so it gives null without a lookup. Callers treat null
// as an unknown type and stop there.
const BuildingStats* StatsOf(int32_t type)
{
    return type >= 0 ? GetBuildingTypeStats(type) : nullptr;
}

// Gives 0 without a building manager or for a type outside 0 to 127. The upper bound keeps the
// narrowing to a signed byte from wrapping: 200 would turn into -56.
uint32_t TypeIdOf(int32_t type)
{
    return gBuildingManager && type >= 0 && type < 128 ? gBuildingManager->GetTypeId(static_cast<int8_t>(type)) : 0;
}

} // namespace

int32_t CVeskDomain::GetGiftCount() const
{
    return static_cast<int32_t>(mNation->GetGifts().GetCount());
}

// Copies the gift out of the nation's list. An index outside the list gives no value, which covers
// the -1 that SelectBuildType gets when it clamps against an empty list.
std::optional<GiftRecord> CVeskDomain::GiftAt(int32_t index) const
{
    if (index < 0 || index >= GetGiftCount())
        return std::nullopt;
    GiftRecord gift{};
    mNation->GetGifts().GetAt(index, &gift);
    return gift;
}

// The first match in list order wins. A gift of the same type group counts too, so a wall gift
// still fits after the piece has been swapped for another of its group.
int32_t CVeskDomain::FindGiftForType(int32_t type) const
{
    for (int32_t i = 0; i < GetGiftCount(); ++i)
    {
        const std::optional<GiftRecord> gift = GiftAt(i);
        if (gift && (gift->buildingType == type || CBuildingManager::IsSameTypeGroup(gift->buildingType, type)))
            return i;
    }
    return -1;
}

// The old cell is kept because UpdatePointer compares the two and lets wall pieces snap only when
// the pointer has entered another cell.
void CVeskDomain::SetPointerCell(int16_t x, int16_t y)
{
    mPreviousCell[0] = mPointerCell[0];
    mPreviousCell[1] = mPointerCell[1];
    mPointerCell[0] = x;
    mPointerCell[1] = y;
}

bool CVeskDomain::IsShiftHeld() const
{
    return gInputHandler && (gInputHandler->IsKeyDown(kKeyLeftShift) || gInputHandler->IsKeyDown(kKeyRightShift));
}

void CVeskDomain::SetBuildMode(bool on)
{
    mSelected = nullptr;
    HideRange();
    if (mHud)
        mHud->ShowBuildPanel(on);
    mBuildMode = on;
    if (mMarkerList)
        mMarkerList->mHidden = on ? 1 : 0;
    if (on)
    {
        if (gTerrainDisplay)
        {
            gTerrainDisplay->SetCellOverlayMode(1);
            gTerrainDisplay->SetCellOverlay(true);
        }
    }
    else
    {
        // Type -1 clears the chosen type and the gift index and drops the placement building, so
        // nothing of the old choice is left when build mode comes on again.
        SelectBuildType(-1, false, -1);
        CancelPlacement();
        if (gTerrainDisplay)
            gTerrainDisplay->SetCellOverlay(false);
    }
}

// Sets the type that UpdatePointer then shows under the pointer. A negative type clears the
// choice. StartPlacement never replaces an existing placement building, so a change of type has to
// drop the old one here first.
void CVeskDomain::SelectBuildType(int32_t type, bool fromGift, int32_t giftIndex)
{
    bool keepPlacement = false;
    if (fromGift)
    {
        const int32_t count = GetGiftCount();
        // The list may have shrunk since the index was taken. With 3 gifts left, index 3 becomes
        // 2; with none left it becomes -1, GiftAt finds nothing and the type falls back to -1.
        giftIndex = std::min(giftIndex, count - 1);
        const std::optional<GiftRecord> gift = GiftAt(giftIndex);
        if (!gift || (gift->buildingType != type && !CBuildingManager::IsSameTypeGroup(gift->buildingType, type)))
            type = -1;
        // Choosing a gift of the type already in hand keeps the placement building, and its
        // rotation with it.
        keepPlacement = type == mBuildType;
    }
    if (!keepPlacement)
        CancelPlacement();
    // The flag is cleared for a gift choice as well; PlaceBuilding raises it once it has sent a
    // gift request.
    mGiftFlag = false;
    mGiftIndex = giftIndex;
    mBuildType = type;
    if (type < 0)
        return;
    if (!StatsOf(type))
    {
        LogMessage("Assertion failed: btInfo\n");
        return;
    }
    if (!gMap)
        return;
    const int footprint = GetBuildingFootprint(type);
    const uint32_t typeId = TypeIdOf(type);
    // Each cell reserved for this type gets its own event at its world position. The whole grid is
    // walked on every choice of a valid type, including those made by RotatePlacement and
    // SnapWallPiece.
    for (int x = 0; x < MAX_MAP_SIZE; ++x)
        for (int y = 0; y < MAX_MAP_SIZE; ++y)
        {
            const MapCell* cell = gMap->GetCell(x, y);
            if (cell && cell->mBuilding == type)
            {
                float point[3];
                GetBuildingWorldPosition(x, y, footprint, point);
                TriggerEvent(kEventReservedSpot, point, static_cast<int32_t>(typeId));
            }
        }
}

// Does nothing when a placement building exists, so UpdatePointer can call it on every pass.
void CVeskDomain::StartPlacement()
{
    if (mPlacement || mBuildType < 0)
        return;
    // The record starts zeroed apart from type and hit points. UpdatePointer fills in the cell
    // before the building's range is drawn.
    BuildingInfo info{};
    info.type = static_cast<uint8_t>(mBuildType);
    info.hitPoints = GetBuildingFullHitPoints(mBuildType);
    mPlacement = std::make_unique<CBuilding>();
    mPlacement->SetInfo(info);
    mPlacement->CreateGameObject(FactionByte(), false, false);
}

void CVeskDomain::CancelPlacement()
{
    if (mPlacement)
    {
        // The game object is released while the building that holds it still exists.
        mPlacement->ReleaseGameObject();
        mPlacement.reset();
    }
    // This and the hiding below run even when there was no placement building.
    WParticleSystem::KillEmittersEverywhere(static_cast<int32_t>('MINE'));
    HideRange();
}

// Zero means allowed; any other code is a refusal. Without a map or a type the answer is out of
// bounds. The rotation plays no part in the test.
bool CVeskDomain::CanPlace(int32_t type, int x, int y, int /*rotation*/)
{
    if (!gMap || type < 0)
    {
        mPlacementResult = domain::kPlacementOutOfBounds;
        return false;
    }
    const int footprint = GetBuildingFootprint(type);
    const int gap = domain::PlacementGap(TypeIdOf(type));
    // The bounds come first, so the map is only asked about cells that passed them. The gap
    // depends on the building's type id.
    if (!domain::IsInsidePlacementBounds(x, y, footprint, gap, gMap->GetSizeX(), gMap->GetSizeY(), gMap->GetMargin()))
        mPlacementResult = domain::kPlacementOutOfBounds;
    else
        mPlacementResult = gMap->TestBuildingPlacement(type, x, y);
    return mPlacementResult == 0;
}

void CVeskDomain::RotatePlacement(int step)
{
    if (!mPlacement)
        return;
    const int rotation = domain::TurnQuarter(mPlacement->GetInfo().Rotation(), step);
    mPlacement->SetRotation(rotation);
    // Only a forward step that arrives back at rotation 0 moves on to the next wall piece;
    // backward steps keep turning the same one. Choosing the new type drops the old placement
    // building, so a new one is started.
    if (step == 1 && CBuildingManager::IsGroupedType(mBuildType) && rotation == 0)
    {
        SelectBuildType(domain::NextWallPiece(mBuildType), mGiftFlag, mGiftIndex);
        StartPlacement();
    }
    // Colour 0 keeps the present colour. With nothing selected this hides the overlays until
    // UpdatePointer shows them again for the placement building.
    RefreshRange(mSelected, 0);
}

// Chooses the wall piece and rotation that fit the four cells next to the pointer, then rebuilds
// the placement building from that choice. When the rules offer no choice, the piece stays as it
// is.
void CVeskDomain::SnapWallPiece()
{
    if (!gMap)
        return;
    const auto neighbour = [](int x, int y) {
        domain::WallNeighbour n;
        // A standing piece was stamped into the map with its ground bit set.
        const MapCell* cell = gMap->GetCell(x, y);
        // Cells off the map, empty cells and buildings that are not wall pieces all return the
        // default neighbour.
        if (!cell || (cell->mFlags & kMapBlockedGround) == 0)
            return n;
        const int type = cell->mBuilding;
        if (!CBuildingManager::IsGroupedType(type) && !CBuildingManager::IsType28To31(type))
            return n;
        n.kind = domain::KindOfWallType(type);
        // The low three bits of the cell flags hold the standing piece's rotation.
        n.rotation = cell->mFlags & 7;
        return n;
    };
    const int x = mPointerCell[0];
    const int y = mPointerCell[1];
    // The neighbours go in as y - 1, x + 1, y + 1, x - 1, once round the cell; the rotation chosen
    // depends on that order.
    const auto choice =
        domain::SnapWall(mBuildType, neighbour(x, y - 1), neighbour(x + 1, y), neighbour(x, y + 1), neighbour(x - 1, y));
    if (!choice)
        return;
    SelectBuildType(choice->type, mGiftFlag, mGiftIndex);
    StartPlacement();
    // A gift choice can fall back to type -1 when the gift is gone, and then StartPlacement makes
    // nothing.
    if (mPlacement)
        mPlacement->SetRotation(choice->rotation);
}

// Refreshes the hovered building and the cursor in every mode. In build mode it then makes or
// drops the placement building, tests its cell, snaps walls, and moves model and overlays to the
// pointer.
void CVeskDomain::UpdatePointer()
{
    mHovered = nullptr;
    const bool inWorld = IsPointerInWorld();
    if (inWorld && gInputHandler)
        mHovered = PickBuilding(gInputHandler->GetMouseX(), gInputHandler->GetMouseY());
    mRequestedCursor = mHovered ? 3 : 0;
    if (!mBuildMode)
        return;
    // The placement building lives only while a type is chosen and the pointer is over the world;
    // moving onto the HUD removes it.
    if (mBuildType >= 0 && inWorld)
        StartPlacement();
    else
        CancelPlacement();
    if (!mPlacement || mBuildType < 0)
        return;
    uint32_t colour = kColourAllowed;
    if (!CanPlace(mBuildType, mPointerCell[0], mPointerCell[1], mPlacement->GetInfo().Rotation()))
        colour = kColourRefused;
    else if ((mPointerCell[0] != mPreviousCell[0] || mPointerCell[1] != mPreviousCell[1]) &&
             CBuildingManager::IsGroupedType(mBuildType))
        SnapWallPiece();
    // SnapWallPiece may have dropped the placement building without making a new one.
    if (!mPlacement)
        return;
    // The cell must be set before ShowRange, which places the overlays from the building's own
    // record.
    mPlacement->SetCell(mPointerCell[0], mPointerCell[1]);
    if (WGameObject* model = mPlacement->GetGameObject())
    {
        float point[3];
        GetBuildingWorldPosition(mPointerCell[0], mPointerCell[1], GetBuildingFootprint(mBuildType), point);
        model->SetPosition(point);
    }
    ShowRange(*mPlacement, colour);
}

bool CVeskDomain::IsPointerInWorld() const
{
    if (mHud && mHud->ClaimsPointer())
        return false;
    if (!gInputHandler || !gRenderState)
        return false;
    const int x = gInputHandler->GetMouseX();
    const int y = gInputHandler->GetMouseY();
    return x >= 0 && y >= 0 && x <= gRenderState->GetWidth() && y <= gRenderState->GetHeight();
}

void CVeskDomain::PlaceBuilding()
{
    if (!mPlacement || mBuildType < 0)
        return;
    const BuildingInfo& info = mPlacement->GetInfo();
    // Tested again on the building's own cell at the moment of placing, so the request does not
    // rest on an earlier result.
    if (!CanPlace(mBuildType, info.cellX, info.cellY, info.Rotation()))
    {
        TriggerEvent(kEventRefused, nullptr, -1);
        return;
    }
    if (!gCDomainNetIO)
        return;
    const uint8_t territory = static_cast<uint8_t>(CurrentTerritory());
    // A gift that fits the type is used whether or not the type was picked as a gift; an ordinary
    // build is requested only when none fits.
    const int32_t giftIndex = FindGiftForType(mBuildType);
    if (giftIndex < 0)
    {
        gCDomainNetIO->RequestBuild(static_cast<int16_t>(mBuildType), info.cellX, info.cellY, territory,
                                    static_cast<uint8_t>(info.Rotation()));
        mGiftFlag = false;
        mGiftIndex = -1;
        return;
    }
    const std::optional<GiftRecord> gift = GiftAt(giftIndex);
    // The gift is read without a check because FindGiftForType only returns an index that GiftAt
    // has just accepted.
    gCDomainNetIO->RequestBuildGift(static_cast<int16_t>(mBuildType), info.cellX, info.cellY, territory,
                                    static_cast<uint8_t>(info.Rotation()), gift->placementValue, gift->giftId);
    mGiftFlag = true;
    mGiftIndex = giftIndex;
}

void CVeskDomain::ShowRange(const CBuilding& building, uint32_t colour)
{
    const int32_t type = building.GetInfo().type;
    const BuildingStats* stats = StatsOf(type);
    if (!stats)
    {
        LogMessage("Assertion failed: btInfo\n");
        return;
    }
    const int footprint = GetBuildingFootprint(type);
    // The square must be shown before RefreshRange runs, since the circle appears only while the
    // square does.
    mSquare->mHidden = 0;
    SetOverlayColour(*mSquare, colour);
    // This comes to 620 units per footprint cell, so a footprint of 2 gives 1240.
    mSquare->mSize = 0.12f * 1000.0f * footprint + 0.5f * 1000.0f * footprint;
    RefreshRange(&building, colour);
}

// Moves and turns the overlays to match the building without showing a hidden square. A null
// building hides both, and colour 0 leaves the colour alone.
void CVeskDomain::RefreshRange(const CBuilding* building, uint32_t colour)
{
    if (!building)
    {
        HideRange();
        return;
    }
    const BuildingInfo& info = building->GetInfo();
    const int32_t type = info.type;
    if (colour != 0)
        SetOverlayColour(*mSquare, colour);
    const int rotation = info.Rotation();
    const bool wall = CBuildingManager::IsGroupedType(type) || CBuildingManager::IsType28To31(type);
    // The square of a wall piece is turned one quarter further than the piece itself.
    mSquare->mRotation = static_cast<uint8_t>(wall ? domain::TurnQuarter(rotation, 1) : rotation);
    float centre[3] = {};
    GetBuildingWorldPosition(info.cellX, info.cellY, GetBuildingFootprint(type), centre);
    for (OverlayEntry* entry : {mSquare, mCircle})
    {
        entry->mX = centre[0];
        entry->mY = centre[1];
    }
    const BuildingStats* stats = StatsOf(type);
    // An attack range of 5 gives a radius of 600. A type without stats gets 0, which hides the
    // circle.
    mCircle->mSize = stats ? 100.0f * static_cast<float>(stats->attackRange) + 100.0f : 0.0f;
    mCircle->mHidden = mSquare->mHidden == 0 && mCircle->mSize > 0.0f ? 0 : 1;
}

void CVeskDomain::HideRange()
{
    mSquare->mHidden = 1;
    mCircle->mHidden = 1;
}

void CVeskDomain::SetOverlayColour(OverlayEntry& entry, uint32_t colour)
{
    // The highest byte goes first: 0x4000FF00 is stored as 40, 00, FF, 00. GetSquareColour puts
    // the bytes together again in the same order.
    for (int i = 0; i < 4; ++i)
        entry.mColour[i] = static_cast<uint8_t>(colour >> (24 - 8 * i));
}

uint32_t CVeskDomain::GetSquareColour() const
{
    const uint8_t* bytes = mSquare->mColour;
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

// Casts a ray from the screen point through the world and tests it against an upright box around
// each building of the current territory. The pointer returned leads into the territory's list, so
// it must follow removals as OnBuildingRemoving does.
CBuilding* CVeskDomain::PickBuilding(int x, int y) const
{
    std::deque<CBuilding>* buildings = CurrentBuildings();
    if (!buildings || !gRenderState)
        return nullptr;
    float nearPoint[3];
    float farPoint[3];
    if (!gRenderState->Unproject(static_cast<float>(x), static_cast<float>(y), nearPoint, farPoint, 0.2f, 0.999f))
        return nullptr;
    float direction[3];
    for (int i = 0; i < 3; ++i)
        direction[i] = (farPoint[i] - nearPoint[i]) * 1000.2f;
    // Distances are fractions of the direction vector: 0 is the near point, 1 its far end.
    float reach = 1.0f;  // along the ray, shortened at each hit
    CBuilding* found = nullptr;
    for (CBuilding& building : *buildings)
    {
        const WGameObject* model = building.GetGameObject();
        const BuildingStats* stats = StatsOf(building.GetInfo().type);
        if (!model || !stats)
            continue;
        const float* centre = model->GetPosition();
        const int32_t type = building.GetInfo().type;
        // Half the side of the box: a footprint of 3 reaches 1500 units each way from the centre.
        const float half = 500.0f * GetBuildingFootprint(type);
        float halfX = half;
        float halfY = half;
        if (CBuildingManager::IsType28To31(type))
            (building.GetInfo().Rotation() & 1) ? halfY = 500.0f : halfX = 500.0f;
        const float low[3] = {centre[0] - halfX, centre[1] - halfY, centre[2]};
        const float high[3] = {centre[0] + halfX, centre[1] + halfY,
                               centre[2] + 0.8f * 100.0f * static_cast<float>(stats->launchHeight)};
        // The part of the ray inside the box is narrowed axis by axis. The latest entry and the
        // earliest exit remain, and the box is missed once the entry lies past the exit.
        float enter = 0.0f;
        float leave = reach;
        bool hit = true;
        for (int i = 0; i < 3 && hit; ++i)
        {
            // A ray parallel to this pair of sides would divide by almost zero. It can only hit
            // when it already starts between them.
            if (std::fabs(direction[i]) < 1e-9f)
            {
                hit = nearPoint[i] >= low[i] && nearPoint[i] <= high[i];
                continue;
            }
            float t1 = (low[i] - nearPoint[i]) / direction[i];
            float t2 = (high[i] - nearPoint[i]) / direction[i];
            if (t1 > t2)
                std::swap(t1, t2);
            enter = std::max(enter, t1);
            leave = std::min(leave, t2);
            hit = enter <= leave;
        }
        if (!hit)
            continue;
        found = &building;
        // Later buildings count only when nearer: the ray ends at this one's centre.
        float along = 0.0f;
        float length = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            along += (centre[i] - nearPoint[i]) * direction[i];
            length += direction[i] * direction[i];
        }
        // Projects the centre onto the ray; the clamp lets the reach shrink but never grow. If it
        // lands at 0.4, a later box entered at 0.5 is no longer hit.
        if (length > 0.0f)
            reach = std::clamp(along / length, 0.0f, reach);
    }
    return found;
}

void CVeskDomain::DropSelection()
{
    mSelected = nullptr;
    HideRange();
    if (mHud)
        mHud->HideBuildingOptions();
}

// Keeps both pointers right when the last building moves into the freed slot. Removing slot 1 of 5
// while slot 4 is selected leaves the selection on slot 1. The removed building is checked first,
// because it may itself be the last.
void CVeskDomain::OnBuildingRemoving(CBuilding& removed, const CBuilding& last)
{
    if (mSelected == &removed)
        DropSelection();
    else if (mSelected == &last)
        mSelected = &removed;
    if (mHovered == &removed)
        mHovered = nullptr;
    else if (mHovered == &last)
        mHovered = &removed;
}

void CVeskDomain::SelectBuilding(CBuilding* building, bool feedback)
{
    // Turns are sent when the selection is set again, not at each step, so several turns of one
    // building make a single request. Storing the new values afterwards keeps the same turn from
    // being sent twice.
    if (mSelected && gCDomainNetIO)
    {
        const BuildingInfo& info = mSelected->GetInfo();
        if (info.Rotation() != mSelectedRotation || info.type != mSelectedType)
            gCDomainNetIO->RequestRotateBuilding(static_cast<uint32_t>(info.id), static_cast<uint16_t>(info.Rotation()),
                                                 info.type);
        mSelectedRotation = info.Rotation();
        mSelectedType = info.type;
    }
    // Selecting the same building again therefore only sends its pending turn.
    if (building == mSelected)
        return;
    mSelected = building;
    HideRange();
    if (mHud)
        mHud->HideBuildingOptions();
    if (!building)
        return;
    const BuildingInfo& info = building->GetInfo();
    if (mHud)
        mHud->ShowBuildingOptions(info);
    if (!StatsOf(info.type))
    {
        LogMessage("Assertion failed: btInfo\n");
        return;
    }
    // Remembers the state at selection; the next call compares against it to see whether the
    // building was turned or changed type.
    mSelectedRotation = info.Rotation();
    mSelectedType = info.type;
    ShowRange(*building, kColourSelected);
    // Without feedback the building is selected and its range shown, but no tip or event follows.
    if (!feedback)
        return;
    const domain::SelectionFeedback shown = domain::FeedbackForType(TypeIdOf(info.type));
    if (shown.tip)
        ShowTip(shown.tip);
    if (shown.eventValue != 0)
    {
        float point[3];
        GetBuildingWorldPosition(info.cellX, info.cellY, GetBuildingFootprint(info.type), point);
        // The event goes out twice: here with the building's position, and below as a command to
        // the commander's target.
        TriggerEvent(kEventSelected, point, shown.eventValue);
        WInputEventData data;
        data.mCode = shown.eventValue;
        WCommander::SendToTarget(kEventSelected, data);
    }
}

void CVeskDomain::FocusBuilding(CBuilding* building, bool select)
{
    if (!building)
        return;
    // A building without a model cannot be moved to, but it can still be selected.
    if (gGameCamera && building->GetGameObject())
        gGameCamera->MoveTo(building->GetGameObject()->GetPosition());
    if (select)
        SelectBuilding(building, true);
}

bool CVeskDomain::FocusBuildingOfKind(uint32_t typeId, bool select)
{
    std::deque<CBuilding>* buildings = CurrentBuildings();
    if (!buildings)
        return false;
    // The first match in list order is taken, and true is returned whether or not it gets
    // selected.
    for (CBuilding& building : *buildings)
        if (TypeIdOf(building.GetInfo().type) == typeId)
        {
            FocusBuilding(&building, select);
            return true;
        }
    return false;
}

// Looks up the damage points of the nation's faction variant and fires one event per intensity at
// a randomly drawn point. If a lookup fails, it is logged and nothing is shown.
void CVeskDomain::ShowDamage(CBuilding& building)
{
    const int32_t type = building.GetInfo().type;
    const BuildingTypeInfo* typeInfo = gBuildingManager ? gBuildingManager->GetTypeInfo(static_cast<int8_t>(type)) : nullptr;
    if (!typeInfo)
    {
        LogMessage("Assertion failed: btInfo != NULL\n");
        return;
    }
    const BuildingVariant* variant = CBuildingManager::FindFactionVariant(typeInfo, FactionByte());
    if (!variant)
    {
        LogMessage("Assertion failed: fInfo != NULL\n");
        return;
    }
    const WPointList* points = gBuildingManager->GetVariantPoints(variant);
    if (!points)
    {
        LogMessage("Building type %d has no damage points\n", type);
        return;
    }
    const int count = points->GetNumPoints();
    const std::vector<int> intensities =
        domain::DamageIntensities(count, building.GetInfo().hitPoints, building.GetInfo().damage);
    const WGameObject* model = building.GetGameObject();
    if (intensities.empty() || !model)
        return;
    for (const int intensity : intensities)
    {
        float point[3];
        // The remainder keeps the index within 0 to count - 1. Draws are independent, so two
        // events can land on the same point.
        ModelPointToWorld(*model, points->GetPoint(static_cast<int>(RandomInt() % static_cast<uint32_t>(count))).position,
                          point);
        TriggerEvent(kEventDamage, point, intensity);
    }
}
