/*
 * Checks the SYLK sheet that ScenarioExport makes from a scenario, down to the exact text.
 * ScenarioExportBuild returns the sheet as a string, and ScenarioExportWrite puts the same text
 * into the rip folder as an .slk file. An empty scenario is compared with a complete golden sheet;
 * the other tests look for pieces of the sheet or count its rows, measured against that empty one.
 * In the sheet an F record moves to a row (Y) and column (X), and the C record after it gives the
 * cell's value. A row number is written once, and further cells of that row give only their
 * column.
 */
#include "source/editor/ScenarioExport.h"

#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <sstream>

namespace
{
// A failed build is reported with its error text but does not end the test, since an EXPECT is
// used. The caller then goes on with an empty sheet.
std::string Build(const ScenarioDataModel& model)
{
    std::string sheet;
    std::string error;
    EXPECT_TRUE(ScenarioExportBuild(model, sheet, error)) << error;
    return sheet;
}

// The sheet's lines without their CR LF; fails when a line ends any other way.
std::vector<std::string> Lines(const std::string& sheet)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < sheet.size())
    {
        // The split is made at CR LF pairs, so an LF still inside a line had no CR before it.
        const size_t end = sheet.find("\r\n", start);
        if (end == std::string::npos)
        {
            ADD_FAILURE() << "last line without CR LF";
            // Leaving the loop is needed: npos plus 2 wraps round to 1, and the search would start
            // over without end.
            break;
        }
        lines.push_back(sheet.substr(start, end - start));
        EXPECT_EQ(lines.back().find('\n'), std::string::npos) << "bare LF in " << lines.back();
        // Steps over the CR and the LF.
        start = end + 2;
    }
    return lines;
}

// Rows a list adds: the row of the "end_data" label less the 45 of an empty scenario.
int ListRows(const ScenarioDataModel& model)
{
    const std::vector<std::string> lines = Lines(Build(model));
    // Starts at 1 because the line before is read.
    for (size_t i = 1; i < lines.size(); ++i)
        if (lines[i] == "C;K\"end_data\"")
            return std::stoi(lines[i - 1].substr(3)) - 45;
    ADD_FAILURE() << "no end_data";
    return -1;
}

// The value written beside a label in the scalar rows.
std::string ScalarValue(const std::string& sheet, const std::string& label)
{
    const std::vector<std::string> lines = Lines(sheet);
    for (size_t i = 0; i + 2 < lines.size(); ++i)
        if (lines[i] == "C;K\"" + label + "\"" && lines[i + 1] == "F;X4")
            return lines[i + 2];
    // Matches no C record, so a missing label fails the comparison and shows up in its message.
    return "(missing)";
}

