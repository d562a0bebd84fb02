/*
 * Presses quest panel controls by id and reads the results from fake controls. A HUD button opens
 * a panel on working copies of the scenario's records; steps, additions, deletions and typing
 * change those copies, and the panel's accept control writes them to the scenario and closes the
 * panel. A step stores the typed text into the shown record before another one shows. The tests
 * therefore look at GetLists for the working state and at mScenario for what has been stored,
 * often on both sides of the accept.
 */
#include "source/editor/QuestPanels.h"

#include "source/game/IniFile.h"
#include "tests/editor/FakeQuestControls.h"
#include "tests/kit/TestFiles.h"
#include "tools/sampledata/QuestSamples.h"

#include <gtest/gtest.h>

namespace
{
class QuestPanelsTest : public QuestSelectorFixture
{
protected:
    // Checks here are EXPECT and not ASSERT, because a fatal assertion returns from its function
    // with a value, which a constructor can't do. The order counts: the definitions are on disk
    // before IniFile opens them, and the scenario is loaded before the panels get it.
    QuestPanelsTest()
    {
        EXPECT_TRUE(WriteWholeFile(kSampleDefinesFile, SampleQuestDefines()));
        mDefines = std::make_unique<IniFile>(kSampleDefinesFile);
        mPanels = std::make_unique<QuestPanels>(*mDefines, mControls);
        EXPECT_TRUE(WriteWholeFile(kSampleQuestFile, SampleQuestScenario().Build()));
        EXPECT_TRUE(ScenarioDataModel::Load(kSampleQuestFile, mScenario));
        mPanels->SetScenario(&mScenario);
    }

    // Passes for kContinue and kEnd alike. Tests that care which of the two comes back call
    // HandleControl themselves.
    void Control(uint32_t id) { EXPECT_NE(mPanels->HandleControl(id), QuestCommandResult::kNotQuest); }
    void Controls(std::initializer_list<uint32_t> ids)
    {
        for (uint32_t id : ids)
            Control(id);
    }
    void Open(uint32_t button) { EXPECT_NE(mPanels->HandleHudButton(button), QuestCommandResult::kNotQuest); }
    std::string Text(uint32_t id) const { return mControls.GetText(id); }

    FakeQuestControls mControls;
    std::unique_ptr<IniFile> mDefines;
    // Declared after the definitions and the controls it is built on, so it is destroyed before
    // them.
    std::unique_ptr<QuestPanels> mPanels;
    ScenarioDataModel mScenario;
};
} // namespace

TEST_F(QuestPanelsTest, NothingOpensWithoutAQuestAndLoadingShowsTheButtons)
{
    // These panels never get a scenario. A panel control is then not a quest command at all, while
    // a known HUD button is still taken but opens nothing.
    QuestPanels none(*mDefines, mControls);
    EXPECT_EQ(none.HandleControl('qrnb'), QuestCommandResult::kNotQuest);
    EXPECT_EQ(none.HandleHudButton('bqri'), QuestCommandResult::kContinue);
    EXPECT_FALSE(mControls.IsVisible('qrqp'));
    EXPECT_EQ(mPanels->HandleHudButton('bopn'), QuestCommandResult::kNotQuest) << "loading is the editor's";
    EXPECT_EQ(mPanels->HandleControl('zzzz'), QuestCommandResult::kNotQuest);

    mPanels->ShowQuestButtons();
    for (uint32_t button : {'bsav', 'bgsi', 'brwi', 'bqri', 'bqdi', 'bgai', 'bgei', 'bgci'})
        EXPECT_TRUE(mControls.IsVisible(button));
}

