// The tournament dialog's own message boxes, as the player meets them: each key looked up in the
// file it names or else in the "Gui" file, the figures of a refused join filled in, and the
// leave prompt's two buttons deciding whether the leave request goes out; and the empty page's
// status and rules buttons.
#include "source/gameiface/CTournamentDialog.h"

#include "corvalib/Interface/WMessageBoxScreen.h"
#include "source/sharedNetwork/CBattleFinderClient.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "tests/gameiface/DomainDialogTestSupport.h"
#include "tests/gameiface/FinderTestSupport.h"
#include "tests/kit/CommandRecorder.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScriptedNetCon.h"
#include "tools/sampledata/BattleFinderLayouts.h"
#include "tools/sampledata/CardLayouts.h"
#include "tools/writers/WriterFiles.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Puts a real tournament dialog and battle finder client on a scripted connection. Tests feed
// server messages in through Deliver, press buttons through HandleCommand or Answer, and read what
// went out from mSent.
class TournamentMessageBoxTest : public DomainDialogTest
{
protected:
    void SetUp() override
    {
        DomainDialogTest::SetUp();
        // A fatal failure or skip in the base SetUp ends just that function, so it has to be
        // checked here before its harness is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(WriteTournamentLayouts());
        const char* const space = "BattleFinder.Tournaments";
        // The texts stand in the "Gui" file alone, so a box shows these words only if the lookup
        // ends there. #number# is the place the box fills with a figure.
        LoadTexts({{"Gui", space, "Cannot Join Tournament", "No place for you"},
                   {"Gui", space, "Need More Tickets", "Bring #number# more tickets"},
                   {"Gui", space, "Need More Boosters", "Bring #number# more boosters"},
                   {"Gui", space, "Tournaments Disabled", "Closed today"},
                   {"Gui", space, "Tournaments disabled details", "The halls are shut"},
                   {"Gui", space, "Leave Tournament", "Leaving"},
                   {"Gui", space, "Leave Prompt", "Give up your place?"},
                   {"Gui", space, "Leave", "Leave"},
                   {"Gui", space, "Stay", "Stay"},
                   {"Gui", space, "Rules", "How it goes"},
                   {"Gui", space, "Rules Message", "Eight enter, one wins"},
                   {"Gui", "Common", "OK", "Okay"}});
        mMode->SetInTournament(false);
        // The client is connected and logged in before the dialog exists, so requests the dialog
        // sends have a connection to go out on and land in mSent.
        gBattleFinderClient = new CBattleFinderClient("", true);
        gBattleFinderClient->GetNode()->AddConnection(std::make_unique<ScriptedNetCon>(mSent));
        gBattleFinderClient->SetState(kNetStateLoggedIn);
        mDialog = new CTournamentDialog(nullptr);
        mDialog->SetSuperCommander(&mRecorder);
        WMenuScreen::LoadScreen(CTournamentDialog::kLayout, mHarness.GetRoot(), mDialog, false);
    }
    void DeleteDialogs() override
    {
        // The reverse of SetUp: the dialog goes before the client, and both pointers are left null
        // so that neither dangles.
        delete mDialog;
        mDialog = nullptr;
        delete gBattleFinderClient;
        gBattleFinderClient = nullptr;
    }
    void Deliver(const std::vector<uint8_t>& body)
    {
        // The client takes the message first, so anything the dialog reads from it while handling
        // the same message is already up to date.
        gBattleFinderClient->HandlePacket(body.data(), static_cast<int32_t>(body.size()));
        mDialog->OnNetMessage(body.data(), static_cast<int32_t>(body.size()), kNetSourceBattleFinder);
    }
    struct Box
    {
        std::string subject;
        std::string body;
    };
    // Runs `trigger`, which brings up a box, and presses the button that returns `answer`.
    Box Answer(const std::function<void()>& trigger, int32_t answer)
    {
        Box box;
        mHarness.Do(trigger);
        mHarness.Wait(2);
        // The texts are read while the box is still up, because the command sent after them closes
        // it. The lambda holds `box` and `answer` by reference, so the script has to finish before
        // this function returns.
        mHarness.Do([&] {
            box.subject = CurrentText(kMessageSubjectId);
            box.body = CurrentText(kMessageBodyId);
            int32_t command = answer;
            mManager.HandleCommand(WMenuScreen::kCmdReport, &command);
        });
        EXPECT_TRUE(mHarness.RunScript());
        return box;
    }

    // As members these are constructed before SetUp runs, so they meet both globals as they stood
    // before the test changed them.
    ScopedGlobal<ITournamentDialog*> mSavedDialog{gTournamentDialog};
    ScopedGlobal<CBattleFinderClient*> mSavedClient{gBattleFinderClient};
    std::vector<ScriptedSent> mSent;
    CommandRecorder mRecorder{true};
    CTournamentDialog* mDialog = nullptr;
};
} // namespace

