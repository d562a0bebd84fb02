// The quest battles' panel and rating dialog on their sample layouts: the quest text's panel
// states, the advisor line queue stepped by Enter and the continue button, the radio groups, and
// the one feedback each run sends through a recording sender.
#include "source/gameiface/CQuestDialog.h"
#include "source/gameiface/CQuestFeedbackDialog.h"
#include "source/sharedNetwork/QuestSeams.h"

#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Io/WInputEvent.h"
#include "source/sharedNetwork/CScenarioList.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/gameiface/DialogTestSupport.h"
#include "tests/gameiface/DomainDialogTestSupport.h"
#include "tools/sampledata/QuestDialogLayouts.h"
#include "tools/writers/CampaignListWriter.h"
#include "tools/writers/NpcListWriter.h"
#include "tools/writers/ScenarioListWriter.h"
#include "tools/writers/WriterFiles.h"

#include <array>
#include <filesystem>
#include <tuple>
#include <string>
#include <vector>

using domaindialogs::Narrow;

namespace
{
// Runs the quest panel and the rating dialog on layout files that the fixture writes into the
// working directory. A test builds a dialog with LoadQuest or LoadFeedback, drives it with the
// commands and key events a player would cause, and reads the result back from its child controls
// by id. What the rating dialog sends lands in this recorder, a member of the fixture, so tests
// can check the number of sends as well as their content. The fixture owns the dialogs through raw
// pointers and deletes them before the base class tears its harness down.
class RecordingSender final : public IQuestFeedbackSender
{
public:
    // Copies the four ratings one by one, because the caller's array is passed by reference and
    // need not outlive the call.
    void SendQuestFeedback(const uint8_t (&ratings)[4], const std::string& comment) override
    {
        mSent.push_back({{ratings[0], ratings[1], ratings[2], ratings[3]}, comment});
    }
    struct Feedback
    {
        std::array<uint8_t, 4> ratings;
        std::string comment;
        // The defaulted comparison lets a test check ratings and comment in one EXPECT_EQ.
        bool operator==(const Feedback&) const = default;
    };
    // In order of sending and not cleared between dialogs of one test, so the second dialog's
    // feedback is entry 1.
    std::vector<Feedback> mSent;
};
} // namespace

class QuestDialogsTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be checked again before this one goes on.
        if (IsSkipped() || HasFatalFailure())
            return;
        std::filesystem::create_directories("gui/HUD");
        std::filesystem::create_directories("cards");
        // A failed write ends SetUp here, before the texts are loaded, and the test body does not
        // run.
        for (const auto& [path, bytes] : QuestDialogFiles())
            ASSERT_TRUE(WriterSaveBytes(path, bytes));
        LoadTexts();
    }
    // Deleting a null pointer does nothing, so a test may load one dialog, both or neither. A test
    // that deletes a dialog itself must null the member, or it would be deleted twice here.
    void TearDown() override
    {
        delete mQuest;
        delete mFeedback;
        DialogTest::TearDown();
    }
    // Overwrites mQuest without deleting an earlier panel, so call it once per test. Enter works
    // on mQuest and needs this call first.
    CQuestDialog& LoadQuest()
    {
        mQuest = new CQuestDialog(nullptr);
        WMenuScreen::LoadScreen(CQuestDialog::kLayout, mHarness.GetRoot(), mQuest, false);
        return *mQuest;
    }
    // Sets the name and the sender before the layout loads. A null name is allowed and gives an
    // empty title. An earlier dialog must be deleted before a second call, since mFeedback is its
    // owner.
    CQuestFeedbackDialog& LoadFeedback(const char* name)
    {
        mFeedback = new CQuestFeedbackDialog(nullptr);
        mFeedback->SetQuestName(name);
        mFeedback->SetSender(&mSender);
        WMenuScreen::LoadScreen(CQuestFeedbackDialog::kLayout, mHarness.GetRoot(), mFeedback, false);
        return *mFeedback;
    }
    // The id must exist in the layout, because the found control is used without a null check.
    bool Shown(WMenuScreen& screen, int32_t id) const { return screen.FindChildByID(id)->IsVisible(); }
    // Returns an empty string when the control is missing or is no text box, so an expected ""
    // does not prove that the control exists. The buffer holds 1100 units, enough for the longest
    // text tested, 1023 characters and the terminator.
    std::string Text(WMenuScreen& screen, int32_t id) const
    {
        auto* const box = dynamic_cast<WTextBox*>(screen.FindChildByID(id));
        char16_t buffer[1100] = {};
        if (box != nullptr)
            box->GetTextW(buffer, 1100);
        return Narrow(buffer);
    }
    // The command's argument is the address of the pressed control's id; the local copy lives
    // until the call returns.
    void Button(WMenuScreen& screen, int32_t id)
    {
        screen.HandleCommand(CQuestDialog::kCmdButton, &id);
    }
    // Expects 1 from the panel for each event type, including key down and char, which leave the
    // advisor line as it is.
    void Enter(int type)
    {
        WInputEventData key;
        key.mCode = CQuestDialog::kKeyEnter;
        EXPECT_EQ(mQuest->HandleInputEvent(type, key), 1);
    }

    CQuestDialog* mQuest = nullptr;
    CQuestFeedbackDialog* mFeedback = nullptr;
    RecordingSender mSender;
};

