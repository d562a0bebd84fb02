/*
 * Creates and owns the units of one army, ticks them each frame, and finds free map spots for
 * them. The constructor takes command points, map and the shared unit list from the world, then
 * turns each army record entry into a unit; later arrivals come through the other creation
 * methods, which all build with NewUnit and enter the unit in both mUnits and the shared list
 * through RegisterUnit. That shared list is what the placement search measures distances against,
 * so units must be registered for others to keep clear of them. Update refreshes the field and
 * reserve counts before ticking, which corrects the quick adjustments made between frames. Two
 * free helpers spread group destinations over a grid and compute a building's centre.
 */
#include "source/ai/CBattleArmy.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "source/ai/BattleBuilding.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CPathFind.h"
#include "source/ai/CUnitAI.h"
#include "source/sharedNetwork/BuildingTypeInfo.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr char kSummonedMark[] = "(Summoned)";
// Start value of the nearest-unit search, and the distance reported when no unit was considered,
// so callers need no separate "none found" flag.
constexpr float kNoUnitDistance = 999999.875f;
constexpr int32_t kMiniMapLayer = 1;
constexpr int32_t kSpawnedUnitFlags = 0; // a server spawn starts with no flags word

// Matches the mark anywhere in the name. CreateUnit and CreateSummon use this to keep such units
// out of the reserve count, while RecountUnits asks the unit itself.
bool IsSummonName(const std::string& name)
{
    return name.find(kSummonedMark) != std::string::npos;
}

std::string CardDisplayName(const CARDDEF* card)
{
    // A missing card or a card without a name gives an empty string, so callers may pass the
    // result of a failed card lookup.
    if (card == nullptr || card->name.IsNull())
        return {};
    std::string out;
    gTextDatabase.ResolveA(gTextDatabase.GetCurrentLanguage(), card->name.Get(), out, nullptr, nullptr);
    return out;
}

// Cell index of a world coordinate, cut to the grid before the cast (−1 below it).
int CellIndex(float coordinate)
{
    // Cells are 1000 units wide and centred on multiples of 1000: 1499 gives 1.999 and cell 1,
    // 1500 gives cell 2, and -500 still falls in cell 0.
    const float cell = coordinate * 0.001f + 0.5f;
    // Written as a negated comparison so that a NaN coordinate also ends here instead of reaching
    // the integer cast.
    if (!(cell >= 0.0f))
        return -1;
    // All coordinates beyond the grid share this one index, which is one past the last cell; the
    // cast below therefore never sees a value too large for an int.
    if (cell >= static_cast<float>(MAX_MAP_SIZE))
        return MAX_MAP_SIZE;
    return static_cast<int>(cell);
}
} // namespace

