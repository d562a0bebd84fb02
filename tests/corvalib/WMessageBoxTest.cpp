/*
 * Drives a message box through scripted input and checks the layout it produces, the order in
 * which queued messages appear and who owns the records. Steps given to mHarness.Do run while
 * RunScript pumps frames, including the frames of a modal call that has not returned yet, so a
 * later step can press a button in a message opened by an earlier one. RecordingBox appends each
 * hook call to mEvents, and some steps add their own entries there, so one list comparison checks
 * the whole sequence.
 */
#include "corvalib/Interface/WMessageBox.h"

#include "corvalib/Interface/WMessageBoxScreen.h"
#include "corvalib/Interface/WTextButton.h"
#include "platform/win32/Win32Keys.h"
#include "tests/corvalib/MessageTestSupport.h"
#include "tests/kit/TestFiles.h"
#include "corvalib/Utils/WMemInit.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The two commands differ from each other and from 0, so a returned kNo cannot be confused with
// the other button or with a result that was never set.
constexpr int32_t kYes = 11;
constexpr int32_t kNo = 22;

// Records the hooks in the order they run.
class RecordingBox : public WMessageBox
{
public:
    void OnMessageShown(WMessageBoxScreen*, MessageInfo* info) override
    {
        // The suffix comes from the record's kind, which lets the event list tell a ShowAdvice
        // message from a ShowMessage one.
        mEvents.push_back(std::string("shown ") + info->mSubject + (info->mKind == kKindAdvice ? " (advice)" : ""));
    }
    void OnMessageClosed(MessageInfo* info) override { mEvents.push_back(std::string("closed ") + info->mSubject); }
    void OnModal(bool modal) override { mEvents.push_back(modal ? "pause" : "resume"); }
    std::vector<std::string> mEvents;
};

MessageInfo TwoButtons(const char* subject, const char* yes, const char* no)
{
    MessageInfo info;
    // The filled record owns a body text. ShowNow takes it over and nulls mBody; a record that is
    // never shown leaves the body for its holder to free.
    WMessageBox::FillMessageInfo(subject, "x", &info, -1.0f, 0, 1);
    info.mButtonCount = 2;
    info.mButtons[0] = {yes, kYes};
    info.mButtons[1] = {no, kNo};
    return info;
}

class WMessageBoxTest : public MessageTestBase
{
protected:
    void SetUp() override
    {
        MessageTestBase::SetUp();
        mBox = std::make_unique<RecordingBox>();
        mBox->SetScreenManager(&mManager);
    }
    void TearDown() override
    {
        // The box holds a pointer to mManager, so it goes before the base fixture is torn down. If
        // a test has already destroyed the box, the reset does nothing.
        mBox.reset();
        MessageTestBase::TearDown();
    }
    WGraphic2D* Child(WMenuScreen* screen, int32_t id)
    {
        // Null means either that no child has this id or that the child is not a WGraphic2D, so
        // check the result before using it where the id may be absent.
        return dynamic_cast<WGraphic2D*>(screen->FindChildByID(id));
    }

    std::unique_ptr<RecordingBox> mBox;
};
} // namespace

