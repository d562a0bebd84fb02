#pragma once
// What loading a quest into the editor finds beside the scenario file: the map the quest is
// played on and the height map the editor opens for it.
//
// A map list entry names its quest by scenario id (MapListScenarioId); the scenario list entry
// with that id names the quest's data file. The chosen file is the data file name the designer
// picked from the scenario list.

#include <string>
#include <string_view>

class CMapList;
class CScenarioList;

// Map names are kept to this many characters.
constexpr size_t kQuestMapNameLength = 128;

// The file name of the first map, in map list order, whose scenario id is that of a scenario
// entry (the first in list order) whose data file is exactly `chosenFile`; empty when there is
// none.
std::string QuestFindMapName(const CMapList& maps, const CScenarioList& scenarios, std::string_view chosenFile);

// The height map of a map: "rip/" and the map's name whose last three characters become "raw"
// when it has an extension, else with ".raw" added.
std::string QuestRawPath(std::string_view mapName);
