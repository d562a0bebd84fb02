/*
 * Loads a sample quest through a QuestPanelsSession and then drives it by numbered commands that
 * carry a control id, as an editor would. The map and scenario lists are handed to LoadQuest,
 * which gives back the quest's map path, and the panels show themselves on fake controls whose
 * texts, visibility and scroll offsets the tests read. A true result from HandleCommand ends
 * handling; a false one lets the caller go on even when a panel has acted on the command. The
 * sample files are written and listed before the session is made.
 */
#include "source/editor/QuestPanelsSession.h"

#include "source/editor/QuestLoading.h"
#include "source/sharedNetwork/CMapList.h"
#include "source/sharedNetwork/CScenarioList.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/FakeQuestControls.h"
#include "tests/kit/TestFiles.h"
#include "tools/sampledata/QuestSamples.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
class QuestPanelsSessionTest : public QuestSelectorFixture
{
protected:
    // The sample quest's files; its map in the map list unless told otherwise.
    void WriteSample(bool withMap)
    {
        // A fatal failure inside the called helper returns from that helper alone, so without this
        // wrapper the lists would go on to load from incomplete files.
        ASSERT_NO_FATAL_FAILURE(WriteSampleQuestFiles(withMap));
        mMaps.Load();
        mScenarios.Load();
    }

    bool Command(int command, uint32_t id) { return mSession->HandleCommand(command, &id); }

    // Declared before the session, so it is destroyed after the session that works on it.
    FakeQuestControls mControls;
    CMapList mMaps;
    CScenarioList mScenarios;
    std::unique_ptr<QuestPanelsSession> mSession;
};
} // namespace

TEST_F(QuestPanelsSessionTest, LoadingFindsTheQuestsMap)
{
    WriteSample(true);
    mSession = std::make_unique<QuestPanelsSession>(mControls);
    EXPECT_FALSE(mSession->HasScenario());
    EXPECT_FALSE(mSession->ExportScenario("nothing")) << "no quest, no sheet";
    std::string map;
    EXPECT_EQ(mSession->LoadQuest(kSampleQuestFile, mMaps, mScenarios, map), QuestPanelsSession::LoadResult::kLoaded);
    EXPECT_EQ(map, kSampleQuestMap);
    EXPECT_EQ(QuestRawPath(map), kSampleQuestRaw);
    ASSERT_TRUE(mSession->HasScenario());
    EXPECT_EQ(mSession->GetScenario()->mValues.mPlayerCPmin, 10);
    for (uint32_t button : {'bsav', 'bgsi', 'brwi', 'bqri', 'bqdi', 'bgai', 'bgei', 'bgci'})
        EXPECT_TRUE(mControls.IsVisible(button));

    // A refused file leaves the quest loaded before.
    ASSERT_TRUE(WriteWholeFile("battle/broken.slb", "not a data file"));
    EXPECT_EQ(mSession->LoadQuest("battle/broken.slb", mMaps, mScenarios, map), QuestPanelsSession::LoadResult::kRefused);
    EXPECT_EQ(mSession->LoadQuest(nullptr, mMaps, mScenarios, map), QuestPanelsSession::LoadResult::kRefused);
    ASSERT_TRUE(mSession->HasScenario());
    EXPECT_EQ(mSession->GetScenario()->mValues.mPlayerCPmax, 200);
}

TEST_F(QuestPanelsSessionTest, AQuestWithoutAMapStaysLoadedButShowsNoButtons)
{
    WriteSample(false);
    mSession = std::make_unique<QuestPanelsSession>(mControls);
    std::string map = "untouched";
    EXPECT_EQ(mSession->LoadQuest(kSampleQuestFile, mMaps, mScenarios, map),
              QuestPanelsSession::LoadResult::kMapNotFound);
    // The old text is replaced by an empty one, so a caller can't take an earlier path for this
    // quest's map.
    EXPECT_EQ(map, "");
    EXPECT_TRUE(mSession->HasScenario());
    EXPECT_FALSE(mControls.IsVisible('bgsi'));
    EXPECT_NE(ReadLog().find("Unable to load quest. Map not found."), std::string::npos);
}