TEST_F(WMessageBoxTest, ButtonsAreStackedUnderTheBodyAndWidenedToTheLongestLabel)
{
    const std::string wideLabel(30, 'W'); // 30 x 9 + 29 gaps = 299, + 64 = 363
    struct Case
    {
        const char* name;
        const char* label;
        int16_t x, width;
    };
    // Widening keeps the centre at 115 + 100 / 2 = 165. For the long label the extra width is 363
    // - 100 = 263, half of it in whole numbers is 131, and 115 - 131 gives -16. A negative x is
    // accepted; the button is not pushed back inside the window.
    const Case cases[] = {
        {"short labels keep the template's width", "Yes", 115, 100},
        {"a long label widens every button about its centre", wideLabel.c_str(), -16, 363},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MessageInfo info = TwoButtons("Title", c.label, "No");
        mBox->ShowNow(&info);
        EXPECT_EQ(info.mBody, nullptr) << "the queue took the body";
        ASSERT_EQ(mBox->GetQueueCount(), 1);
        WMessageBoxScreen* screen = mBox->GetQueued(0)->mScreen;
        ASSERT_NE(screen, nullptr);
        int16_t rect[4];
        for (int i = 0; i < 2; ++i)
        {
            auto* button = Child(screen, kMessageButton0Id + i);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->IsVisible());
            button->GetRect(rect);
            EXPECT_EQ(rect[0], c.x);
            EXPECT_EQ(rect[1], 132 + 28 * i) << "relative to 'butG' at 0, under a body ending at 100";
            EXPECT_EQ(rect[2], c.width);
            EXPECT_EQ(rect[3], 20);
        }
        // Only two buttons were asked for, so the third one exists in the screen but must be
        // hidden.
        EXPECT_FALSE(Child(screen, kMessageButton0Id + 2)->IsVisible());
        EXPECT_EQ(screen->GetHeight(), 238);
        EXPECT_EQ(screen->GetY(), (480 - 238) / 2);
        EXPECT_EQ(Child(screen, kMessageWindowId)->GetHeight(), 238);
        Child(screen, kMessageCornerId)->GetRect(rect);
        // The corner piece follows the computed height: it sits 8 in from the right edge at 330
        // and 8 up from the bottom at 238.
        EXPECT_EQ(rect[0], 330 - 8);
        EXPECT_EQ(rect[1], 238 - 8);
        EXPECT_EQ(CurrentText(kMessageSubjectId), "Title");
        EXPECT_EQ(dynamic_cast<WTextBox*>(Child(screen, kMessageBodyId))->GetFont(),
                  WFontManager2d::GetInstance()->GetFont(kNormFont));

        // Popping takes the screen away but leaves the record queued. RemoveMessage must follow,
        // or the next case would find two records and index 0 would still be the old one.
        mManager.PopScreen();
        EXPECT_EQ(mBox->GetQueueCount(), 1) << "a message shown without waiting stays until removed";
        mBox->RemoveMessage(0);
        EXPECT_EQ(mBox->GetQueueCount(), 0);
    }
}

TEST_F(WMessageBoxTest, ThreeQueuedMessagesShowOneAfterAnother)
{
    // This call runs its message modally inside the step, so the next step executes before it
    // returns.
    mHarness.Do([&] { mBox->ShowMessage("one", "first", -1.0f, 1, 1); });
    mHarness.Do([&] {
        // Queued while the first one's modal run goes on: they wait.
        mBox->ShowAdvice("two", "second", 1);
        mBox->ShowMessage("three", "third", -1.0f, 1, 2);
        mBox->mEvents.push_back("queued " + std::to_string(mBox->GetQueueCount()));
    });
    // One round per message: wait for it to appear, note its body, then close it with Escape so
    // that the next in the queue can show.
    for (int i = 0; i < 3; ++i)
    {
        mHarness.Wait(3);
        mHarness.Do([&] { mBox->mEvents.push_back("body " + CurrentText(kMessageBodyId)); });
        mHarness.PressKey(win32::VK_ESCAPE);
    }
    mHarness.Wait(3);
    ASSERT_TRUE(mHarness.RunScript());
    mHarness.RunFrames(2);
    // "queued 3" counts the message on screen as well as the two waiting. Every message gets its
    // own pause and resume; the pause is not held across the whole queue.
    const std::vector<std::string> expected = {
        "pause", "shown one", "queued 3", "body first", "closed one", "resume",
        "pause", "shown two (advice)", "body second", "closed two", "resume",
        "pause", "shown three", "body third", "closed three", "resume",
    };
    EXPECT_EQ(mBox->mEvents, expected);
    EXPECT_EQ(mBox->GetQueueCount(), 0);
    EXPECT_EQ(mManager.GetCurrentScreen(), nullptr);
}

