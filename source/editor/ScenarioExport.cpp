/*
 * Turns a scenario into SYLK text in memory and then saves it in one call. ScenarioExportWrite
 * calls ScenarioExportBuild, which first refuses texts that would break a record and then fills
 * one SheetWriter: a fixed header, the single values at fixed rows, and the lists from row 44
 * down. The writers share the sheet's text and its running row, so the order of calls is the order
 * of the rows. Nothing reaches the disk unless the whole sheet was built.
 */
#include "source/editor/ScenarioExport.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace
{
// The row right below the separator in row 43. WriteValues fills rows 15 to 41, so a value added
// there moves towards the separator and must not reach it.
constexpr int kFirstListRow = 44;
// Written in this order to rows 4 to 7, between the header and begin_data in row 11.
constexpr const char* kIncludes[] = {"rip/battle/scenario_defs.slk", "rip/include/card_enum.h",
                                     "rip/battle/scenario_list_defs.slk", "rip/cards/boss_types.slk"};

// Callers widen with int64_t{...}: a bare int converts equally well to this overload and to the
// float one, so the call would not compile. Widening also keeps a uint32_t such as 4294967295
// positive.
std::string Number(int64_t value)
{
    // The longest value, the lowest int64_t, takes 20 characters. to_chars writes no terminator,
    // so the string is cut at result.ptr.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

std::string Number(float value)
{
    // Six significant digits with sign, point and exponent, as in -1.23457e-38, take 12
    // characters, so the conversion cannot run out of room.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

// Collects the SYLK records. An F record moves the current cell and the C record after it fills
// that cell, so each Constant depends on the position set just before it.
class SheetWriter
{
public:
    void Line(std::string_view text)
    {
        mText.append(text);
        mText.append("\r\n");
    }
    void Constant(std::string_view text)
    {
        mText.append("C;K\"");
        mText.append(text);
        mText.append("\"\r\n");
    }
    // Sets both row and column. Value sets the column alone and stays in the row of the last
    // Label, so every row has to begin with a Label.
    void Label(int row, int column, std::string_view text)
    {
        Line("F;Y" + Number(int64_t{row}) + ";X" + Number(int64_t{column}));
        Constant(text);
    }
    void Value(int column, std::string_view text)
    {
        Line("F;X" + Number(int64_t{column}));
        Constant(text);
    }
    // Adds quotes that belong to the cell's content, inside those Constant puts round every cell:
    // abc becomes C;K""abc"".
    void TextValue(int column, std::string_view text) { Value(column, "\"" + std::string(text) + "\""); }

    // One field of a list entry: the entry's name before its first field, in `column` - 1.
    void Field(std::string_view entryName, std::string_view label, const std::string& value, int column = 4)
    {
        // With the default column the first field of a requirement gives, in row 44, "requirement"
        // in column 3, "playerCPReq" in 4 and its value in 5. The next field starts at column 4 of
        // row 45, leaving column 3 empty.
        if (!entryName.empty())
        {
            Label(mRow, column - 1, entryName);
            Value(column, label);
        }
        else
        {
            Label(mRow, column, label);
        }
        Value(column + 1, value);
        ++mRow;
    }

    std::string mText;
    // The next free list row. It lives in the sheet and not in the entry, so entries follow each
    // other without gaps or overlaps.
    int mRow = kFirstListRow;
};

// Writes the fields of one entry in order; the first carries the entry's name.
class EntryWriter
{
public:
    // Keeps a reference to the sheet and a view of the name, so both must outlive the writer; the
    // callers pass string literals.
    EntryWriter(SheetWriter& sheet, std::string_view name, int column = 4) : mSheet(sheet), mName(name), mColumn(column)
    {
    }
    void Field(std::string_view label, const std::string& value)
    {
        mSheet.Field(mName, label, value, mColumn);
        // Cleared after the first field, so SheetWriter::Field takes its nameless branch for the
        // rest of the entry.
        mName = {};
    }
    void Unsigned(std::string_view label, uint32_t value) { Field(label, Number(int64_t{value})); }
    void Signed(std::string_view label, int32_t value) { Field(label, Number(int64_t{value})); }
    void Text(std::string_view label, const std::string& text) { Field(label, "\"" + text + "\""); }

private:
    SheetWriter& mSheet;
    std::string_view mName;
    int mColumn;
};

// Writes one value a row from row 15, label in column 3 and value in column 4. The rows come from
// a counter alone, so inserting a value shifts all those below it.
void WriteValues(SheetWriter& sheet, const ScenarioDataValues& v)
{
    int row = 15;
    // The only place that advances the row; it captures by reference so that the count carries
    // over from one call to the next.
    const auto put = [&](const char* label, const std::string& value) {
        sheet.Label(row, 3, label);
        sheet.Value(4, value);
        ++row;
    };
    put("playerCPmin", Number(int64_t{v.mPlayerCPmin}));
    put("playerCPmax", Number(int64_t{v.mPlayerCPmax}));
    put("mapType", Number(int64_t{v.mMapType}));
    put("enemyCPmultiplier", Number(v.mEnemyCPmultiplier[0]));
    put("enemyCPmultiplier2", Number(v.mEnemyCPmultiplier[1]));
    put("enemyCPmultiplier3", Number(v.mEnemyCPmultiplier[2]));
    put("enemyLevelMultiplier", Number(v.mEnemyLevelMultiplier[0]));
    put("enemyLevelMultiplier2", Number(v.mEnemyLevelMultiplier[1]));
    put("enemyLevelMultiplier3", Number(v.mEnemyLevelMultiplier[2]));
    put("map", Number(int64_t{v.mMap}));
    constexpr const char* kRewards[] = {"rewardGold", "rewardWood", "rewardStone",
                                        "rewardFood", "rewardFavor", "rewardShard"};
    for (int i = 0; i < 6; ++i)
        put(kRewards[i], Number(int64_t{v.mReward[i]}));
    put("rewardType", Number(int64_t{v.mRewardType}));
    put("rewardSpecial", Number(int64_t{v.mRewardSpecial}));
    put("timeLimit", Number(int64_t{v.mTimeLimit}));
    put("timeResponse", Number(int64_t{v.mTimeResponse}));
    put("lootTableID", Number(int64_t{v.mLootTableId}));
    constexpr const char* kCosts[] = {"goldCost", "woodCost", "stoneCost", "foodCost", "favorCost", "shardCost"};
    for (int i = 0; i < 6; ++i)
        put(kCosts[i], Number(int64_t{v.mCost[i]}));
}

// Numbers the slots from 1, so regions[0] becomes "region1". The word is passed in because AI
// events spell it "Region" while actions and conditions spell it "region".
void WriteRegions(EntryWriter& entry, const char* word, const uint32_t (&regions)[kScenarioRegionSlots])
{
    for (int i = 0; i < kScenarioRegionSlots; ++i)
        entry.Unsigned(std::string(word) + Number(int64_t{i + 1}), regions[i]);
}

// action .. count, and Tier when `withTier`.
void WriteActionFields(EntryWriter& entry, const ScenarioActionFields& f, bool withTier)
{
    entry.Unsigned("action", f.mAction);
    entry.Unsigned("unitID", f.mUnitID);
    entry.Unsigned("targetID", f.mTargetID);
    WriteRegions(entry, "region", f.mRegion);
    entry.Unsigned("type", f.mType);
    entry.Unsigned("timer", f.mTimer);
    entry.Unsigned("count", f.mCount);
    if (withTier)
        entry.Unsigned("Tier", f.mTier);
}

// Records are separated by line ends, so a CR or LF inside a cell would make the rest of the text
// read as a new record.
bool EndsRecord(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// Writes the lists in a fixed order with a new EntryWriter for each entry, which is what makes the
// entry's name appear again. An empty list leaves no row at all.
void WriteLists(SheetWriter& sheet, const ScenarioDataModel& s)
{
    for (const ScenarioRequirement& r : s.mRequirements)
    {
        EntryWriter entry(sheet, "requirement");
        entry.Unsigned("playerCPReq", r.mPlayerCPReq);
        entry.Signed("questID", r.mQuestID);
        entry.Signed("tier", r.mTier);
        entry.Unsigned("ExcFactionID", r.mExcFactionID);
        entry.Unsigned("ReqFactionID", r.mReqFactionID);
        entry.Signed("ReqTier1", r.mReqTier1);
        entry.Signed("ReqTier2", r.mReqTier2);
    }
    for (const ScenarioDependency& d : s.mDependencies)
    {
        EntryWriter entry(sheet, "dependency");
        entry.Unsigned("playerCPReq", d.mPlayerCPReq);
        entry.Signed("questID_d", d.mQuestID_d);
        entry.Signed("tier", d.mTier);
        entry.Signed("ReqTier1", d.mReqTier1);
        entry.Signed("ReqTier2", d.mReqTier2);
    }
    for (const ScenarioActionEntry& a : s.mAiActions)
    {
        EntryWriter entry(sheet, "ai_action");
        WriteActionFields(entry, a.mFields, true);
        // An empty text gets no row, so the entry is one row shorter and the next one moves up.
        if (!a.mText.empty())
            entry.Text("text", a.mText);
    }
    for (const AiEventEntry& e : s.mAiEvents)
    {
        const AiEventFields& f = e.mFields;
        EntryWriter entry(sheet, "ai_event");
        entry.Unsigned("eventID", f.mEventID);
        entry.Unsigned("eventUnitID", f.mEventUnitID);
        entry.Unsigned("eventRegionID", f.mEventRegionID);
        entry.Unsigned("eventAction", f.mEventAction);
        entry.Unsigned("eventTier", f.mEventTier);
        entry.Unsigned("UnitID", f.mUnitID);
        entry.Unsigned("TargetID", f.mTargetID);
        WriteRegions(entry, "Region", f.mRegion);
        entry.Unsigned("type", f.mType);
        entry.Unsigned("timer", f.mTimer);
        entry.Unsigned("count", f.mCount);
        entry.Unsigned("Tier", f.mTier);
        if (!e.mTriggerText.empty())
            entry.Text("triggerText", e.mTriggerText);
        entry.Unsigned("bDone", e.mDone ? 1 : 0);
    }
    for (const ScenarioActionEntry& c : s.mVictoryConditions)
    {
        EntryWriter entry(sheet, "victoryCondition");
        WriteActionFields(entry, c.mFields, false);
    }
    for (const ScenarioActionEntry& c : s.mFailureConditions)
    {
        EntryWriter entry(sheet, "failureCondition");
        WriteActionFields(entry, c.mFields, false);
    }
    for (const ChestItem& c : s.mChestItems)
    {
        EntryWriter entry(sheet, "chestItems");
        entry.Unsigned("chestID", c.mChestID);
        entry.Signed("ChestRewardGold", c.mChestRewardGold);
        entry.Signed("ChestRewardWood", c.mChestRewardWood);
        entry.Signed("ChestRewardStone", c.mChestRewardStone);
        entry.Signed("ChestRewardFood", c.mChestRewardFood);
        entry.Signed("ChestRewardShard", c.mChestRewardShard);
        entry.Unsigned("chestLootTableID", c.mChestLootTableID);
        entry.Unsigned("lootVariance", c.mLootVariance);
    }
    for (const LootTableEntry& table : s.mLootTables)
    {
        EntryWriter entry(sheet, "loot_table");
        entry.Unsigned("lootID", table.mLootId);
        // The items use their own writer on the same sheet and so continue below the lootID row,
        // one column to the right: name in 4, label in 5, value in 6. A table without items is
        // just its lootID row.
        for (const LootItem& item : table.mItems)
        {
            EntryWriter row(sheet, "loot_item", 5);
            row.Unsigned("qualityRangeMin", item.mQualityRangeMin);
            row.Unsigned("qualityRangeMax", item.mQualityRangeMax);
            row.Unsigned("matRangeMin", item.mMatRangeMin);
            row.Unsigned("matRangeMax", item.mMatRangeMax);
            row.Unsigned("specialRangeMin", item.mSpecialRangeMin);
            row.Unsigned("specialRangeMax", item.mSpecialRangeMax);
            row.Unsigned("lootWeight", item.mLootWeight);
        }
    }
}

// The first text that would end its record, as "list entry N"; empty when none does.
std::string FindBrokenText(const ScenarioDataModel& s)
{
    // Only the texts WriteLists puts into the sheet are checked. Actions come before events, so a
    // bad action is the one reported when both lists hold one.
    for (size_t i = 0; i < s.mAiActions.size(); ++i)
        if (EndsRecord(s.mAiActions[i].mText))
            return "ai_action entry " + Number(static_cast<int64_t>(i + 1));
    for (size_t i = 0; i < s.mAiEvents.size(); ++i)
        if (EndsRecord(s.mAiEvents[i].mTriggerText))
            return "ai_event entry " + Number(static_cast<int64_t>(i + 1));
    return {};
}
} // namespace

bool ScenarioExportBuild(const ScenarioDataModel& scenario, std::string& outSheet, std::string& outError)
{
    // Cleared first, so after a success no earlier message is left. A refusal returns before
    // outSheet is assigned, which keeps the caller's old content.
    outError.clear();
    const std::string broken = FindBrokenText(scenario);
    if (!broken.empty())
    {
        outError = "The scenario was not exported: the text of " + broken + " holds a line break.";
        return false;
    }
    SheetWriter sheet;
    sheet.Line("ID;PWXL;N;E");
    sheet.Label(1, 2, "//rip to:");
    sheet.Value(3, "rip/battle");
    sheet.Label(2, 2, "// Kill All");
    int row = 4;
    for (const char* include : kIncludes)
    {
        sheet.Label(row++, 2, "#include");
        sheet.TextValue(3, include);
    }
    sheet.Label(11, 2, "begin_data");
    const std::string separator(100, '/');
    // Gives the row only; the column stays at the 2 set for begin_data.
    sheet.Line("F;Y13");
    sheet.Constant(separator);
    WriteValues(sheet, scenario.mValues);
    sheet.Label(43, 2, separator);
    sheet.mRow = kFirstListRow;
    WriteLists(sheet, scenario);
    // Leaves one empty row after the last entry. Without any list entries mRow is still 44 and
    // end_data lands in row 45.
    sheet.Label(sheet.mRow + 1, 2, "end_data");
    sheet.Line("E");
    outSheet = std::move(sheet.mText);
    return true;
}

std::string ScenarioExportPath(std::string_view scenarioName)
{
    return "rip/" + std::string(scenarioName) + ".slk";
}

bool ScenarioExportWrite(const ScenarioDataModel& scenario, std::string_view scenarioName)
{
    std::string sheet;
    std::string error;
    if (!ScenarioExportBuild(scenario, sheet, error))
    {
        LogMessage("%s\n", error.c_str());
        ShowDebugMessage("%s", error.c_str());
        return false;
    }
    const std::string path = ScenarioExportPath(scenarioName);
    // SaveFile takes a 32-bit length, so the size is tested first and a larger sheet is never
    // cast. Any result but 0 counts as a failed write.
    if (sheet.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ||
        WFile::SaveFile(path.c_str(), sheet.data(), static_cast<int32_t>(sheet.size()), true) != 0)
    {
        LogMessage("The scenario could not be written to %s.\n", path.c_str());
        ShowDebugMessage("The scenario could not be written to %s.", path.c_str());
        return false;
    }
    return true;
}
