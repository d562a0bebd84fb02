// CNation: adding, removing, placing and counting the territories' buildings.
#include "source/game/CNation.h"

#include "source/game/CBuilding.h"
#include "source/game/CNationHost.h"
#include "source/game/LoadingDepth.h"
#include "source/game/WorldPositions.h"
#include "source/sharedNetwork/BuildingTypeInfo.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/NetText.h"

#include "corvalib/Debug/WLog.h"

#include <algorithm>
#include <functional>

namespace
{
constexpr int16_t kFinishedEvent = 7001;
constexpr float kPlacementProgress = 30.0f;

bool IsCompleted(const CBuilding& building)
{
    return building.GetInfo().hitPoints >= GetBuildingFullHitPoints(building.GetInfo().type);
}

// An id of 0 on either side matches any id, so type, cell and territory decide alone; two
// different non-zero ids never match, even on the same cell.
bool SameBuilding(const BuildingInfo& a, const BuildingInfo& b)
{
    const bool idsAgree = a.id == 0 || b.id == 0 || a.id == b.id;
    return idsAgree && a.type == b.type && a.cellX == b.cellX && a.cellY == b.cellY && a.territoryIdx == b.territoryIdx;
}

uint32_t VariantMask(const BuildingInfo& info)
{
    return 1u << info.FactionIndex();
}

bool IsWilderness(uint32_t mapId)
{
    return (mapId >> 24) == 'W';
}
} // namespace

void CNation::StampFootprint(const CBuilding& building) const
{
    if (!gMap)
        return;
    const BuildingInfo& info = building.GetInfo();
    const int x = info.cellX;
    const int y = info.cellY;
    if (CBuildingManager::IsType28To31(info.type))
    {
        // Bit 0 of the rotation picks a column or a row of three cells around the same middle
        // cell. At x 10, y 20, an even rotation blocks (11,20), (11,19), (11,18) and an odd one
        // (10,19), (11,19), (12,19).
        const int cells[2][3][2] = {
            {{x + 1, y}, {x + 1, y - 1}, {x + 1, y - 2}},
            {{x, y - 1}, {x + 1, y - 1}, {x + 2, y - 1}},
        };
        for (const auto& cell : cells[info.Rotation() & 1])
            gMap->SetCellBlocking(cell[0], cell[1], info.type, info.Rotation(), false, 1);
        return;
    }
    gMap->SetSquareBlocking(x, y, info.type, GetBuildingFootprint(info.type), info.Rotation(), false, 1);
}

void CNation::PlayBuiltAnimation(CBuilding& building, int32_t shownType)
{
    if (!CBuildingManager::IsType28To31(building.GetInfo().type))
        return;
    Host().PlayBuiltAnimation(building, shownType == 28 ? 28 : GetFactionIndex());
}

// Stores the record first and touches the display only when forced, or when a shown building of
// the current territory changed its hit points or damage. A new building added without force is
// therefore stored with no display object.
CBuilding* CNation::AddBuilding(const BuildingInfo& buildingInfo, bool force)
{
    if (buildingInfo.territoryIdx < 0 || buildingInfo.territoryIdx >= kMaxTerritories)
    {
        LogAssertFailure("buildingInfo->territoryIdx >= 0 && buildingInfo->territoryIdx < kMaxTerritories", __FILE__,
                         __LINE__);
        return nullptr;
    }
    TerritoryInfo* territory = Territory(buildingInfo.territoryIdx);
    if (!territory)
        return nullptr;
    std::deque<CBuilding>& list = territory->buildings;
    CBuilding* building = nullptr;
    for (CBuilding& candidate : list)
    {
        if (SameBuilding(candidate.GetInfo(), buildingInfo))
        {
            building = &candidate;
            break;
        }
    }
    bool changed = false;
    bool finished = false;
    if (building)
    {
        const BuildingInfo& old = building->GetInfo();
        // Must be worked out before SetInfo, because old refers to the building's own info and
        // would then show the new values. A building without a display object never counts as
        // changed.
        changed = building->GetGameObject() &&
                  (old.hitPoints != buildingInfo.hitPoints || old.damage != buildingInfo.damage);
        const float full = GetBuildingFullHitPoints(buildingInfo.type);
        // True only on the update that reaches full hit points: with full at 100, going from 60 to
        // 100 finishes the building, while a later update at 100 does not.
        finished = changed && old.hitPoints < full && buildingInfo.hitPoints >= full;
    }
    const bool added = building == nullptr;
    // Adding at the end of a deque keeps references to the other buildings valid.
    if (added)
        building = &list.emplace_back();
    building->SetInfo(buildingInfo);
    if (!force && !(changed && buildingInfo.territoryIdx == GetCurrentTerritory()))
        return building;

    // Type 0 uses bit 1 whatever its faction.
    const uint32_t mask = buildingInfo.type == 0 ? 1u << 1 : VariantMask(buildingInfo);
    if (!building->CreateGameObject(mask, true, true))
    {
        // The new entry is still the last one, so pop_back removes exactly it. A building that was
        // already listed stays, with its new info, although null is returned.
        if (added)
            list.pop_back();
        return nullptr;
    }
    StampFootprint(*building);
    if (finished)
    {
        float position[3];
        GetBuildingWorldPosition(buildingInfo.cellX, buildingInfo.cellY, GetBuildingFootprint(buildingInfo.type),
                                 position);
        Host().TriggerEventAt(kFinishedEvent, position);
        PlayBuiltAnimation(*building, buildingInfo.type);
    }
    // The cast drops the fraction, so damage of 0.5 starts no effects.
    if (static_cast<int>(buildingInfo.damage) != 0)
        Host().ShowDamage(*building);
    return building;
}

