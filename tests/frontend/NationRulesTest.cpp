// The rules of the nation screens apart from their widgets: the record's flag, city and faction,
// the map entry's city fields, the name checks, unsafe folder names, the remaining-time texts,
// the preview strips and grids, the god stories and the colour pick.
#include "source/frontend/NationRules.h"

#include "source/game/TextFilters.h"
#include "source/sharedNetwork/MapRecords.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "tests/kit/ScopedTextDatabase.h"
#include "tools/writers/GodListWriter.h"
#include "tools/writers/LangFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Feeds the nation rules hand-made records, strings and numbers and checks what comes back, with
// no screen opened and no realm contacted. Where a rule has many inputs, the test walks a table of
// cases under SCOPED_TRACE, so a failure names its row. The name checks and the god list work on
// global data instead: a writer saves a small file, the loader reads it in, and the data is freed
// at the end, an order the tests depend on. The helper here lends the story parser a view of a
// string's own bytes without copying, so the string must outlive the span.
std::span<const uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(NationRecordFields, TheFlagSitsInTheChoicesAndValuesInWireOrder)
{
    NationRecord nation;
    FlagData flag{};
    // The twelve red, green and blue bytes run from 1 to 12, so a swapped channel or colour shows
    // up in the byte comparison.
    flag.flagIndex = 3;
    flag.symbolIndex = 4;
    flag.flagColor1 = {255, 1, 2, 3};
    flag.flagColor2 = {255, 4, 5, 6};
    flag.symbolColor1 = {255, 7, 8, 9};
    flag.symbolColor2 = {255, 10, 11, 12};
    SetNationFlag(nation, flag);
    EXPECT_EQ(nation.mChoices[0], 3);
    EXPECT_EQ(nation.mChoices[1], 4);
    // The login client sends mValues as little-endian words: the colour bytes go out in order.
    uint8_t wire[16];
    std::memcpy(wire, nation.mValues, sizeof(wire));
    // The first word holds 0x030201FF, whose bytes in little-endian memory are 255, 1, 2, 3. The
    // copy shows host byte order, so it equals the wire order on a little-endian machine.
    const uint8_t expected[16] = {255, 1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12};
    EXPECT_EQ(std::memcmp(wire, expected, sizeof(wire)), 0);
    const FlagData back = GetNationFlag(nation);
    EXPECT_EQ(std::memcmp(&back, &flag, sizeof(flag)), 0);

    // The field names do not tell it: the city id is kept in mValueAfterUid and the faction in
    // mValue16.
    SetNationCity(nation, 1007);
    SetNationFaction(nation, 8);
    EXPECT_EQ(nation.mValueAfterUid, 1007U);
    EXPECT_EQ(nation.mValue16, 8);
}

TEST(NationRecordFields, TheNameIsCutToItsRoomAndTerminated)
{
    NationRecord nation;
    // The limit counts characters without the terminator: of these 41, 19 stay.
    SetNationName(nation, u"A name much longer than twenty characters", 19);
    EXPECT_EQ(GetNationName(nation).size(), 19U);
    // A shorter name over a longer one: without a terminator at index 6, the old tail would still
    // be read.
    SetNationName(nation, u"Avalon", 19);
    EXPECT_EQ(GetNationName(nation), u"Avalon");
    EXPECT_EQ(nation.mName[6], u'\0');
}

TEST(NationMapEntry, FactionExclusionAndIconComeFromTheirOffsets)
{
    MapListEntry map{};
    map.mTextureSetBit = 8;
    const std::string icon = "maps/icons/city.spa";
    // The extra byte copies the terminator, without which the icon would count as none.
    std::memcpy(map.mMapData + 11, icon.c_str(), icon.size() + 1);
    EXPECT_EQ(GetMapFactionBit(map), 8U);
    EXPECT_FALSE(IsMapExcluded(map));
    EXPECT_EQ(GetMapIcon(map), icon);
    map.mMapData[3] = 1;
    EXPECT_TRUE(IsMapExcluded(map));
    // An icon name that fills its field without a terminator is none.
    std::memset(map.mMapData + 11, 'x', sizeof(map.mMapData) - 11);
    EXPECT_EQ(GetMapIcon(map), "");
}

class NationNameChecks : public testing::Test
{
protected:
    void SetUp() override
    {
        // The filters take their words from the current language, so the file is saved, loaded and
        // made current before LoadTextFilters runs.
        LangFileWriter gui;
        gui.BeginNamespace("Common");
        gui.AddItem("Reserved Names", "admin,vesk");
        gui.AddItem("Dirty Words", "darn");
        gui.EndNamespace();
        std::filesystem::create_directories("Language/english");
        ASSERT_TRUE(gui.Save("Language/english/Gui.lang"));
        gTextDatabase.LoadLanguages("Language/", "english");
        ASSERT_NE(gTextDatabase.SetLanguage("english"), nullptr);
        LoadTextFilters();
    }
    // googletest calls TearDown even after a failed ASSERT in SetUp, so this can run with no
    // filters loaded.
    void TearDown() override { FreeTextFilters(); }