TEST_F(TournamentMessageBoxTest, ARefusedJoinTellsWhyInTheGuiFilesWords)
{
    // No tournament open: the player asks to join.
    Deliver(Words({1021, -1, tournament::kStateNone, 9, 8, 0}));
    ASSERT_EQ(mDialog->GetPage(), CTournamentDialog::kPageNone);
    // Codes 2 and 3 share a subject and differ in the body, where #number# becomes 0 or 3; code 6
    // has a subject and body of its own and no figure.
    const struct
    {
        int32_t code;
        const char* subject;
        const char* body;
    } cases[] = {{2, "No place for you", "Bring 0 more tickets"},
                 {3, "No place for you", "Bring 3 more boosters"},
                 {6, "Closed today", "The halls are shut"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        int32_t none = 0;
        mDialog->HandleCommand(WMenuScreen::kCmdAccept, &none);
        // The join request leaves the dialog waiting, and the refusal has to end that: each round
        // needs a dialog that is free again on the empty page.
        ASSERT_TRUE(mDialog->IsWaiting());
        const Box box = Answer([&] { Deliver(Words({1020, c.code})); }, WMenuScreen::kCmdAccept);
        EXPECT_EQ(box.subject, c.subject);
        EXPECT_EQ(box.body, c.body);
        EXPECT_FALSE(mDialog->IsWaiting());
        EXPECT_EQ(mDialog->GetPage(), CTournamentDialog::kPageNone);
    }
    // mSent is not cleared between rounds, so three requests mean one for each press and none
    // repeated after a refusal.
    EXPECT_EQ(SentWithId(mSent, kFinderJoinTournament).size(), 3u);
}

TEST_F(TournamentMessageBoxTest, TheLeavePromptsButtonsDecideWhetherTheLeaveGoesOut)
{
    Deliver(Words({1021, 0, tournament::kStateWaiting, 9, 8, 0}));
    ASSERT_EQ(mDialog->GetPage(), CTournamentDialog::kPageWaiting);
    const struct
    {
        int32_t answer;
        // Counts all leave requests sent so far, as mSent is kept between rounds. Cancel therefore
        // has to come first: after an accept the count would already be 1 and the dialog would be
        // waiting.
        size_t requests;
    } cases[] = {{WMenuScreen::kCmdCancel, 0}, {WMenuScreen::kCmdAccept, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer);
        const Box box = Answer(
            [&] {
                int32_t kind = 4;
                mDialog->HandleCommand(CTournamentDialog::kCmdLeave, &kind);
            },
            c.answer);
        EXPECT_EQ(box.subject, "Leaving");
        EXPECT_EQ(box.body, "Give up your place?");
        EXPECT_EQ(SentWithId(mSent, kFinderLeaveTournament).size(), c.requests);
        EXPECT_EQ(mDialog->IsWaiting(), c.requests != 0);
    }
    // The 4 given with the leave command comes back as the second word of the request, after its
    // id 1025.
    EXPECT_EQ(SentWithId(mSent, kFinderLeaveTournament), std::vector<std::vector<uint8_t>>{Words({1025, 4})});
}

TEST_F(TournamentMessageBoxTest, TheEmptyPagesButtonsAskForTheStatusAndShowTheRules)
{
    Deliver(Words({1021, -1, tournament::kStateNone, 9, 8, 0}));
    ASSERT_EQ(mDialog->GetPage(), CTournamentDialog::kPageNone);
    // Drops whatever the steps so far have sent, so the count below belongs to the status button
    // alone.
    mSent.clear();
    int32_t none = 0;
    EXPECT_EQ(mDialog->HandleCommand(CTournamentDialog::kCmdStatus, &none), 1);
    EXPECT_EQ(SentWithId(mSent, kFinderTournamentStatus).size(), 1u);
    // Only the second choice shows the rules; nothing is sent for them.
    mSent.clear();
    // Choice 0 is sent outside Answer, as no box is expected that would need a button pressed.
    // Were it to send a request, the check for an empty mSent at the end would catch it.
    int32_t first = 0;
    mDialog->HandleCommand(CTournamentDialog::kCmdChoice, &first);
    const Box box = Answer(
        [&] {
            int32_t rules = 1;
            mDialog->HandleCommand(CTournamentDialog::kCmdChoice, &rules);
        },
        WMenuScreen::kCmdAccept);
    EXPECT_EQ(box.subject, "How it goes");
    EXPECT_EQ(box.body, "Eight enter, one wins");
    EXPECT_TRUE(mSent.empty());
    EXPECT_FALSE(mDialog->IsWaiting());
}
