// The battle world's buildings: spawning and removal, the building AIs, the server's damage
// updates, gatehouses and the building point tallies.
#include "source/ai/CGameClientObject.h"

#include "source/ai/CBattleArmy.h"
#include "source/ai/CBuildingAI.h"
#include "source/ai/CUnitAI.h"
#include "source/sharedNetwork/BuildingTypeInfo.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CMap.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WPointList.h"

#include <cmath>

namespace
{
// Most army lists a spawned building may grow the lists to.
constexpr int32_t kMaxBuildingArmy = 255;
// Picked by SetGatehouseState for type 28 whatever the army's faction; other gate types use a
// FactionIndex result, which is 0 to 7, so the two ranges cannot collide.
constexpr int32_t kGateAnimationSetOfType28 = 28;

// Only the low byte of the type takes part, and it is passed as a signed value, so 200 is looked
// up as -56. A non-null answer also proves that gBuildingManager exists, which is why callers that
// have checked the info use the manager without a test of their own.
const BuildingTypeInfo* TypeInfoOf(uint32_t type)
{
    return gBuildingManager != nullptr ? gBuildingManager->GetTypeInfo(static_cast<int8_t>(type & 0xFF)) : nullptr;
}

// Types without info or stats are worth 0 points, so callers can add the result to a tally
// unchecked.
int32_t BuildingPointsOf(const BuildingTypeInfo* info)
{
    const BuildingStats* stats = info != nullptr ? gBuildingManager->GetTypeStats(info) : nullptr;
    return stats != nullptr ? stats->buildingPoints : 0;
}

// The index of the lowest set bit of a faction word; 0 when none.
int32_t FactionIndex(int32_t flags)
{
    // Bits are tried from 0 upwards and the first hit wins: flags 6 (bits 1 and 2) give 1. Bits
    // above 7 are ignored.
    for (int32_t i = 0; i < 8; ++i)
        if ((flags >> i) & 1)
            return i;
    // Shares its value with a word whose bit 0 is set, so the caller cannot tell "no faction" from
    // faction 0.
    return 0;
}

// Grows the tally on demand and fills the gap with zeros: adding at index 3 to a one-entry list
// leaves four entries, with 1 and 2 at zero.
void AddAt(std::vector<int32_t>& values, int32_t index, int32_t amount)
{
    if (index < 0)
        return;
    if (values.size() <= static_cast<size_t>(index))
        values.resize(static_cast<size_t>(index) + 1, 0);
    values[static_cast<size_t>(index)] += amount;
}

// The reading counterpart of AddAt: an index that was never written, or a negative one, reads as 0
// and the list does not grow.
int32_t ValueAt(const std::vector<int32_t>& values, int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < values.size() ? values[static_cast<size_t>(index)] : 0;
}

// The three cells a wall piece blocks, by its direction bit.
void WallCells(const BUILDING& building, int32_t outCells[3][2])
{
    // With the anchor at (10, 20), a set direction bit gives (10, 19), (11, 19), (12, 19), and a
    // clear one gives (11, 20), (11, 19), (11, 18). Both runs cross at (x + 1, y - 1), the cell
    // that SetGatehouseState opens and closes.
    const int32_t x = static_cast<int32_t>(building.POSX);
    const int32_t y = static_cast<int32_t>(building.POSY);
    for (int32_t i = 0; i < 3; ++i)
    {
        if (building.mPlacement & 1)
        {
            outCells[i][0] = x + i;
            outCells[i][1] = y - 1;
        }
        else
        {
            outCells[i][0] = x + 1;
            outCells[i][1] = y - i;
        }
    }
}
} // namespace

const BuildingStats* BattleBuildingStats(const BUILDING& building)
{
    const BuildingTypeInfo* info = TypeInfoOf(building.TYPE);
    return info != nullptr ? gBuildingManager->GetTypeStats(info) : nullptr;
}