// The full sheet of a default model. Rows that hold nothing are skipped, as between 7 and 11. The
// six multipliers default to 1 and the other scalars to 0. List entries start at row 44 and push
// "end_data" down from row 45 by as many rows as they take. Included paths have a second pair of
// quotes, as texts do.
const char* const kEmptyGolden =
    "ID;PWXL;N;E\r\n"
    "F;Y1;X2\r\nC;K\"//rip to:\"\r\nF;X3\r\nC;K\"rip/battle\"\r\n"
    "F;Y2;X2\r\nC;K\"// Kill All\"\r\n"
    "F;Y4;X2\r\nC;K\"#include\"\r\nF;X3\r\nC;K\"\"rip/battle/scenario_defs.slk\"\"\r\n"
    "F;Y5;X2\r\nC;K\"#include\"\r\nF;X3\r\nC;K\"\"rip/include/card_enum.h\"\"\r\n"
    "F;Y6;X2\r\nC;K\"#include\"\r\nF;X3\r\nC;K\"\"rip/battle/scenario_list_defs.slk\"\"\r\n"
    "F;Y7;X2\r\nC;K\"#include\"\r\nF;X3\r\nC;K\"\"rip/cards/boss_types.slk\"\"\r\n"
    "F;Y11;X2\r\nC;K\"begin_data\"\r\n"
    "F;Y13\r\nC;K\"////////////////////////////////////////////////////////////////////////////////////////////////////\"\r\n"
    "F;Y15;X3\r\nC;K\"playerCPmin\"\r\nF;X4\r\nC;K\"0\"\r\n"
    "F;Y16;X3\r\nC;K\"playerCPmax\"\r\nF;X4\r\nC;K\"0\"\r\n"
    "F;Y17;X3\r\nC;K\"mapType\"\r\nF;X4\r\nC;K\"0\"\r\n"
    "F;Y18;X3\r\nC;K\"enemyCPmultiplier\"\r\nF;X4\r\nC;K\"1\"\r\n"
    "F;Y19;X3\r\nC;K\"enemyCPmultiplier2\"\r\nF;X4\r\nC;K\"1\"\r\n"
    "F;Y20;X3\r\nC;K\"enemyCPmultiplier3\"\r\nF;X4\r\nC;K\"1\"\r\n"
    "F;Y21;X3\r\nC;K\"enemyLevelMultiplier\"\r\nF;X4\r\nC;K\"1\"\r\n"
    "F;Y22;X3\r\nC;K\"enemyLevelMultiplier2\"\r\nF;X4\r\nC;K\"1\"\r\n"
    "F;Y23;X3\r\nC;K\"enemyLevelMultiplier3\"\r\nF;X4\r\nC;K\"1\"\r\n"
    "F;Y24;X3\r\nC;K\"map\"\r\nF;X4\r\nC;K\"0\"\r\n"
    "F;Y25;X3\r\nC;K\"rewardGold\"\r\nF;X4\r\nC;K\"0\"\r\n"
    "F;Y26;X3\r\nC;K\"rewardWood\"\r\nF;X4\r\nC;K\"0\"\r\n"
    "F;Y27;X3\r\nC;K\"rewardStone\"\r\nF;X4\r\nC;K\"0\"\r\n"
    "F;Y28;X3\r\nC;K\"rewardFood\"\r\nF;X4\r\nC;K\"0\"\r\n"
    "F;Y29;X3\r\nC;K\"rewardFavor\"\r\nF;X4\r\nC;K\"0\"\r\n"
    "F;Y30;X3\r\nC;K\"rewardShard\"\r\nF;X4\r\nC;K\"0\"\r\n"
    "F;Y31;X3\r\nC;K\"rewardType\"\r\nF;X4\r\nC;K\"0\"\r\n"
    "F;Y32;X3\r\nC;K\"rewardSpecial\"\r\nF;X4\r\nC;K\"0\"\r\n"
    "F;Y33;X3\r\nC;K\"timeLimit\"\r\nF;X4\r\nC;K\"0\"\r\n"
    "F;Y34;X3\r\nC;K\"timeResponse\"\r\nF;X4\r\nC;K\"0\"\r\n"
    "F;Y35;X3\r\nC;K\"lootTableID\"\r\nF;X4\r\nC;K\"0\"\r\n"
    "F;Y36;X3\r\nC;K\"goldCost\"\r\nF;X4\r\nC;K\"0\"\r\n"
    "F;Y37;X3\r\nC;K\"woodCost\"\r\nF;X4\r\nC;K\"0\"\r\n"
    "F;Y38;X3\r\nC;K\"stoneCost\"\r\nF;X4\r\nC;K\"0\"\r\n"
    "F;Y39;X3\r\nC;K\"foodCost\"\r\nF;X4\r\nC;K\"0\"\r\n"
    "F;Y40;X3\r\nC;K\"favorCost\"\r\nF;X4\r\nC;K\"0\"\r\n"
    "F;Y41;X3\r\nC;K\"shardCost\"\r\nF;X4\r\nC;K\"0\"\r\n"
    "F;Y43;X2\r\nC;K\"////////////////////////////////////////////////////////////////////////////////////////////////////\"\r\n"
    "F;Y45;X2\r\nC;K\"end_data\"\r\n"
    "E\r\n";
} // namespace

// Any change to a label, a default or the row layout shows here first. The row numbers in the
// other tests then have to be adjusted along with the golden text.
TEST(ScenarioExport, AnEmptyScenarioGivesTheFixedBlocks)
{
    ScenarioDataModel model;
    EXPECT_EQ(Build(model), kEmptyGolden);
}

