/*
 * Turns one table of sample quests into the data the world map needs: map entries, scenario
 * entries, campaigns and a data file per quest. The pieces find each other through values derived
 * from a table row: the quest id, the map id made from it, and the file name from FileOf. A new
 * row therefore reaches all four functions at once, but the three Add functions and
 * QuestMapScenarioFiles have to be used together for the references to resolve.
 */
#include "tools/sampledata/QuestMapSamples.h"

#include "tools/sampledata/BattleSamples.h"
#include "tools/writers/CampaignListWriter.h"
#include "tools/writers/MapListWriter.h"
#include "tools/writers/ScenarioDataWriter.h"
#include "tools/writers/ScenarioListWriter.h"

#include <cctype>

// The last value is the id of the quest this one is linked to, or 0 for none, and must name
// another row. Ids and names both have to be unique, since the names become file names.
const SampleMapQuest kSampleMapQuests[8] = {
    {'QBAN', "Bandit Camp", 0x00, 60, 90, 50, 50, 0},
    {'QONE', "Lost Caravan", 0x08, 60, 90, 52, 0, 0},     // shares the bandits' cell
    {'QFOR', "Forest Keep", 0x00, 68, 86, 55, 100, 'QBAN'},  // starts once the bandits are beaten
    {'QHER', "Dragon Lair", 0x20, 75, 95, 60, 0, 0},
    {'QSTO', "First Steps", 0x40, 50, 84, 50, 0, 0},
    {'QPVP', "Border Feud", 0x80, 82, 80, 55, 0, 0},
    {'QTER', "Claim the Hills", 0x02, 54, 97, 50, 0, 0},
    {'QRCH', "Rich Pickings", 0x00, 90, 88, 50, 100000, 0}, // costs more than any nation holds
};

namespace
{
// "Lost Caravan" becomes "battle/mapquest_lost_caravan.slb". The cast to unsigned char is needed
// because std::tolower is undefined for negative values other than EOF.
std::string FileOf(const SampleMapQuest& quest)
{
    std::string name = "battle/mapquest_";
    for (const char* c = quest.mName; *c != '\0'; ++c)
        name += *c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return name + ".slb";
}
} // namespace

void AddQuestMapMaps(MapListWriter& maps)
{
    for (const SampleMapQuest& quest : kSampleMapQuests)
    {
        MapListWriterEntry entry;
        entry.mFileName = kSkirmishMapName;  // every quest is fought on the sample battle's map
        // Flips the bit that separates upper from lower case in the first letter, 0x51 to 0x71.
        // QuestMapScenarioFiles repeats the same step for mMap, and the two must match.
        entry.mId = quest.mId ^ 0x20000000u; // 'qBAN': the map of quest 'QBAN'
        entry.mMapData[3] = 1;               // not a home city
        entry.mScenarioId = quest.mId;
        entry.mWorldCell = std::array<int16_t, 2>{quest.mCellX, quest.mCellY};
        maps.AddMap(entry);
    }
}

void AddQuestMapScenarios(ScenarioListWriter& scenarios)
{
    for (const SampleMapQuest& quest : kSampleMapQuests)
    {
        ScenarioListWriterEntry entry;
        entry.mId = quest.mId;
        // The same call names the file in QuestMapScenarioFiles, so the entry points at the data
        // built there.
        entry.mDataFile = FileOf(quest);
        entry.mTextNamespace = std::string("Gui.Quest Texts.") + quest.mName;
        entry.mFlags = quest.mFlags;
        entry.mKind = 2;
        scenarios.AddScenario(entry);
    }
}

void AddQuestMapCampaigns(CampaignListWriter& campaigns)
{
    for (const SampleMapQuest& quest : kSampleMapQuests)
        campaigns.AddCampaign(quest.mId);
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> QuestMapScenarioFiles()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const SampleMapQuest& quest : kSampleMapQuests)
    {
        ScenarioDataWriter writer;
        ScenarioDataValues values;
        // The lower bound comes from the table, the upper one is 200 for each quest, so a level
        // value above 200 would leave an empty range.
        values.mPlayerCPmin = quest.mLevelValue;
        values.mPlayerCPmax = 200;
        values.mMapType = 1;
        values.mMap = quest.mId ^ 0x20000000u;
        values.mReward[0] = 100;
        values.mCost[0] = quest.mGoldCost;
        writer.SetValues(values);
        // Only "Forest Keep" gets here, with 'QBAN' as its mNeeds; the other quests are written
        // with their values alone.
        if (quest.mNeeds != 0)
        {
            // Always met (done 0 times or more): it links the blips so the chain is drawn.
            writer.AddRecord(ScenarioDataWriter::kRequirements,
                             ScenarioRequirement{0, static_cast<int32_t>(quest.mNeeds), 0, 0, 0, 0, 0});
            writer.AddRecord(ScenarioDataWriter::kDependencies, ScenarioDependency{0, -1, 0, 0, 0});
            writer.AddRecord(ScenarioDataWriter::kDependencies,
                             ScenarioDependency{0, static_cast<int32_t>(quest.mNeeds), 1, 0, 0});
        }
        files.emplace_back(FileOf(quest), writer.Build());
    }
    return files;
}