TEST_F(QuestPanelsTest, DeletingRequirementsShowsTheNextOrTheFirst)
{
    // The five requirements differ in their first field, 1 to 5, so the text of qcpe tells which
    // one is shown.
    mScenario.mRequirements.clear();
    for (uint32_t cp = 1; cp <= 5; ++cp)
        mScenario.mRequirements.push_back({cp, -1, 0, 0, 0, 0, 0});
    Open('bqri');
    // Two steps to the right show the third requirement. Deleting it leaves 1, 2, 4, 5, and the
    // same position now holds 4.
    Controls({'qrcr', 'qrcr', 'qrdb'});
    EXPECT_EQ(mPanels->GetLists().mRequirements.size(), 4u);
    EXPECT_EQ(Text('qcpe'), "4") << "the one that followed";
    EXPECT_EQ(Text('qrxy'), "On 3 of 4");
    // One step reaches 5, the last of four. Once it is gone that position is past the end, so the
    // first shows.
    Controls({'qrcr', 'qrdb'});
    EXPECT_EQ(Text('qcpe'), "1") << "deleting the last shows the first";
    // Three requirements are left here: two of the four deletes take one each, and the other two
    // find a single one and change nothing.
    Controls({'qrdb', 'qrdb', 'qrdb', 'qrdb'});
    EXPECT_EQ(mPanels->GetLists().mRequirements.size(), 1u) << "one is always kept";
    EXPECT_EQ(mScenario.mRequirements.size(), 5u) << "nothing is stored before the accept";
    // The accept replaces the scenario's whole list, so the five stored requirements become the
    // one still in the working list.
    Control('qrab');
    EXPECT_EQ(mScenario.mRequirements.size(), 1u);
    EXPECT_FALSE(mControls.IsVisible('qrqp'));
}

TEST_F(QuestPanelsTest, NewAiActionsAreReachedBeforeWrapping)
{
    Open('bgai');
    ASSERT_EQ(mPanels->GetLists().mAiActionIndex, 0);
    // The sample has two actions, and the two presses append two more.
    Controls({'qanb', 'qanb'});
    EXPECT_EQ(Text('qaox'), "On 1 of 4") << "a new action leaves the shown one";
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i)
    {
        Control('qarb');
        seen.push_back(Text('qaox'));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"On 2 of 4", "On 3 of 4", "On 4 of 4", "On 1 of 4"}));

    // Four steps through four actions have come back to the first, so what is typed here belongs
    // to record 0.
    mControls.SetText('qaTe', "Hold the line");
    mControls.SetText('qace', "9");
    EXPECT_EQ(mPanels->HandleControl('qaab'), QuestCommandResult::kEnd);
    ASSERT_EQ(mScenario.mAiActions.size(), 4u);
    EXPECT_EQ(mScenario.mAiActions[0].mText, "Hold the line");
    EXPECT_EQ(mScenario.mAiActions[0].mFields.mCount, 9u);
    EXPECT_EQ(mScenario.mAiActions[1].mText, "") << "untyped records stay as they were";
}

TEST_F(QuestPanelsTest, ToggledEndConditionMovesOnAccept)
{
    Open('bgci');
    // Flips the shown condition, the sample's one victory condition, to a failure. It stays in its
    // place in the working list and changes sides in the scenario at the accept.
    Control('QCTL');
    EXPECT_EQ(Text('QCTT'), "Failure");
    Control('Qaab');
    EXPECT_TRUE(mScenario.mVictoryConditions.empty());
    ASSERT_EQ(mScenario.mFailureConditions.size(), 2u);
    // The moved condition comes ahead of the failure that was there before, because victories
    // precede failures in the working list and the accept keeps that order.
    EXPECT_EQ(mScenario.mFailureConditions[0].mText, "Drive off the ogres");

    // Closing with the HUD button drops the working changes.
    Open('bgci');
    // This would turn the condition back into a victory, but the second press of bgci closes the
    // panel without storing it.
    Control('QCTR');
    Open('bgci');
    EXPECT_FALSE(mControls.IsVisible('Qapr'));
    EXPECT_EQ(mScenario.mFailureConditions.size(), 2u);
}

TEST_F(QuestPanelsTest, DependencyPanelKeepsItsHeader)
{
    Open('bqdi');
    EXPECT_EQ(Text('qdxt'), "On 1 of 1");
    // Deletes the only dependency. The header occupies the first place in the working list but
    // isn't counted in the position text, so the panel says there are none while the list still
    // has one entry.
    Control('qddb');
    EXPECT_EQ(Text('qdxt'), "No Dependencies");
    Control('qddb');
    EXPECT_EQ(mPanels->GetLists().mDependencies.size(), 1u) << "the header stays";
    // With no dependency shown, the added one shows at once and takes the text typed below.
    Control('qdcb');
    mControls.SetText('qdqe', "QNEW");
    // This edit belongs to the header, not to the shown dependency: the 35 ends up in record 0 and
    // the quest code in record 1.
    mControls.SetText('qdce', "35");
    EXPECT_EQ(mPanels->HandleControl('qddt'), QuestCommandResult::kEnd);
    ASSERT_EQ(mScenario.mDependencies.size(), 2u);
    EXPECT_EQ(mScenario.mDependencies[0].mPlayerCPReq, 35u);
    EXPECT_EQ(mScenario.mDependencies[0].mQuestID_d, -1);
    EXPECT_EQ(mScenario.mDependencies[1].mQuestID_d, static_cast<int32_t>('QNEW'));
}