TEST_F(WMessageBoxTest, AModalMessageReturnsThePressedButtonsCommand)
{
    int32_t result = 0;
    bool smallFont = false;
    mHarness.Do([&] {
        MessageInfo info = TwoButtons("Ask", "Yes", "No");
        info.mTextSize = 2;
        result = mBox->ShowModalNow(&info);
    });
    // From here on the steps run while ShowModalNow is still waiting, so the screen can be
    // inspected; result is written only after the click has ended the modal run.
    mHarness.Wait(2);
    mHarness.Do([&] {
        WMenuScreen* screen = mManager.GetCurrentScreen();
        // A failed ASSERT leaves just this lambda, not the test, so the click below would be
        // skipped.
        ASSERT_NE(screen, nullptr);
        smallFont = dynamic_cast<WTextBox*>(screen->FindChildByID(kMessageBodyId))->GetFont() ==
                    WFontManager2d::GetInstance()->GetFont(kSmallFont);
        mHarness.ClickById(kMessageButton0Id + 1);
    });
    ASSERT_TRUE(mHarness.RunScript());
    EXPECT_EQ(result, kNo);
    EXPECT_TRUE(smallFont) << "text size 2 shows the body in 'SMAL'";
    EXPECT_EQ(mBox->mEvents, (std::vector<std::string>{"pause", "shown Ask", "closed Ask", "resume"}));
    EXPECT_EQ(mBox->GetQueueCount(), 0);
}

TEST_F(WMessageBoxTest, RecordsStayPutWhileMoreAreQueuedAndTheDestructorFreesThem)
{
    // Shown without waiting, with a countdown the screen reads from its record every frame.
    MessageInfo info;
    // The seconds left are shown rounded up, so a few frames into a 100 second countdown the text
    // still reads 100.
    WMessageBox::FillMessageInfo("held", "body", &info, 100.0f, 0, 1);
    info.mButtons[kMessageBoxCountdownPair] = {"%d left", 5};
    mBox->ShowNow(&info);
    const MessageInfo* held = mBox->GetQueued(0);
    for (int i = 0; i < 25; ++i) // past the queue's first growth
        mBox->ShowMessage("waiting", "body", -1.0f, 0, 1);
    // The same address after 25 more insertions shows that growing the queue does not move a
    // record, which matters because the screen keeps using it.
    EXPECT_EQ(mBox->GetQueued(0), held);
    mHarness.RunFrames(3);
    EXPECT_EQ(CurrentText(kMessageBodyId), "100 left");
    EXPECT_EQ(mBox->GetQueueCount(), 26) << "the others wait behind the shown message";

    // The screen outlives the manager: it must forget its record, not read it.
    mBox.reset();
    mHarness.RunFrames(3);
    EXPECT_EQ(CurrentText(kMessageBodyId), "100 left");
}

TEST_F(WMessageBoxTest, SubjectsAndManagerAreChecked)
{
    MessageInfo info;
    const std::string longSubject(300, 's');
    WMessageBox::FillMessageInfo(longSubject.c_str(), "body", &info, -1.0f, 0, 1);
    // The 300 characters are cut to 255 and the failed check is logged; the call still fills the
    // record.
    EXPECT_EQ(std::strlen(info.mSubject), 255u);
    EXPECT_NE(ReadLog().find("strlen(subject) < MESSAGE_BOX_MAX_SUBJECT"), std::string::npos);
    // This record was never given to a queue, so the test must free the body itself.
    TrackedFree(info.mBody);

    WMessageBox orphan;
    // Without a screen manager the call returns 0 at once and leaves nothing behind in the queue.
    EXPECT_EQ(orphan.ShowModalMessage("no", "manager"), 0);
    EXPECT_NE(ReadLog().find("mScreenManager != NULL"), std::string::npos);
    EXPECT_EQ(orphan.GetQueueCount(), 0);
}
