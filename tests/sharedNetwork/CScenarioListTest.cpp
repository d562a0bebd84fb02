/*
 * Checks loading and lookup of the scenario and campaign lists against real files that the writer
 * classes save in the working folder. A test writes both lists, loads them into a CScenarioList,
 * and then queries it by four-character identifier or by position. One test follows an entry on to
 * its own data file and reads the loaded image at fixed byte offsets. What a refused or missing
 * file leaves behind is judged from the list's answers and from the text in the log.
 */
#include "source/sharedNetwork/CScenarioList.h"

#include "tests/kit/TestFiles.h"
#include "tools/writers/CampaignListWriter.h"
#include "tools/writers/ScenarioDataWriter.h"
#include "tools/writers/ScenarioListWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr const char* kScenarioFile = "battle/scenario_list.slb";
constexpr const char* kCampaignFile = "battle/campaign.slb";

class CScenarioListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SearchWorkingFolderOnly();
    }

    // Four scenarios, the last repeating the first one's identifier; two campaigns.
    static void WriteLists()
    {
        ScenarioListWriter scenarios;
        scenarios.AddScenario({'Q001', "battle/q001", "Quests.Q001", "Title One", 0, 0x40, 0, 3});
        scenarios.AddScenario({'RAID', "battle/raid", "", "", 0, 0, 0, 0});
        scenarios.AddScenario({'P001', "", "", "", 0, 0, 0, 1});
        scenarios.AddScenario({'Q001', "battle/q001b", "", "Title Two", 0, 0, 0, 2});
        // A failed ASSERT leaves only this helper, not the test that called it, so the test body
        // still runs on.
        ASSERT_TRUE(scenarios.Save(kScenarioFile));
        CampaignListWriter campaigns;
        campaigns.AddCampaign('CMP1');
        campaigns.AddCampaign('CMP2');
        ASSERT_TRUE(campaigns.Save(kCampaignFile));
    }
};
} // namespace

TEST_F(CScenarioListTest, LaterEntriesReplaceEarlierOnesWithTheSameIdentifier)
{
    WriteLists();
    CScenarioList list;
    list.Load();
    // The repeated 'Q001' still takes a place: the count is 4, though only three different
    // identifiers can be looked up.
    ASSERT_EQ(list.GetScenarioCount(), 4);
    const ScenarioEntry* quest = list.GetScenario('Q001');
    ASSERT_NE(quest, nullptr);
    EXPECT_STREQ(quest->mDataFile.Get(), "battle/q001b");
    EXPECT_STREQ(quest->mTitle.Get(), "Title Two");
    EXPECT_EQ(quest->mKind, 2);
    const ScenarioEntry* raid = list.GetScenario('RAID');
    ASSERT_NE(raid, nullptr);
    EXPECT_TRUE(raid->mTextNamespace.IsNull());
    EXPECT_EQ(list.GetScenario('NONE'), nullptr);
}

