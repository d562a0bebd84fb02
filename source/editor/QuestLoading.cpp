/*
 * Finds the map a quest is played on and derives the path of its height map. The search joins two
 * lists: each map gives a scenario id, and the scenario entry with that id must name the chosen
 * data file.
 */
#include "source/editor/QuestLoading.h"

#include "source/sharedNetwork/CMapList.h"
#include "source/sharedNetwork/CScenarioList.h"

#include <algorithm>
#include <cstring>

std::string QuestFindMapName(const CMapList& maps, const CScenarioList& scenarios, std::string_view chosenFile)
{
    const ScenarioListFile* list = scenarios.GetList();
    // Without a loaded list the count is 0, so the inner loop never touches the null pointer.
    const int scenarioCount = list ? scenarios.GetScenarioCount() : 0;
    for (int m = 0; m < maps.GetNumMaps(); ++m)
    {
        const MapListEntry* map = maps.GetMap(m);
        if (!map)
            continue;
        const uint32_t scenarioId = MapListScenarioId(*map);
        for (int s = 0; s < scenarioCount; ++s)
        {
            const ScenarioEntry& entry = list->mEntries[static_cast<size_t>(s)];
            if (entry.mId != scenarioId || !entry.mDataFile || entry.mDataFile.Get() != chosenFile)
                continue;
            // The name field may be filled to its end without a terminator, so the length is
            // bounded by the field.
            const size_t length = strnlen(map->mFileName, sizeof(map->mFileName));
            return std::string(map->mFileName, std::min(length, kQuestMapNameLength));
        }
    }
    return {};
}

std::string QuestRawPath(std::string_view mapName)
{
    const size_t dot = mapName.rfind('.');
    const size_t slash = mapName.rfind('/');
    // A dot before the last slash belongs to a folder: "v1.0/hill" becomes "rip/v1.0/hill.raw",
    // while "maps/hill.m2b" becomes "rip/maps/hill.raw".
    const bool hasExtension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    std::string name(mapName);
    if (hasExtension && name.size() >= 3)
        name.replace(name.size() - 3, 3, "raw");
    else
        name += ".raw";
    return "rip/" + name;
}