// The command points, shared list and map must be set before the unit loop, because CreateUnit and
// FindFreePlacement read them. A null world is accepted: the limit is then 0 and the list is
// whatever the record supplies.
CBattleArmy::CBattleArmy(const BattleArmyRecord& record, CGameClientObject* world)
    : mArmyLevel(record.armyLevel)
    , mSlotIndex(record.slotIndex)
    , mFactionFlags(record.factionFlags)
    , mPlayerIndex(record.armyIndex)
    , mTeam(record.team)
    , mGodFavour(static_cast<float>(record.godFavour))
    , mWorld(world)
    , mName(record.name)
    , mAllUnits(record.allUnits)
{
    mSpawnPoint[0] = record.spawnPoint[0];
    mSpawnPoint[1] = record.spawnPoint[1];
    mSpawnPointCopy[0] = mSpawnPoint[0];
    mSpawnPointCopy[1] = mSpawnPoint[1];
    const int32_t limit = world != nullptr ? world->GetCommandPointLimit() : 0;
    // With a limit of 100 this gives 100 free points, 300 in mCpThird and 300.0 victory points.
    // The first two are cut to 16 bits, so the tripled value fits only up to a limit of 21845.
    mCpFree = static_cast<uint16_t>(limit);
    mCpThird = static_cast<uint16_t>(3 * limit);
    mVictoryPoints = 3.0f * static_cast<float>(limit);
    // A list given in the record takes precedence; the world's own list is the fallback.
    if (mAllUnits == nullptr && world != nullptr)
        mAllUnits = &world->GetAllUnits();
    if (world != nullptr)
        mMap = &world->GetMap();

    for (const BattleUnitRecord& unitRecord : record.units)
    {
        if (unitRecord.troopCount <= 0)
            continue;
        const CARDDEF* card = CUnitAI::FindCard(unitRecord.cardId, false);
        const std::string name = unitRecord.name.empty() ? CardDisplayName(card) : unitRecord.name;
        float point[2] = {mSpawnPoint[0], mSpawnPoint[1]};
        const bool spell = card != nullptr && IsSpellCard(*card);
        // Reserve units and spells have no place on the map yet, so they are parked at the
        // off-field position and need no placement search.
        if (unitRecord.inReserve || spell)
        {
            point[0] = kOffFieldPosition;
            point[1] = kOffFieldPosition;
        }
        else
        {
            // Units made earlier in this loop are already in the shared list, so each new one is
            // kept clear of them. No unit is ignored, since this one does not exist yet. If the
            // search fails, the point stays at the spawn point and the unit is created there.
            FindFreePlacement(point, card != nullptr && (card->flagsTroops & CARDFLG_FLYING) != 0, nullptr, 0, true,
                              nullptr);
        }
        CUnitAI* unit = CreateUnit(name, 0, unitRecord.cardId, unitRecord.troopCount, point,
                                   unitRecord.level, mPlayerIndex, unitRecord.inReserve, unitRecord.flags);
        // CreateUnit returns null once the army is full; the entry is skipped.
        if (unit == nullptr)
            continue;
        unit->Halt(false);
        AddMiniMapIcons(*unit, mPlayerIndex);
    }
}

// The army owns its current units and those CreateSummon replaced, and frees both here. Enemy
// armies are borrowed and left alone.
CBattleArmy::~CBattleArmy()
{
    for (CUnitAI* unit : mUnits)
        delete unit;
    for (CUnitAI* unit : mRetired)
        delete unit;
}

void CBattleArmy::Update(float dt)
{
    // Done before the ticks so that unit code running in this frame sees counts taken from the
    // units' current states.
    RecountUnits();
    // The count is fixed before the loop: units appended by a tick get their first tick in the
    // next frame.
    const size_t count = mUnits.size();
    for (size_t i = 0; i < count; ++i)
    {
        // Script ticks wait on memory the rest of the frame has pushed out of the cache: the
        // next unit's is fetched while this one updates, the addresses one unit earlier.
        if (i + 2 < mUnits.size())
            mUnits[i + 2]->PrefetchScriptTickAddresses();
        if (i + 1 < mUnits.size())
            mUnits[i + 1]->PrefetchScriptTick();
        // The size is tested again because a tick may change the list while the loop still runs to
        // the old count.
        if (i >= mUnits.size())
            break;
        CUnitAI* unit = mUnits[i];
        // Parking comes before the tick and is repeated each frame for as long as the unit is out
        // of action.
        if (!unit->IsSpell() && unit->IsOutOfAction())
            unit->ParkOffField();
        // The tick may replace this very unit through CreateSummon. The pointer stays usable for
        // the checks below because replaced units are retired and not deleted.
        unit->Tick(dt);
        if (!unit->IsSpell() && unit->IsCommandable() && !unit->IsInReserve() && !unit->IsGone()
            && !unit->IsOutOfAction() && !unit->IsRouted()
            && unit->GetCurrentActionCode() == UAI_BUILD_PATH_AROUNDBLOCKER)
            LogMessage("Client: UNIT is Path Blocked\n");
    }
    // Runs down from the 10 seconds set by SetSurrendering and is not stopped at zero, so a reader
    // must test for zero or less.
    if (mSurrendering)
        mSurrenderCountdown -= dt;
}

CUnitAI* CBattleArmy::GetUnit(int index) const
{
    if (index < 0 || index >= GetUnitCount())
    {
        LogMessage("GetUnit Error: Index out of bounds - index=%d, mUnits size=%d\n", index, GetUnitCount());
        return nullptr;
    }
    return mUnits[index];
}

// Units already created receive the new map here; later ones get it from mMap in NewUnit.
void CBattleArmy::SetMap(CMap* map)
{
    mMap = map;
    for (CUnitAI* unit : mUnits)
        unit->SetMap(map);
}