void CNation::RemoveBuilding(int32_t terrNum, const CBuilding& building)
{
    TerritoryInfo* territory = Territory(terrNum);
    if (!territory)
        return;
    std::deque<CBuilding>& list = territory->buildings;
    // The id is copied and the entry looked up by it alone; the argument may itself be an element
    // of this list, whose contents change below.
    const int32_t id = building.GetInfo().id;
    auto found = std::find_if(list.begin(), list.end(), [id](const CBuilding& b) { return b.GetInfo().id == id; });
    if (found == list.end())
        return;
    // This refers into the list entry, so the map is cleared before another building is moved over
    // it.
    const BuildingInfo& info = found->GetInfo();
    if (gMap)
    {
        const int footprint = GetBuildingFootprint(info.type);
        gMap->FillSquare(info.cellX, info.cellY, footprint, false, 0);
        gMap->FillSquare(info.cellX, info.cellY, footprint, true, 0);
        MapCell* cell = gMap->GetCell(info.cellX, info.cellY);
        const MapCell* base = gMap->GetCellAt(info.cellX, info.cellY);
        if (cell && base)
            cell->mBuilding = base->mBuilding;
    }
    // Its display entry and effects go before the last building takes its place.
    found->ReleaseGameObject();
    // The host is told while both buildings are still in their old places, so it can redirect its
    // pointers before the move.
    Host().OnBuildingRemoving(*found, list.back());
    // Filling the gap from the end changes the order: removing B from A, B, C, D leaves A, D, C.
    // The check avoids moving the last building onto itself.
    if (&*found != &list.back())
        *found = std::move(list.back());
    list.pop_back();
}

void CNation::PlaceBuildings()
{
    std::deque<CBuilding>* buildings = GetTerritoryBuildings(true, 0);
    WASSERT_TEXT(buildings != nullptr, "buildings!=NULL");
    if (!buildings)
        return;
    CNationHost& host = Host();
    BeginLoading();
    const std::u16string text = host.SetInfoText("$Gui.Loading.Placing Buildings");
    LogMessage("%s", NetWideToUtf8(text).c_str());
    // Handled apart so the step below never divides by zero; the bar still advances its full
    // share, and EndLoading still matches BeginLoading.
    if (buildings->empty())
    {
        host.SetProgress(host.GetProgress() + kPlacementProgress);
        host.RunFrame();
        host.SetInfoText(nullptr);
        EndLoading();
        return;
    }
    const float start = host.GetProgress();
    // Each building gets an equal share of the 30 percent, so 12 buildings advance the bar by 2.5
    // each.
    const float step = kPlacementProgress / static_cast<float>(buildings->size());
    for (size_t i = 0; i < buildings->size(); ++i)
    {
        CBuilding& building = (*buildings)[i];
        const BuildingInfo& info = building.GetInfo();
        MapCell* anchor = gMap ? gMap->GetCell(info.cellX, info.cellY) : nullptr;
        // A building whose cell is missing, or whose display object can't be made, is left off the
        // map but still advances the progress bar.
        if (anchor && building.CreateGameObject(VariantMask(info), true, true))
        {
            host.ShowDamage(building);
            anchor->mBuilding = info.type;
            StampFootprint(building);
            // A completed building passes its own type and an unfinished one its variant type,
            // which decides between animation 28 and the faction's.
            PlayBuiltAnimation(building, IsCompleted(building) ? info.type : CBuilding::GetVariantType(info.type));
        }
        host.SetProgress(host.GetProgress() + step);
        // Runs a frame for the first building and every fourth after it: 10 buildings give three
        // frames, at indexes 0, 4 and 8.
        if (i % 4 == 0)
            host.RunFrame();
    }
    // Set from the starting value, so rounding in the added steps leaves no error at the end.
    host.SetProgress(start + kPlacementProgress);
    host.SetInfoText(nullptr);
    EndLoading();
    LogMessage("success!\n");
}

