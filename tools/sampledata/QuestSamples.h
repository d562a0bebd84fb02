#pragma once
// The sample quest the editor opens: its scenario data file (every list filled), the scenario
// list naming it, a map list entry whose scenario id is the quest's, the map's ".raw" height map,
// and the editor's definitions "rip/battle/defines.sdl" with a name table of each kind.

#include "tools/writers/ScenarioDataWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class MapListWriter;
class ScenarioListWriter;

constexpr uint32_t kSampleQuestId = 'QVAL';
constexpr const char* kSampleQuestFile = "battle/quest_vale.slb";
constexpr const char* kSampleQuestMap = "maps/quest_vale.m2b";
// Where the editor finds the quest map's heights: the map's name with "raw" for its extension.
constexpr const char* kSampleQuestRaw = "rip/maps/quest_vale.raw";
constexpr const char* kSampleDefinesFile = "rip/battle/defines.sdl";

// The quest scenario with one or more records in every list, texts included.
ScenarioDataWriter SampleQuestScenario();
// The definitions file's text (CR LF lines).
std::string SampleQuestDefines();
// Adds the quest's map to the map list.
void AddSampleQuestMap(MapListWriter& maps);
// Adds the quest to the scenario list.
void AddSampleQuestScenario(ScenarioListWriter& scenarios);
// Each file with the path the game loads it from (the map and scenario lists are FrontEndLayouts'
// own).
std::vector<std::pair<std::string, std::vector<uint8_t>>> QuestSampleFiles();