void CBattleArmy::SetUnitsVisible(bool shown)
{
    for (CUnitAI* unit : mUnits)
        unit->SetDisplayVisible(shown);
}

void CBattleArmy::SetUnitsActive(uint8_t active)
{
    for (CUnitAI* unit : mUnits)
    {
        unit->SetCommandable(active != 0);
        unit->SetPlayerControlled(active != 0);
    }
}

// Reserve state is not looked at, so units waiting in reserve count as living as well, unlike the
// fielded count of RecountUnits.
int CBattleArmy::CountLivingUnits() const
{
    int count = 0;
    for (const CUnitAI* unit : mUnits)
        if (!unit->IsOutOfAction() && unit->GetTroopsAlive() >= 1)
            ++count;
    return count;
}

void CBattleArmy::SetSurrendering(uint8_t on)
{
    // The countdown restarts at 10 seconds on each call, also when the mark is cleared or set a
    // second time.
    mSurrenderCountdown = 10.0f;
    mSurrendering = on;
    if (!on)
        return;
    // Units in reserve or already routed are passed over. Clearing the mark returns earlier and
    // leaves the state of the units as it is.
    for (CUnitAI* unit : mUnits)
        if (!unit->IsInReserve() && !unit->IsRouted())
            unit->SetSurrendering(1);
}

// Rebuilds both counts from zero. Spells, summoned units and those out of action, gone or routed
// belong to neither count; the rest are split by their reserve state.
void CBattleArmy::RecountUnits()
{
    mFieldedUnits = 0;
    mReserveUnits = 0;
    for (const CUnitAI* unit : mUnits)
    {
        if (unit->IsSpell() || unit->IsOutOfAction() || unit->IsSummoned() || unit->IsGone() || unit->IsRouted())
            continue;
        if (unit->IsInReserve())
            ++mReserveUnits;
        else
            ++mFieldedUnits;
    }
}

void CBattleArmy::PlaceUnit(CUnitAI& unit, const float* point)
{
    // The local and the server position are set together so that the unit does not start with a
    // gap between the two.
    unit.SetPosition(point[0], point[1]);
    unit.SetServerPos(point[0], point[1]);
    // Adjusts the count at once, but the unit's own reserve state is not changed here. The next
    // RecountUnits goes by that state, so the caller has to clear it for the lower count to last.
    --mReserveUnits;
}

void CBattleArmy::ReduceArmyTally(int value)
{
    if (mWorld != nullptr)
        mWorld->SubArmyTally(mPlayerIndex, value);
}

// A replacement takes over the list position of the old unit, which keeps the order of the others.
// If the old unit is not listed, the new one is appended.
void CBattleArmy::RegisterUnit(CUnitAI* unit, CUnitAI* replaced)
{
    if (mAllUnits == nullptr)
        return;
    if (replaced != nullptr)
    {
        auto at = std::find(mAllUnits->begin(), mAllUnits->end(), replaced);
        if (at != mAllUnits->end())
        {
            *at = unit;
            return;
        }
    }
    mAllUnits->push_back(unit);
}

void CBattleArmy::AddEnemyArmy(CBattleArmy* army)
{
    // The pointer is borrowed, and duplicates are not filtered out.
    mEnemies.push_back(army);
}

void CBattleArmy::SetCommandPoints(uint16_t inUse, uint16_t freePoints, uint16_t third)
{
    mCpInUse = inUse;
    mCpFree = freePoints;
    mCpThird = third;
}

// Builds the unit and gives it the army's map and the path finder, but enters it in no list. The
// caller must store it in mUnits, which is what gets it freed, and unitIndex must be the slot it
// will take there.
CUnitAI* CBattleArmy::NewUnit(const std::string& name, int32_t creationValue, const CARDDEF* card, int32_t cardId,
                              int32_t troopCount, int32_t level, int32_t armyIndex, bool inReserve, int32_t unitIndex,
                              bool boss, uint32_t flags)
{
    CUnitAI::CreateParams params;
    params.name = name;
    params.creationValue = creationValue;
    params.cardId = cardId;
    params.troopCount = troopCount;
    params.level = level;
    params.armyIndex = armyIndex;
    params.unitIndex = unitIndex;
    params.slotIndex = mSlotIndex;
    params.inReserve = inReserve;
    params.team = mTeam;
    params.factionFlags = mFactionFlags;
    params.displayValue = mSlotIndex;
    params.fromBossList = boss;
    params.flags = flags;
    CUnitAI* unit = new CUnitAI(params, card, mWorld);
    unit->SetMap(mMap);
    unit->SetPathFinder(gPathFind);
    return unit;
}

