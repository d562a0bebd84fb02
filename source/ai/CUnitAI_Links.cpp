// What the unit asks of the battle world, its display and battle-mode links, the map and the
// game tables. Every call here answers sensibly without a world or with a link missing: nothing
// is shown or sent, and look-ups find nothing.
#include "source/ai/CUnitAI.h"

#include "source/ai/BattleBuilding.h"
#include "source/ai/BattleLinks.h"
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CPathFind.h"
#include "source/sharedNetwork/BuildingTypeInfo.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/CardDef.h"

#include <cstring>

namespace
{
// Positions age reported when no battle client exists: never fresh.
constexpr float kNoPositionsAge = 1.0e9f;
// A multi-character literal has an implementation-defined value; common compilers put the first
// letter in the highest byte, the same order WorldFindMapObject packs its names in.
constexpr uint32_t kFloatingTextStyle = 'MED2';
constexpr uint32_t kFloatingTextColour = 0xFFFFFFFFu;
constexpr float kNoLift = 1.0f;
constexpr float kProjectileFifth = 0.0001f;

// May give null for a building without stats, so both readers below test the result before using
// it.
const BuildingStats* StatsOf(const BUILDING& building)
{
    return BattleBuildingStats(building);
}
} // namespace

// The unit's own map wins, then the world's, then the global one. The result can still be null,
// and callers in both files test for that.
CMap* CUnitAI::GetMap() const
{
    if (mMap != nullptr)
        return mMap;
    if (mWorld != nullptr)
        return &mWorld->GetMap();
    return gMap;
}

CBattleArmy* CUnitAI::GetArmy() const
{
    // By player index: a computer army's units carry its player index (999), not its place.
    return mWorld != nullptr ? mWorld->GetArmyOfUnit(*this) : nullptr;
}

// A missing world or mode link counts as a battle that has not started.
bool CUnitAI::IsBattleStarted() const
{
    const IBattleModeLink* mode = mWorld != nullptr ? mWorld->GetLinks().mMode : nullptr;
    return mode != nullptr && mode->HasBattleStarted();
}

// Without a map the walk counts as blocked, so a caller never takes an untested line as free.
bool CUnitAI::StraightWalkClear(const float* from, const float* to) const
{
    const CMap* map = GetMap();
    if (map == nullptr)
        return false;
    // The path finder works in map cells and a cell is 1000 world units wide, so x = 2500 becomes
    // 2.5. The fraction is kept.
    const float fromCell[2] = {from[0] * 0.001f, from[1] * 0.001f};
    const float toCell[2] = {to[0] * 0.001f, to[1] * 0.001f};
    return CPathFind::IsStraightWalkClear(*map, fromCell, toCell, IsFlying());
}

CUnitAI* CUnitAI::WorldFindUnit(int army, int unit) const
{
    return mWorld != nullptr ? mWorld->FindUnit(army, unit) : nullptr;
}

BUILDING* CUnitAI::WorldFindBuilding(int id) const
{
    return mWorld != nullptr ? mWorld->FindBuilding(static_cast<uint32_t>(id)) : nullptr;
}

// Compares teams, so a building held by an ally counts as owned. Use WorldBuildingOwnedByArmy
// where only this army's own buildings will do.
bool CUnitAI::WorldBuildingOwnedByTeam(const BUILDING& building) const
{
    // possessedBy is used as an army index below, so a negative or too large value has to be
    // turned away first.
    if (mWorld == nullptr || building.possessedBy < 0 || building.possessedBy >= mWorld->GetArmyCount())
        return false;
    const CBattleArmy* army = mWorld->GetArmy(building.possessedBy);
    return army != nullptr && army->GetTeam() == mTeam;
}

// Compares the stored army number directly and therefore works without a world. An ally's building
// does not count.
bool CUnitAI::WorldBuildingOwnedByArmy(const BUILDING& building) const
{
    return building.possessedBy == mArmyIndex;
}

bool CUnitAI::WorldBuildingIntact(const BUILDING& building) const
{
    return building.IsStanding();
}

// Gives map cells, not world units: BuildingNearestCorner multiplies the same two fields by 1000
// to get a position.
void CUnitAI::BuildingCell(const BUILDING& building, float* outCell) const
{
    outCell[0] = static_cast<float>(building.POSX);
    outCell[1] = static_cast<float>(building.POSY);
}

// Returns 0 when the building has no stats; BuildingNearestCorner raises that to 1 so that it
// always has a cell to work with.
int CUnitAI::BuildingFootprint(const BUILDING& building) const
{
    const BuildingStats* stats = StatsOf(building);
    return stats != nullptr ? stats->footprint : 0;
}