    ScopedTextDatabase mTexts;
};

TEST_F(NationNameChecks, EachRuleInItsOrder)
{
    struct Case
    {
        const char16_t* name;
        NationNameProblem problem;
    };
    // Case is ignored in both lists. A dirty word also counts inside a longer name, as "darn" does
    // in "Darnfield". Only a name of no characters is Empty; two blanks are a Spacing problem.
    const Case cases[] = {
        {u"", NationNameProblem::Empty},
        {u"Darnfield", NationNameProblem::DirtyWord},
        {u"Admin", NationNameProblem::Reserved},
        {u" Avalon", NationNameProblem::Spacing},
        {u"Avalon ", NationNameProblem::Spacing},
        {u"New  Avalon", NationNameProblem::Spacing},
        {u"New Avalon", NationNameProblem::None},
        {u"Nineteen characters", NationNameProblem::None},
        {u"  ", NationNameProblem::Spacing},
    };
    for (const Case& c : cases)
    {
        // Each char16_t is narrowed to one char for the trace, which suits these names because
        // they are plain ASCII.
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        EXPECT_EQ(CheckNationName(c.name), c.problem);
    }
    // Guards the sample itself: it has to be exactly 19 characters for its row to test a name of
    // full length.
    EXPECT_EQ(std::char_traits<char16_t>::length(u"Nineteen characters"), 19U);
}

TEST(NationFolders, UnsafeNamesNameNoFolder)
{
    // A folder name has to be a single path component: empty names, the two dot names, both
    // slashes and control characters, DEL included, are refused.
    for (const char16_t* name : {u"", u".", u"..", u"a/b", u"a\\b", u"tab\there", u"nl\n", u"del\x7F"})
        EXPECT_FALSE(IsSafeFolderName(name));
    // Only the exact names "." and ".." are special, so "..x" passes, and so do letters outside
    // ASCII.
    for (const char16_t* name : {u"Avalon", u"New Avalon", u"..x", u"Ærø"})
        EXPECT_TRUE(IsSafeFolderName(name));
    // Either part can spoil the path, and the answer is then an empty path, which callers must
    // take as no folder.
    EXPECT_TRUE(MakeNationFolderPath(u"demo", u"..").empty());
    EXPECT_TRUE(MakeNationFolderPath(u"../demo", u"Avalon").empty());
}

TEST(NationRemainingTime, HoursMinutesAndInactive)
{
    struct Case
    {
        float quarterHours;
        const char* key;
        int32_t number;
        bool hasNumber;
        bool inactive;
    };
    // One unit is 15 minutes. 11.9 units are 178.5 minutes, cut to 2 whole hours; 3 units are 45
    // minutes; 0.1 is 1.5 minutes, cut to one. Zero and below count as inactive.
    const Case cases[] = {
        {8.0f, "$General.Common.Num Hours", 2, true, false},
        {11.9f, "$General.Common.Num Hours", 2, true, false},
        {4.0f, "$General.Common.One Hour", 0, false, false},
        {3.0f, "$General.Common.Num Minutes", 45, true, false},
        {0.1f, "$General.Common.One Minute", 0, false, false},
        {0.0f, "$Gui.Front End.Nation Management.Inactive", 0, false, true},
        {-2.0f, "$Gui.Front End.Nation Management.Inactive", 0, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.quarterHours);
        const RemainingTimeText text = GetRemainingTimeText(c.quarterHours);
        EXPECT_STREQ(text.mKey, c.key);
        EXPECT_EQ(text.mHasNumber, c.hasNumber);
        // Rows without a number carry 0 only as a filler, so mNumber is not compared for them.
        if (c.hasNumber)
        {
            EXPECT_EQ(text.mNumber, c.number);
        }
        EXPECT_EQ(text.mHelpKey != nullptr, c.inactive);
    }
}

TEST(NationLoginTime, SixNumbersWithinTheField)
{
    LoginTime time;
    const char text[32] = "2026-3-14 9:05:00";
    ASSERT_TRUE(ParseLoginTime(text, time));
    EXPECT_EQ(time.mYear, 2026);
    EXPECT_EQ(time.mMonth, 3);
    EXPECT_EQ(time.mMinute, 5);
    // The span covers the nine letters without a terminator, so the parser has to stop at the
    // span's end.
    EXPECT_FALSE(ParseLoginTime(std::span<const char>("yesterday", 9), time));
    // A full field without a terminator is read within its 32 bytes.
    char full[32];
    std::memset(full, '9', sizeof(full));
    EXPECT_FALSE(ParseLoginTime(full, time));
}