TEST_F(CScenarioListTest, ProgressHasOneDigitPerScenarioAndIsBoundedByTheScenarioCount)
{
    WriteLists();
    CScenarioList list;
    EXPECT_EQ(list.GetProgressDigit(0), -1) << "no progress before Load";
    list.Load();
    EXPECT_EQ(list.GetProgress(), "0000");
    list.SetProgress("1234567", 7); // only the scenario count is taken
    EXPECT_EQ(list.GetProgress(), "1234");
    // With four scenarios the positions run from 0 to 3, so 4 is the first one past the end; it
    // and a negative position both answer -1.
    const struct
    {
        int position;
        int digit;
    } cases[] = {{0, 1}, {3, 4}, {4, -1}, {-1, -1}, {1000, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(list.GetProgressDigit(c.position), c.digit) << c.position;
}

TEST_F(CScenarioListTest, CampaignIndexIsTheCountWhenAbsentAndZeroWithoutCampaigns)
{
    WriteLists();
    CScenarioList list;
    list.Load();
    EXPECT_EQ(list.FindCampaignIndex('CMP2'), 1);
    // The two campaigns have indices 0 and 1, so 2 means not found. With no campaigns the same
    // rule gives 0, which a caller has to tell apart from the first campaign by the count.
    EXPECT_EQ(list.FindCampaignIndex('CMP9'), 2);

    std::remove(kCampaignFile);
    CScenarioList noCampaigns;
    noCampaigns.Load();
    EXPECT_EQ(noCampaigns.FindCampaignIndex('CMP1'), 0);
    EXPECT_NE(ReadLog().find("mCampaigns"), std::string::npos);
    EXPECT_NE(noCampaigns.GetScenario('RAID'), nullptr) << "the scenarios still load";
}

TEST_F(CScenarioListTest, ScenarioDataFilesLoadAsRelocatableData)
{
    WriteLists();
    ScenarioDataWriter data;
    ScenarioDataValues values;
    values.mPlayerCPmin = 12;
    values.mMap = 'PLN1';
    values.mCost[0] = 500;
    data.SetValues(values);
    std::vector<uint8_t> victory(ScenarioDataWriter::RecordSize(ScenarioDataWriter::kVictoryConditions));
    victory[0] = 7;
    ASSERT_TRUE(data.AddRecord(ScenarioDataWriter::kVictoryConditions, victory, "Hold the bridge"));
    // Three bytes are not the record size for this kind, so the writer refuses the record and the
    // count read back below stays at 1.
    EXPECT_FALSE(data.AddRecord(ScenarioDataWriter::kVictoryConditions, std::vector<uint8_t>(3)));
    data.AddLootTable('LT01', {LootItem{1, 2, 3, 4, 5, 6, 100}});
    // The later 'Q001' entry names this file as battle/q001b; the extension is not part of the
    // entry.
    ASSERT_TRUE(data.Save("battle/q001b.slb"));

    CScenarioList list;
    list.Load();
    WSlkImage file = list.LoadScenarioFile('Q001');
    ASSERT_TRUE(file.IsLoaded());
    const auto* bytes = static_cast<const uint8_t*>(file.GetData());
    ScenarioDataValues loaded;
    std::memcpy(&loaded, bytes, sizeof(loaded));
    EXPECT_EQ(loaded.mPlayerCPmin, 12);
    EXPECT_EQ(loaded.mMap, static_cast<uint32_t>('PLN1'));
    EXPECT_EQ(loaded.mCost[0], 500u);
    // Victory conditions: count at 120, array at 124; each record's text at 60.
    uint32_t count = 0;
    std::memcpy(&count, bytes + 120, 4);
    ASSERT_EQ(count, 1u);
    // The pointer fields are used in place, through references into the image; only the plain
    // values are copied out with memcpy.
    const auto& conditions = *reinterpret_cast<const RelPtr<const uint8_t>*>(bytes + 124);
    EXPECT_EQ(conditions.Get()[0], 7);
    const auto& text = *reinterpret_cast<const RelPtr<const char>*>(conditions.Get() + 60);
    EXPECT_STREQ(text.Get(), "Hold the bridge");
    const auto& loot = *reinterpret_cast<const RelPtr<const LootTable>*>(bytes + 148);
    EXPECT_EQ(loot->mLootId, static_cast<uint32_t>('LT01'));
    EXPECT_EQ(loot->mItems->mLootWeight, 100u);
    // conditions, text and loot all refer into the image, so it is freed only after their last
    // use.
    CScenarioList::FreeScenarioFile(file);
    EXPECT_FALSE(file.IsLoaded());

    EXPECT_FALSE(list.LoadScenarioFile(nullptr).IsLoaded());
    EXPECT_NE(ReadLog().find("gameInfo"), std::string::npos);
    EXPECT_FALSE(list.LoadScenarioFile('P001').IsLoaded()) << "no data file named";
}

TEST_F(CScenarioListTest, RefusedOrMissingListsAnswerEmpty)
{
    WriteLists();
    std::vector<uint8_t> bytes = ReadFileBytes(kScenarioFile);
    // The first four bytes now announce 40 entries while the body still holds four, so Load
    // refuses the list whole instead of keeping the entries that are there.
    const int32_t tooMany = 40;
    std::memcpy(bytes.data(), &tooMany, sizeof(tooMany));
    ASSERT_TRUE(WriteWholeFile(kScenarioFile, bytes));

    CScenarioList list;
    list.Load();
    EXPECT_EQ(list.GetScenarioCount(), 0);
    EXPECT_EQ(list.GetScenario('RAID'), nullptr);
    EXPECT_EQ(list.GetProgressDigit(0), -1);
    EXPECT_NE(ReadLog().find("ASRT: 'mList'"), std::string::npos);
}

TEST(ScenarioIdTest, QuestIdsFoldCaseAndPIdsDoNot)
{
    const struct
    {
        uint32_t id;
        bool quest;
        bool p;
    } cases[] = {
        {'Q001', true, false}, {'q001', true, false}, {'P001', false, true},
        {'p001', false, false}, {'RAID', false, false}, {'trny', false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(IsQuestScenarioId(c.id), c.quest) << std::hex << c.id;
        EXPECT_EQ(IsPScenarioId(c.id), c.p) << std::hex << c.id;
    }
}
