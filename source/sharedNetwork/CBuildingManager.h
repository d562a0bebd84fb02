#pragma once
// The catalogue of building types: type info records with their per-faction variants and point
// lists, stat records and the building script list, from "buildings/building_list.slb" and
// "buildings/script_list.slb"; and the fixed predicates over building type ids that placement,
// demolition and the battle use.
//
// The one instance is gBuildingManager: each game mode's set-up creates and loads it, its
// tear-down calls FreePointLists, deletes it and clears the pointer. Main thread only.

#include "source/sharedNetwork/BuildingTypeInfo.h"
#include "source/sharedNetwork/CScriptList.h"

#include "corvalib/Io/WSlkImage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class WPointList;

class CBuildingManager
{
public:
    // FindTypeIndex's answer for a code that no type carries.
    static constexpr int32_t kNoBuildingType = 255;
    // Counts outside 1 to this are logged; the records load all the same.
    static constexpr int32_t kMaxBuildingTypes = 9998;

    CBuildingManager();
    CBuildingManager(const CBuildingManager&) = delete;
    CBuildingManager& operator=(const CBuildingManager&) = delete;
    virtual ~CBuildingManager();

    // Loads the building file, matches every type to its stat record, loads the variants' point
    // lists ("x.ext" -> "x.wpo", when that file exists) and the script list. Once: later calls
    // return at once. Count mismatches and types without stats are logged and tolerated; a file
    // that cannot be read safely (missing, shorter than its root, a negative count, records or
    // texts past its end) is refused with a log line and leaves no types.
    void Load();
    bool IsLoaded() const { return mLoaded; }

    // buildingStatCount; logs "mBuildings->buildingStatCount == mBuildings->buildingTypeInfoCount"
    // when the counts differ. 0 without a file.
    int32_t GetNumBuildingTypes() const;
    // The type info record of a building type; null for a negative type or one not below
    // buildingTypeInfoCount.
    const BuildingTypeInfo* GetTypeInfo(int8_t type) const;
    // typeId of a type, 0 when out of range; logs "mBuildings" when no file is loaded.
    uint32_t GetTypeId(int8_t type) const;
    // The first type whose typeId is the code; 255, after logging
    // "ERROR: '%s' (building) not available\n", when none or when no file is loaded.
    int32_t FindTypeIndex(uint32_t typeCode) const;
    // The stat record at an index of the stat table; null (logged) outside it.
    const BuildingStats* GetStat(int32_t index) const;
    // The stat record matched to a type info record of this file at load (the first whose id is
    // the type's typeId); null when none matched or the record is not one of this file's.
    const BuildingStats* GetTypeStats(const BuildingTypeInfo* info) const;

    // The first of the type's seven variants whose faction equals the byte, or null.
    static const BuildingVariant* FindFactionVariant(const BuildingTypeInfo* info, uint8_t faction);
    // The point list loaded for a variant of one of this file's types; null when it has none.
    const WPointList* GetVariantPoints(const BuildingVariant* variant) const;

    // Deletes every point list and frees the building file (GetTypeInfo then finds nothing);
    // the loaded flag stays set and the script list stays.
    void FreePointLists();

    // The building script list record with this id (CScriptList::GetScript); null when none.
    const ScriptListEntry* GetScript(int32_t scriptID) const;

    // Building-type predicates.
    static bool IsGroupedType(int32_t type);                // 17 to 27, 35 to 38
    static bool IsType28To31(int32_t type);                 // 28 to 31 (four-cell footprint)
    static bool IsGroupEndType(int32_t type);               // 26, 27, 35 to 38
    // Both in one of {17, 18, 19}, {20, 21, 22}, {23, 24, 25}, {26, 35, 36}, {27, 37, 38}.
    static bool IsSameTypeGroup(int32_t first, int32_t second);
    static bool IsType5Or6Or12(int32_t type);               // 5, 6, 12
    static bool IsPermanentBuildingType(int32_t type);      // 4, 5, 11, 13, 14

private:
    // For each variant, the types whose variant names a point list, in type order.
    using PointListNamers = std::array<std::vector<int32_t>, kNumBuildingVariants>;

    // Fills `namers` in the same walk that checks the records: a walk of its own would stride
    // through the whole file again.
    bool LoadBuildingFile(PointListNamers& namers);
    void MatchStats();
    void LoadPointLists(const PointListNamers& namers);
    // Position of a record in the type table, or -1 when it is not one of its records.
    int32_t IndexOf(const BuildingTypeInfo* info) const;

    WSlkImage mFile;                                    // "buildings/building_list.slb"
    const BuildingListRoot* mBuildings = nullptr;       // its root; null when not loaded or freed
    CScriptList mScripts;                               // "buildings/script_list.slb"
    bool mLoaded = false;
    std::vector<const BuildingStats*> mTypeStats;       // by type; null where no stat matched
    std::vector<std::unique_ptr<WPointList>> mPoints;   // type * kNumBuildingVariants + variant
};

// The same predicate as CBuildingManager::IsType5Or6Or12, for callers without the manager.
bool IsType5Or6Or12(int32_t type);

// The building manager of the current game mode; null outside a mode.
extern CBuildingManager* gBuildingManager;