CUnitAI* CBattleArmy::CreateUnit(const std::string& name, int32_t creationValue, int32_t cardId, int32_t troopCount,
                                 const float* point, int32_t level, int32_t armyIndex, uint8_t inReserve,
                                 uint32_t flags)
{
    if (GetUnitCount() >= kMaxUnits)
    {
        LogMessage("CreateUnit: army %d already holds %d units\n", mPlayerIndex, kMaxUnits);
        return nullptr;
    }
    const CARDDEF* card = CUnitAI::FindCard(cardId, false);
    // The count before the push is the slot the unit is about to take, so its unit index matches
    // its position in mUnits.
    CUnitAI* unit = NewUnit(name, creationValue, card, cardId, troopCount, level, armyIndex, inReserve != 0,
                            GetUnitCount(), false, flags);
    mUnits.push_back(unit);
    unit->SetPosition(point[0], point[1]);
    unit->SetServerPos(point[0], point[1]);
    RegisterUnit(unit, nullptr);
    // The unit is counted as reserve whatever inReserve says, matching the decrement in PlaceUnit;
    // the next RecountUnits settles the count from the unit's real state.
    if (!unit->IsSpell() && !IsSummonName(name))
        ++mReserveUnits;
    return unit;
}

// Puts a new unit into an existing slot instead of appending, so the unit count stays the same and
// the kMaxUnits limit needs no test.
CUnitAI* CBattleArmy::CreateSummon(const std::string& name, int32_t creationValue, int32_t cardId, int32_t troopCount,
                                   const float* point, int32_t level, int32_t armyIndex, uint8_t inReserve,
                                   int32_t slot)
{
    if (slot < 0 || slot >= GetUnitCount())
    {
        LogMessage("CreateSummon: army %d has no unit slot %d (units %d)\n", mPlayerIndex, slot, GetUnitCount());
        return nullptr;
    }
    CUnitAI* old = mUnits[slot];
    const CARDDEF* card = CUnitAI::FindCard(cardId, false);
    CUnitAI* unit = NewUnit(name, creationValue, card, cardId, troopCount, level, armyIndex, inReserve != 0, slot,
                            false, 0);
    // The old unit may still be pointed at by troops, targets and scripts: it is retired, and
    // freed with the army.
    old->Retire();
    mRetired.push_back(old);
    mUnits[slot] = unit;
    unit->SetPosition(point[0], point[1]);
    unit->SetServerPos(point[0], point[1]);
    // Must be worked out before RegisterUnit, which overwrites the old unit's entry; a search
    // afterwards would no longer find it. The reserve count grows only when the old unit was not
    // in the shared list.
    const bool listed = mAllUnits != nullptr && std::find(mAllUnits->begin(), mAllUnits->end(), old) != mAllUnits->end();
    RegisterUnit(unit, old);
    if (!listed && !unit->IsSpell() && !IsSummonName(name))
        ++mReserveUnits;
    return unit;
}

