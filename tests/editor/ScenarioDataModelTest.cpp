/*
 * Checks that ScenarioDataModel::Load turns a scenario file into a model, or refuses it and leaves
 * the model as it was. The files are built in memory by the sample and writer tools, written to
 * one path under battle and loaded from there. For the refusals a single value in a good file is
 * overwritten at a computed offset, and the log must then name the part that was wrong. A last
 * test covers the conversion of text to four-character codes.
 */
#include "source/editor/ScenarioDataModel.h"

#include "corvalib/Io/WSlkImage.h"
#include "tests/kit/TestFiles.h"
#include "tools/sampledata/QuestSamples.h"
#include "tools/writers/CampaignListWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr const char* kFile = "battle/quest.slb";

// Builds the file afresh on each call, so a test can damage its own copy.
std::vector<uint8_t> SampleBytes()
{
    return SampleQuestScenario().Build();
}

// The offset of a field inside the first record of a list in the built sample file.
uint32_t ListArrayOffset(const std::vector<uint8_t>& bytes, size_t listField)
{
    // Unpatched files hold offsets from the file start.
    uint32_t offset = 0;
    // A list field holds its count in the first four bytes and the offset of its records in the
    // next four. The copy through memcpy avoids reading the byte buffer through a misaligned
    // pointer.
    std::memcpy(&offset, bytes.data() + listField + 4, 4);
    return offset;
}
} // namespace

TEST(ScenarioDataModel, ReadsEveryListOfTheSampleQuest)
{
    ASSERT_TRUE(WriteWholeFile(kFile, SampleBytes()));
    ScenarioDataModel model;
    ASSERT_TRUE(ScenarioDataModel::Load(kFile, model));

    EXPECT_EQ(model.mValues.mPlayerCPmax, 200);
    EXPECT_EQ(model.mValues.mMap, static_cast<uint32_t>('VALE'));
    EXPECT_FLOAT_EQ(model.mValues.mEnemyCPmultiplier[1], 1.5f);
    ASSERT_EQ(model.mRequirements.size(), 2u);
    EXPECT_EQ(model.mRequirements[0].mQuestID, -1);
    EXPECT_EQ(model.mRequirements[1].mReqTier2, 2);
    ASSERT_EQ(model.mDependencies.size(), 2u);
    EXPECT_EQ(model.mDependencies[1].mQuestID_d, static_cast<int32_t>('QOLD'));
    ASSERT_EQ(model.mAiActions.size(), 2u);
    EXPECT_EQ(model.mAiActions[0].mText, "The ogres march on the keep");
    // The second action has no text and must load as an empty string. The refusal test below
    // depends on this slot being unused.
    EXPECT_EQ(model.mAiActions[1].mText, "");
    EXPECT_EQ(model.mAiActions[1].mFields.mType, static_cast<uint32_t>('HUNT'));
    ASSERT_EQ(model.mAiEvents.size(), 1u);
    EXPECT_EQ(model.mAiEvents[0].mTriggerText, "The ogres are coming!");
    EXPECT_EQ(model.mAiEvents[0].mFields.mRegion[0], static_cast<uint32_t>('RGN2'));
    ASSERT_EQ(model.mVictoryConditions.size(), 1u);
    EXPECT_EQ(model.mVictoryConditions[0].mText, "Drive off the ogres");
    ASSERT_EQ(model.mFailureConditions.size(), 1u);
    EXPECT_EQ(model.mFailureConditions[0].mText, "The hero falls");
    ASSERT_EQ(model.mChestItems.size(), 2u);
    EXPECT_EQ(model.mChestItems[1].mLootVariance, 3u);
    ASSERT_EQ(model.mLootTables.size(), 1u);
    ASSERT_EQ(model.mLootTables[0].mItems.size(), 2u);
    EXPECT_EQ(model.mLootTables[0].mItems[1].mLootWeight, 40u);
}