// A new text shows qstb alone. Pressing it swaps it for qbkg and qstg, and qstg then flips qbkg
// while staying visible itself.
TEST_F(QuestDialogsTest, TheQuestPanelCollapsesOnEachTextAndItsToggleFlipsTheText)
{
    CQuestDialog& quest = LoadQuest();
    EXPECT_FALSE(Shown(quest, 'qstb'));
    EXPECT_FALSE(Shown(quest, 'qstg'));
    EXPECT_FALSE(Shown(quest, 'qbkg'));
    quest.SetQuestText("$Gui.Common.OK"); // without a namespace keys resolve from the root
    EXPECT_EQ(Text(quest, 'qtxt'), "Okay");
    EXPECT_TRUE(Shown(quest, 'qstb'));
    Button(quest, 'qstb');
    EXPECT_FALSE(Shown(quest, 'qstb'));
    EXPECT_TRUE(Shown(quest, 'qbkg'));
    EXPECT_TRUE(Shown(quest, 'qstg'));
    // The panel is open at this point, so the first press hides qbkg, the second shows it and the
    // third hides it again.
    for (const bool shown : {false, true, false})
    {
        Button(quest, 'qstg');
        EXPECT_EQ(Shown(quest, 'qbkg'), shown);
        EXPECT_TRUE(Shown(quest, 'qstg'));
        EXPECT_FALSE(Shown(quest, 'qstb'));
    }
    // With a namespace set, "$Ask" is looked up inside Gui.Test. A text without the dollar sign,
    // like the bridge line below, is shown as it stands.
    quest.SetTextNamespace(gTextDatabase.FindNamespace("Gui.Test"));
    quest.SetQuestText("$Ask");
    EXPECT_EQ(Text(quest, 'qtxt'), "Really?");
    quest.SetQuestText("Hold the bridge");
    EXPECT_EQ(Text(quest, 'qtxt'), "Hold the bridge");
    // Setting a text collapses the panel again, although qstg was visible after the loop above.
    EXPECT_TRUE(Shown(quest, 'qstb'));
    EXPECT_FALSE(Shown(quest, 'qstg'));
    EXPECT_FALSE(Shown(quest, 'qbkg'));
}

TEST_F(QuestDialogsTest, AdvisorLinesWaitForEnterReleaseOrContinue)
{
    CQuestDialog& quest = LoadQuest();
    // Three advisors make 0 to 2 the valid indexes, which is why 3 is the first one refused below.
    ASSERT_EQ(quest.GetAdvisorCount(), 3);
    quest.QueueAdvisorLine(0, "First");
    quest.QueueAdvisorLine(1, "Second");
    EXPECT_TRUE(Shown(quest, 'avsr'));
    EXPECT_EQ(Text(quest, 'tsva'), "First");
    // The line on show has left the queue: of the two queued lines, just "Second" still waits.
    EXPECT_EQ(quest.GetWaitingLines(), 1u);
    // Holding Enter does nothing; the release steps.
    Enter(kInputKeyDown);
    Enter(kInputChar);
    EXPECT_EQ(Text(quest, 'tsva'), "First");
    Enter(kInputKeyUp);
    EXPECT_EQ(Text(quest, 'tsva'), "Second");
    // A line queued while one shows waits.
    quest.QueueAdvisorLine(2, "Third");
    EXPECT_EQ(Text(quest, 'tsva'), "Second");
    Button(quest, 'cont');
    EXPECT_EQ(Text(quest, 'tsva'), "Third");
    // "Third" was the last line, so continuing with an empty queue closes the box.
    Button(quest, 'cont');
    EXPECT_FALSE(Shown(quest, 'avsr'));

    // -1 drops what waits and closes the box with its line.
    quest.QueueAdvisorLine(0, "Again");
    quest.QueueAdvisorLine(0, "Waiting");
    quest.QueueAdvisorLine(-1, "");
    EXPECT_FALSE(Shown(quest, 'avsr'));
    EXPECT_EQ(quest.GetWaitingLines(), 0u);
    // An advisor outside the table is dropped; the box stays closed.
    quest.QueueAdvisorLine(3, "Nobody");
    // -1 is the special value; another negative index such as -7 counts as outside the table.
    quest.QueueAdvisorLine(-7, "Nobody");
    EXPECT_FALSE(Shown(quest, 'avsr'));
    EXPECT_EQ(quest.GetWaitingLines(), 0u);
}