// Three lists are filled so that the change from one to the next is covered. The requirement takes
// rows 44 to 50, the action 51 to 66 and the loot table 67 to 74. These 31 rows move "end_data"
// from 45 to 76.
TEST(ScenarioExport, ListEntriesTakeConsecutiveRowsWithTheirFields)
{
    ScenarioDataModel model;
    // -1 and 4294967295 have the same 32 bits; the sheet must write the quest as signed and the
    // faction as unsigned.
    model.mRequirements.push_back({5, -1, 2, 16, 4294967295u, 0, 0});
    ScenarioActionEntry action;
    action.mFields.mAction = 3;
    // Index 0 is written as region1. The code 'RGN1' is 0x52474E31, which is 1380404785 in
    // decimal.
    action.mFields.mRegion[0] = 'RGN1';
    action.mText = "Say \"go\"; now";
    model.mAiActions.push_back(action);
    LootTableEntry table;
    table.mLootId = 9;
    // Seven different values, so that two swapped fields would be noticed.
    table.mItems.push_back({1, 2, 3, 4, 5, 6, 7});
    model.mLootTables.push_back(table);

    const std::string sheet = Build(model);
    // The entry's name and its first field share a row; each further field takes a row of its own
    // without repeating the name.
    const std::string requirement =
        "F;Y44;X3\r\nC;K\"requirement\"\r\nF;X4\r\nC;K\"playerCPReq\"\r\nF;X5\r\nC;K\"5\"\r\n"
        "F;Y45;X4\r\nC;K\"questID\"\r\nF;X5\r\nC;K\"-1\"\r\n"
        "F;Y46;X4\r\nC;K\"tier\"\r\nF;X5\r\nC;K\"2\"\r\n"
        "F;Y47;X4\r\nC;K\"ExcFactionID\"\r\nF;X5\r\nC;K\"16\"\r\n"
        "F;Y48;X4\r\nC;K\"ReqFactionID\"\r\nF;X5\r\nC;K\"4294967295\"\r\n"
        "F;Y49;X4\r\nC;K\"ReqTier1\"\r\nF;X5\r\nC;K\"0\"\r\n"
        "F;Y50;X4\r\nC;K\"ReqTier2\"\r\nF;X5\r\nC;K\"0\"\r\n"
        "F;Y51;X3\r\nC;K\"ai_action\"\r\nF;X4\r\nC;K\"action\"\r\nF;X5\r\nC;K\"3\"\r\n";
    EXPECT_NE(sheet.find(requirement), std::string::npos) << sheet;
    // The region label carries its number; a code goes out as its unsigned value.
    EXPECT_NE(sheet.find("F;Y54;X4\r\nC;K\"region1\"\r\nF;X5\r\nC;K\"1380404785\"\r\n"), std::string::npos);
    // Quotes and semicolons go out as they are, inside one more pair of quotes.
    EXPECT_NE(sheet.find("F;Y66;X4\r\nC;K\"text\"\r\nF;X5\r\nC;K\"\"Say \"go\"; now\"\"\r\n"), std::string::npos);
    // Loot items sit one level deeper than the table: their name is in column 4, their fields in
    // column 5 and their values in column 6.
    const std::string loot = "F;Y67;X3\r\nC;K\"loot_table\"\r\nF;X4\r\nC;K\"lootID\"\r\nF;X5\r\nC;K\"9\"\r\n"
                             "F;Y68;X4\r\nC;K\"loot_item\"\r\nF;X5\r\nC;K\"qualityRangeMin\"\r\nF;X6\r\nC;K\"1\"\r\n"
                             "F;Y69;X5\r\nC;K\"qualityRangeMax\"\r\nF;X6\r\nC;K\"2\"\r\n";
    EXPECT_NE(sheet.find(loot), std::string::npos) << sheet;
    // The last item field is followed directly by the closing rows, with row 75 left empty.
    EXPECT_NE(sheet.find("F;Y74;X5\r\nC;K\"lootWeight\"\r\nF;X6\r\nC;K\"7\"\r\nF;Y76;X2\r\nC;K\"end_data\"\r\nE\r\n"),
              std::string::npos);
}

