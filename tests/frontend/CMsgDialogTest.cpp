/*
 * Drives message boxes through a real screen manager and checks what they show and what they
 * return. A Show call blocks inside a harness step until the box is answered, so the steps queued
 * after it read the box and then click, report a command or let the countdown run out. ReadShown
 * copies the queued box's data while it is up, and the checks follow once the script has finished.
 * The dialog accepts the commands its box offers; another result makes it show the box again.
 */
#include "source/frontend/CMsgDialog.h"
#include "source/frontend/CMsgDialogNetBox.h"

#include "corvalib/Interface/WMessageBoxScreen.h"
#include "corvalib/Io/WWindowLayer.h"
#include "tests/gameiface/DialogTestSupport.h"

#include <string>
#include <vector>

namespace
{
// What the message-box manager was given, read while the box is up.
struct ShownBox
{
    std::u16string mSubject;
    // The starting values differ from what the tests expect (-1 buttons, pause 9), so a box that
    // was never read fails the checks.
    int32_t mButtonCount = -1;
    std::vector<std::pair<std::u16string, int32_t>> mButtons; // six pairs; "<null>" for no text
    float mCountdown = 0.0f;
    int32_t mTextSize = -1;
    uint8_t mPause = 9;
    uint8_t mWide = 0;
};

class CMsgDialogTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (IsSkipped())
            return;
        LoadTexts();
    }

    // Copies the texts, since the checks run after the box has closed. With nothing queued it
    // records a failure and returns the starting values; ASSERT_NE would not compile in a function
    // that returns a value.
    ShownBox ReadShown()
    {
        ShownBox shown;
        const MessageInfo* info = mBox.GetQueued(0);
        EXPECT_NE(info, nullptr);
        if (info == nullptr)
            return shown;
        shown.mSubject = reinterpret_cast<const char16_t*>(info->mSubject);
        shown.mButtonCount = info->mButtonCount;
        for (const MessageButton& button : info->mButtons)
            shown.mButtons.emplace_back(
                button.mLabel != nullptr ? static_cast<const char16_t*>(button.mLabel) : u"<null>", button.mCommand);
        shown.mCountdown = info->mCountdown;
        shown.mTextSize = info->mTextSize;
        shown.mPause = info->mPause;
        shown.mWide = info->mWide;
        return shown;
    }

    // Ends the box that is up as if a control had reported `command`.
    void Answer(int32_t command)
    {
        // Reporting the command directly bypasses the buttons, so a test can send a number that no
        // button has, such as 555.
        mManager.HandleCommand(WMenuScreen::kCmdReport, &command);
    }
};

TEST_F(CMsgDialogTest, ClickingAButtonReturnsItsCommandAndKeysResolveInGui)
{
    CMsgDialog dialog;
    int32_t result = -1;
    ShownBox shown;
    std::string body;
    bool busy = false;
    mHarness.Do([&] { result = dialog.Show("$Test.Ask", "$Nowhere.Body", "$Common.OK", 900, "$Common.Cancel", 901); });
    mHarness.Wait(2);
    mHarness.Do([&] {
        shown = ReadShown();
        body = CurrentText(kMessageBodyId);
        busy = dialog.IsBusy();
        // Button ids run on from the first, so + 1 is the second button, which carries 901.
        mHarness.ClickById(kMessageButton0Id + 1);
    });
    ASSERT_TRUE(mHarness.RunScript());
    EXPECT_EQ(result, 901);
    EXPECT_TRUE(busy);
    EXPECT_FALSE(dialog.IsBusy());
    EXPECT_EQ(shown.mSubject, u"Really?");
    EXPECT_EQ(body, "Nowhere.Body") << "an unknown key shows its path without the \"$\"";
    EXPECT_EQ(shown.mButtonCount, 2);
    EXPECT_EQ(shown.mButtons[0], (std::pair<std::u16string, int32_t>{u"Okay", 900}));
    EXPECT_EQ(shown.mButtons[1], (std::pair<std::u16string, int32_t>{u"Back out", 901}));
    EXPECT_EQ(shown.mTextSize, 0) << "the small font";
    EXPECT_EQ(shown.mPause, 0);
    EXPECT_EQ(shown.mWide, 1);
    // A box without a countdown carries -1.
    EXPECT_EQ(shown.mCountdown, -1.0f);
    EXPECT_EQ(mManager.GetCurrentScreen(), nullptr);
}