bool IsCapturable(const BUILDING& building)
{
    const BuildingTypeInfo* info = TypeInfoOf(building.TYPE);
    const BuildingStats* stats = info != nullptr ? gBuildingManager->GetTypeStats(info) : nullptr;
    // HITPOINTS is the building's maximum, so current damage does not affect the answer; a record
    // created with fewer hit points than its type has does not qualify.
    return stats != nullptr && building.HITPOINTS >= static_cast<uint32_t>(static_cast<int32_t>(stats->fullHitPoints)) &&
           stats->buildingPoints > 0;
}

// Types without a positive attack rating get no AI. The AI is given the record's address, so the
// record must stay where it is; mArmyBuildings holds records by unique_ptr, so growing its lists
// does not move them.
void CGameClientObject::CreateBuildingAI(BUILDING& building, int32_t army)
{
    const BuildingStats* stats = BattleBuildingStats(building);
    if (stats == nullptr || stats->attackRating <= 0)
        return;
    auto ai = std::make_unique<CBuildingAI>();
    ai->SetArmy(army);
    ai->SetGameBuilding(&building);
    building.mAttackRange = stats->attackRange;
    ai->InitStats();
    if (stats->scriptID != 0 && gBuildingManager != nullptr)
    {
        const ScriptListEntry* script = gBuildingManager->GetScript(stats->scriptID);
        const char* file = script != nullptr ? script->fileName.Get() : nullptr;
        if (file != nullptr && mLinks.mScripts != nullptr)
            mLinks.mScripts->AddBuildingScript(*ai, file);
    }
    // The record only borrows the AI. mBuildingAIs owns it, and moving the unique_ptr into that
    // list leaves the object's address unchanged.
    building.buildingAI = ai.get();
    mBuildingAIs.push_back(std::move(ai));
}

// With spawn set, cells are marked together with the type byte and the low three placement bits;
// without it they are reset. Types 28 to 31 touch just the three cells from WallCells, other types
// the whole footprint square.
void CGameClientObject::SetBuildingBlocking(const BUILDING& building, int value, bool spawn)
{
    const uint32_t type = building.TYPE & 0xFF;
    const uint8_t typeByte = static_cast<uint8_t>(type);
    const int32_t low3 = static_cast<int32_t>(building.mPlacement & 7);
    if (CBuildingManager::IsType28To31(static_cast<int32_t>(type)))
    {
        int32_t cells[3][2];
        WallCells(building, cells);
        for (const auto& cell : cells)
        {
            if (spawn)
                mMap.SetCellBlocking(cell[0], cell[1], typeByte, low3, false, value);
            else
                mMap.SetCellBlocked(cell[0], cell[1], false, value);
        }
        return;
    }
    const BuildingStats* stats = BattleBuildingStats(building);
    // A type without stats still occupies its anchor cell.
    const int32_t size = stats != nullptr ? stats->footprint : 1;
    const int32_t x = static_cast<int32_t>(building.POSX);
    const int32_t y = static_cast<int32_t>(building.POSY);
    if (!spawn)
    {
        // Both variants of the square are cleared, although spawning sets the second one only for
        // tall types, so nothing stays behind whatever the type. The value argument plays no part
        // on this path.
        mMap.FillSquare(x, y, size, false, 0);
        mMap.FillSquare(x, y, size, true, 0);
        return;
    }
    mMap.SetSquareBlocking(x, y, typeByte, size, low3, false, value);
    // Types with a launch height of 21 or more also block the second variant of the square.
    if (stats != nullptr && stats->launchHeight >= 21)
        mMap.SetSquareBlocking(x, y, typeByte, size, low3, true, value);
}

