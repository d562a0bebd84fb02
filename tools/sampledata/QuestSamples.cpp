/*
 * Builds the sample quest in memory: its scenario, its height map and the definitions that give
 * names to values. QuestSampleFiles turns these three into path and byte pairs, while two more
 * functions add the quest's entries to a map list and a scenario list that the caller owns. The
 * parts are tied together by ids: kSampleQuestId links the two list entries, 'VALE' links the
 * scenario to its map, and the definitions repeat values used in the scenario, so a change to one
 * of them has to be made on both sides.
 */
#include "tools/sampledata/QuestSamples.h"

#include "tools/writers/MapFileWriter.h"
#include "tools/writers/MapListWriter.h"
#include "tools/writers/ScenarioListWriter.h"

namespace
{
// Gives each action the same regions, timer, count and tier, so the sample records differ just in
// the four arguments. The empty braces zero whatever is not set here.
ScenarioActionFields Action(uint32_t action, uint32_t unit, uint32_t target, uint32_t type)
{
    ScenarioActionFields fields{};
    fields.mAction = action;
    fields.mUnitID = unit;
    fields.mTargetID = target;
    fields.mRegion[0] = 'RGN1';
    fields.mRegion[1] = 'RGN2';
    fields.mType = type;
    fields.mTimer = 30;
    fields.mCount = 2;
    fields.mTier = 1;
    return fields;
}

// The text goes to the writer beside the record, not inside it; an empty text is passed on as it
// is.
void AddAction(ScenarioDataWriter& writer, ScenarioDataWriter::List list, const ScenarioActionFields& fields,
               const std::string& text)
{
    ScenarioAction record{};
    record.mFields = fields;
    writer.AddRecord(list, record, text);
}
} // namespace

// Fills the general values and then at least one record per list. The numbers differ from field to
// field in most places, so a mixed-up field shows in the editor.
ScenarioDataWriter SampleQuestScenario()
{
    ScenarioDataWriter writer;
    ScenarioDataValues values;
    values.mPlayerCPmin = 10;
    values.mPlayerCPmax = 200;
    values.mMapType = 1;
    values.mEnemyCPmultiplier[1] = 1.5f;
    values.mEnemyLevelMultiplier[2] = 0.75f;
    values.mMap = 'VALE';
    values.mReward[0] = 150;
    values.mReward[5] = 2;
    values.mRewardType = 1;
    values.mTimeLimit = 600;
    values.mTimeResponse = 2;
    values.mCost[0] = 100;
    values.mCost[3] = 25;
    writer.SetValues(values);

    // The definitions call 50 "Novice" but have no name for the 80 below, so the editor meets both
    // a named and an unnamed number. Likewise -1 stands where the second record has 'QOLD'.
    ScenarioRequirement requirement{50, -1, 1, 16, 0, 0, 0};
    writer.AddRecord(ScenarioDataWriter::kRequirements, requirement);
    requirement = {80, 'QOLD', 2, 1 | 4, 8, 1, 2};
    writer.AddRecord(ScenarioDataWriter::kRequirements, requirement);

    writer.AddRecord(ScenarioDataWriter::kDependencies, ScenarioDependency{20, -1, 0, 1, 3});
    writer.AddRecord(ScenarioDataWriter::kDependencies, ScenarioDependency{0, 'QOLD', 1, 0, 0});

    AddAction(writer, ScenarioDataWriter::kAiActions, Action(3, 'ogre', 'keep', 5), "The ogres march on the keep");
    // This record covers the other cases: a type given as a four-character code and no text.
    AddAction(writer, ScenarioDataWriter::kAiActions, Action(4, 'wolf', 'farm', 'HUNT'), "");

    AiEvent event{};
    event.mFields.mEventID = 1;
    event.mFields.mEventUnitID = 'ogre';
    event.mFields.mEventRegionID = 'RGN1';
    event.mFields.mEventAction = 2;
    event.mFields.mUnitID = 'hero';
    event.mFields.mTargetID = 'keep';
    event.mFields.mRegion[0] = 'RGN2';
    // 11 is the value the definitions name "Berserk".
    event.mFields.mType = 11;
    event.mFields.mTimer = 10;
    writer.AddRecord(ScenarioDataWriter::kAiEvents, event, "The ogres are coming!");

    AddAction(writer, ScenarioDataWriter::kVictoryConditions, Action(1, 'ogre', 0, 7), "Drive off the ogres");
    AddAction(writer, ScenarioDataWriter::kFailureConditions, Action(2, 'hero', 0, 'DEAD'), "The hero falls");

    // The first chest refers to the loot table 'LOT1', which is added below under the same id; the
    // second has 0 in that place.
    writer.AddRecord(ScenarioDataWriter::kChestItems, ChestItem{'CHS1', 100, 0, 0, 0, 0, 'LOT1', 0});
    writer.AddRecord(ScenarioDataWriter::kChestItems, ChestItem{'CHS2', 0, 50, 50, 0, 1, 0, 3});

    writer.AddLootTable('LOT1', {LootItem{1, 3, 10, 20, 0, 0, 60}, LootItem{2, 4, 20, 30, 1, 2, 40}});
    return writer;
}

