/*
 * Writes small value files with DomainValuesWriter, loads them through LoadDomainServerValues and
 * checks the lookups that read the loaded record. The record sits behind the global
 * gDomainServerValues, and loading again while it is present leaves it as it is, so a test that
 * wants other values must unload first. The fixture fills mValues with simple numbers, a test
 * alters them, SaveAndLoad carries them through the file, and TearDown unloads. The last tests
 * need no file: they check the experience scale, the grouped numbers and the name tables.
 */
#include "source/sharedNetwork/CDomainServerConstants.h"

#include "tests/kit/TestFiles.h"
#include "tools/writers/DomainValuesWriter.h"
#include "tools/writers/SlbWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <locale>
#include <optional>
#include <string>

namespace
{
constexpr const char* kValuesFile = "general/domainServerValues.slb";
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr uint32_t kUint32Max = std::numeric_limits<uint32_t>::max();

class CDomainServerConstantsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SearchWorkingFolderOnly();
        mValues.playerXPFactor = 1.5f;
        mValues.playerXPMultiplier = 10;
        mValues.PlayerMaxLevel = 50;
        mValues.unitXPStep = 100;
        mValues.UnitMaxLevel = 40;
        mValues.cpBase = 10;
        mValues.cpPerLevel = 5;
        mValues.cpMax = 40;
        mValues.unitCapacityBase = 3;
        mValues.unitCapacityPerLevel = 2;
        mValues.baseRate = 48.0f;
    }

    // The record is global and is loaded only once, so one left behind would make the next test's
    // load keep the old values.
    void TearDown() override { UnloadDomainServerValues(); }

    // Tests change mValues before calling this. A failed ASSERT returns from this helper alone;
    // the calling test goes on with its next statement.
    void SaveAndLoad()
    {
        ASSERT_TRUE(DomainValuesWriter(mValues).Save(kValuesFile));
        ASSERT_TRUE(LoadDomainServerValues());
        ASSERT_NE(gDomainServerValues, nullptr);
    }

    // The mark is the log's length taken earlier. Searching from there keeps a message of a
    // previous step from satisfying the check; 0 searches the whole log.
    static bool LoggedSince(size_t mark, const std::string& text)
    {
        return ReadLog().find(text, mark) != std::string::npos;
    }

    DomainServerValues mValues{};
};

TEST_F(CDomainServerConstantsTest, ExperienceTablesFollowBothCurves)
{
    SaveAndLoad();
    // With factor 1.5 and multiplier 10 the steps between levels are 15 × 1 × 2 = 30, 15 × 2 × 3 =
    // 90 and 15 × 3 × 4 = 180, which add up to 30, 120 and 300.
    EXPECT_EQ(GetPlayerXPForLevel(0), 0);
    EXPECT_EQ(GetPlayerXPForLevel(1), 30);
    EXPECT_EQ(GetPlayerXPForLevel(2), 120);
    EXPECT_EQ(GetPlayerXPForLevel(3), 300);
    EXPECT_EQ(GetUnitXPForLevel(1), 100);
    EXPECT_EQ(GetUnitXPForLevel(2), 300);
    EXPECT_EQ(GetUnitXPForLevel(3), 600);
    // The whole table is filled, whatever the level limit says.
    EXPECT_EQ(GetUnitXPForLevel(99), 100 * 99 * 100 / 2);
    // Entries run from 0 to 99, so level 100 is outside the table and gives 0.
    EXPECT_EQ(GetUnitXPForLevel(100), 0);

    struct Case
    {
        uint32_t mExperience;
        int32_t mPlayerLevel;
        int32_t mUnitLevel;
    };
    // A threshold belongs to the level it opens: 299 is still player level 2 and unit level 1,
    // while 300 reaches 3 and 2. The largest experience stops one below the limits of 50 and 40.
    const Case cases[] = {
        {0, 0, 0}, {29, 0, 0}, {30, 1, 0}, {100, 1, 1}, {299, 2, 1}, {300, 3, 2}, {kUint32Max, 49, 39},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetPlayerLevelForXP(c.mExperience), c.mPlayerLevel) << c.mExperience;
        EXPECT_EQ(GetUnitLevelForXP(c.mExperience), c.mUnitLevel) << c.mExperience;
    }

    EXPECT_FLOAT_EQ(gDomainServerValues->scaledRate, 0.5f);
    // Loaded once: a changed file is not read again.
    mValues.unitXPStep = 1;
    // Had the file been read again, the new step of 1 would give 1 for unit level 1 instead of
    // 100.
    ASSERT_TRUE(DomainValuesWriter(mValues).Save(kValuesFile));
    EXPECT_TRUE(LoadDomainServerValues());
    EXPECT_EQ(GetUnitXPForLevel(1), 100);
}