int32_t CNation::CountIf(int32_t terrNum, const std::function<bool(const CBuilding&)>& counted) const
{
    const TerritoryInfo* territory = Territory(terrNum);
    if (!territory)
        return 0;
    return static_cast<int32_t>(std::count_if(territory->buildings.begin(), territory->buildings.end(), counted));
}

int32_t CNation::SumOverTerritories(int32_t (CNation::*count)(int32_t, int32_t) const, int32_t type) const
{
    int32_t sum = 0;
    for (int32_t terrNum = 0; terrNum < kMaxTerritories; ++terrNum)
        sum += (this->*count)(terrNum, type);
    return sum;
}

int32_t CNation::CountTerritoryBuildings(int32_t terrNum, int32_t type) const
{
    return CountIf(terrNum, [type](const CBuilding& b) { return b.GetInfo().type == type && IsCompleted(b); });
}

int32_t CNation::CountBuildings(int32_t type) const
{
    return SumOverTerritories(&CNation::CountTerritoryBuildings, type);
}

int32_t CNation::CountUndamagedBuildings(int32_t terrNum, int32_t type) const
{
    // Damage must be exactly 0 here, so 0.5 excludes a building even though AddBuilding starts no
    // effects for it.
    return CountIf(terrNum, [type](const CBuilding& b) {
        return b.GetInfo().type == type && IsCompleted(b) && b.GetInfo().damage == 0.0f;
    });
}

// Unfinished buildings count too, unlike in CountTerritoryBuildings.
int32_t CNation::CountBuildingsOfClass(int32_t terrNum, int32_t type) const
{
    // The first class that the asked type belongs to decides, so the order of the tests matters: a
    // group end type is compared with group end types only, even if it is also a grouped type. A
    // type in no class matches just itself.
    const auto sameClass = [type](int32_t other) {
        if (other == type)
            return true;
        if (CBuildingManager::IsGroupEndType(type))
            return CBuildingManager::IsGroupEndType(other);
        if (CBuildingManager::IsType28To31(type))
            return CBuildingManager::IsType28To31(other);
        return CBuildingManager::IsGroupedType(type) && CBuildingManager::IsGroupedType(other);
    };
    return CountIf(terrNum, [&sameClass](const CBuilding& b) { return sameClass(b.GetInfo().type); });
}

int32_t CNation::CountAllBuildingsOfClass(int32_t type) const
{
    return SumOverTerritories(&CNation::CountBuildingsOfClass, type);
}

int32_t CNation::GetBuildingLimit(int32_t terrNum, int32_t type) const
{
    const TerritoryInfo* territory = Territory(terrNum);
    const BuildingStats* stats = GetBuildingTypeStats(type);
    if (!territory || !stats)
        return 0;
    // Territory 0 has its own limit and skips the map and type rules below.
    if (terrNum == 0)
        return stats->homeLimit;
    const bool wilderness = IsWilderness(territory->mapId);
    // Without the server values the limit is 0, so none is allowed. In a wilderness territory type
    // 32 falls through to the plain outer limit.
    if (!wilderness && type == 32)
        return gDomainServerValues ? gDomainServerValues->type32Limit : 0;
    // An outer limit of 3 becomes 4 for these three types in the wilderness.
    if (wilderness && (type == 8 || type == 9 || type == 10))
        return stats->outerLimit + 1;
    return stats->outerLimit;
}

void CNation::CountResourceBuildings()
{
    if (!mNation)
        return;
    uint16_t* counters = mNation->mResourceBuildings;
    // Starts from zero so that repeated calls give a fresh count instead of adding up.
    std::fill(counters, counters + 8, uint16_t{0});
    // The position in this array is the counter index, so 'food' goes to counter 0 and 'favr' to
    // 4; reordering it would shift the counts. The value of such a literal is
    // implementation-defined, so resourceCode must be packed the same way.
    constexpr uint32_t kCodes[5] = {'food', 'gold', 'ston', 'wood', 'favr'};
    for (const TerritoryInfo& territory : mNation->mTerritories)
    {
        for (const CBuilding& building : territory.buildings)
        {
            if (!IsCompleted(building))
                continue;
            const int32_t type = building.GetInfo().type;
            const BuildingStats* stats = GetBuildingTypeStats(type);
            // A type without stats gets code 0, which matches no resource, but types 16 and 15 can
            // still be counted by type.
            const uint32_t code = stats ? stats->resourceCode : 0;
            const auto known = std::find(std::begin(kCodes), std::end(kCodes), code);
            // Each completed building raises at most one counter, and the resource code wins over
            // the type: a type 16 building with code 'gold' would go to counter 1, not 5.
            if (known != std::end(kCodes))
                ++counters[known - std::begin(kCodes)];
            else if (type == 16)
                ++counters[5];
            else if (code == 'mana')
                ++counters[6];
            else if (type == 15)
                ++counters[7];
        }
    }
}