// Builds the record, files it under its army, then adds points, AI, display and map blocking. The
// army is an index into mArmyBuildings, hence the range check before the lists grow. The returned
// pointer is borrowed from that list.
BUILDING* CGameClientObject::SpawnBuilding(uint32_t type, uint32_t x, uint32_t y, int32_t army, uint32_t id,
                                           uint32_t placement, int32_t faction)
{
    if (army < 0 || army > kMaxBuildingArmy)
    {
        LogMessage("SpawnBuilding: army %d refused\n", army);
        return nullptr;
    }
    const BuildingTypeInfo* info = TypeInfoOf(type);
    const BuildingStats* stats = info != nullptr ? gBuildingManager->GetTypeStats(info) : nullptr;
    auto record = std::make_unique<BUILDING>();
    BUILDING& building = *record;
    building.TYPE = type;
    building.POSX = x;
    building.POSY = y;
    building.mPlacement = placement;
    // An unknown type gets 0 hit points, and since DAMAGE 0 >= HITPOINTS 0, its record does not
    // count as standing.
    building.HITPOINTS = stats != nullptr ? static_cast<uint32_t>(static_cast<int32_t>(stats->fullHitPoints)) : 0;
    building.PLAYERIDX = building.TEAMID = building.OWNERUID = static_cast<uint32_t>(army);
    building.possessedBy = building.previousPossessor = static_cast<int16_t>(army);
    building.UID = id;
    building.mSpawnValue1 = -1;
    building.mSpawnValue2 = 0;
    building.mSpawnValue3 = -1;

    if (mArmyBuildings.size() <= static_cast<size_t>(army))
        mArmyBuildings.resize(static_cast<size_t>(army) + 1);
    // The move transfers only the pointer, so the reference taken above still names the same
    // record afterwards.
    mArmyBuildings[static_cast<size_t>(army)].push_back(std::move(record));
    // Only the starting tally changes here; the held tally follows at the next
    // RefreshBuildingTallies or CreateBuildingAIs.
    AddAt(mStartBuildingPoints, army, BuildingPointsOf(info));

    CreateBuildingAI(building, army);
    PlaceBuildingOnMap(building, army, faction, -1);
    return &building;
}

// A faction of 0 means "use the army's own flags" from its player record; without such a record it
// stays 0 and the building is still placed.
void CGameClientObject::PlaceBuildingOnMap(const BUILDING& building, int32_t army, int32_t faction, int32_t viewer)
{
    int32_t factionFlags = faction;
    if (factionFlags == 0)
    {
        if (army >= 0 && static_cast<size_t>(army) < mPlayers.size())
            factionFlags = mPlayers[static_cast<size_t>(army)].mFactionFlags;
        else
            LogMessage("SpawnBuilding: no player record for army %d; faction 0\n", army);
    }
    if (mLinks.mDisplay != nullptr)
    {
        const int32_t typeLow = static_cast<int32_t>(building.TYPE & 0xFF);
        const bool unitModel = !CBuildingManager::IsGroupedType(typeLow) && !CBuildingManager::IsType28To31(typeLow);
        mLinks.mDisplay->ShowBuilding(building, factionFlags, unitModel, GetArmyIconColour(army, viewer));
    }
    // Done outside the display check, so cells are blocked even when no display is linked.
    SetBuildingBlocking(building, 1, true);
}

// The record stays in its list because AIs and other holders may point to it; it is only hidden,
// unblocked, moved away and marked destroyed.
void CGameClientObject::RemoveBuilding(uint32_t id)
{
    BUILDING* building = FindBuilding(id);
    if (building == nullptr)
        return;
    if (mLinks.mDisplay != nullptr)
        mLinks.mDisplay->HideBuilding(*building);
    // Must come before the position changes: the cells to free are worked out from POSX and POSY,
    // and after the move the old ones would stay blocked.
    SetBuildingBlocking(*building, 0, false);
    building->POSX = building->POSY = 1000;
    // Makes IsStanding false, so RefreshBuildingTallies leaves the building out from now on.
    building->DAMAGE = building->HITPOINTS;
}