// Counts rows without spelling out the cells. Optional fields are the point here: an empty text
// takes no row, so an action has 15 rows without a text and 16 with one.
TEST(ScenarioExport, RowCountsPerEntry)
{
    const auto withAction = [](const std::string& text) {
        ScenarioDataModel model;
        ScenarioActionEntry action;
        action.mText = text;
        model.mAiActions.push_back(action);
        return model;
    };
    const auto withEvent = [](const std::string& text) {
        ScenarioDataModel model;
        AiEventEntry event;
        event.mTriggerText = text;
        model.mAiEvents.push_back(event);
        return model;
    };
    // A table takes one row for its ID and seven for each item, so three items give 1 + 3 * 7 =
    // 22.
    const auto withLoot = [](size_t items) {
        ScenarioDataModel model;
        LootTableEntry table;
        table.mItems.resize(items);
        model.mLootTables.push_back(table);
        return model;
    };
    ScenarioDataModel conditions;
    conditions.mVictoryConditions.resize(1);
    conditions.mFailureConditions.resize(1);
    // The text of a condition must not add a row. The two conditions share 28 rows, 14 for each,
    // one fewer than an action without a text.
    conditions.mVictoryConditions[0].mText = "not exported";
    ScenarioDataModel others;
    // Expected are 7 rows for the requirement, 5 for each of the two dependencies and 8 for the
    // chest.
    others.mRequirements.resize(1);
    others.mDependencies.resize(2);
    others.mChestItems.resize(1);

    const struct
    {
        const char* name;
        ScenarioDataModel model;
        int rows;
    } cases[] = {
        {"ai_action without a text", withAction(""), 15},
        {"ai_action with a text", withAction("Charge"), 16},
        {"ai_event without a text", withEvent(""), 20},
        {"ai_event with a text", withEvent("Look out"), 21},
        {"loot table of no items", withLoot(0), 1},
        {"loot table of three items", withLoot(3), 22},
        {"a victory and a failure condition, no tier or text", conditions, 28},
        {"a requirement, two dependencies, a chest", others, 7 + 10 + 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListRows(c.model), c.rows) << c.name;
}

// German and French write a decimal comma, which number formatting tied to the C locale would put
// into the sheet. 0.1 must keep its point, and 1234567 is rounded to six significant digits,
// giving 1.23457e+06.
TEST(ScenarioExport, NumbersAreWrittenAlikeInAnyLocale)
{
    ScenarioDataModel model;
    model.mValues.mEnemyCPmultiplier[0] = 1.0f;
    model.mValues.mEnemyCPmultiplier[1] = 0.1f;
    model.mValues.mEnemyCPmultiplier[2] = 1234567.0f;
    model.mValues.mReward[0] = -5;
    // The largest unsigned value would come out as -1 if costs were written as signed; the rewards
    // and the loot table ID do have to keep their minus sign.
    model.mValues.mCost[0] = 4294967295u;
    model.mValues.mLootTableId = -2;
    model.mValues.mPlayerCPmax = 65535;
    // With a null locale this only asks for the current setting. The name is copied because later
    // setlocale calls may overwrite the string it points to.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"})
    {
        // A locale this machine lacks leaves the current one; the C case runs always.
        std::setlocale(LC_NUMERIC, locale);
        const std::string sheet = Build(model);
        SCOPED_TRACE(locale);
        EXPECT_EQ(ScalarValue(sheet, "enemyCPmultiplier"), "C;K\"1\"");
        EXPECT_EQ(ScalarValue(sheet, "enemyCPmultiplier2"), "C;K\"0.1\"");
        EXPECT_EQ(ScalarValue(sheet, "enemyCPmultiplier3"), "C;K\"1.23457e+06\"");
        EXPECT_EQ(ScalarValue(sheet, "rewardGold"), "C;K\"-5\"");
        EXPECT_EQ(ScalarValue(sheet, "goldCost"), "C;K\"4294967295\"");
        EXPECT_EQ(ScalarValue(sheet, "lootTableID"), "C;K\"-2\"");
        EXPECT_EQ(ScalarValue(sheet, "playerCPmax"), "C;K\"65535\"");
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow. The
    // checks in the loop are EXPECTs, which do not return early and skip this.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// Cells end at a line break, so a CR or LF in a text would break the sheet apart. Building and
// writing must both refuse, and the message names the list and the entry, counted from 1: index 1
// is reported as entry 2.
TEST(ScenarioExport, ATextWithALineBreakStopsTheExport)
{
    const struct
    {
        const char* name;
        bool event;
        size_t entry;
        const char* text;
        const char* named;
    } cases[] = {
        {"LF in the second action", false, 1, "one\ntwo", "ai_action entry 2"},
        {"CR in the first event", true, 0, "one\rtwo", "ai_event entry 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScenarioDataModel model;
        model.mAiActions.resize(2);
        model.mAiEvents.resize(1);
        (c.event ? model.mAiEvents[c.entry].mTriggerText : model.mAiActions[c.entry].mText) = c.text;
        // The output string must keep this value, which shows that a failed build hands out no
        // partial sheet.
        std::string sheet = "untouched";
        std::string error;
        EXPECT_FALSE(ScenarioExportBuild(model, sheet, error));
        EXPECT_EQ(sheet, "untouched");
        EXPECT_NE(error.find(c.named), std::string::npos) << error;

        // The folder has to exist, or the write would fail for that reason and prove nothing about
        // the text. create_directories returns false when the folder is already there, as in the
        // second case, hence the second condition.
        ASSERT_TRUE(std::filesystem::create_directories("rip") || std::filesystem::is_directory("rip"));
        EXPECT_FALSE(ScenarioExportWrite(model, "quest"));
        EXPECT_FALSE(std::filesystem::exists("rip/quest.slk"));
        EXPECT_NE(ReadLog().find(c.named), std::string::npos);
    }
}

TEST(ScenarioExport, WritesTheSheetUnderTheScenarioName)
{
    ScenarioDataModel model;
    std::filesystem::create_directories("rip");
    const struct
    {
        const char* name;
        const char* path;
    } cases[] = {{"quest_vale", "rip/quest_vale.slk"}, {"", "rip/.slk"}};
    for (const auto& c : cases)
    {
        // An existing file must be replaced completely, not appended to.
        ASSERT_TRUE(WriteWholeFile(c.path, "old contents that are longer than nothing"));
        EXPECT_TRUE(ScenarioExportWrite(model, c.name));
        EXPECT_EQ(ReadWholeFile(c.path), kEmptyGolden) << c.path;
    }
    // No rip folder to write into: logged, not reported as written.
    std::filesystem::remove_all("rip");
    EXPECT_FALSE(ScenarioExportWrite(model, "quest_vale"));
    EXPECT_NE(ReadLog().find("could not be written to rip/quest_vale.slk"), std::string::npos);
}
