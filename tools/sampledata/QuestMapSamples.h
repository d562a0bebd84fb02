#pragma once
// The quests of the sample world map: one of each kind on sample map entries' grid cells, two
// sharing a cell, a chain whose second quest needs the first done, quests at levels 1 to 3, each
// with its scenario file, campaign entry and texts ("Gui.Quest Texts.<name>").

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CampaignListWriter;
class MapListWriter;
class ScenarioListWriter;

struct SampleMapQuest
{
    uint32_t mId;
    const char* mName;      // its text namespace under "Gui.Quest Texts."
    uint32_t mFlags;        // kind bits
    int16_t mCellX;
    int16_t mCellY;
    uint16_t mLevelValue;   // the scenario's own level value (quest level (v - 45) / 5)
    uint32_t mGoldCost;
    uint32_t mNeeds;        // a quest that must be done first (start requirement), 0: none
};
extern const SampleMapQuest kSampleMapQuests[8];

void AddQuestMapMaps(MapListWriter& maps);
void AddQuestMapScenarios(ScenarioListWriter& scenarios);
void AddQuestMapCampaigns(CampaignListWriter& campaigns);
std::vector<std::pair<std::string, std::vector<uint8_t>>> QuestMapScenarioFiles();
