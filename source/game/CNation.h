#pragma once
// The nation being played: the operations the domain mode, its dialogs, the domain client and the
// editor use on a NationInfo record — territories with their buildings and units, card holdings,
// upgrades, building counts and limits, and placing a territory's buildings on the map.
//
// Binds to the record gpCurrNationRef points at when made (the editor rebinds its own); owns the
// gift list, never the record. Reaches the mode that shows it through a CNationHost (none set: the
// defaults). Bad territory indexes log and change nothing. Main thread only.

#include "source/sharedNetwork/NationInfo.h"

#include "corvalib/Utils/WStdList.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <span>

class CNationHost;
class CBuilding;

// A building the server granted the nation, as the gifts message carries it.
struct GiftRecord
{
    int32_t giftId;
    int32_t buildingType;
    int32_t values[7];       // carried unchanged
    float placementValue;    // passed on by the placement request
};
static_assert(sizeof(GiftRecord) == 40, "a gift record is 40 bytes");

// GetTerritoryUnitSummary's answer.
struct TerritoryUnitSummary
{
    int32_t capacity = 0;    // the level's unit capacity
    int32_t commandPoints = 0; // the level's capped value
    int32_t upkeep = 0;      // in use in the territory
    int32_t free = 0;        // capacity − upkeep
};

class CNation
{
public:
    // Card flag bit of cards whose units' upkeep is troop count + per-troop upkeep − 1.
    static constexpr uint32_t kFlatUpkeepFlag = 1u << 27;
    // Upkeep of every unit, before its troops.
    static constexpr int32_t kUnitUpkeep = 5;

    CNation();
    CNation(const CNation&) = delete;
    CNation& operator=(const CNation&) = delete;
    virtual ~CNation();

    NationInfo* GetNation() const { return mNation; }
    void Bind(NationInfo* nation) { mNation = nation; }
    // Not owned; null: the defaults.
    void SetHost(CNationHost* host) { mHost = host; }

    // Releases every building's display object, last building first; with erase also empties the
    // building lists and the weapon and armour lists.
    void ReleaseAll(bool erase);

    // Stores the index as given; GetCurrentTerritory clamps it when read.
    void SetCurrentTerritory(int32_t index) { mCurrentTerritory = index; }
    // The current territory, clamped to 0..8 (a stored 12 reads as 8, -3 as 0).
    int32_t GetCurrentTerritory() const;
    // The nation's faction index: the faction bit's position (0 for no bit).
    int32_t GetFactionIndex() const;

    // The gifts, replaced whole when the gifts message arrives.
    const WStdList& GetGifts() const { return mGifts; }
    void SetGifts(std::span<const GiftRecord> gifts);
    const GiftRecord* FindGift(int32_t giftId) const;

    // Buildings. A territory index outside 0..8 logs
    // "terrNum >= 0 && terrNum < kMaxTerritories" and yields no list / nothing.
    std::deque<CBuilding>* GetTerritoryBuildings(bool useCurrent, int32_t terrNum);
    CBuilding* FindBuilding(int32_t id);
    // Adds or updates a building from the domain client's record; the building, or null.
    CBuilding* AddBuilding(const BuildingInfo& buildingInfo, bool force);
    void RemoveBuilding(int32_t terrNum, const CBuilding& building);
    // Makes the current territory's display objects and stamps them into gMap.
    void PlaceBuildings();
    // Marks the map under a building's footprint as occupied.
    void StampFootprint(const CBuilding& building) const;
    int32_t CountTerritoryBuildings(int32_t terrNum, int32_t type) const;  // completed
    int32_t CountBuildings(int32_t type) const;
    int32_t CountUndamagedBuildings(int32_t terrNum, int32_t type) const;  // completed, damage 0
    int32_t CountBuildingsOfClass(int32_t terrNum, int32_t type) const;
    int32_t CountAllBuildingsOfClass(int32_t type) const;
    int32_t GetBuildingLimit(int32_t terrNum, int32_t type) const;
    // The eight resource building counters of the record, recounted.
    void CountResourceBuildings();

    // Units and troops.
    UnitInfo* FindUnit(int32_t id);
    int32_t FindUnitIndex(const UnitInfo& unit) const;
    UnitInfo* AddUnit(int32_t unitId, int16_t cardType, int32_t numTroops, int32_t terrNum, const char16_t* name);
    void AddTroops(UnitInfo& unit, int32_t numTroops);
    void RemoveUnit(const UnitInfo& unit);
    void MoveUnit(int32_t unitId, int32_t newTerritory);
    void ResurrectTroop(int32_t cardType);
    TerritoryUnitSummary GetTerritoryUnitSummary(int32_t terrNum) const;
    int32_t GetTotalTroopUpkeep() const;

    // Level, experience and bonuses.
    void SetExperience(int32_t value);
    void SetLevel(int32_t value);
    void SetVillagers(int32_t value);
    // Multipliers 1..11 back to 1.0, then each set upgrade's percentage added to its multiplier.
    void ApplyUpgrades();

private:
    // The territory's buildings for which `counted` holds; 0 for a bad index (logged).
    int32_t CountIf(int32_t terrNum, const std::function<bool(const CBuilding&)>& counted) const;
    int32_t SumOverTerritories(int32_t (CNation::*count)(int32_t, int32_t) const, int32_t type) const;
    TerritoryInfo* Territory(int32_t terrNum);
    const TerritoryInfo* Territory(int32_t terrNum) const;
    CNationHost& Host() const;
    void PlayBuiltAnimation(CBuilding& building, int32_t shownType);
    // Upkeep of one unit's troops; false (logged "card != NULL") without its card.
    static bool TroopUpkeep(const UnitInfo& unit, bool flatForFlagged, int32_t& outUpkeep);

    NationInfo* mNation = nullptr;     // the record worked on; not owned
    WStdList mGifts{sizeof(GiftRecord)}; // GiftRecord items
    int32_t mCurrentTerritory = 0;     // as last set; may lie outside 0..8
    CNationHost* mHost = nullptr;      // not owned
};