// The designer's road through the commands the editor passes on: CP min 5 in the general
// settings, an AI action with a text, then the export.
TEST_F(QuestPanelsSessionTest, EditedQuestIsExported)
{
    WriteSample(true);
    mSession = std::make_unique<QuestPanelsSession>(mControls);
    std::string map;
    ASSERT_EQ(mSession->LoadQuest(kSampleQuestFile, mMaps, mScenarios, map), QuestPanelsSession::LoadResult::kLoaded);

    EXPECT_FALSE(Command(1020, 'bgsi'));
    mControls.SetText('mcpi', "5");
    // Accepts the general settings, which puts the 5 into the scenario before the next panel
    // opens.
    EXPECT_FALSE(Command(2000, 'trdb'));
    EXPECT_FALSE(Command(1020, 'bgai'));
    // Adding leaves the first action shown, so a step has to follow before typing, or the text
    // would replace that action's own.
    EXPECT_FALSE(Command(2000, 'qanb'));
    EXPECT_FALSE(Command(2000, 'qalb'));
    mControls.SetText('qaTe', "Guard the gate");
    EXPECT_TRUE(Command(2000, 'qaab')) << "the AI action accept ends handling";
    EXPECT_FALSE(Command(2000, 'none')) << "no quest control: the editor goes on";
    EXPECT_FALSE(Command(1020, 'bopn')) << "loading is the editor's";

    std::filesystem::create_directories("rip");
    ASSERT_TRUE(mSession->ExportScenario("quest_vale"));
    const std::string sheet = ReadWholeFile("rip/quest_vale.slk");
    // The second F record gives a column and no row: the value sits beside its name, in column 4
    // of row 15.
    EXPECT_NE(sheet.find("F;Y15;X3\r\nC;K\"playerCPmin\"\r\nF;X4\r\nC;K\"5\"\r\n"), std::string::npos);
    EXPECT_NE(sheet.find("C;K\"text\"\r\nF;X5\r\nC;K\"\"Guard the gate\"\"\r\n"), std::string::npos);
    // Two actions come from the sample and one was added.
    EXPECT_EQ(CountOf(sheet, "C;K\"ai_action\""), 3u);
}

TEST_F(QuestPanelsSessionTest, ChestPicksAndTheSlidersMessage)
{
    WriteSample(true);
    mSession = std::make_unique<QuestPanelsSession>(mControls);
    std::string map;
    ASSERT_EQ(mSession->LoadQuest(kSampleQuestFile, mMaps, mScenarios, map), QuestPanelsSession::LoadResult::kLoaded);
    // Opening the rewards ends handling, while bgsi and bgai let the caller go on.
    EXPECT_TRUE(Command(1020, 'brwi'));
    EXPECT_TRUE(mSession->HandleCommand(801, nullptr)) << "a pick with no row selected ends handling";
    EXPECT_EQ(mControls.GetText('riNE'), "");
    mControls.SelectRow('rict', 1);
    EXPECT_TRUE(mSession->HandleCommand(800, nullptr));
    EXPECT_EQ(mControls.GetText('riNE'), "CHS2");

    mControls.mHeights['risv'] = 20;
    const int position = 1;
    // Two chest rows of 20 make a table 40 high, 20 more than the view, so position 1 of 2 moves
    // it by 1 * 20 / 2 = 10.
    EXPECT_TRUE(mSession->ListenToMessage(2100, &position));
    EXPECT_EQ(mControls.GetViewOffsetY('risv'), -10);
    EXPECT_FALSE(mSession->ListenToMessage(2101, &position));
    EXPECT_FALSE(mSession->ListenToMessage(2100, nullptr));
}