// Rebuilds all building AIs and both point tallies from the records, and answers the number of
// army lists, not of AIs.
int32_t CGameClientObject::CreateBuildingAIs()
{
    // Frees the AIs that the records' buildingAI pointers name, so those pointers must not be
    // followed until the loop has replaced them.
    mBuildingAIs.clear();
    mStartBuildingPoints.clear();
    for (size_t b = 0; b < mArmyBuildings.size(); ++b)
    {
        const int32_t army = static_cast<int32_t>(b);
        mStartBuildingPoints.push_back(0);
        for (auto& record : mArmyBuildings[b])
        {
            const BuildingTypeInfo* info = TypeInfoOf(record->TYPE);
            WASSERT_TEXT(info != nullptr, "btInfo");
            // The holder goes back to the army whose list has the record, which undoes captures.
            record->possessedBy = static_cast<int16_t>(army);
            // Excess damage is cut to leave one hit point: 620 damage on 500 hit points becomes
            // 499 and the building stands. Damage equal to the hit points is left alone, so a
            // removed building stays destroyed.
            if (record->HITPOINTS < record->DAMAGE)
                record->DAMAGE = record->HITPOINTS - 1;
            CreateBuildingAI(*record, army);
            mStartBuildingPoints[b] += BuildingPointsOf(info);
        }
        if (mHeldBuildingPoints.size() <= b)
            mHeldBuildingPoints.resize(b + 1, 0);
        mHeldBuildingPoints[b] = mStartBuildingPoints[b];
    }
    return static_cast<int32_t>(mArmyBuildings.size());
}

// Credits points to the present holder rather than to the list's army: a building in list 0 with
// possessedBy 1 counts for army 1. Destroyed buildings count for nobody.
void CGameClientObject::RefreshBuildingTallies()
{
    mHeldBuildingPoints.assign(mArmies.size(), 0);
    for (const auto& list : mArmyBuildings)
    {
        for (const auto& record : list)
        {
            if (!record->IsStanding())
                continue;
            const BuildingTypeInfo* info = TypeInfoOf(record->TYPE);
            WASSERT_TEXT(info != nullptr, "btInfo");
            // AddAt would drop a negative index silently; the check is here to log it.
            if (record->possessedBy < 0)
            {
                LogMessage("RefreshBuildingTallies: building %u has holder %d; not counted\n", record->UID,
                           record->possessedBy);
                continue;
            }
            AddAt(mHeldBuildingPoints, record->possessedBy, BuildingPointsOf(info));
        }
    }
}

int32_t CGameClientObject::GetStartBuildingPoints(int32_t army) const
{
    return ValueAt(mStartBuildingPoints, army);
}

int32_t CGameClientObject::GetHeldBuildingPoints(int32_t army) const
{
    return ValueAt(mHeldBuildingPoints, army);
}