TEST_F(QuestDialogsTest, LongLinesAndCommentsAreCutOnACharacterBoundary)
{
    // The limit is in bytes, and a UTF-8 character that does not fit whole is dropped. C3 A9 is
    // one character of two bytes, so a limit of 3 keeps "ab" and a limit of 4 keeps it all. E2 82
    // AC takes three bytes, so a limit of 2 leaves nothing.
    const struct
    {
        std::string text;
        size_t bytes;
        std::string cut;
    } cases[] = {{"abc", 2, "ab"}, {"ab\xC3\xA9", 3, "ab"}, {"ab\xC3\xA9", 4, "ab\xC3\xA9"}, {"\xE2\x82\xAC" "x", 2, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(CQuestDialog::CutUtf8(c.text, c.bytes), c.cut) << c.text;
    CQuestDialog& quest = LoadQuest();
    // 1500 one-byte characters are cut to 1023. The temporary string dies with this statement, yet
    // its text must still be readable on the next line.
    quest.QueueAdvisorLine(0, std::string(1500, 'x').c_str());
    EXPECT_EQ(Text(quest, 'tsva').size(), 1023u);
}

TEST_F(QuestDialogsTest, FeedbackSendsTheChosenRatingsOnceAndZerosOnCancel)
{
    CQuestFeedbackDialog& feedback = LoadFeedback("The Bridge");
    EXPECT_EQ(Text(feedback, 'titi'), "The Bridge");
    // A value is ten times the group plus the button, and the rating sent is the button plus one.
    // 1 and then 3 choose in group 0, where the later choice wins and gives 4; 21 gives group 2 a
    // rating of 2, and 32 gives group 3 a rating of 3. Group 1 gets no valid choice and stays 0.
    for (const int32_t value : {1, 3, 21, 32, 45, 99, 13})  // 45: no group; 13: no button 3 of rew
    {
        // The command takes a pointer to a non-const value, so the constant loop value is copied
        // first.
        int32_t v = value;
        feedback.HandleCommand(CQuestFeedbackDialog::kCmdRadio, &v);
    }
    EXPECT_FALSE(feedback.FindChildByID(CQuestFeedbackDialog::ButtonId(0, 1))->IsSelected());
    EXPECT_TRUE(feedback.FindChildByID(CQuestFeedbackDialog::ButtonId(0, 3))->IsSelected());
    dynamic_cast<WEditText*>(feedback.FindChildByID('cmnt'))->SetTextA(std::string(300, 'c').c_str());
    feedback.HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    // A cancel after the accept must not send a second feedback.
    feedback.HandleCommand(WMenuScreen::kCmdCancel, nullptr);
    ASSERT_EQ(mSender.mSent.size(), 1u);
    EXPECT_EQ(mSender.mSent[0].ratings, (std::array<uint8_t, 4>{4, 0, 2, 3}));
    // The length is checked as a range: something of the 300 characters arrives, and no more than
    // the limit.
    EXPECT_GT(mSender.mSent[0].comment.size(), 0u);
    EXPECT_LE(mSender.mSent[0].comment.size(), CQuestFeedbackDialog::kCommentBytes);
    // Deleted here because LoadFeedback below overwrites the pointer.
    delete mFeedback;
    mFeedback = nullptr;

    CQuestFeedbackDialog& cancelled = LoadFeedback(nullptr);
    EXPECT_EQ(Text(cancelled, 'titi'), "");
    // A rating and a comment are entered first, to show that cancel discards both and sends zeros
    // with an empty comment.
    int32_t v = 2;
    cancelled.HandleCommand(CQuestFeedbackDialog::kCmdRadio, &v);
    dynamic_cast<WEditText*>(cancelled.FindChildByID('cmnt'))->SetTextA("meh");
    cancelled.HandleCommand(WMenuScreen::kCmdCancel, nullptr);
    ASSERT_EQ(mSender.mSent.size(), 2u);
    EXPECT_EQ(mSender.mSent[1], (RecordingSender::Feedback{{0, 0, 0, 0}, ""}));
}

// Builds the dialog by hand, because LoadFeedback would give it the recorder. Accepting must work
// with no sender set.
TEST_F(QuestDialogsTest, WithoutASenderNothingIsSent)
{
    mFeedback = new CQuestFeedbackDialog(nullptr);
    WMenuScreen::LoadScreen(CQuestFeedbackDialog::kLayout, mHarness.GetRoot(), mFeedback, false);
    mFeedback->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    EXPECT_TRUE(mSender.mSent.empty());
}

TEST_F(QuestDialogsTest, AQuestBattleOfKindThreeIsRatedAfterItsSummary)
{
    std::filesystem::create_directories("battle");
    ScenarioListWriter scenarios;
    // One scenario meets both conditions, kind 3 and an id that starts with Q; the other two each
    // miss one. The first element spells out the tuple type, from which the type of the list is
    // deduced.
    for (const auto& [id, kind, title] : {std::tuple<uint32_t, int32_t, const char*>{'QFBK', 3, "The Bridge"},
                                          {'QPLN', 2, "Plain quest"},
                                          {'PFBK', 3, "Not a quest"}})
    {
        ScenarioListWriterEntry entry;
        entry.mId = id;
        entry.mKind = kind;
        entry.mTitle = title;
        scenarios.AddScenario(entry);
    }
    ASSERT_TRUE(WriterSaveBytes("battle/scenario_list.slb", scenarios.Build()));
    ASSERT_TRUE(WriterSaveBytes("battle/campaign.slb", CampaignListWriter().Build()));
    ScopedGlobal<IQuestFeedbackSender*> savedSender{gQuestFeedbackSender};
    ScopedGlobal<CScenarioList*> savedList{gScenarioList};
    gQuestFeedbackSender = &mSender;
    // With no list loaded, the scenarios have to come from the files written above. The global
    // must still be null at the end.
    gScenarioList = nullptr;

    // Other kinds, unknown ids and non-quest ids ask nothing.
    for (const uint32_t id : {uint32_t{'QPLN'}, uint32_t{'PFBK'}, uint32_t{'QNON'}})
        EXPECT_FALSE(CQuestFeedbackDialog::RunAfterBattle(mManager, id)) << id;

    bool shown = false;
    std::string title;
    // The title is copied before the cancel, while the dialog is still the current screen. The
    // results are checked after RunScript, since the steps write them through references.
    mHarness.Do([&] { shown = CQuestFeedbackDialog::RunAfterBattle(mManager, 'QFBK'); });
    mHarness.Wait(2);
    mHarness.Do([&] {
        title = CurrentText('titi');
        // If no dialog opened, the null check lets the expectations below report it instead of
        // crashing the step.
        if (WMenuScreen* const screen = mManager.GetCurrentScreen())
            screen->HandleCommand(WMenuScreen::kCmdCancel, nullptr);
    });
    EXPECT_TRUE(mHarness.RunScript());
    EXPECT_TRUE(shown);
    EXPECT_EQ(title, "The Bridge");
    ASSERT_EQ(mSender.mSent.size(), 1u);
    EXPECT_EQ(mSender.mSent[0], (RecordingSender::Feedback{{0, 0, 0, 0}, ""}));
    EXPECT_EQ(gScenarioList, nullptr);
}

TEST_F(QuestDialogsTest, TextsResolveInTheBattlesNamespaceUnlessTheDialogHasItsOwn)
{
    // The battle's namespace is the fallback: "$Ask" resolves in Gui.Test while the panel has none
    // of its own. Once Gui.Common is set on the panel it takes over, and "$OK" is found there.
    ScopedGlobal<const TextContext*> savedNamespace{gBattleTextNamespace};
    gBattleTextNamespace = gTextDatabase.FindNamespace("Gui.Test");
    // A missing namespace must stop the test here, because keys would then resolve from the root
    // and the check below would fail for the wrong reason.
    ASSERT_NE(gBattleTextNamespace, nullptr);
    CQuestDialog& quest = LoadQuest();
    quest.SetQuestText("$Ask");
    EXPECT_EQ(Text(quest, 'qtxt'), "Really?");
    quest.SetTextNamespace(gTextDatabase.FindNamespace("Gui.Common"));
    quest.SetQuestText("$OK");
    EXPECT_EQ(Text(quest, 'qtxt'), "Okay");
}
