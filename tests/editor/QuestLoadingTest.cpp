/*
 * Checks the way from a quest's data file to its map and on to the raw height map's path. Each
 * lookup test but the empty one writes small list files, loads them through the real list classes
 * and then asks for the map. The lookup goes from the data file name to a scenario id, then to a
 * map that carries that id. The last test runs the same chain on the shared sample quest.
 */
#include "source/editor/QuestLoading.h"

#include "source/sharedNetwork/CMapList.h"
#include "source/sharedNetwork/CScenarioList.h"
#include "tests/kit/TestFiles.h"
#include "tools/sampledata/QuestSamples.h"
#include "tools/writers/CampaignListWriter.h"
#include "tools/writers/MapListWriter.h"
#include "tools/writers/ScenarioListWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
MapListWriterEntry Map(const char* file, uint32_t id, uint32_t scenario)
{
    MapListWriterEntry entry;
    entry.mFileName = file;
    entry.mId = id;
    entry.mScenarioId = scenario;
    return entry;
}

// Saves the lists under the paths that the tests' Load calls then read, so it must run before
// them. A failed ASSERT here leaves only this helper; the calling test goes on.
void WriteLists(const std::vector<MapListWriterEntry>& maps, const std::vector<ScenarioListWriterEntry>& scenarios)
{
    MapListWriter mapList;
    for (const auto& map : maps)
        mapList.AddMap(map);
    ScenarioListWriter scenarioList;
    for (const auto& scenario : scenarios)
        scenarioList.AddScenario(scenario);
    ASSERT_TRUE(mapList.Save("maps/map_file_list.slb"));
    ASSERT_TRUE(scenarioList.Save("battle/scenario_list.slb"));
    ASSERT_TRUE(CampaignListWriter().Save("battle/campaign.slb"));
}
} // namespace

TEST(QuestLoading, TheMapIsFoundThroughItsScenarioId)
{
    ScenarioListWriterEntry vale;
    vale.mId = 'QVAL';
    vale.mDataFile = "battle/quest_vale.slb";
    ScenarioListWriterEntry other = vale;
    other.mId = 'QOTH';
    other.mDataFile = "battle/quest_other.slb";
    // The wanted scenario stands second and two maps share its id, so neither taking the first
    // scenario nor taking the last match would pass. The map with scenario 0 must not turn up for
    // names that match nothing.
    WriteLists({Map("maps/plain.m2b", 1, 0), Map("maps/other.m2b", 2, 'QOTH'), Map("maps/vale.m2b", 3, 'QVAL'),
                Map("maps/vale_again.m2b", 4, 'QVAL')},
               {other, vale});
    CMapList maps;
    maps.Load();
    CScenarioList scenarios;
    scenarios.Load();

    const struct
    {
        const char* chosen;
        const char* map;
    } cases[] = {
        {"battle/quest_vale.slb", "maps/vale.m2b"},  // the first map naming it
        {"battle/quest_other.slb", "maps/other.m2b"},
        {"battle/QUEST_VALE.slb", ""},               // compared byte for byte
        {"battle/quest_vale", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuestFindMapName(maps, scenarios, c.chosen), c.map) << c.chosen;

    // The map list entry keeps the id at byte 268.
    const MapListEntry* entry = maps.GetMap(2);
    ASSERT_NE(entry, nullptr);
    uint32_t id = 0;
    // Copying the bytes reads the id without relying on the alignment or type of that spot in the
    // entry.
    std::memcpy(&id, reinterpret_cast<const uint8_t*>(entry) + 268, 4);
    EXPECT_EQ(id, static_cast<uint32_t>('QVAL'));
}

TEST(QuestLoading, NothingIsFoundInEmptyLists)
{
    // Neither list is loaded, so the lookup has to cope with lists that hold nothing at all.
    CMapList maps;
    CScenarioList scenarios;
    EXPECT_EQ(QuestFindMapName(maps, scenarios, "battle/quest_vale.slb"), "");
}

TEST(QuestLoading, LongMapNamesAreKeptTo128Characters)
{
    ScenarioListWriterEntry vale;
    vale.mId = 'QVAL';
    vale.mDataFile = "q.slb";
    // The name has 5 + 200 + 4 = 209 characters. The first 128 are "maps/" and 123 of the x's, so
    // the extension is cut off as well.
    const std::string longName = "maps/" + std::string(200, 'x') + ".m2b";
    WriteLists({Map(longName.c_str(), 1, 'QVAL')}, {vale});
    CMapList maps;
    maps.Load();
    CScenarioList scenarios;
    scenarios.Load();
    EXPECT_EQ(QuestFindMapName(maps, scenarios, "q.slb"), longName.substr(0, 128));
}

TEST(QuestLoading, RawPaths)
{
    // The directory stays under "rip/" and the extension, if there is one, gives way to ".raw". A
    // dot counts only after the last slash: "old.maps/vale" keeps its directory whole.
    const struct
    {
        const char* map;
        const char* raw;
    } cases[] = {
        {"maps/quest_vale.m2b", "rip/maps/quest_vale.raw"},
        {"maps/quest_vale", "rip/maps/quest_vale.raw"},
        {"vale.map", "rip/vale.raw"},
        {"old.maps/vale", "rip/old.maps/vale.raw"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuestRawPath(c.map), c.raw) << c.map;
}

// The sample set holds a quest that loading finds, with the height map it opens.
TEST(QuestLoading, TheSampleQuestIsFound)
{
    MapListWriter mapList;
    AddSampleQuestMap(mapList);
    ASSERT_TRUE(mapList.Save("maps/map_file_list.slb"));
    ScenarioListWriter scenarioList;
    AddSampleQuestScenario(scenarioList);
    ASSERT_TRUE(scenarioList.Save("battle/scenario_list.slb"));
    ASSERT_TRUE(CampaignListWriter().Save("battle/campaign.slb"));
    for (const auto& [path, bytes] : QuestSampleFiles())
        ASSERT_TRUE(WriteWholeFile(path, bytes));
    CMapList maps;
    maps.Load();
    CScenarioList scenarios;
    scenarios.Load();
    const std::string map = QuestFindMapName(maps, scenarios, kSampleQuestFile);
    EXPECT_EQ(map, kSampleQuestMap);
    EXPECT_EQ(QuestRawPath(map), kSampleQuestRaw);
    // An empty result would mean that the path is right but no height map was written there.
    EXPECT_FALSE(ReadFileBytes(kSampleQuestRaw).empty());
}
