#pragma once
// The sample battle: the skirmish map "maps/skirmish.m2b", its map list and scenario list entries
// and the skirmish itself, "battles/skirmish.txt" (tests/kit/BattleScenarioFile.h), played on it
// by two armies of sample cards.
//
// The map is 40 × 40 playable cells inside the 30-cell margin every ".m2b" carries: cells 30 to
// 69 of the 100 × 100 file grid. Playable cell (u, v) is file cell (u + 30, v + 30), centred on
// world point ((u + 30) · 1000, (v + 30) · 1000). On it: two hills, a pond, a river from edge to
// edge across u 19 to 21 with two fords (v 8 to 10 and v 29 to 31), a wood of blocking doodads
// on the west bank, and the areas 'STRT' (west start), 'RGN0' (east start) and "END".

#include "tools/writers/MapFileWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class MapListWriter;
class ScenarioListWriter;
struct BattleScenario;

constexpr uint32_t kSkirmishMapId = 'SKRM';
// A "P" scenario: one map for the whole battle, its armies on the start areas.
constexpr uint32_t kSkirmishScenarioId = 'PSKR';
// The map list's file name (the loader adds ".m2b").
constexpr const char* kSkirmishMapName = "maps/skirmish";
constexpr const char* kSkirmishScenarioFile = "battle/skirmish.slb";
constexpr const char* kSkirmishBattleFile = "battles/skirmish.txt";
// The tower and the chest the skirmish's server places at the start.
constexpr uint32_t kSkirmishTowerId = 500;
constexpr int32_t kSkirmishChestId = 1;
// The file cell of playable cell 0.
constexpr int kSkirmishOrigin = MapFileWriter::kM2bMargin;
constexpr int kSkirmishSide = 40;
// The wood is made of this doodad list entry ('bldr': whole cells, a 2 × 2 footprint).
constexpr uint8_t kSkirmishWoodDoodadType = 2;
constexpr int kSkirmishWoodFootprint = 2;
// The river's water columns and the ford rows, in playable cells (inclusive).
constexpr int kSkirmishRiverFirstU = 19;
constexpr int kSkirmishRiverLastU = 21;
constexpr int kSkirmishFords[2][2] = {{8, 10}, {29, 31}};

// The sample building types, by type index (the low 8 bits of a building's TYPE): a keep, an
// attacking tower, a gatehouse, 1-cell fillers, the wall pieces 28 to 31 and the ruins (34, one
// variant per faction). The tower's faction variants share a 3-point smoke list.
constexpr int32_t kSampleKeepType = 0;
constexpr int32_t kSampleTowerType = 1;
constexpr int32_t kSampleGatehouseType = 2;
// A 1-cell filler that is the domain's stronghold ('Sthd'), the building the domain's camera
// starts on; the test realm's home territories hold one.
constexpr int32_t kSampleStrongholdType = 4;
constexpr int32_t kSampleFirstWallType = 28;
constexpr int32_t kSampleRuinsType = 34;
constexpr const char* kSampleBuildingList = "buildings/building_list.slb";
constexpr const char* kSampleTowerPoints = "buildings/tower_smoke.wpo";
// A sample type's full hit points: a building reporting them is finished.
constexpr int16_t SampleBuildingFullHitPoints(int32_t type)
{
    if (type == kSampleKeepType)
        return 2000;
    if (type == kSampleTowerType)
        return 800;
    if (type == kSampleGatehouseType)
        return 1200;
    if (type >= kSampleFirstWallType && type < kSampleFirstWallType + 4)
        return 400;
    if (type == kSampleRuinsType)
        return 100;
    return 300;
}

MapFileWriter SkirmishMap();
// The skirmish: both armies, their deployments, orders across the fords, a retreat, and where
// the units should end up.
BattleScenario SkirmishBattle();
// The skirmish map's map list entry.
void AddBattleMaps(MapListWriter& maps);
// The skirmish's scenario list entry.
void AddBattleScenarios(ScenarioListWriter& scenarios);

// Each file with the path the game loads it from: the map, the scenario data file, the
// building list with the tower's point list, and the skirmish (the map and scenario lists are FrontEndLayouts' own).
std::vector<std::pair<std::string, std::vector<uint8_t>>> BattleSampleFiles();