CUnitAI* CBattleArmy::CreateUnitFromCard(uint32_t scriptCode, int32_t cardId, int32_t troopCount, const float* point,
                                         int32_t level, bool boss)
{
    if (GetUnitCount() >= kMaxUnits)
    {
        LogMessage("CreateUnitFromCard: army %d already holds %d units\n", mPlayerIndex, kMaxUnits);
        return nullptr;
    }
    // Level -1 asks for the army's level. Unit levels count from 0 here, so army level 5 gives 4,
    // army level 0 is raised to 1 and gives 0, and army level 12 with a maximum of 10 gives 9.
    // Without server values the maximum is 1, which gives 0.
    if (level == -1)
    {
        const int maxLevel = gDomainServerValues != nullptr ? gDomainServerValues->UnitMaxLevel : 1;
        level = std::min(std::max(mArmyLevel, 1), maxLevel) - 1;
    }
    const CARDDEF* card = CUnitAI::FindCard(cardId, boss);
    CUnitAI* unit = NewUnit(CardDisplayName(card), -1, card, cardId, troopCount, level, mPlayerIndex, false,
                            GetUnitCount(), boss, kSpawnedUnitFlags);
    mUnits.push_back(unit);
    RegisterUnit(unit, nullptr);
    float spot[2] = {point[0], point[1]};
    // The unit is already in the shared list at this point, so it is passed as the one to ignore;
    // otherwise its own position could block the spot. If nothing is free, the requested point is
    // used.
    FindFreePlacement(spot, unit->IsFlying(), nullptr, 0, true, unit);
    unit->SetPosition(spot[0], spot[1]);
    unit->SetServerPos(spot[0], spot[1]);
    unit->SetScriptTagFromCode(scriptCode);
    unit->SetPlayerControlled(false);
    unit->SetInReserve(false);
    unit->SetAiControlled(true);
    unit->SetCommandable(true);
    AddMiniMapIcons(*unit, mPlayerIndex);
    return unit;
}

// Unlike CreateUnitFromCard, this takes the level as given and puts the unit exactly at the point,
// without looking for a free cell.
CUnitAI* CBattleArmy::CreateUnitFromCardWithScripts(int32_t cardId, int32_t troopCount, const float* point,
                                                    int32_t level, int32_t armyIndex, bool boss)
{
    if (GetUnitCount() >= kMaxUnits)
    {
        LogMessage("CreateUnitFromCardWithScripts: army %d already holds %d units\n", mPlayerIndex, kMaxUnits);
        return nullptr;
    }
    const CARDDEF* card = CUnitAI::FindCard(cardId, boss);
    CUnitAI* unit = NewUnit(CardDisplayName(card), -1, card, cardId, troopCount, level, armyIndex, false,
                            GetUnitCount(), boss, 0);
    mUnits.push_back(unit);
    RegisterUnit(unit, nullptr);
    // Troops are taken off the world's peasant count only when all conditions hold: boss list,
    // card type 3 and the player's own army.
    if (boss && card != nullptr && card->Type == 3 && mWorld != nullptr && armyIndex == mWorld->GetOwnArmyIndex())
        mWorld->SetPeasantsRemaining(mWorld->GetPeasantsRemaining() - unit->GetTroopCount());
    const bool own = mWorld != nullptr && armyIndex == mWorld->GetOwnArmyIndex();
    const bool started = mWorld != nullptr && mWorld->GetLinks().mMode != nullptr
        && mWorld->GetLinks().mMode->HasBattleStarted();
    // Units of other armies stay hidden until the battle has started. Without a mode link the
    // battle counts as not started, so only own units are shown.
    unit->SetDisplayVisible(own || started);
    if (!unit->IsSpell())
        AddMiniMapIcons(*unit, armyIndex);
    if (unit->IsSpell())
    {
        unit->SetPosition(kOffFieldPosition, kOffFieldPosition);
        unit->SetServerPos(kOffFieldPosition, kOffFieldPosition);
    }
    else
    {
        unit->SetPosition(point[0], point[1]);
        unit->SetServerPos(point[0], point[1]);
    }
    unit->SetCommandable(true);
    unit->SetPlayerControlled(true);
    unit->SetInReserve(false);
    unit->SetNoCpAccounting(true);
    // Runs after the reserve state is cleared, so the new unit is counted as fielded at once and
    // not first in the next Update.
    RecountUnits();
    return unit;
}

void CBattleArmy::AddMiniMapIcons(CUnitAI& unit, int armyIndex)
{
    // A display handle of -1 means the unit has no display, so there is no graphic for an icon to
    // follow.
    if (mWorld == nullptr || unit.GetDisplayHandle() == -1)
        return;
    IBattleDisplayLink* display = mWorld->GetLinks().mDisplay;
    if (display == nullptr)
        return;
    const uint32_t colour = GetArmyIconColour(armyIndex, mWorld->GetOwnArmyIndex());
    for (int t = 0; t < unit.GetTroopCount(); ++t)
        display->AddTroopIcon(unit.GetDisplayHandle(), t, kMiniMapLayer, colour);
}

// ---------------------------------------------------------------------------------------------
// Placement