TEST_F(QuestPanelsTest, GeneralSettingsAndRewardsStoreOnAccept)
{
    Open('bgsi');
    EXPECT_EQ(Text('mcpi'), "10");
    EXPECT_EQ(Text('trto'), "Loss");
    mControls.SetText('mcpi', "5");
    // The first control steps the time response, the second accepts the panel.
    Controls({'trrb', 'trdb'});
    EXPECT_EQ(mScenario.mValues.mPlayerCPmin, 5);
    // Its edit was not typed into, so the accept leaves the maximum as it was.
    EXPECT_EQ(mScenario.mValues.mPlayerCPmax, 200);
    EXPECT_EQ(mScenario.mValues.mTimeResponse, 0) << "Loss steps up to Ignore";
    EXPECT_FALSE(mControls.IsVisible('gsip'));

    EXPECT_EQ(mPanels->HandleHudButton('brwi'), QuestCommandResult::kEnd);
    mControls.SetText('rigi', "70000");
    // The reward type steps down from 1 to 0 before the accept stores it.
    Controls({'ritl', 'ridn'});
    // 70000 is 65536 + 4464, so 4464 is what remains in the low 16 bits.
    EXPECT_EQ(mScenario.mValues.mReward[0], static_cast<int16_t>(70000 & 0xFFFF)) << "kept to 16 bits";
    EXPECT_EQ(mScenario.mValues.mRewardType, 0);
    EXPECT_EQ(mScenario.mValues.mReward[5], 2);
}

TEST_F(QuestPanelsTest, PickingAChestAfterRenamingTheShownOne)
{
    Open('brwi');
    // A pick goes by the list's selected row as well as by the name, so the row is selected first,
    // as a click would do.
    mControls.SelectRow('rict', 0);
    mPanels->PickChest(true, "CHS1");
    EXPECT_EQ(Text('riNE'), "CHS1");
    EXPECT_EQ(Text('rcgi'), "LOOT1");
    mControls.SetText('riNE', "GOLD");
    mControls.SetText('rcwi', "12");
    mControls.SelectRow('rict', 1);
    // The pick first stores the edits into the chest shown so far, which turns CHS1 into GOLD.
    // That changes a row's name, so the list is filled anew with its second row still selected.
    mPanels->PickChest(true, "CHS2");
    const ScenarioDataLists& lists = mPanels->GetLists();
    EXPECT_EQ(lists.mChestItems[0].mChestID, static_cast<uint32_t>('GOLD'));
    EXPECT_EQ(lists.mChestItems[0].mChestRewardWood, 12);
    EXPECT_EQ(lists.mChestItems[0].mChestRewardGold, 100) << "the preset name stored untyped";
    EXPECT_EQ(mControls.mLists['rict'], (std::vector<std::string>{"GOLD", "CHS2"}));
    EXPECT_EQ(mControls.GetSelectedRow('rict'), 1);
    EXPECT_EQ(lists.mCurrentChestItem, -1) << "the picked chest is left unshown";

    // Accepting now writes the renamed chest and leaves the selected one alone.
    Control('ridn');
    // With the current chest at -1 the accept has no record to put the edits into, so CHS2 keeps
    // its own 50 wood and doesn't become a second GOLD.
    ASSERT_EQ(mScenario.mChestItems.size(), 2u);
    EXPECT_EQ(mScenario.mChestItems[0].mChestID, static_cast<uint32_t>('GOLD'));
    EXPECT_EQ(mScenario.mChestItems[1].mChestID, static_cast<uint32_t>('CHS2'));
    EXPECT_EQ(mScenario.mChestItems[1].mChestRewardWood, 50);
}