TEST(NationStrips, SevenPatternsWithRoomForFive)
{
    // Pitch 22, width 110: room for five.
    EXPECT_EQ(GetStripShownCount(7, 0, 110.0f, 22.0f), 5);
    // The second argument is the first pattern shown, and the result is the smaller of the room
    // and what is left: from 2 there are 7 - 2 = 5, from 3 only 4, from 7 none.
    EXPECT_EQ(GetStripShownCount(7, 1, 110.0f, 22.0f), 5);
    EXPECT_EQ(GetStripShownCount(7, 2, 110.0f, 22.0f), 5);
    EXPECT_EQ(GetStripShownCount(7, 3, 110.0f, 22.0f), 4);
    EXPECT_EQ(GetStripShownCount(7, 7, 110.0f, 22.0f), 0);
    EXPECT_EQ(GetStripShownCount(0, 0, 110.0f, 22.0f), 0);
    // A pitch of zero has to give zero rather than a division by zero.
    EXPECT_EQ(GetStripShownCount(7, 0, 110.0f, 0.0f), 0);
}

TEST(NationGrids, CitiesRowsClicksAndOpeningRow)
{
    EXPECT_EQ(GetGridRowCount(7, kCityColumns), 3);
    // Seven cities in three columns fill rows of 3, 3 and 1. Column 1 of row 2 would be item 2 * 3
    // + 1 = 7, past the last index, so it is pulled back to 6.
    EXPECT_EQ(GetClickedItem(1, 2, kCityColumns, 7), 6) << "an empty cell picks the seventh city";
    EXPECT_EQ(GetClickedItem(2, 2, kCityColumns, 7), 6);
    EXPECT_EQ(GetClickedItem(0, 2, kCityColumns, 7), 6);
    EXPECT_EQ(GetClickedItem(1, 1, kCityColumns, 7), 4);
    EXPECT_EQ(GetClickedItem(3, 0, kCityColumns, 7), -1) << "no such column";
    // With no items there is no last one to fall back on, hence -1.
    EXPECT_EQ(GetClickedItem(0, 0, kCityColumns, 0), -1) << "no cities";
    // 20 rows: the top row runs 0 to 14; a city in row 12 opens with top row 7.
    EXPECT_EQ(ClampTopRow(100, 20, kCityVisibleRows), 14);
    EXPECT_EQ(ClampTopRow(-1, 20, kCityVisibleRows), 0);
    // City 37 lies in row 37 / 3 = 12. Six rows are visible, so top row 7 shows rows 7 to 12 with
    // the city in the lowest.
    EXPECT_EQ(GetCityOpeningTopRow(12 * kCityColumns + 1), 7);
    EXPECT_EQ(GetCityOpeningTopRow(4), 0);
}

TEST(NationGrids, FlagsRowsClicksAndOpeningRow)
{
    EXPECT_EQ(GetGridRowCount(14, kFlagColumns), 3);
    EXPECT_EQ(GetClickedItem(4, 2, kFlagColumns, 14), 13) << "third row, fifth cell: the last pattern";
    // With six columns this cell is 2 * 6 + 1 = 13, the last pattern itself; the cell before it
    // would be 16 and is pulled back.
    EXPECT_EQ(GetClickedItem(1, 2, kFlagColumns, 14), 13);
    // Pattern 13 is in row 2, and with two rows visible the top row is 1.
    EXPECT_EQ(GetFlagOpeningTopRow(13), 1);
    EXPECT_EQ(GetFlagOpeningTopRow(5), 0);
    EXPECT_EQ(ClampTopRow(5, 3, kFlagVisibleRows), 1);
}