bool CBattleArmy::IsPointTaken(float x, float y, const float* taken, int takenCount)
{
    // The list holds x, y pairs and takenCount counts pairs, not floats. Points are compared by
    // cell: 600 and 1400 both lie in cell 1 and therefore clash on that axis.
    if (taken == nullptr)
        return false;
    const int cx = CellIndex(x);
    const int cy = CellIndex(y);
    for (int i = 0; i < takenCount; ++i)
        if (CellIndex(taken[2 * i]) == cx && CellIndex(taken[2 * i + 1]) == cy)
            return true;
    return false;
}

CUnitAI* CBattleArmy::FindNearestUnit(const float* point, bool check, const CUnitAI* ignore, float& outDistance) const
{
    outDistance = kNoUnitDistance;
    // With the check switched off the result is null and the distance stays at its large start
    // value.
    if (!check || mAllUnits == nullptr)
        return nullptr;
    CUnitAI* nearest = nullptr;
    for (CUnitAI* unit : *mAllUnits)
    {
        if (unit == ignore)
            break;
        const float dx = unit->GetPosition()[0] - point[0];
        const float dy = unit->GetPosition()[1] - point[1];
        const float d = std::sqrt(dx * dx + dy * dy);
        // The strict comparison keeps the first of several equally near units.
        if (d < outDistance)
        {
            outDistance = d;
            nearest = unit;
        }
    }
    return nearest;
}

// Applies the tests from cheapest to dearest: cell flags, distance to other units, then the taken
// points. mMap is used without a null test, so callers must make sure it is set, as
// FindFreePlacement does.
bool CBattleArmy::IsSpotFree(const float* point, bool flying, const float* taken, int takenCount, bool checkUnits,
                             const CUnitAI* ignore) const
{
    // A cell exists inside the map's used size, as for the path finder.
    const int x = CellIndex(point[0]);
    const int y = CellIndex(point[1]);
    const MapCell* cell = x < mMap->GetSizeX() && y < mMap->GetSizeY() ? mMap->GetCell(x, y) : nullptr;
    // A missing cell counts as blocked. Flying units are tested against their own flag, so ground
    // obstacles alone do not stop them.
    if (cell == nullptr || (cell->mFlags & (flying ? kMapBlockedFlying : kMapBlockedGround)) != 0)
        return false;
    float distance = 0.0f;
    FindNearestUnit(point, checkUnits, ignore, distance);
    // A unit exactly at the clearance distance still blocks the spot.
    if (checkUnits && distance <= kUnitClearance)
        return false;
    return !IsPointTaken(point[0], point[1], taken, takenCount);
}

// Tries the given point, then walks a square spiral around it in steps of one cell. On success the
// point is overwritten with the free spot; on failure it keeps its original value, so callers may
// ignore the result and use the point either way.
bool CBattleArmy::FindFreePlacement(float* point, bool flying, const float* taken, int takenCount, bool checkUnits,
                                    const CUnitAI* ignore) const
{
    if (mMap == nullptr)
        return false;
    if (IsSpotFree(point, flying, taken, takenCount, checkUnits, ignore))
        return true;
    const float start[2] = {point[0], point[1]};
    float at[2] = {point[0], point[1]};
    float direction = 1000.0f;
    // Each leg takes `leg` steps in x and then as many in y, and the sign flips after it. From
    // (5000, 5000) the walk goes to (6000, 5000), (6000, 6000), (5000, 6000), (4000, 6000), (4000,
    // 5000), (4000, 4000) and on outwards. In all it tests kSpiralLegs * (kSpiralLegs + 1) spots
    // besides the start.
    for (int leg = 1; leg <= kSpiralLegs; ++leg)
    {
        for (int axis = 0; axis < 2; ++axis)
        {
            for (int step = 0; step < leg; ++step)
            {
                at[axis] += direction;
                if (IsSpotFree(at, flying, taken, takenCount, checkUnits, ignore))
                {
                    point[0] = at[0];
                    point[1] = at[1];
                    return true;
                }
            }
        }
        direction = -direction;
    }
    point[0] = start[0];
    point[1] = start[1];
    return false;
}

// ---------------------------------------------------------------------------------------------
// Free helpers