// The raw stat, not yet in world units. ArrivalTests multiplies it by 100 and takes three quarters
// of that as the height to aim at.
float CUnitAI::BuildingHeightStat(const BUILDING& building) const
{
    const BuildingStats* stats = StatsOf(building);
    return stats != nullptr ? static_cast<float>(stats->launchHeight) : 0.0f;
}

void CUnitAI::WorldRequestUnitStack()
{
    if (mWorld != nullptr)
        mWorld->Req_UnitStack(mArmyIndex, mUnitIndex);
}

// ApplySeparation calls this once when the unit has come to rest after being pushed, not on each
// step.
void CUnitAI::WorldRequestFlock(float x, float y)
{
    if (mWorld == nullptr)
        return;
    const float point[2] = {x, y};
    mWorld->Req_Flock(mArmyIndex, mUnitIndex, point);
}

bool CUnitAI::WorldIsLocalArmy() const
{
    return mWorld != nullptr && mWorld->GetOwnArmyIndex() == mArmyIndex;
}

void CUnitAI::WorldDropFromSelection()
{
    IBattleModeLink* mode = mWorld != nullptr ? mWorld->GetLinks().mMode : nullptr;
    if (mode != nullptr)
        mode->DropUnit(this);
}

void CUnitAI::WorldShowFloatingText(const char* key, const float* position)
{
    IBattleDisplayLink* display = mWorld != nullptr ? mWorld->GetLinks().mDisplay : nullptr;
    if (display != nullptr)
        display->ShowFloatingText(key, kFloatingTextStyle, position, kFloatingTextColour, 1.0f);
}

// The point goes in as the wanted place and may come back changed, so pass a copy if the original
// is still needed. Without an army the point is left as it was and the result is false.
bool CUnitAI::WorldFindFreePlacement(float* point, bool flying)
{
    const CBattleArmy* army = GetArmy();
    return army != nullptr && army->FindFreePlacement(point, flying, nullptr, 0, true, this);
}

// Writes outCentre only on success; after a false result the caller's array still holds whatever
// it held before.
bool CUnitAI::WorldFindMapObject(const char* name, float* outCentre) const
{
    const CMap* map = GetMap();
    if (map == nullptr || name == nullptr)
        return false;
    uint32_t code = 0;
    // Packs up to four characters with the first one ending up highest: "AB" gives 0x4142. Later
    // characters are ignored, and the cast to uint8_t stops a negative char from filling the
    // higher bytes with ones.
    for (int i = 0; i < 4 && name[i] != 0; ++i)
        code = (code << 8) | static_cast<uint8_t>(name[i]);
    const MapArea* area = map->FindArea(code);
    if (area == nullptr)
        return false;
    // The middle of the area in cells, scaled to world units: edges at 10 and 14 give 12, hence
    // 12000.
    outCentre[0] = (area->mX1 + area->mX2) * 0.5f * 1000.0f;
    outCentre[1] = (area->mY1 + area->mY2) * 0.5f * 1000.0f;
    return true;
}

float CUnitAI::ServerPositionAge() const
{
    return mWorld != nullptr ? mWorld->GetServerPositionsAge() : kNoPositionsAge;
}

// Yields 0 while the table of server values is not there, so no morale change results from a
// missing table.
float CUnitAI::DomainSurrenderMorale() const
{
    return gDomainServerValues != nullptr ? gDomainServerValues->surrenderMorale : 0.0f;
}