TEST(NationGodStories, LinesGodsAndSkippedLines)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<std::vector<std::string>> stories;
    };
    // A leading / or ; drops a line, and ~ moves on to the next god; text past the last god is
    // lost. In the NUL row, x and B follow a NUL and vanish. Its explicit length is needed because
    // a string built from the bare literal would end at the first NUL.
    const Case cases[] = {
        {"comments and empty lines", "/ a\n; b\n\nOne\n~\nTwo\n", {{"One"}, {"Two"}, {}}},
        {"every line end", "A\rB\r\nC\n\rD\nE", {{"A", "B", "C", "D", "E"}, {}, {}}},
        {"a blank line between CR LF pairs", "A\r\n\r\nB", {{"A", "B"}, {}, {}}},
        {"extra ~ stops at the last god", "A\n~\nB\n~\nC\n~\nD\n~\nE\n", {{"A"}, {"B"}, {"C"}}},
        {"empty file", "", {{}, {}, {}}},
        {"a ~ line's text is not a story line", "~ Light\nA\n", {{}, {"A"}, {}}},
        {"a NUL ends its line", std::string("A\0x\n\0B\nC", 9), {{"A", "C"}, {}, {}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The count fixes how many stories come back, so gods without text still get an empty one.
        EXPECT_EQ(ParseGodStories(Bytes(c.text), 3), c.stories);
    }
    EXPECT_TRUE(ParseGodStories(Bytes("A\n"), 0).empty());
}

TEST(NationGodStories, ThirtyLinesScrollInSeventeenRows)
{
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "line " + std::to_string(i) + "\n";
    const auto stories = ParseGodStories(Bytes(text), 1);
    ASSERT_EQ(stories[0].size(), 30U);
    const int32_t rows = 2 + 30;
    // Seventeen rows fit, so 32 rows leave 32 - 17 = 15 positions to scroll.
    EXPECT_EQ(GetStorySliderMax(rows), 15);
    // Position 20 is held to 15. The last row is inclusive: 15 to 31 is 17 rows.
    const StoryWindow scrolled = GetStoryWindow(20, rows);
    EXPECT_EQ(scrolled.mFirst, 15);
    EXPECT_EQ(scrolled.mLast, 31);
    const StoryWindow negative = GetStoryWindow(-3, rows);
    EXPECT_EQ(negative.mFirst, 0);
    EXPECT_EQ(negative.mLast, 16);
    // A story under 17 rows shows from row 0.
    const StoryWindow shortStory = GetStoryWindow(4, 6);
    EXPECT_EQ(shortStory.mFirst, 0);
    EXPECT_EQ(shortStory.mLast, 5);
    EXPECT_EQ(GetStorySliderMax(6), 0);
}

TEST(NationGodStories, NeutralityNamesTwoGods)
{
    GodListWriter gods;
    // The names differ while the picture is shared, so the texts below reveal which list indices
    // were used: god 0 gives 1 and 3, god 4 gives 1 and 2.
    for (const char* name : {"Solar", "Verdant", "Arcane", "Iron", "Forge", "Grave"})
        gods.AddGod(name, "gui/god.spa");
    ASSERT_TRUE(gods.Save(kGodListFile));
    LoadGodList();
    EXPECT_EQ(GetNeutralityText(0), "Neutral to Verdant and Iron");
    EXPECT_EQ(GetNeutralityText(4), "Neutral to Verdant and Arcane");
    // God 5 is in the list but has no pair, and 99 is past its end; both leave the bare opening
    // words with their trailing blank.
    EXPECT_EQ(GetNeutralityText(5), "Neutral to ");
    EXPECT_EQ(GetNeutralityText(99), "Neutral to ");
    FreeGodList();
}

TEST(NationColourPick, PointsInsideThePictureAlsoScaled)
{
    struct Case
    {
        float x, y, scale;
        bool inside;
        int32_t px, py;
    };
    // The point is divided by the scale and cut to a whole pixel: 20 at half size is pixel 40.
    // Rows marked outside carry zeros that are not compared.
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, true, 0, 0},
        {10.5f, 3.2f, 1.0f, true, 10, 3},
        {128.0f, 64.0f, 1.0f, true, 127, 63}, // the far edge reads the last pixel
        {128.5f, 10.0f, 1.0f, false, 0, 0},
        {-0.5f, 10.0f, 1.0f, false, 0, 0},
        {64.0f, 32.0f, 0.5f, true, 127, 63},   // drawn at half size: 64 x 32 on screen
        {100.0f, 50.0f, 0.5f, false, 0, 0},
        {20.0f, 10.0f, 0.5f, true, 40, 20},
        {70.0f, 10.0f, 0.5f, false, 0, 0},
        {100.0f, 50.0f, 2.0f, true, 50, 25},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " x" << c.scale);
        const auto pick = PickPicturePixel(c.x, c.y, c.scale, 128, 64);
        ASSERT_EQ(pick.has_value(), c.inside);
        if (pick)
        {
            EXPECT_EQ(pick->mX, c.px);
            EXPECT_EQ(pick->mY, c.py);
        }
    }
    // A zero scale or a picture without width yields no pixel, so neither reaches a division or a
    // read.
    EXPECT_FALSE(PickPicturePixel(1.0f, 1.0f, 0.0f, 128, 64));
    EXPECT_FALSE(PickPicturePixel(1.0f, 1.0f, 1.0f, 0, 0));
    // A picked pixel word (opacity low, then red, green, blue) is a flag colour byte for byte.
    const FlagColour colour = FlagColourFromPixel(0x332211FFu);
    EXPECT_EQ(colour.opacity, 0xFF);
    EXPECT_EQ(colour.red, 0x11);
    EXPECT_EQ(colour.green, 0x22);
    EXPECT_EQ(colour.blue, 0x33);
    EXPECT_EQ(FlagColourToSwatch(colour), 0x332211FFu);
}
} // namespace