TEST_F(QuestPanelsTest, AddingAndRemovingChests)
{
    Open('brwi');
    Control('ricr');
    EXPECT_EQ(mPanels->GetLists().mChestItems.size(), 2u) << "no selected row: no chest removed";
    // The new chest gets the placeholder code AAAA and goes to the end of the list.
    Control('rica');
    EXPECT_EQ(mControls.mLists['rict'], (std::vector<std::string>{"CHS1", "CHS2", "AAAA"}));
    // The scroll control's upper limit follows the number of rows.
    EXPECT_EQ(mControls.mScroll['scon'].second, 3);
    mControls.SelectRow('rict', 0);
    Control('ricr');
    EXPECT_EQ(mControls.mLists['rict'], (std::vector<std::string>{"CHS2", "AAAA"}));
    // After a pick with false and a pick of a name that no row has, no chest is current.
    mPanels->PickChest(false, "CHS2");
    mPanels->PickChest(true, "NONE");
    EXPECT_EQ(mPanels->GetLists().mCurrentChestItem, -1);
}

TEST_F(QuestPanelsTest, ChestTableScrolling)
{
    mControls.mHeights['risv'] = 50;
    // Without rows nothing scrolls, and a scroll message divides by nothing.
    mPanels->StepChestTable(1021);
    mPanels->ScrollChestTable(3);
    EXPECT_EQ(mControls.GetViewOffsetY('risv'), 0);

    // Resized before the panel opens, because opening is what copies the chests into the working
    // list.
    mScenario.mChestItems.resize(5, ScenarioDataLists::NewChestItem());
    Open('brwi'); // five rows of 20: the table is 100 high, 50 more than the view
    mPanels->StepChestTable(1021);
    mPanels->StepChestTable(1021);
    EXPECT_EQ(mControls.GetViewOffsetY('risv'), -40);
    mPanels->StepChestTable(1021);
    // The bound is tested on the offset before a step: at 40 of 50 a full row of 20 is still taken
    // and ends at 60, and from 60 no further step is.
    EXPECT_EQ(mControls.GetViewOffsetY('risv'), -60) << "the last step starts within the range";
    mPanels->StepChestTable(1021);
    EXPECT_EQ(mControls.GetViewOffsetY('risv'), -60);
    // Any HUD button steps it up by a row.
    mPanels->StepChestTable(1020);
    EXPECT_EQ(mControls.GetViewOffsetY('risv'), -40);

    // The offset is position * range / rows: 2 * 50 / 5 = 20. Position 6 below would give 60, more
    // than the range of 50.
    mPanels->ScrollChestTable(2);
    EXPECT_EQ(mControls.GetViewOffsetY('risv'), -20);
    EXPECT_EQ(mControls.mScroll['scon'].first, 2);
    mPanels->ScrollChestTable(6); // -60: past the range, ignored
    EXPECT_EQ(mControls.GetViewOffsetY('risv'), -20);
    mPanels->StepChestTable(1020);
    // The first step up reaches 0, and this one has nowhere further to go.
    mPanels->StepChestTable(1020);
    EXPECT_EQ(mControls.GetViewOffsetY('risv'), 0);
}

// A panel left open while another quest loads must not hand the first quest's list to the second.
TEST_F(QuestPanelsTest, LoadingAnotherQuestClosesOpenPanels)
{
    Open('bqri');
    ScenarioDataModel other;
    mPanels->SetScenario(&other);
    EXPECT_FALSE(mControls.IsVisible('qrqp'));
    // The accept is still taken as a quest control, but the closed panel has no list to store, so
    // neither scenario changes.
    Control('qrab');
    EXPECT_TRUE(other.mRequirements.empty());
    EXPECT_EQ(mScenario.mRequirements.size(), 2u);
}