float CUnitAI::DomainKillMorale() const
{
    return gDomainServerValues != nullptr ? gDomainServerValues->killMorale : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Display

namespace
{
// Folds the world test into one place. The link itself can also be null, so callers still test
// what they get.
IBattleDisplayLink* DisplayOf(const CGameClientObject* world)
{
    return world != nullptr ? world->GetLinks().mDisplay : nullptr;
}
} // namespace

// Returns the display's handle for the new unit, or -1 without a display. The calls below read -1
// in mDisplayHandle as "nothing to address". The card must be set before this is called, since its
// type is read without a test.
int CUnitAI::DisplayCreateUnit(int factionFlags, int displayValue)
{
    IBattleDisplayLink* display = DisplayOf(mWorld);
    if (display == nullptr)
        return -1;
    UnitDisplaySetup setup;
    setup.mTroopType = mCard->Type;
    setup.mTroopCount = mTroopCount;
    setup.mOwner = this;
    setup.mArmyIndex = mArmyIndex;
    setup.mUnitIndex = mUnitIndex;
    setup.mNationIndex = displayValue;
    setup.mFactionBits = factionFlags;
    setup.mBoss = mFromBossList;
    return display->CreateUnit(setup);
}

// Passes on the height the display answers with. When there is nothing to ask, the present ground
// height comes back, so a caller can store the result in both cases.
float CUnitAI::DisplayPlaceUnit(const float* position, float hp, float troops, float fatigue, float morale)
{
    IBattleDisplayLink* display = DisplayOf(mWorld);
    if (display == nullptr || mDisplayHandle == -1)
        return mGroundHeight;
    return display->UpdateBanner(mDisplayHandle, position, kNoLift, hp, troops, fatigue, morale);
}

void CUnitAI::DisplaySetPulse(float value)
{
    IBattleDisplayLink* display = DisplayOf(mWorld);
    if (display != nullptr && mDisplayHandle != -1)
        display->SetFlagTint(mDisplayHandle, value);
}

// Leaves mDisplayHandle as it is; resetting it is up to the caller.
void CUnitAI::DisplayRemoveUnit()
{
    IBattleDisplayLink* display = DisplayOf(mWorld);
    if (display != nullptr && mDisplayHandle != -1)
        display->KillUnit(mDisplayHandle);
}

void CUnitAI::DisplayShowUnit(bool shown)
{
    IBattleDisplayLink* display = DisplayOf(mWorld);
    if (display != nullptr && mDisplayHandle != -1)
        display->SetUnitVisible(mDisplayHandle, shown);
}

void CUnitAI::DisplayTroopAnimation(int troopIndex, int animation)
{
    IBattleDisplayLink* display = DisplayOf(mWorld);
    if (display != nullptr && mDisplayHandle != -1)
        display->SetTroopAnimation(mDisplayHandle, troopIndex, animation);
}

// The event id is narrowed to 16 bits on its way to the display, so ids have to fit that range.
void CUnitAI::DisplayTroopEvent(int troopIndex, int eventId, int value1, int value2)
{
    IBattleDisplayLink* display = DisplayOf(mWorld);
    if (display != nullptr && mDisplayHandle != -1)
        display->TriggerTroopEvent(mDisplayHandle, troopIndex, static_cast<int16_t>(eventId), value1, value2);
}

// There is no separate call for this: it travels as an ordinary troop event, with the effect id as
// event id and the count as first value.
void CUnitAI::DisplayTroopEffectEnd(int troopIndex, int effectId, int count)
{
    DisplayTroopEvent(troopIndex, effectId, count, 0);
}

void CUnitAI::DisplayHideTroop(int troopIndex)
{
    IBattleDisplayLink* display = DisplayOf(mWorld);
    if (display != nullptr && mDisplayHandle != -1)
        display->SetTroopGraphicVisible(mDisplayHandle, troopIndex, false);
}

void CUnitAI::DisplayPlaceTroop(int troopIndex, const float* position, float facing)
{
    IBattleDisplayLink* display = DisplayOf(mWorld);
    if (display != nullptr && mDisplayHandle != -1)
        display->PlaceTroop(mDisplayHandle, troopIndex, position, facing);
}

float CUnitAI::DisplayGetTroopScale(int troopIndex) const
{
    const IBattleDisplayLink* display = DisplayOf(mWorld);
    return display != nullptr && mDisplayHandle != -1 ? display->GetTroopScale(mDisplayHandle, troopIndex) : 0.0f;
}

void CUnitAI::DisplaySetTroopScale(int troopIndex, float scale)
{
    IBattleDisplayLink* display = DisplayOf(mWorld);
    if (display != nullptr && mDisplayHandle != -1)
        display->SetTroopScale(mDisplayHandle, troopIndex, scale);
}

// Needs no display handle, unlike the troop calls, because the sound is tied to a position. Event
// 0 means no sound and is dropped.
void CUnitAI::SoundEvent(int eventId, const float* position, int value)
{
    IBattleDisplayLink* display = DisplayOf(mWorld);
    if (display != nullptr && eventId != 0)
        display->TriggerEvent(static_cast<int16_t>(eventId), position, nullptr, value, 0);
}

void CUnitAI::LaunchProjectile(const float* from, const float* to, BUILDING* building)
{
    IBattleDisplayLink* display = DisplayOf(mWorld);
    // Units from the boss list and units without a card send the "no effect" value; the null test
    // has to come before the card's type is read.
    const int32_t effectValue = mFromBossList || mCard == nullptr ? kNoProjectileEffect : mCard->Type;
    if (display != nullptr)
        display->LaunchProjectile(from, to, mCardValues.projectileType, mCardValues.projectileSpeed,
                                  kProjectileFifth, mArc.curvature, building, effectValue);
}