TEST_F(CDomainServerConstantsTest, LevelLimitsOutsideTheTablesAreLoggedAndKeptInside)
{
    // One limit lies above the hundred-entry table and the other below the smallest usable value.
    // Neither makes the load fail.
    mValues.PlayerMaxLevel = 250;
    mValues.UnitMaxLevel = 0;
    SaveAndLoad();
    EXPECT_TRUE(LoggedSince(0, "MAX_PLAYER_LEVELS >= values->PlayerMaxLevel"));
    // The lookup never reads past the hundredth entry.
    EXPECT_EQ(GetPlayerLevelForXP(kUint32Max), 99);
    // Marking the log after the load ties the next message to the unit lookup itself.
    const size_t mark = ReadLog().size();
    EXPECT_EQ(GetUnitLevelForXP(kUint32Max), 0);
    EXPECT_TRUE(LoggedSince(mark, "values->UnitMaxLevel > 0"));
}

// The labour steps travel through the writer and the file; a count the table cannot hold is
// refused at load rather than read past the record's eight entries.
TEST_F(CDomainServerConstantsTest, LabourStepsAreReadWithinTheirTable)
{
    struct Case
    {
        int32_t count;
        size_t expectedSteps;
        bool refused;
    };
    // A count of 0 is a valid empty table and kMaxLabourSteps is still accepted. One more, or a
    // negative count, empties the steps and is logged, yet the load succeeds.
    const Case cases[] = {{0, 0, false}, {3, 3, false}, {kMaxLabourSteps, kMaxLabourSteps, false},
                          {kMaxLabourSteps + 1, 0, true}, {-1, 0, true}, {kInt32Max, 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        // All entries are written whatever the count, each with its own numbers: entry 2 holds
        // threshold 80 and value 3. A read from the wrong place therefore shows up.
        for (int32_t i = 0; i < kMaxLabourSteps; ++i)
            mValues.labourSteps[i] = {100.0f - 10.0f * static_cast<float>(i), 1.0f + static_cast<float>(i)};
        mValues.labourStepCount = c.count;
        mValues.labourMultiplier = 1.25f;
        const size_t mark = ReadLog().size();
        SaveAndLoad();
        EXPECT_EQ(LoggedSince(mark, "labour steps refused"), c.refused);
        const std::span<const DomainLabourStep> steps = GetLabourSteps();
        ASSERT_EQ(steps.size(), c.expectedSteps);
        for (size_t i = 0; i < steps.size(); ++i)
        {
            EXPECT_EQ(steps[i].threshold, mValues.labourSteps[i].threshold);
            EXPECT_EQ(steps[i].value, mValues.labourSteps[i].value);
        }
        // Refusing the steps does not touch the multiplier, which is read in the refused cases
        // too.
        EXPECT_EQ(GetLabourMultiplier(), 1.25f);
        // Without this the next round's load would keep the present record and its old count.
        UnloadDomainServerValues();
    }
    EXPECT_TRUE(GetLabourSteps().empty());
    EXPECT_EQ(GetLabourMultiplier(), 0.0f);
}

TEST_F(CDomainServerConstantsTest, TheEconomyBlockAfterTheRecordIsReadWhenTheFileHoldsItWhole)
{
    DomainEconomyValues economy{};
    economy.baseYield = 0.5f;
    economy.housingMaximum = 900;
    economy.taxRates[6] = 4;
    economy.taxHappiness[6] = -12.5f;
    economy.foodHappinessMaximum = 20;
    economy.growth[0] = {80.0f, 0.05f};
    economy.foodBonus[1] = {50.0f, 0.25f};
    struct Case
    {
        const char* what;
        int32_t growthCount;
        int32_t foodBonusCount;
        bool withBlock;
        bool loaded;
        int32_t growthRead;
        int32_t foodBonusRead;
        const char* logged;
    };
    // Each table is judged alone: with nine growth entries the growth count reads 0 while the food
    // bonus keeps its 2. A file without the block still loads, and only the economy pointer is
    // null.
    const Case cases[] = {
        {"whole", 1, 2, true, true, 1, 2, nullptr},
        {"full tables", kMaxEconomySteps, 0, true, true, kMaxEconomySteps, 0, nullptr},
        {"a table too long", kMaxEconomySteps + 1, 2, true, true, 0, 2, "economy table of 9 entries refused"},
        {"a negative count", 1, -1, true, true, 1, 0, "economy table of -1 entries refused"},
        {"the record alone", 1, 2, false, false, 0, 0, "no economy block after the record"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        economy.growthCount = c.growthCount;
        economy.foodBonusCount = c.foodBonusCount;
        const DomainValuesWriter writer(mValues, c.withBlock ? std::optional(economy) : std::nullopt);
        ASSERT_TRUE(writer.Save(kValuesFile));
        const size_t mark = ReadLog().size();
        ASSERT_TRUE(LoadDomainServerValues());
        if (c.logged != nullptr)
        {
            EXPECT_TRUE(LoggedSince(mark, c.logged));
        }
        const DomainEconomyValues* const read = GetDomainEconomyValues();
        ASSERT_EQ(read != nullptr, c.loaded);
        if (read != nullptr)
        {
            EXPECT_EQ(read->baseYield, 0.5f);
            EXPECT_EQ(read->housingMaximum, 900);
            EXPECT_EQ(read->taxRates[6], 4);
            EXPECT_EQ(read->taxHappiness[6], -12.5f);
            EXPECT_EQ(read->foodHappinessMaximum, 20);
            EXPECT_EQ(read->growthCount, c.growthRead);
            EXPECT_EQ(read->foodBonusCount, c.foodBonusRead);
            // This holds in the refused growth case as well: the count becomes 0, but the entries
            // stay as they were read.
            EXPECT_EQ(read->growth[0].value, 0.05f);
        }
        UnloadDomainServerValues();
        EXPECT_EQ(GetDomainEconomyValues(), nullptr);
    }
}

TEST_F(CDomainServerConstantsTest, HugeCurvesStopAtTheTopOfTheRange)
{
    mValues.playerXPFactor = 1.0e30f;
    mValues.unitXPStep = kInt32Max;
    SaveAndLoad();
    // The sums leave the 32-bit range and are held at its top instead of wrapping to negative
    // thresholds, which would break the level search.
    EXPECT_EQ(GetPlayerXPForLevel(1), kInt32Max);
    EXPECT_EQ(GetPlayerXPForLevel(99), kInt32Max);
    EXPECT_EQ(GetUnitXPForLevel(1), kInt32Max);
    EXPECT_EQ(GetUnitXPForLevel(50), kInt32Max);
    // Every threshold from level 1 up is now 2147483647. The largest unsigned experience passes
    // them all and stops at 50 - 1, while 1000 passes none.
    EXPECT_EQ(GetPlayerLevelForXP(kUint32Max), 49);
    EXPECT_EQ(GetPlayerLevelForXP(1000), 0);
}

TEST_F(CDomainServerConstantsTest, CommandPointsAreCappedAndCapacityIsNot)
{
    SaveAndLoad();
    struct Case
    {
        int32_t mX;
        int32_t mCapped;
        int32_t mLinear;
    };
    // The capped value is 10 + 5x, held at 40: x = 5 gives 35, x = 6 exactly 40, x = 100 would be
    // 510. The other is 3 + 2x, so 100 gives 203. The cap works upwards only, and both results
    // stop at the ends of the int32_t range.
    const Case cases[] = {
        {0, 10, 3},     {5, 35, 13},           {6, 40, 15},
        {100, 40, 203}, {kInt32Max, 40, kInt32Max}, {-kInt32Max, kInt32Min, kInt32Min},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetCappedLinearValue(c.mX), c.mCapped) << c.mX;
        EXPECT_EQ(GetLinearValue(c.mX), c.mLinear) << c.mX;
    }
}

TEST_F(CDomainServerConstantsTest, MissingOrShortFilesLoadNothingAndLookupsGiveZero)
{
    EXPECT_FALSE(LoadDomainServerValues());
    EXPECT_EQ(gDomainServerValues, nullptr);
    EXPECT_EQ(GetPlayerLevelForXP(500), 0);
    EXPECT_EQ(GetCappedLinearValue(3), 0);
    EXPECT_EQ(GetPlayerXPForLevel(1), 0);
    EXPECT_TRUE(LoggedSince(0, "'values'"));

    // This is a well-formed container whose record has half the needed bytes, so the size check
    // has to refuse it.
    SlbWriter shortFile;
    shortFile.AddRecord(sizeof(DomainServerValues) / 2);
    ASSERT_TRUE(WriteWholeFile(kValuesFile, shortFile.Finish()));
    EXPECT_FALSE(LoadDomainServerValues());
    EXPECT_TRUE(LoggedSince(0, "shorter than the 676-byte record"));

    // A failed load is tried again.
    SaveAndLoad();
    EXPECT_EQ(GetPlayerLevelForXP(30), 1);
}

TEST(CDomainServerConstants, ExperienceScaleFollowsTheLevelDifference)
{
    struct Case
    {
        int32_t mGainer;
        int32_t mDefeated;
        float mScale;
    };
    // A gap of one level changes nothing. Beyond it each level moves the scale by 0.2: 7 against 5
    // gives 0.8, and 9 against 5 would give 0.4 but stops at 0.5. Upwards there is no such stop,
    // as 0 against 21 gives 1 + 20 × 0.2 = 5. The last row's difference does not fit in int32_t.
    const Case cases[] = {
        {5, 5, 1.0f},  {5, 6, 1.0f},  {6, 5, 1.0f}, {7, 5, 0.8f}, {8, 5, 0.6f},
        {9, 5, 0.5f},  {60, 5, 0.5f}, {5, 7, 1.2f}, {5, 8, 1.4f}, {0, 21, 5.0f},
        {kInt32Min, kInt32Max, static_cast<float>(1.0 + (4294967295.0 - 1.0) * 0.2)},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GetXPScaleForLevelDifference(c.mGainer, c.mDefeated), c.mScale)
            << c.mGainer << " vs " << c.mDefeated;
}

// A locale that groups digits its own way; the grouped numbers must not follow it.
class DotGrouping : public std::numpunct<char>
{
protected:
    char do_thousands_sep() const override { return '.'; }
    // The byte 2 asks for groups of two digits, so a stream following this locale would print
    // 1234567 as 1.23.45.67.
    std::string do_grouping() const override { return "\2"; }
};

TEST(CDomainServerConstants, GroupedNumbersUseCommasWhateverTheLocale)
{
    // The locale object owns the facet and deletes it, so the bare new needs no matching delete.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new DotGrouping));
    struct Case
    {
        int32_t mValue;
        const char* mText;
    };
    // The minus sign is not counted as a digit, so -999 gets no comma. The smallest int32_t has no
    // positive counterpart in its type and must not simply be negated.
    const Case cases[] = {
        {0, "0"},         {999, "999"},        {-999, "-999"},          {1000, "1,000"},
        {-1234, "-1,234"}, {1234567, "1,234,567"}, {100000, "100,000"},
        {kInt32Max, "2,147,483,647"}, {kInt32Min, "-2,147,483,648"},
    };
    for (const Case& c : cases)
    {
        // The old content shows that the result replaces the string and is not appended to it.
        std::string narrow = "stale";
        FormatGroupedNumber(c.mValue, narrow);
        EXPECT_EQ(narrow, c.mText);
        std::u16string wide = u"stale";
        FormatGroupedNumberW(c.mValue, wide);
        EXPECT_EQ(wide, std::u16string(narrow.begin(), narrow.end()));
    }
    // The global locale outlives the test, so it is put back. The EXPECT checks above do not
    // return early, which lets a failed one still reach this line.
    std::locale::global(previous);
}

TEST(CDomainServerConstants, NamesEndAtTheirTables)
{
    EXPECT_STREQ(GetFactionName(64), "Neutral");
    EXPECT_STREQ(GetFactionName(3), "");
    EXPECT_EQ(GetFactionAlignment(32), 1);
    EXPECT_EQ(GetFactionAlignment(16), 0);
    EXPECT_STREQ(GetAlignmentName(1), "$.General.Common.Brotherhood");
    EXPECT_STREQ(GetAlignmentName(2), "");
    EXPECT_STREQ(GetTerritoryName(8), "$.General.Territories.Southeast");
    EXPECT_STREQ(GetTerritoryImage(0), "images/domain_territories_city");
    // Territories run from 0 to 8. Outside them the result is a null pointer, unlike the faction
    // and alignment names, which fall back to an empty string.
    for (const int32_t territory : {-1, 9})
    {
        EXPECT_EQ(GetTerritoryName(territory), nullptr);
        EXPECT_EQ(GetTerritoryImage(territory), nullptr);
    }
    EXPECT_STREQ(GetFactionFlagImage(16), "flags/flag_creation/machine_flag_lrg");
    EXPECT_EQ(GetFactionFlagImage(64), nullptr);
    EXPECT_STREQ(GetGuildRankName(2), "$.Gui.Guilds.Ranks.Guild Master");
    EXPECT_STREQ(GetGuildRankName(0), "$.Gui.Guilds.Ranks.Member");
    // Rank values without a name of their own, negative ones included, read as Member.
    EXPECT_STREQ(GetGuildRankName(-7), "$.Gui.Guilds.Ranks.Member");
}
} // namespace