// Shows the damage already stored in the record, which it does not change: a hit effect while the
// building stands, or the one-time destruction sequence once it does not.
void CGameClientObject::ApplyBuildingUpdate(BUILDING& building, int32_t faction)
{
    const BuildingTypeInfo* info = TypeInfoOf(building.TYPE);
    if (info == nullptr)
    {
        WASSERT_TEXT(false, "btInfo != NULL");
        return;
    }
    const BuildingVariant* variant = CBuildingManager::FindFactionVariant(info, static_cast<uint8_t>(faction & 0xFF));
    if (variant == nullptr)
    {
        WASSERT_TEXT(false, "fInfo != NULL");
        return;
    }
    if (building.DAMAGE == 0)
        return;
    // The product is taken in 64 bits because 50,000,000 damage times 100 already overflows 32.
    // Division rounds down, so 999 of 1000 gives 99 and 100 is reached only when DAMAGE >=
    // HITPOINTS, in step with IsStanding. Zero hit points count as fully destroyed instead of
    // dividing by zero.
    const uint32_t percent =
        building.HITPOINTS == 0 ? 100u : static_cast<uint32_t>(uint64_t{building.DAMAGE} * 100u / building.HITPOINTS);
    // Once the ruin has been shown, later updates for the building end here.
    if (building.mDestructionShown != 0)
        return;
    const WPointList* points = gBuildingManager->GetVariantPoints(variant);
    const int32_t pointCount = points != nullptr ? points->GetNumPoints() : 0;
    float position[3];
    BuildingCentre(building, position);
    if (percent >= 100)
    {
        IBattleDisplayLink* display = mLinks.mDisplay;
        if (display != nullptr)
        {
            // The effect needs a variant with points, but the ruin appears either way.
            if (pointCount > 0)
                display->StartBuildingEffect(building, 3004, -1, 0);
            display->ShowBuildingRuin(building, FactionIndex(faction));
        }
        TriggerMapEvent(3011, position, 0);
        TriggerMapEvent(7000, position, 0);
        building.mDestructionShown = 999;
        const BuildingStats* stats = gBuildingManager->GetTypeStats(info);
        const int32_t size = stats != nullptr ? stats->footprint : 1;
        // Frees the footprint in both variants, so the ruin no longer blocks.
        mMap.FillSquare(static_cast<int32_t>(building.POSX), static_cast<int32_t>(building.POSY), size, false, 0);
        mMap.FillSquare(static_cast<int32_t>(building.POSX), static_cast<int32_t>(building.POSY), size, true, 0);
        if (mLinks.mMode != nullptr)
            mLinks.mMode->DropBuilding(&building);
        return;
    }
    if (pointCount <= 0)
        return;
    // Grows by one for about each third of damage: 10 percent gives 1, 50 gives 2 (-1.5 truncates
    // to -1) and 99 gives 3.
    const int32_t intensity = 1 - static_cast<int32_t>(std::trunc(-0.03f * static_cast<float>(percent)));
    // The early return above keeps pointCount positive, so the remainder is defined and is a valid
    // point index.
    const int32_t point = static_cast<int32_t>(RandomInt() % static_cast<uint32_t>(pointCount));
    if (mLinks.mDisplay != nullptr)
        mLinks.mDisplay->StartBuildingEffect(building, 3010, point, intensity);
}

// Each call flips the gate. Answers 1 when it has just closed and 0 when it has just opened; an
// unknown id also answers 0. The army matters only for the animation.
int32_t CGameClientObject::SetGatehouseState(int32_t army, uint32_t id)
{
    BUILDING* building = FindBuilding(id);
    if (building == nullptr)
        return 0;
    const bool wasOpen = (building->mGate & 1) != 0;
    if (wasOpen)
    {
        building->mGate &= ~1u;
        LogMessage("CLOSING Gatehouse.\n");
    }
    else
    {
        building->mGate |= 1u;
        LogMessage("OPENING Gatehouse.\n");
    }
    if (mLinks.mDisplay != nullptr)
    {
        int32_t set = kGateAnimationSetOfType28;
        if ((building->TYPE & 0xFF) != 28)
        {
            if (army >= 0 && static_cast<size_t>(army) < mPlayers.size())
                set = FactionIndex(mPlayers[static_cast<size_t>(army)].mFactionFlags);
            else
            {
                // An unknown army's gate still opens and closes, without its animation.
                LogMessage("SetGatehouseState: unknown army %d; gate not animated\n", army);
                // Negative marks "no animation" for the test below; flag and map cell still
                // change.
                set = -1;
            }
        }
        if (set >= 0)
            mLinks.mDisplay->PlayGateAnimation(*building, set, wasOpen ? 1 : 0);
    }
    const int32_t blocked = wasOpen ? 1 : 0;
    // Only the middle cell changes, (11, 19) for an anchor at (10, 20); the wall cells on either
    // side of it stay blocked.
    mMap.FillSquare(static_cast<int32_t>(building->POSX) + 1, static_cast<int32_t>(building->POSY) - 1, 1, false,
                    blocked);
    return blocked;
}

void CGameClientObject::SetBuildingTarget(uint32_t buildingId, CUnitAI* target)
{
    BUILDING* building = FindBuilding(buildingId);
    // Buildings whose type cannot attack have no AI, so orders for them are dropped.
    if (building == nullptr || building->buildingAI == nullptr)
        return;
    if (target != nullptr)
        building->buildingAI->SetTarget(target, static_cast<int32_t>(buildingId));
    else
        building->buildingAI->ClearTarget(static_cast<int32_t>(buildingId));
}