TEST_F(QuestPanelsTest, AiEventsStepStoreTheShownOneAndKeepOne)
{
    Open('bgei');
    EXPECT_EQ(Text('qeXY'), "On 1 of 1");
    EXPECT_EQ(Text('QetE'), "10");
    struct Step
    {
        uint32_t control;
        const char* timerTyped; // typed into the shown event's timer first, or null
        const char* position;
        const char* timerShown;
    };
    // Each row starts from the state the row before it left, so the order can't be changed. The
    // first event's timer goes from 10 to 25 and the new one's from 0 to 40; the first is then
    // deleted and 40 survives.
    const Step steps[] = {
        {'qeNB', "25", "On 2 of 2", "0"},  // the typing goes with the shown event; the new one shows
        {'qeRA', "40", "On 1 of 2", "25"}, // past the last: the first
        {'qeLA', nullptr, "On 2 of 2", "40"},
        {'qeLA', nullptr, "On 1 of 2", "25"},
        {'qeDC', "99", "On 1 of 1", "40"}, // a delete drops the shown event with its typing
        {'qeDC', nullptr, "On 1 of 1", "40"}, // the last one stays
    };
    for (const Step& step : steps)
    {
        // Typed before the control is pressed, since the press is what moves the text into the
        // shown event.
        if (step.timerTyped != nullptr)
            mControls.SetText('QetE', step.timerTyped);
        Control(step.control);
        EXPECT_EQ(Text('qeXY'), step.position) << step.position;
        EXPECT_EQ(Text('QetE'), step.timerShown) << step.position;
    }
    ASSERT_EQ(mScenario.mAiEvents.size(), 1u);
    EXPECT_EQ(mScenario.mAiEvents[0].mFields.mTimer, 10u) << "nothing is stored before the accept";

    // Typed with no step afterwards, so it is the accept itself that stores the shown event's
    // edits.
    mControls.SetText('QeCe', "3");
    Control('qeDB');
    EXPECT_FALSE(mControls.IsVisible('qepr'));
    ASSERT_EQ(mScenario.mAiEvents.size(), 1u);
    EXPECT_EQ(mScenario.mAiEvents[0].mFields.mTimer, 40u);
    EXPECT_EQ(mScenario.mAiEvents[0].mFields.mCount, 3u);
    EXPECT_EQ(mScenario.mAiEvents[0].mFields.mEventUnitID, 0u) << "the kept event is the new one";
}

TEST_F(QuestPanelsTest, DependenciesStepOverTheHeaderBothWays)
{
    Open('bqdi');
    EXPECT_EQ(Text('qdxt'), "On 1 of 1");
    EXPECT_EQ(Text('qdqe'), "Old Quest"); // its name in the definitions
    Control('qdcb');
    EXPECT_EQ(Text('qdxt'), "On 1 of 2") << "a new dependency leaves the shown one";
    struct Step
    {
        uint32_t control;
        const char* position;
        const char* quest;
    };
    // The position counts leave out the header, so stepping wraps between the first and the last
    // real dependency and never shows the header.
    const Step steps[] = {
        {'qdnb', "On 2 of 2", ""},     // the new one, typed below
        {'qdnb', "On 1 of 2", "Old Quest"}, // past the last: the first
        {'qdpb', "On 2 of 2", "QNEW"}, // before the first: the last, as typed
        {'qdpb', "On 1 of 2", "Old Quest"},
    };
    for (const Step& step : steps)
    {
        Control(step.control);
        EXPECT_EQ(Text('qdxt'), step.position) << step.position;
        // An empty quest marks the row that reaches the new dependency. Its code is typed there,
        // and the two steps that follow must bring it back unchanged.
        if (*step.quest != 0)
            EXPECT_EQ(Text('qdqe'), step.quest) << step.position;
        else
            mControls.SetText('qdqe', "QNEW");
    }
    // The old quest is the one shown here, yet this value goes to the header, as the checks on
    // record 0 confirm.
    mControls.SetText('qdce', "45");
    EXPECT_EQ(mPanels->HandleControl('qddt'), QuestCommandResult::kEnd);
    ASSERT_EQ(mScenario.mDependencies.size(), 3u);
    EXPECT_EQ(mScenario.mDependencies[0].mQuestID_d, -1) << "the header";
    EXPECT_EQ(mScenario.mDependencies[0].mPlayerCPReq, 45u);
    // The edit showed the quest's name, but the untouched record keeps its code.
    EXPECT_EQ(mScenario.mDependencies[1].mQuestID_d, static_cast<int32_t>('QOLD'));
    EXPECT_EQ(mScenario.mDependencies[2].mQuestID_d, static_cast<int32_t>('QNEW'));
}