// Each case breaks one value, so the logged words can be tied to that value. The counts try both a
// plain overrun and a negative number, and the nested loot item count is checked as well as the
// top-level lists.
TEST(ScenarioDataModel, RefusesAFileWhoseListsOrTextsLeaveIt)
{
    const std::vector<uint8_t> good = SampleBytes();
    // The scenario record stands at the start of the file, so its field offsets serve as file
    // offsets. The record arrays lie wherever the writer put them, so their positions are read
    // back from the built bytes.
    const uint32_t actions = ListArrayOffset(good, offsetof(ScenarioData, mAiActions));
    const uint32_t tables = ListArrayOffset(good, offsetof(ScenarioData, mLootTables));
    const FileDamage cases[] = {
        {"requirement count past the end", offsetof(ScenarioData, mRequirements), 100000, "requirement list"},
        {"chest count wraps negative", offsetof(ScenarioData, mChestItems), -1, "chestItems list"},
        {"event count past the end", offsetof(ScenarioData, mAiEvents), 0x7FFFFFFF, "ai_event list"},
        {"loot items past the end", tables + offsetof(LootTable, mItemCount), 5000, "loot table"},
        // A text slot the patch table does not list holds a raw number.
        // The second action has no text, so the patch table does not list its slot: a number
        // there is no reference.
        {"action text not a reference", actions + sizeof(AiAction) + offsetof(AiAction, mText), 0x7FFF0000,
         "text of its ai_action"},
    };
    for (const FileDamage& damage : cases)
    {
        SCOPED_TRACE(damage.mName);
        ASSERT_TRUE(WriteWholeFile(kFile, damage.Apply(good)));
        ScenarioDataModel model;
        // A marker value: were the model filled before all checks had passed, 77 would be lost.
        model.mValues.mPlayerCPmin = 77;
        EXPECT_FALSE(ScenarioDataModel::Load(kFile, model));
        EXPECT_EQ(model.mValues.mPlayerCPmin, 77) << "a refused file leaves the model alone";
        EXPECT_NE(ReadLog().find(damage.mLogged), std::string::npos) << ReadLog();
    }

    // A good data file of another kind, too short for the record.
    ASSERT_TRUE(WriteWholeFile(kFile, CampaignListWriter().Build()));
    ScenarioDataModel model;
    EXPECT_FALSE(ScenarioDataModel::Load(kFile, model));
    EXPECT_NE(ReadLog().find("shorter than a scenario record"), std::string::npos);
}

// Unlike the text of an ai_action, a bad text slot in a victory condition does not refuse the
// file. The text becomes empty and the rest of the condition is kept, which the type 7 shows.
TEST(ScenarioDataModel, AVictoryTextThatIsNoReferenceReadsAsNoText)
{
    ScenarioDataWriter writer;
    ScenarioAction condition{};
    condition.mFields.mType = 7;
    writer.AddRecord(ScenarioDataWriter::kVictoryConditions, condition);
    const std::vector<uint8_t> bytes = writer.Build();
    // The writer was given a single victory condition, so the start of the array is that
    // condition's own offset.
    const uint32_t victory = ListArrayOffset(bytes, offsetof(ScenarioData, mVictoryConditions));
    const FileDamage damage{"victory text", victory + offsetof(EndCondition, mText), 0x7FFF0000, ""};
    ASSERT_TRUE(WriteWholeFile(kFile, damage.Apply(bytes)));
    ScenarioDataModel model;
    ASSERT_TRUE(ScenarioDataModel::Load(kFile, model));
    ASSERT_EQ(model.mVictoryConditions.size(), 1u);
    EXPECT_EQ(model.mVictoryConditions[0].mText, "");
    EXPECT_EQ(model.mVictoryConditions[0].mFields.mType, 7u);
}

TEST(ScenarioDataModel, AMissingFileIsReported)
{
    ScenarioDataModel model;
    EXPECT_FALSE(ScenarioDataModel::Load("battle/none.slb", model));
    // A null path must fail like a missing file and not crash.
    EXPECT_FALSE(ScenarioDataModel::Load(nullptr, model));
    EXPECT_NE(ReadLog().find("battle/none.slb could not be loaded"), std::string::npos);
}

// The first character goes into the highest byte, so "AB" is 0x41 and 0x42 followed by two zero
// bytes. Characters after the fourth are ignored. Four dots stand for no code and give 0, while
// dots after a letter are kept as characters.
TEST(ScenarioDataModel, FourCCFromTextFillsMissingCharactersWithZero)
{
    const struct
    {
        const char* text;
        uint32_t code;
    } cases[] = {
        {"ABCD", 'ABCD'}, {"ABCDEF", 'ABCD'}, {"AB", 0x41420000u}, {"", 0}, {"....", 0}, {"A...", 'A...'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FourCCFromText(c.text), c.code) << c.text;
}