TEST_F(CMsgDialogTest, ButtonTableSkipsEmptyTextsAndZeroCommandsKeepingSlots)
{
    struct Case
    {
        const char16_t* texts[5];
        int32_t commands[5];
        int32_t expectedCount;
        std::vector<int32_t> expectedSlots; // the command held in each of the six slots
    };
    // The count is the index of the last button kept, plus one, and gaps stay in place: with A, C
    // and E kept, E at index 4 gives 5. In the last row command 7 has no text, so its slot holds 0
    // and the count stays 2.
    const Case cases[] = {
        {{u"A", nullptr, nullptr, nullptr, nullptr}, {900, 0, 0, 0, 0}, 1, {900, 0, 0, 0, 0, 0}},
        {{u"A", u"B", u"C", u"D", u"E"}, {1, 2, 3, 4, 5}, 5, {1, 2, 3, 4, 5, 0}},
        // A zero command hides its button; a later button still raises the count to its index.
        {{u"A", u"B", u"C", nullptr, nullptr}, {900, 0, 903, 0, 0}, 3, {900, 0, 903, 0, 0, 0}},
        // An empty text hides its button too, whatever its command.
        {{u"A", u"", u"C", u"", u"E"}, {900, 902, 903, 904, 905}, 5, {900, 0, 903, 0, 905, 0}},
        {{u"A", u"B", nullptr, nullptr, nullptr}, {900, 901, 0, 0, 7}, 2, {900, 901, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        CMsgDialog dialog;
        int32_t result = -1;
        ShownBox shown;
        mHarness.Do([&] {
            result = dialog.ShowWide(u"Subject", u"Body", c.texts[0], c.commands[0], c.texts[1], c.commands[1],
                                     c.texts[2], c.commands[2], c.texts[3], c.commands[3], c.texts[4], c.commands[4]);
        });
        mHarness.Wait(2);
        mHarness.Do([&] {
            shown = ReadShown();
            // The first command is shown and not zero in every row, so it ends the box; a command
            // the box lacks would only bring it up again.
            Answer(c.commands[0]);
        });
        ASSERT_TRUE(mHarness.RunScript());
        EXPECT_EQ(result, c.commands[0]);
        EXPECT_EQ(shown.mButtonCount, c.expectedCount);
        std::vector<int32_t> slots;
        for (const auto& button : shown.mButtons)
            slots.push_back(button.second);
        EXPECT_EQ(slots, c.expectedSlots);
    }
}

TEST_F(CMsgDialogTest, AStrayResultShowsTheSameBoxAgain)
{
    CMsgDialog dialog;
    int32_t result = -1;
    int shows = 0;
    std::u16string againSubject;
    mHarness.Do([&] { result = dialog.ShowWide(u"Stay", u"Body", u"Yes", 900, u"No", 901); });
    mHarness.Wait(2);
    mHarness.Do([&] {
        ++shows;
        // 555 is neither 900 nor 901, so the dialog must not return it.
        Answer(555);
    });
    mHarness.Wait(2);
    mHarness.Do([&] {
        // Something queued here, after the stray answer, is the box shown a second time.
        if (mBox.GetQueued(0) != nullptr)
            ++shows;
        againSubject = ReadShown().mSubject;
        Answer(900);
    });
    ASSERT_TRUE(mHarness.RunScript());
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(againSubject, u"Stay");
    EXPECT_EQ(result, 900);
}

TEST_F(CMsgDialogTest, CountdownRunsOutWithItsCommandOrAButtonAnswersFirst)
{
    CMsgDialog dialog;
    int32_t result = -1;
    ShownBox shown;
    std::string body;
    int framesAtShown = 0;
    // The 1 is the length in seconds and 910 the result when time runs out; Cancel returns 901.
    mHarness.Do([&] { result = dialog.ShowCountdown("$Test.Ask", "$Test.Timer", 1, 910, 0, "$Common.Cancel", 901); });
    mHarness.Wait(2);
    mHarness.Do([&] {
        shown = ReadShown();
        body = CurrentText(kMessageBodyId);
        framesAtShown = mHarness.GetFrameCount();
    });
    // Nothing is clicked: the countdown (1 s at 17 ms a frame) ends the box.
    ASSERT_TRUE(mHarness.RunScript());
    EXPECT_EQ(result, 910);
    // One second at 17 ms is about 59 frames. Counting starts a little after the box appears, so
    // 50 leaves some room.
    EXPECT_GE(mHarness.GetFrameCount() - framesAtShown, 50) << "about a second of frames ran";
    EXPECT_EQ(body, "1 seconds");
    EXPECT_EQ(shown.mButtonCount, 1);
    EXPECT_EQ(shown.mButtons[0], (std::pair<std::u16string, int32_t>{u"Back out", 901}));
    // The countdown's format and its command travel in the fifth slot, outside the button count of
    // 1. The format is still raw here, while the body on screen has the number filled in.
    EXPECT_EQ(shown.mButtons[4], (std::pair<std::u16string, int32_t>{u"%d seconds", 910}));
    EXPECT_FLOAT_EQ(dialog.GetMessageInfo().mCountdown, 1.0f) << "the length given, before the manager counts it down";

    CMsgDialog second;
    // 100 seconds is far longer than the few frames before the click, so the button has to be what
    // ends this box.
    mHarness.Do([&] { result = second.ShowCountdownWide(u"S", u"%d left", 100, 910, 0, u"Cancel", 901); });
    mHarness.Wait(2);
    mHarness.Do([&] { mHarness.ClickById(kMessageButton0Id); });
    ASSERT_TRUE(mHarness.RunScript());
    EXPECT_EQ(result, 901);
}

TEST_F(CMsgDialogTest, ACountdownWithCommandZeroIsLoggedAndStillRuns)
{
    CMsgDialog dialog;
    int32_t result = -1;
    // With a length of 0 the box ends by itself, and the result is the command given for running
    // out, here 0.
    mHarness.Do([&] { result = dialog.ShowCountdownWide(u"S", u"%d left", 0, 0, 0, u"Cancel", 901); });
    mHarness.Wait(5);
    ASSERT_TRUE(mHarness.RunScript());
    EXPECT_EQ(result, 0);
    EXPECT_NE(dialogtest::ReadLog().find("BodyFormat[0] != 0 && ReturnVal != WCommand::kNothing"), std::string::npos);
}

TEST_F(CMsgDialogTest, NullTextsAndLongSubjectsAreHandled)
{
    CMsgDialog dialog;
    int32_t result = -1;
    const std::u16string longSubject(200, u's');
    std::u16string subject;
    // The missing body and first label are both logged. The first button is hidden for lack of a
    // text, so the box is answered with the second one's 902.
    mHarness.Do([&] { result = dialog.ShowWide(longSubject.c_str(), nullptr, nullptr, 900, u"Go", 902); });
    mHarness.Wait(2);
    mHarness.Do([&] {
        subject = ReadShown().mSubject;
        Answer(902);
    });
    ASSERT_TRUE(mHarness.RunScript());
    EXPECT_EQ(result, 902);
    // Of the 200 characters, the first 127 are kept.
    EXPECT_EQ(subject, longSubject.substr(0, 127));
    const std::string log = dialogtest::ReadLog();
    EXPECT_NE(log.find("'Body != NULL'"), std::string::npos);
    EXPECT_NE(log.find("'Btn1Txt != NULL'"), std::string::npos);
}

TEST_F(CMsgDialogTest, AProgramEndingWhileTheBoxIsUpEndsTheDialog)
{
    CMsgDialog dialog;
    int32_t result = -1;
    // No carries 902 here instead of 901, so the 901 that a modal run gives at program end matches
    // neither button and counts as a stray result.
    mHarness.Do([&] { result = dialog.ShowWide(u"Quit?", u"Body", u"Yes", 900, u"No", 902); });
    mHarness.Wait(2);
    // Every modal run answers 901 at once from now on: asking again would never end.
    mHarness.Do([&] { gAppDone = true; });
    mHarness.RunFrames(3);
    // The dialog gives up with 0, which is not a command of this box.
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(dialog.IsBusy());
}

TEST_F(CMsgDialogTest, WithoutAMessageBoxManagerNothingIsShown)
{
    mApp.mBox = nullptr;
    CMsgDialog dialog;
    // Called without a harness step, because it returns 0 at once and never waits for an answer.
    EXPECT_EQ(dialog.ShowWide(u"S", u"B", u"OK", 900), 0);
    EXPECT_FALSE(dialog.IsBusy());
}
} // namespace

// A box a server message raises: keys resolve in "Gui", the body with the message's parameters.
TEST_F(CMsgDialogTest, ServerMessageBoxesFillTheBodyWithTheirParameters)
{
    CMsgDialogNetBox box;
    // The parameter called name supplies the Ann in the greeting.
    const CTextParamList params{CTextParam("name", CParamValue(std::string_view("Ann")))};
    int32_t result = -1;
    ShownBox shown;
    std::string body;
    mHarness.Do([&] { result = box.Show("$Test.Ask", "$Test.Greeting", params, "$Common.OK", 900); });
    mHarness.Wait(2);
    mHarness.Do([&] {
        shown = ReadShown();
        body = CurrentText(kMessageBodyId);
        mHarness.ClickById(kMessageButton0Id);
    });
    ASSERT_TRUE(mHarness.RunScript());
    EXPECT_EQ(result, 900);
    EXPECT_EQ(shown.mSubject, u"Really?");
    EXPECT_EQ(body, "Hello Ann!");
    EXPECT_EQ(shown.mButtons[0], (std::pair<std::u16string, int32_t>{u"Okay", 900}));
}