TEST_F(QuestPanelsTest, TheFactionSelectorExcludesAndReadmitsTheChosenFaction)
{
    // The chosen faction is a global shared by the tests, so it is set before the panel opens.
    gFactionIndex = 0; // Magic
    Open('bqri');
    EXPECT_EQ(Text('qrxc'), "Magic");
    EXPECT_EQ(mControls.mLists['qcxl'], std::vector<std::string>{"Machines"});
    struct Step
    {
        uint32_t control;
        const char* chosen;
        std::vector<std::string> excluded;
    };
    // Pressing qrxc toggles the chosen faction: the first press excludes Magic and the last
    // readmits it. The arrows change the choice and leave the exclusions alone.
    const Step steps[] = {
        {'qrxc', "Magic", {"Machines", "Magic"}},
        {'qrxl', "Nature", {"Machines", "Magic"}}, // below the first: the last
        {'qrxc', "Nature", {"Machines", "Magic", "Nature"}},
        {'qrxr', "Magic", {"Machines", "Magic", "Nature"}}, // past the last: the first
        {'qrxc', "Magic", {"Machines", "Nature"}},
    };
    for (const Step& step : steps)
    {
        Control(step.control);
        EXPECT_EQ(Text('qrxc'), step.chosen) << step.chosen;
        EXPECT_EQ(mControls.mLists['qcxl'], step.excluded) << step.chosen;
    }
    EXPECT_EQ(mScenario.mRequirements[0].mExcFactionID, 16u) << "nothing is stored before the accept";

    // The next requirement keeps its own exclusions.
    Control('qrcr');
    EXPECT_EQ(mControls.mLists['qcxl'], (std::vector<std::string>{"Light", "Magic"}));
    Control('qrab');
    // The exclusions are one bit per faction. Light is 1, Nature 2, Magic 4 and Machines 16, so 16
    // | 2 is Machines with Nature, and 1 | 4 is Light with Magic.
    EXPECT_EQ(mScenario.mRequirements[0].mExcFactionID, 16u | 2u);
    EXPECT_EQ(mScenario.mRequirements[1].mExcFactionID, 1u | 4u);
}

TEST_F(QuestPanelsTest, EndConditionsStepAddAndDeleteDownToNoneAndBack)
{
    Open('bgci');
    EXPECT_EQ(Text('Qaox'), "On 1 of 2");
    struct Step
    {
        uint32_t control;
        const char* textTyped; // typed into the shown condition's text first, or null
        const char* position;
        const char* text;
        const char* kind;
    };
    // Rows build on one another. An addition leaves the shown condition in place, except in the
    // last row, where the list was empty and the new condition shows at once. With no conditions
    // left the kind reads Failure, and stepping either way changes nothing.
    const Step steps[] = {
        {'Qarb', nullptr, "On 2 of 2", "The hero falls", "Failure"},
        {'Qanb', "Hero lost", "On 2 of 3", "Hero lost", "Failure"}, // stored; the new one is appended
        {'Qarb', nullptr, "On 3 of 3", "", "Victory"},
        {'Qarb', nullptr, "On 1 of 3", "Drive off the ogres", "Victory"},
        {'Qalb', nullptr, "On 3 of 3", "", "Victory"},
        {'Qadc', nullptr, "On 2 of 2", "Hero lost", "Failure"}, // the one before the deleted
        {'Qalb', nullptr, "On 1 of 2", "Drive off the ogres", "Victory"},
        {'Qadc', nullptr, "On 1 of 1", "Hero lost", "Failure"}, // the first deleted: the new first
        {'Qadc', nullptr, "No end conditions!", "", "Failure"},
        {'Qarb', nullptr, "No end conditions!", "", "Failure"},
        {'Qalb', nullptr, "No end conditions!", "", "Failure"},
        {'Qanb', nullptr, "On 1 of 1", "", "Victory"},
    };
    for (const Step& step : steps)
    {
        if (step.textTyped != nullptr)
            mControls.SetText('QaTe', step.textTyped);
        Control(step.control);
        EXPECT_EQ(Text('Qaox'), step.position) << step.position;
        EXPECT_EQ(Text('QaTe'), step.text) << step.position;
        EXPECT_EQ(Text('QCTT'), step.kind) << step.position;
    }
    EXPECT_EQ(mScenario.mVictoryConditions.size() + mScenario.mFailureConditions.size(), 2u)
        << "nothing is stored before the accept";

    // The one condition left is the new, empty victory. The accept gives it this text and replaces
    // both stored lists, so the sample's failure condition goes as well.
    mControls.SetText('QaTe', "Hold out");
    Control('Qaab');
    EXPECT_FALSE(mControls.IsVisible('Qapr'));
    ASSERT_EQ(mScenario.mVictoryConditions.size(), 1u);
    EXPECT_EQ(mScenario.mVictoryConditions[0].mText, "Hold out");
    EXPECT_TRUE(mScenario.mFailureConditions.empty());
}