void LayOutGroupDestinations(const float* points, float* outPoints, int n, float a, float b, float rx, float ry,
                             float c, float d)
{
    if (n <= 0 || points == nullptr || outPoints == nullptr)
        return;
    // Side of the smallest square grid with room for n points: 4 points give 1.73 + 1, cut to 2; 5
    // points give 3; 9 points still give 3. One point gives 1.
    const int g = static_cast<int>(std::sqrt(static_cast<float>(n - 1)) + 1.0f);
    const float half = static_cast<float>(g) / 2.0f;
    float ex = 0.0f;
    float ey = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        ex = std::max(ex, std::fabs(points[2 * i] - rx));
        ey = std::max(ey, std::fabs(points[2 * i + 1] - ry));
    }
    // When all points share a coordinate with the reference the extent is 0, and the scaling below
    // would divide by it. With 1 they all land in the middle row or column.
    if (ex == 0.0f)
        ex = 1.0f;
    if (ey == 0.0f)
        ey = 1.0f;
    std::vector<bool> used(static_cast<size_t>(g) * g, false);
    auto cellOf = [g](float value) {
        if (!(value >= 0.0f))
            return 0;
        // A point at the positive extreme scales to exactly g, one past the last cell, and is
        // pulled back to g - 1. Clamping before the cast keeps the conversion in range.
        return std::min(static_cast<int>(std::min(value, static_cast<float>(g))), g - 1);
    };
    for (int i = 0; i < n; ++i)
    {
        // Maps offsets from -ey to +ey onto 0 to g, so the group keeps its rough shape. With g = 2
        // an offset of -ey gives row 0, while 0 and +ey both give row 1.
        const int row = cellOf(half + (points[2 * i + 1] - ry) * g / (2.0f * ey));
        const int column = cellOf(half + (points[2 * i] - rx) * g / (2.0f * ex));
        int index = row + g * column;
        if (used[index])
        {
            // Each earlier point took exactly one cell, so i cells are in use. Since i is below n
            // and n is at most g * g, at least one is free and the modulus is never zero.
            const uint32_t freeCells = static_cast<uint32_t>(g * g - i);
            const int r = static_cast<int>(RandomInt() % freeCells);
            index = -1;
            for (int k = r; k < g * g; ++k)
                if (!used[k])
                {
                    index = k;
                    break;
                }
            // Past the end the first free cell from the start serves.
            for (int k = 0; index < 0 && k < g * g; ++k)
                if (!used[k])
                    index = k;
        }
        used[index] = true;
        const float jitterX = static_cast<float>(RandomInt() % 100) * 0.01f * d;
        const float jitterY = static_cast<float>(RandomInt() % 100) * 0.01f * d;
        // The index was built as row + g * column, so the division gives the column for x and the
        // remainder the row for y. The grid is centred on (a, b) with spacing c: for g = 2 the
        // offsets are -0.5 and +0.5 times c, for g = 3 they are -1, 0 and +1.
        outPoints[2 * i] = a + (static_cast<float>(index / g) - half + 0.5f) * c + jitterX;
        outPoints[2 * i + 1] = b + (static_cast<float>(index % g) - half + 0.5f) * c + jitterY;
    }
}

void BuildingCentre(const BUILDING& building, float* out)
{
    // Without a building manager, type information or statistics the building is treated as one
    // cell, and the result is the centre of its own cell.
    int footprint = 1;
    if (gBuildingManager != nullptr)
    {
        // Only the low byte of TYPE selects the type, read as a signed value; higher bits are
        // dropped.
        const BuildingTypeInfo* info = gBuildingManager->GetTypeInfo(static_cast<int8_t>(building.TYPE & 0xFF));
        const BuildingStats* stats = info != nullptr ? gBuildingManager->GetTypeStats(info) : nullptr;
        if (stats != nullptr)
            footprint = stats->footprint;
    }
    // The footprint extends from the building's cell towards larger x and smaller y, by half a
    // cell for each cell beyond the first. Footprint 3 at cell (10, 20) gives (11000, 19000), and
    // footprint 2 gives (10500, 19500).
    out[0] = static_cast<float>(building.POSX) * 1000.0f + static_cast<float>(footprint - 1) * 500.0f;
    out[1] = static_cast<float>(building.POSY) * 1000.0f - static_cast<float>(footprint - 1) * 500.0f;
    out[2] = 0.0f;
}