// Holds "[table::field]" headers, each followed by "name = value" lines. The values match the
// scenario's: "Attack = 3" is the first action's number and "Small Purse = 150" is mReward[0]. The
// last gold header has no table name before its "::".
std::string SampleQuestDefines()
{
    return "[requirement::playerCPReq]\r\n"
           "Novice = 50\r\n"
           "[requirement::questID]\r\n"
           "Old Quest = QOLD\r\n"
           "[ai_action::action]\r\n"
           "Attack = 3\r\n"
           "Patrol = 4\r\n"
           "[ai_action::unitID]\r\n"
           "Ogre = ogre\r\n"
           "[ai_action::region#]\r\n"
           "North Gate = RGN1\r\n"
           "[ai_action::type_BH]\r\n"
           "Berserk = 11\r\n"
           "[ai_event::type]\r\n"
           "Hunt = HUNT\r\n"
           "[ai_event::eventRegionId]\r\n"
           "North Gate = RGN1\r\n"
           "[endCondition::type]\r\n"
           "Kill All = 7\r\n"
           "[dependency::questID_d]\r\n"
           "Old Quest = QOLD\r\n"
           "[::rewardGold]\r\n"
           "Small Purse = 150\r\n"
           "[chestItems::chestLootTableID]\r\n"
           "VALE1 = LOT1\r\n"
           "[chestItems::ChestRewardGold]\r\n"
           "LOOT1 = 100\r\n";
}

void AddSampleQuestMap(MapListWriter& maps)
{
    MapListWriterEntry entry;
    entry.mFileName = kSampleQuestMap;
    // The same id as the scenario's mMap.
    entry.mId = 'VALE';
    entry.mScenarioId = kSampleQuestId;
    entry.mMapData[3] = 1; // not a home city
    entry.mWorldCell = std::array<int16_t, 2>{66, 93};
    maps.AddMap(entry);
}

void AddSampleQuestScenario(ScenarioListWriter& scenarios)
{
    ScenarioListWriterEntry entry;
    entry.mId = kSampleQuestId;
    entry.mDataFile = kSampleQuestFile;
    entry.mTitle = "The Vale";
    scenarios.AddScenario(entry);
}

// Serialises the scenario, then the heights, then the definitions. Paths come from the header's
// constants, so code that opens the quest and code that builds it agree.
std::vector<std::pair<std::string, std::vector<uint8_t>>> QuestSampleFiles()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    files.emplace_back(kSampleQuestFile, SampleQuestScenario().Build());
    MapFileWriter map(MapFileWriter::kRawSide, MapFileWriter::kRawSide);
    map.FillHeight(0);
    // Raises a ridge of twenty points, 10 to 29, to height 4 on otherwise flat ground.
    for (int i = 10; i < 30; ++i)
        map.SetHeight(i, 20, 4);
    files.emplace_back(kSampleQuestRaw, map.BuildRaw());
    const std::string defines = SampleQuestDefines();
    // Copies the characters alone, without a terminating zero.
    files.emplace_back(kSampleDefinesFile, std::vector<uint8_t>(defines.begin(), defines.end()));
    return files;
}
